/*
 * Converts between UTF-8 text and paths through u8string, so no narrow code page conversion
 * touches the characters.
 */
#include "platform/Plataforma.h"

namespace kavi::plataforma {

std::filesystem::path caminho(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string texto(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

}  // namespace kavi::plataforma
