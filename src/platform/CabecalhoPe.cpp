/*
 * Reads the machine type from the bytes of a PE image. It checks the "MZ" start, follows the
 * little-endian 32-bit offset at 0x3C to the "PE\0\0" signature, and returns the two bytes after
 * it. The file variant first reads 64 bytes, then reads only up to those two bytes. nomeMaquinaPe
 * turns the value into text.
 */
#include "platform/CabecalhoPe.h"

#include <cstdio>
#include <string>

#include "platform/Plataforma.h"

namespace kavi::plataforma {

namespace {

// Little-endian: the bytes 80 00 00 00 give 0x80. The caller must make sure p+3 is in range.
std::uint32_t le32(std::string_view b, std::size_t p) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[p])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[p + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[p + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[p + 3])) << 24;
}

constexpr std::size_t kPosicaoCabecalho = 0x3C;  // e_lfanew of the DOS header
// A cap of 1 MiB on the offset, so a corrupt header cannot make the buffer grow without bound.
constexpr std::size_t kMaximoCabecalho = 1 << 20;

}  // namespace

std::optional<std::uint16_t> maquinaPe(std::string_view b) {
    if (b.size() < kPosicaoCabecalho + 4 || b[0] != 'M' || b[1] != 'Z') return std::nullopt;
    const std::uint32_t pe = le32(b, kPosicaoCabecalho);
    // Comparing pe with the size first keeps the subtraction from wrapping. Six bytes are needed:
    // the signature plus the machine field.
    if (pe > b.size() || b.size() - pe < 6 || b.substr(pe, 4) != std::string_view("PE\0\0", 4)) return std::nullopt;
    // Little-endian: the bytes 64 86 give 0x8664.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[pe + 4]) |
                                      static_cast<unsigned char>(b[pe + 5]) << 8);
}

std::optional<std::uint16_t> maquinaPeArquivo(const std::filesystem::path& arquivo) {
    std::FILE* f = abreArquivo(arquivo, "rb");
    if (!f) return std::nullopt;
    std::string b(kPosicaoCabecalho + 4, '\0');
    std::optional<std::uint16_t> r;
    if (std::fread(b.data(), 1, b.size(), f) == b.size() && b[0] == 'M' && b[1] == 'Z') {
        // Only as far as the COFF header's machine field.
        const std::uint32_t pe = le32(b, kPosicaoCabecalho);
        if (pe <= kMaximoCabecalho) {
            // The buffer grows only when the field lies past the first 64 bytes: an offset of 0x80
            // gives 134 bytes.
            b.resize(std::size_t{pe} + 6 > b.size() ? std::size_t{pe} + 6 : b.size());
            const std::size_t lidos = kPosicaoCabecalho + 4;
            const std::size_t n = std::fread(b.data() + lidos, 1, b.size() - lidos, f);
            // A short read trims the buffer, so maquinaPe rejects a truncated file.
            b.resize(lidos + n);
            r = maquinaPe(b);
        }
    }
    std::fclose(f);
    return r;
}

std::string nomeMaquinaPe(std::uint16_t m) {
    switch (m) {
        case kMaquinaX86: return "x86 (32 bits)";
        case kMaquinaX64: return "x64 (64 bits)";
        case kMaquinaArm64: return "ARM64 (64 bits)";
        case kMaquinaArm: return "ARM (32 bits)";
        default: break;
    }
    static const char* const hex = "0123456789ABCDEF";
    std::string s = "tipo de máquina 0x";
    // Always four hex digits, most significant first: 0x0ABC gives "tipo de máquina 0x0ABC".
    for (int d = 12; d >= 0; d -= 4) s += hex[(m >> d) & 0xF];
    return s;
}

}  // namespace kavi::plataforma
