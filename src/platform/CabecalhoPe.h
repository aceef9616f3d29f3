#pragma once
// The machine type of a Windows executable or DLL, read from its PE header without
// loading it: a 32-bit client library named for a 64-bit program can then be named as
// such, where the system would only say that it is "not a valid Win32 application".
// Portable: the header is plain bytes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kavi::plataforma {

// IMAGE_FILE_MACHINE_* values.
constexpr std::uint16_t kMaquinaX86 = 0x014C, kMaquinaX64 = 0x8664, kMaquinaArm64 = 0xAA64, kMaquinaArm = 0x01C4;

// The machine field of the COFF header; nullopt when the bytes are not a PE file (no
// "MZ", a header offset past the end, no "PE\0\0" signature).
std::optional<std::uint16_t> maquinaPe(std::string_view bytes);
// The same from a file; nullopt also when it cannot be read.
std::optional<std::uint16_t> maquinaPeArquivo(const std::filesystem::path& arquivo);

// "x86 (32 bits)", "x64 (64 bits)", ...; the number in hexadecimal for another machine.
std::string nomeMaquinaPe(std::uint16_t maquina);

}  // namespace kavi::plataforma
