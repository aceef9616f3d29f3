#pragma once
// Windows-1252 <-> UTF-8. The five undefined bytes (81 8D 8F 90 9D) map to the C1
// controls of the same number, as Windows does, so every byte survives a round trip.
#include <optional>
#include <string>
#include <string_view>

namespace kavi::cp1252 {

std::string toUtf8(std::string_view bytes);
// The Windows-1252 bytes of a UTF-8 text; nullopt when a character has no byte.
// On failure badIndex (when given) receives the character's byte offset in the input.
std::optional<std::string> fromUtf8(std::string_view utf8, std::size_t* badIndex = nullptr);
// Number of characters (code points) of a UTF-8 text.
std::size_t length(std::string_view utf8);
// The first n characters of a UTF-8 text.
std::string_view left(std::string_view utf8, std::size_t n);

}  // namespace kavi::cp1252
