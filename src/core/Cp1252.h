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
// The same, where a character without a byte (or a malformed sequence) becomes "?": for
// text files, where losing a line would be worse than one character.
std::string fromUtf8Lossy(std::string_view utf8);
// Number of characters (code points) of a UTF-8 text.
std::size_t length(std::string_view utf8);
// The first n characters of a UTF-8 text.
std::string_view left(std::string_view utf8, std::size_t n);

// Single-character building blocks for the hot loops of the file readers and writers.
char32_t codePoint(unsigned char byte);
// The byte of a code point; -1 when Windows-1252 has none.
int byteOf(char32_t c);
// Appends the UTF-8 form of a code point (c <= 0x10FFFF, not a surrogate).
void appendUtf8(std::string& out, char32_t c);
// Decodes one UTF-8 character at s[i]; returns its length, 0 when malformed
// (overlong forms, surrogates and values above 0x10FFFF are malformed).
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& c);

}  // namespace kavi::cp1252
