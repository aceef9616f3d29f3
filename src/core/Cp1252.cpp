/*
 * Converts between Windows-1252 bytes and UTF-8 text, and measures UTF-8 text in code points.
 * Bytes 0x80 to 0x9F go through kHigh, and every other byte equals its code point. toUtf8 never
 * fails. fromUtf8 decodes each sequence with decodeUtf8, maps it back with byteOf and fails at the
 * first sequence that is malformed or has no byte, while fromUtf8Lossy puts '?' there instead.
 */
#include "core/Cp1252.h"

#include <array>
#include <cstdint>

namespace kavi::cp1252 {

namespace {
// Code points of bytes 0x80..0x9F; the undefined five keep their own number.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

// Outside 0x80 to 0x9F the byte is its code point, so byte 0xE9 is U+00E9.
char32_t codePoint(unsigned char b) { return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : static_cast<char32_t>(b); }

int byteOf(char32_t c) {
    // Code points in 0x80 to 0x9F are found only through the table, so the five undefined bytes
    // round-trip as their own control code points.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (std::size_t k = 0; k < kHigh.size(); ++k)
        if (kHigh[k] == c) return static_cast<int>(0x80 + k);
    return -1;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Two bytes up to U+07FF; U+00E9 becomes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& c) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is 4; a
    // continuation byte or F8 and above gives 0.
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // A sequence cut off by the end of the text is rejected.
    if (n == 0 || i + n > s.size()) return 0;
    c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        auto cb = static_cast<unsigned char>(s[i + k]);
        if ((cb & 0xC0) != 0x80) return 0;
        c = (c << 6) | (cb & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (such as C0 80 for NUL), values above U+10FFFF and surrogate halves.
    if (c < kMin[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

std::string toUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out += ch;
        else
            appendUtf8(out, codePoint(b));
    }
    return out;
}

std::optional<std::string> fromUtf8(std::string_view s, std::size_t* badIndex) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += s[i++];
            continue;
        }
        char32_t c = 0;
        std::size_t n = decodeUtf8(s, i, c);
        int byte = n != 0 ? byteOf(c) : -1;
        if (byte < 0) {
            // The offset of the failing sequence's lead byte.
            if (badIndex) *badIndex = i;
            return std::nullopt;
        }
        out += static_cast<char>(byte);
        i += n;
    }
    return out;
}

std::size_t length(std::string_view s) {
    std::size_t n = 0;
    for (char ch : s)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    return n;
}

std::string_view left(std::string_view s, std::size_t n) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Cuts only at a lead byte, never inside a sequence; n of 0 gives an empty view, and n
            // past the end gives s whole.
            if (count == n) return s.substr(0, i);
            ++count;
        }
    }
    return s;
}

std::string fromUtf8Lossy(std::string_view utf8) {
    // Valid text is converted once; only a failure leads to the slower walk below.
    if (auto b = fromUtf8(utf8)) return *b;
    std::string r;
    r.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t n = decodeUtf8(utf8, i, c);
        if (n == 0) {
            // Each bad byte becomes one '?', so a broken three-byte sequence can yield up to
            // three.
            r += '?';
            ++i;
            continue;
        }
        const int b = byteOf(c);
        // A valid character with no Windows-1252 byte becomes a single '?'.
        r += b < 0 ? '?' : static_cast<char>(b);
        i += n;
    }
    return r;
}

}  // namespace kavi::cp1252
