#pragma once
// Paths travel through the program as UTF-8 text; these turn them into file-system
// paths and back on every platform, and write a file whole.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kavi::config {

std::filesystem::path caminhoFs(std::string_view utf8);
std::string textoCaminho(const std::filesystem::path& p);

// The entry of `pasta` whose name equals `nome` ignoring ASCII case (the exact name
// first), as a Windows file system would find it; nullopt when there is none.
std::optional<std::filesystem::path> encontraArquivo(const std::filesystem::path& pasta, std::string_view nome);

// Writes `bytes` to a temporary file in the target's folder, then renames it over the
// target, so a failure never leaves half a file. Throws FileError.
void gravaArquivoInteiro(const std::filesystem::path& destino, std::string_view bytes);

}  // namespace kavi::config
