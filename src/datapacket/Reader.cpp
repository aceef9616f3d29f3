// The reader: pugixml without its own escape handling, so the attribute bytes reach
// us untouched and are decoded here in the file's encoding.
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <unordered_map>

#include "core/Cp1252.h"
#include "datapacket/DataPacket.h"
#include "datapacket/PacketFormat.h"
#include "platform/Plataforma.h"

namespace kavi::datapacket {

namespace {

using namespace detail;

// The two encodings decode() handles itself. Any other declared encoding is converted to UTF-8
// before parsing and is then read as Utf8.
enum class Encoding { Windows1252, Utf8 };

// Only A-Z are folded, so bytes outside ASCII pass through unchanged whatever the locale.
std::string lowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}

// ISO-8859-1 is read as Windows-1252, as browsers do: files that say Latin-1 usually
// hold Windows-1252 bytes, and the two agree outside 0x80-0x9F.
std::optional<Encoding> encodingNamed(std::string_view name) {
    std::string n = lowerAscii(name);
    if (n == "utf-8" || n == "utf8") return Encoding::Utf8;
    for (const char* s : {"windows-1252", "cp1252", "iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1",
                          "us-ascii", "ascii"})
        if (n == s) return Encoding::Windows1252;
    return std::nullopt;
}

// The encoding the XML declaration names, read from the raw bytes: files in the other
// encodings are turned into UTF-8 before parsing. Empty without a declaration in ASCII
// bytes at the start or without an encoding in it.
std::string declaredEncoding(const char* buf, std::size_t size) {
    // Only the first 1024 bytes are looked at.
    std::string_view s(buf, std::min<std::size_t>(size, 1024));
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    if (s.substr(0, 5) != "<?xml") return {};
    // Cut at '?>' so that the word "encoding" in the document body is not picked up. With no '?>'
    // in range, the whole window is searched.
    s = s.substr(0, s.find("?>"));
    std::size_t p = s.find("encoding");
    if (p == std::string_view::npos) return {};
    // 8 is the length of "encoding".
    s.remove_prefix(p + 8);
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    if (s.empty() || s.front() != '=') return {};
    s.remove_prefix(1);
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    if (s.empty() || (s.front() != '"' && s.front() != '\'')) return {};
    const char quote = s.front();
    s.remove_prefix(1);
    const std::size_t end = s.find(quote);
    // An unclosed quote gives empty, the same result as no declaration.
    return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end));
}

// Whole text in `name` to UTF-8 through the system's converter. nullopt when it does
// not know the name; `badByte` receives the offset of bytes that are not in it.
std::optional<std::string> iconvToUtf8(const std::string& name, const char* buf, std::size_t size,
                                       std::size_t& badByte) {
    // Only names as encodings are spelt reach the converter.
    if (name.empty() || name.size() > 40 ||
        name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.:+") !=
            std::string::npos)
        return std::nullopt;
    // The caller takes badByte == std::string::npos to mean that every byte converted.
    return plataforma::paraUtf8(name, buf, size, badByte);
}

// Bytes copied as they are while decoding an attribute value.
constexpr std::array<bool, 256> kCopy = [] {
    // Byte 0 stays false, so the copy loops stop at the string's terminating zero. Bytes from 0x80
    // up and '&' take decode()'s slow path, because their meaning depends on the encoding or
    // because they start a reference.
    std::array<bool, 256> t{};
    for (int b = 1; b < 0x80; ++b) t[b] = true;
    t['&'] = false;
    return t;
}();

// A reference at s (pointing at '&'): its code point and length; 0 when it is none.
std::size_t reference(const char* s, char32_t& cp) {
    static constexpr std::pair<const char*, char32_t> named[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    // Anything other than '&#' is matched against the five XML entity names; for example '&amp;'
    // gives '&' with length 5.
    if (s[1] != '#') {
        for (const auto& [text, c] : named) {
            std::size_t n = std::strlen(text);
            if (std::strncmp(s, text, n) == 0) {
                cp = c;
                return n;
            }
        }
        return 0;
    }
    // Only a lowercase 'x' marks a hexadecimal reference.
    bool hex = s[2] == 'x';
    const char* p = s + (hex ? 3 : 2);
    std::uint32_t v = 0;
    int digits = 0;
    for (;; ++p, ++digits) {
        char c = *p;
        int d = c >= '0' && c <= '9' ? c - '0'
              : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
              : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) break;
        v = v * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
        // Checked after each digit, so a long run of digits cannot overflow v: the loop stops as
        // soon as the value passes the largest code point.
        if (v > 0x10FFFF) return 0;
    }
    // '&#65;' gives cp 65 with length 5. '&#;', or digits with no ';' after them, is not a
    // reference and returns 0.
    if (digits == 0 || *p != ';') return 0;
    cp = v;
    return static_cast<std::size_t>(p + 1 - s);
}

enum class DecodeFault { None, BadReference, BadUtf8 };

// An attribute value as UTF-8 text (or, for blobs, as bytes).
DecodeFault decode(const char* raw, Encoding enc, bool bytes, std::string& out) {
    // Each pass copies a run of plain ASCII bytes, then handles the one byte that stopped the run.
    // A zero ends the value and '&' starts a reference. A high byte is taken as a raw byte
    // (bytes), as a Windows-1252 character, or as the start of a UTF-8 sequence.
    const char* p = raw;
    for (;;) {
        const char* q = p;
        while (kCopy[static_cast<unsigned char>(*q)]) ++q;
        out.append(p, q);
        p = q;
        auto b = static_cast<unsigned char>(*p);
        if (b == 0) return DecodeFault::None;
        if (b == '&') {
            char32_t cp = 0;
            std::size_t n = reference(p, cp);
            if (n == 0) {  // a bare ampersand: kept, as lenient readers do
                out += '&';
                ++p;
                continue;
            }
            // U+0000 and surrogate code points are refused, since neither can appear as a
            // character in UTF-8 text.
            if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return DecodeFault::BadReference;
            if (bytes) {
                // In byte mode a reference stands for a single byte, so only values 0-255 fit.
                if (cp > 0xFF) return DecodeFault::BadReference;
                out += static_cast<char>(cp);
            } else {
                cp1252::appendUtf8(out, cp);
            }
            p += n;
        } else if (bytes) {
            out += static_cast<char>(b);
            ++p;
        } else if (enc == Encoding::Windows1252) {
            cp1252::appendUtf8(out, cp1252::codePoint(b));
            ++p;
        } else {
            char32_t c = 0;
            // UTF-8 input is checked one sequence at a time and copied unchanged. n is the
            // sequence's length, or 0 when the sequence is invalid.
            std::size_t n = cp1252::decodeUtf8(std::string_view(p, std::strlen(p)), 0, c);
            if (n == 0) return DecodeFault::BadUtf8;
            out.append(p, n);
            p += n;
        }
    }
}

// The fast path for text(). len is the length of the leading plain run, and false means that run
// is the whole value, so no decoding is needed.
bool hasSpecial(const char* s, std::size_t& len) {
    const char* p = s;
    while (kCopy[static_cast<unsigned char>(*p)]) ++p;
    len = static_cast<std::size_t>(p - s);
    return *p != 0;
}

// Only blanks and tabs are trimmed; line breaks stay and make numbers fail.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Blanks and one leading '+' are allowed, so '+12 ' gives 12. from_chars must consume all the rest
// and refuses values outside int64.
bool parseInt(std::string_view s, std::int64_t& v) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The writer gives the largest doubles 16 digits, "1.797693134862316e+308", a little more
// than the largest double: numbers up to that one read as the largest double, so that
// what was written reads back. `s` is a number's whole text, as from_chars takes it.
bool withinLargestForm(std::string_view s) {
    // The sign is dropped because the bound applies to the magnitude.
    if (s.front() == '-') s.remove_prefix(1);
    std::string digits;
    long beforePoint = 0;
    std::size_t i = 0;
    // The digits before and after the point are collected into one string, and beforePoint counts
    // those before it.
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i, ++beforePoint) digits += s[i];
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) digits += s[i];
    long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        const bool negative = s[++i] == '-';
        if (s[i] == '-' || s[i] == '+') ++i;
        for (; i < s.size(); ++i)
            if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
        if (negative) exponent = -exponent;
    }
    const std::size_t first = digits.find_first_not_of('0');
    // All-zero digits are a zero, which is never out of range.
    if (first == std::string::npos) return false;
    // Trailing zeros are dropped, so '1.7976931348623160e308' compares like the bound. For
    // '1.797693134862316e+308', beforePoint is 1, exponent 308 and first 0, so 1 + 308 - 0 = 309
    // and the digits equal the bound: accepted. '1.7976931348623159e308' compares lower at the
    // 16th digit and is also accepted.
    digits.erase(digits.find_last_not_of('0') + 1);
    // The value is 0.<significant digits> x 10^(beforePoint + exponent - first).
    return beforePoint + exponent - static_cast<long>(first) == 309 &&
           std::string_view(digits).substr(first) <= "1797693134862316";
}

bool parseDouble(std::string_view s, double& v) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '-' || s.front() == '.'))
        return false;  // from_chars would take "inf" and "nan"
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Any text left after the number rejects it, even when a number was read.
    if (r.ptr != s.data() + s.size()) return false;
    // Only out-of-range text within the writer's largest form is clamped to plus or minus the
    // largest double. Any other out-of-range text fails below.
    if (r.ec == std::errc::result_out_of_range && withinLargestForm(s)) {
        v = s.front() == '-' ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
        return true;
    }
    return r.ec == std::errc() && std::isfinite(v);
}

// Exactly n ASCII digits must start at `at`; no sign or blank is allowed.
bool digitsAt(std::string_view s, std::size_t at, std::size_t n, int& v) {
    if (at + n > s.size()) return false;
    v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    return true;
}

// Reads yyyymmdd with real calendar limits: 20240229 passes (2024 divides by 4 but not 100), and
// 19000229 fails (1900 divides by 100 but not 400). Characters after the eighth are not looked at;
// callers check the length.
bool parseDate(std::string_view s, Date& d) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (!digitsAt(s, 0, 4, d.year) || !digitsAt(s, 4, 2, d.month) || !digitsAt(s, 6, 2, d.day)) return false;
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1) return false;
    int max = days[d.month - 1];
    if (d.month == 2 && ((d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0)) max = 29;
    return d.day <= max;
}

// hh:mm:sssss (seconds x 1000 + milliseconds), or hh:mm:ss.
bool parseTime(std::string_view s, Time& t) {
    int h = 0, m = 0, ms = 0;
    if (!digitsAt(s, 0, 2, h) || s.size() < 3 || s[2] != ':' || !digitsAt(s, 3, 2, m) || s.size() < 6 ||
        s[5] != ':')
        return false;
    // Eleven characters mean five digits of milliseconds within the minute; eight mean whole
    // seconds.
    bool ok = s.size() == 11 ? digitsAt(s, 6, 5, ms) : s.size() == 8 && digitsAt(s, 6, 2, ms);
    if (!ok) return false;
    // '12:30:15' gives 15000 and '12:30:15250' gives 15250. Both must stay below 60000.
    if (s.size() == 8) ms *= 1000;
    if (h > 23 || m > 59 || ms >= 60000) return false;
    // For 12:30:15 the result is (12*60 + 30) * 60000 + 15000 = 45015000.
    t.msecs = (h * 60 + m) * 60000 + ms;
    return true;
}

bool parseDateTime(std::string_view s, DateTime& dt) {
    // A bare eight-character date gives midnight. Otherwise a 'T' and a time must follow, as in
    // '20240131T08:00:00'.
    if (!parseDate(s.substr(0, 8), dt.date) || s.size() < 8) return false;
    if (s.size() == 8) {
        dt.time = {};
        return true;
    }
    return s[8] == 'T' && parseTime(s.substr(9), dt.time);
}

// Lists one entry per FIELD element in file order, nested fields included, so a ROW attribute can
// be matched to its field or known to be skipped.
struct FieldSlot {
    std::string key;  // the attribute name as ROW elements spell it (file bytes)
    int index;        // into the dataset's fields; -1 for a skipped nested field
};

// Handles one parse per instance. parse() settles the encoding and loads doc_. build() then reads
// the FIELD elements into fields_ and slots_, the change log and the ROW elements, and each later
// step relies on enc_, fields_ and slots_ set by the earlier ones.
class Reader {
public:
    explicit Reader(std::string file, const NumberSink* numbers = nullptr) : file_(std::move(file)), numbers_(numbers) {}

    // In place, buf[size] must be a zero byte, which the parse may overwrite.
    Dataset parse(char* buf, std::size_t size, bool inplace) {
        // An empty file is refused before any encoding check.
        if (size == 0) fail("o arquivo está vazio");
        auto u = reinterpret_cast<const unsigned char*>(buf);
        pugi::xml_encoding xmlEnc = pugi::encoding_utf8;
        bool fixedEncoding = false;
        // A UTF-8 byte order mark is skipped and fixes the encoding, so no declaration can
        // override it.
        if (size >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
            buf += 3;
            size -= 3;
            fixedEncoding = true;
        } else if (size >= 2 && ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF))) {
            // pugixml converts UTF-16 to UTF-8 for us; the declaration then says nothing new.
            xmlEnc = u[0] == 0xFF ? pugi::encoding_utf16_le : pugi::encoding_utf16_be;
            fixedEncoding = true;
            // pugixml converts UTF-16 into its own buffer, so the parse cannot happen in place.
            inplace = false;
        }
        if (!fixedEncoding) {
            // Encodings beyond the ones decoded here become UTF-8 first.
            const std::string declared = declaredEncoding(buf, size);
            // Encodings decode() knows are left for readDeclaration after the parse. Only other
            // names go through the system converter here.
            if (!declared.empty() && !encodingNamed(declared)) {
                std::size_t bad = 0;
                auto text = iconvToUtf8(declared, buf, size, bad);
                if (!text) fail("codificação '" + shown(declared.c_str()) + "' não suportada");
                if (bad != std::string::npos)
                    fail("bytes que não são " + shown(declared.c_str()) + " no byte " + std::to_string(bad));
                // A declaration read in ASCII that the encoding does not keep: the file is not in it.
                const std::size_t decl = std::string_view(buf, size).find("?>");
                if (decl == std::string_view::npos || text->compare(0, decl, buf, decl) != 0)
                    fail("codificação '" + shown(declared.c_str()) + "' não suportada: o arquivo não está escrito nela");
                converted_ = std::move(*text);
                size = converted_.size();
                converted_ += '\0';  // the zero the parse in place takes
                buf = converted_.data();
                fixedEncoding = true;
                inplace = true;  // our own copy
            }
        }
        // After a byte order mark or a conversion the text is UTF-8. Otherwise it is Windows-1252
        // until readDeclaration says otherwise.
        enc_ = fixedEncoding ? Encoding::Utf8 : Encoding::Windows1252;

        const unsigned options = pugi::parse_declaration;  // no escapes, no EOL or whitespace rewriting
        // In place, the buffer's terminating zero is handed over too: pugixml puts a zero over
        // the last byte it is given and, given the file's own last byte, took a zero byte in
        // the file for the end of the buffer ("</DATAPACKET\0>" loaded, though read() refused it).
        pugi::xml_parse_result res = inplace ? doc_.load_buffer_inplace(buf, size + 1, options, xmlEnc)
                                             : doc_.load_buffer(buf, size, options, xmlEnc);
        if (!res) {
            fail(std::string("não é um arquivo XML bem formado (") + res.description() + " no byte " +
                 std::to_string(res.offset) + ")");
        }
        // Runs only when the encoding was not fixed above. A declaration naming an encoding then
        // chooses between the two that decode() knows.
        if (!fixedEncoding) readDeclaration();
        return build();
    }

    [[noreturn]] void fail(const std::string& what) const { throw FileError(file_ + ": " + what); }

private:
    // Unknown names fail here. A declaration without an encoding, or no declaration at all, leaves
    // Windows-1252.
    void readDeclaration() {
        for (pugi::xml_node n = doc_.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_declaration) continue;
            pugi::xml_attribute a = n.attribute("encoding");
            if (!a) return;
            auto e = encodingNamed(a.value());
            if (!e) fail(std::string("codificação '") + shown(a.value()) + "' não suportada");
            enc_ = *e;
            return;
        }
    }

    // A piece of the file fit for a message: short, valid UTF-8.
    std::string shown(const char* raw) const {
        std::string_view s(raw);
        bool cut = s.size() > 40;
        std::string r = enc_ == Encoding::Utf8 && cp1252::fromUtf8(s.substr(0, 40)).has_value()
                            ? std::string(s.substr(0, 40))
                            : cp1252::toUtf8(s.substr(0, 40));
        return cut ? r + "..." : r;
    }

    // where() names the value in a message; it is only called on failure.
    template <class Where>
    std::string text(const char* raw, bool bytes, Where where) const {
        std::size_t len = 0;
        if (!hasSpecial(raw, len)) return std::string(raw, len);
        std::string out;
        out.reserve(len + 16);
        // fail() never returns, so the fault cases need no break.
        switch (decode(raw, enc_, bytes, out)) {
            case DecodeFault::BadReference: fail(where() + ": referência de caractere inválida em '" + shown(raw) + "'");
            case DecodeFault::BadUtf8: fail(where() + ": texto que não é UTF-8 válido");
            case DecodeFault::None: break;
        }
        return out;
    }
    std::string text(const char* raw, const char* where) const {
        return text(raw, false, [where] { return std::string(where); });
    }

    // A text field needs a WIDTH from 1 to kMaxWidth. Other fields may omit it, which gives 0, or
    // give 0.
    int width(const Field& f, pugi::xml_node node) const {
        pugi::xml_attribute a = node.attribute("WIDTH");
        if (!a) {
            if (f.isText()) fail("o campo texto '" + f.name + "' não tem WIDTH");
            return 0;
        }
        std::int64_t w = 0;
        if (!parseInt(a.value(), w) || w < 0 || w > kMaxWidth || (f.isText() && w == 0))
            fail("o campo '" + f.name + "' tem um WIDTH inválido '" + shown(a.value()) + "'");
        return static_cast<int>(w);
    }

    void readFields(pugi::xml_node fieldsNode) {
        for (pugi::xml_node n = fieldsNode.child("FIELD"); n; n = n.next_sibling("FIELD")) {
            pugi::xml_attribute attr = n.attribute("attrname");
            if (!attr || !*attr.value()) fail("um elemento FIELD não tem attrname");
            std::string attrName = text(attr.value(), "FIELD attrname");
            Field f;
            pugi::xml_attribute fname = n.attribute("fieldname");
            // Without a fieldname, the field is named by its attrname.
            f.name = fname ? text(fname.value(), "FIELD fieldname") : attrName;
            pugi::xml_attribute type = n.attribute("fieldtype");
            if (!type) fail("o campo '" + f.name + "' não tem fieldtype");
            auto t = typeOf(type.value());
            if (!t) fail("o campo '" + f.name + "' tem o fieldtype desconhecido '" + shown(type.value()) + "'");
            f.type = *t;
            if (pugi::xml_attribute s = n.attribute("SUBTYPE")) f.subtype = text(s.value(), "SUBTYPE");
            f.width = width(f, n);
            // Only the exact text "true" sets these flags. A missing attribute reads as empty
            // text, which is false.
            f.readOnly = std::strcmp(n.attribute("readonly").value(), "true") == 0;
            f.required = std::strcmp(n.attribute("required").value(), "true") == 0;

            // ROW attributes are names in the file's bytes.
            std::string key = attrName;
            // In a Windows-1252 file, ROW attribute names arrive as raw bytes, so the key is the
            // decoded name turned back into Windows-1252. If it cannot be turned back, the UTF-8
            // form is kept.
            if (enc_ == Encoding::Windows1252)
                if (auto b = cp1252::fromUtf8(attrName)) key = std::move(*b);
            // Duplicates are found by key, nested fields included.
            for (const FieldSlot& s : slots_)
                if (s.key == key) fail("dois campos se chamam '" + attrName + "'");
            if (f.type == FieldType::Nested) {
                slots_.push_back({std::move(key), -1});  // its rows are child elements: skipped
                continue;
            }
            slots_.push_back({std::move(key), static_cast<int>(fields_.size())});
            fields_.push_back(std::move(f));
        }
        // byName_ maps keys to positions in slots_, not in fields_. It is filled after the loop,
        // once all slot positions are final.
        for (std::size_t i = 0; i < slots_.size(); ++i) byName_.emplace(slots_[i].key, i);
    }

    // CHANGE_LOG is a whitespace-separated list read in groups of three, so '1 0 4 2 1 8' gives
    // the entries {1,0,4} and {2,1,8}.
    std::vector<LogEntry> readLog(pugi::xml_node params) const {
        std::vector<LogEntry> log;
        pugi::xml_attribute a = params.attribute("CHANGE_LOG");
        if (!a) return log;
        std::vector<std::uint32_t> numbers;
        const char* p = a.value();
        const char* end = p + std::strlen(p);
        for (;;) {
            while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
            if (!*p) break;
            std::uint32_t v = 0;
            auto r = std::from_chars(p, end, v);
            // Each number must end at whitespace or at the end of the text. from_chars into uint32
            // refuses signs and values above 4294967295.
            if (r.ec != std::errc() || (*r.ptr && *r.ptr != ' ' && *r.ptr != '\t' && *r.ptr != '\r' && *r.ptr != '\n'))
                fail("CHANGE_LOG não é uma lista de números");
            numbers.push_back(v);
            p = r.ptr;
        }
        if (numbers.size() % 3 != 0)
            fail("CHANGE_LOG tem " + std::to_string(numbers.size()) + " números, e não um múltiplo de 3");
        for (std::size_t i = 0; i < numbers.size(); i += 3) log.push_back({numbers[i], numbers[i + 1], numbers[i + 2]});
        return log;
    }

    // Attributes usually come in FIELD order, so the slot after the last match is tried first, and
    // only a miss costs a hash lookup. For fields a, b, c and a row holding 'a c', a matches slot
    // 0 and c misses slot 1, is found by name, and leaves expected at 3.
    const FieldSlot* slotFor(const char* name, std::size_t& expected) const {
        if (expected < slots_.size() && slots_[expected].key == name) return &slots_[expected++];
        auto it = byName_.find(name);
        if (it == byName_.end()) return nullptr;
        expected = it->second + 1;
        return &slots_[it->second];
    }

    Value value(const Field& f, const char* raw, std::size_t recNo) const {
        auto where = [&] { return "registro " + std::to_string(recNo) + ", campo '" + f.name + "'"; };
        auto bad = [&]() -> Value {
            // fail() throws, so this lambda never actually returns a Value.
            fail(where() + ": '" + shown(raw) + "' não é um valor " + std::string(typeName(f.type)) + " válido");
        };
        switch (f.type) {
            case FieldType::String:
            case FieldType::WideString:
            case FieldType::SqlTimestampOffset:
                // SqlTimestampOffset values are kept as their text, without checks.
                return Value(text(raw, false, where));
            case FieldType::Binary:
                // Memo subtypes are decoded as text. Other bin.hex fields are decoded as bytes,
                // where a reference stands for one byte.
                return Value(text(raw, !isMemo(f), where));
            case FieldType::Int8: case FieldType::Int16: case FieldType::Int32: case FieldType::Int64:
            case FieldType::UInt8: case FieldType::UInt16: case FieldType::UInt32: {
                std::int64_t i = 0;
                if (!parseInt(raw, i)) return bad();
                return Value(i);
            }
            case FieldType::Float32:
            case FieldType::Float64: {
                // With a NumberSink, the value goes to the sink and the record keeps null. recNo
                // counts from 1, hence recNo - 1. The field index is f's position in fields_,
                // since f is one of its elements.
                if (numbers_) {
                    // Text already in the writer's form goes to the sink untouched, without
                    // converting it. Anything else must first pass parseDouble, and is then sent
                    // without its blanks or leading '+'.
                    if (plainNumber(raw)) {
                        (*numbers_)(recNo - 1, static_cast<int>(&f - fields_.data()), raw);
                    } else {
                        double d = 0;
                        if (!parseDouble(raw, d)) return bad();
                        (*numbers_)(recNo - 1, static_cast<int>(&f - fields_.data()), numberText(raw));
                    }
                    return Value();
                }
                double d = 0;
                if (!parseDouble(raw, d)) return bad();
                return Value(d);
            }
            case FieldType::Bcd:
            case FieldType::BcdFmt: {
                double d = 0;
                // The value is checked as a double but kept as its text, without blanks or '+', so
                // no digit is lost to binary floating point.
                std::string_view s = trimmed(raw);
                if (!parseDouble(s, d)) return bad();
                // s cannot be empty here, because parseDouble accepted it.
                if (s.front() == '+') s.remove_prefix(1);
                return Value(std::string(s));
            }
            case FieldType::Boolean: {
                // The comparison ignores case, so 'TRUE' is accepted, but blanks are not.
                std::string s = lowerAscii(raw);
                if (s == "true") return Value(true);
                if (s == "false") return Value(false);
                return bad();
            }
            case FieldType::Date: {
                Date d;
                // The length check is needed because parseDate ignores text after the eighth
                // character.
                if (std::strlen(raw) != 8 || !parseDate(raw, d)) return bad();
                return Value(d);
            }
            case FieldType::Time: {
                Time t;
                if (!parseTime(raw, t)) return bad();
                return Value(t);
            }
            case FieldType::DateTime:
            case FieldType::SqlTimestamp: {
                DateTime dt;
                if (!parseDateTime(raw, dt)) return bad();
                return Value(dt);
            }
            case FieldType::Nested:
                break;
        }
        // A nested field has no value in the row, so it gets null.
        return Value();
    }

    // Rows are counted first so the dataset can reserve room. seenIn[fi] holds the last record
    // number that set field fi, which catches a field given twice in one row without clearing
    // anything per row. Fields missing from a row stay null.
    void readRows(pugi::xml_node rowdata, Dataset& ds) {
        std::size_t count = 0;
        for (pugi::xml_node r = rowdata.child("ROW"); r; r = r.next_sibling("ROW")) ++count;
        ds.reserveRecords(count);
        std::vector<std::size_t> seenIn(fields_.size(), 0);
        std::size_t recNo = 0;
        for (pugi::xml_node r = rowdata.child("ROW"); r; r = r.next_sibling("ROW")) {
            ++recNo;
            Record rec;
            rec.values.resize(fields_.size());
            std::size_t expected = 0;
            for (pugi::xml_attribute a = r.first_attribute(); a; a = a.next_attribute()) {
                const char* name = a.name();
                const FieldSlot* slot = slotFor(name, expected);
                if (!slot) {
                    // RowState is only considered when no field matched, so a field named RowState
                    // takes precedence over it.
                    if (std::strcmp(name, "RowState") == 0) {
                        std::int64_t s = 0;
                        if (!parseInt(a.value(), s) || s < 0 || s > 255)
                            fail("registro " + std::to_string(recNo) + ": RowState inválido '" + shown(a.value()) + "'");
                        rec.state = static_cast<std::uint8_t>(s);
                        continue;
                    }
                    fail("registro " + std::to_string(recNo) + ": o atributo '" + shown(name) + "' não é nenhum campo");
                }
                if (slot->index < 0) continue;
                auto fi = static_cast<std::size_t>(slot->index);
                if (seenIn[fi] == recNo)
                    fail("registro " + std::to_string(recNo) + ": o campo '" + fields_[fi].name + "' aparece duas vezes");
                seenIn[fi] = recNo;
                rec.values[fi] = value(fields_[fi], a.value(), recNo);
            }
            ds.appendRecord(std::move(rec));
        }
    }

    Dataset build() {
        pugi::xml_node root = doc_.child("DATAPACKET");
        if (!root) fail("não é um data packet (sem o elemento DATAPACKET)");
        pugi::xml_node meta = root.child("METADATA");
        if (!meta) fail("sem o elemento METADATA");
        pugi::xml_node fieldsNode = meta.child("FIELDS");
        if (!fieldsNode) fail("sem o elemento FIELDS");
        readFields(fieldsNode);
        std::vector<LogEntry> log = readLog(meta.child("PARAMS"));

        Dataset ds;
        ds.define(fields_);
        readRows(root.child("ROWDATA"), ds);
        const std::size_t n = ds.records().size();
        // Each entry's record must be from 1 to n and its replaces at most n, with 0 allowed; n is
        // the number of ROW elements read.
        for (const LogEntry& e : log) {
            if (e.record == 0 || e.record > n || e.replaces > n)
                fail("CHANGE_LOG cita o registro " + std::to_string(e.record == 0 || e.record > n ? e.record : e.replaces) +
                     ", mas o arquivo tem " + std::to_string(n) + " registros");
        }
        ds.setLog(std::move(log));
        ds.setChangeLog(true);
        ds.first();
        return ds;
    }

    // A number as the writer writes it ("-1234.5", "5.e-002"): digits, at most one point,
    // an exponent of at most two digits, nothing else. Such a text is always a finite,
    // representable double, so parseDouble would accept it: no need to convert it.
    static bool plainNumber(const char* p) {
        // '5.e-002' passes: it has one digit and a three-digit exponent starting with '0'. '1e200'
        // has a three-digit exponent that does not start with 0, so it fails and goes through
        // parseDouble. A lone '.' has no digits and fails. Blanks and '+' are not allowed, so text
        // that passes is already what numberText would return.
        if (*p == '-') ++p;
        int digits = 0;
        while (*p >= '0' && *p <= '9') ++p, ++digits;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p, ++digits;
        }
        if (digits == 0 || digits > 40) return false;
        if (*p == 'e' || *p == 'E') {
            ++p;
            if (*p == '-' || *p == '+') ++p;
            int e = 0;
            while (*p >= '0' && *p <= '9') ++p, ++e;
            if (e == 0 || e > 3 || (e == 3 && p[-3] != '0')) return false;
        }
        return *p == 0;
    }

    // s cannot be empty, because parseDouble accepted it before this is called.
    static std::string_view numberText(std::string_view raw) {
        std::string_view s = trimmed(raw);
        if (s.front() == '+') s.remove_prefix(1);
        return s;
    }

    std::string file_;
    // The sink is not owned. It is only used during parse(), where the caller's reference is still
    // alive.
    const NumberSink* numbers_ = nullptr;
    Encoding enc_ = Encoding::Windows1252;
    std::string converted_;  // the file in UTF-8 when its encoding needed the converter
    // With in-place parsing the tree points into the caller's buffer, which loadFile keeps alive
    // until parse() has returned the dataset.
    pugi::xml_document doc_;
    std::vector<Field> fields_;
    std::vector<FieldSlot> slots_;
    // Maps each key to its position in slots_. It serves slotFor when attributes are not in FIELD
    // order.
    std::unordered_map<std::string, std::size_t> byName_;
};

}  // namespace

// Parsed as a copy (inplace false), so the bytes behind the const_cast are never written.
Dataset read(std::string_view bytes, const std::string& fileName) {
    Reader r(fileName);
    return r.parse(const_cast<char*>(bytes.data()), bytes.size(), false);
}

namespace {

// Reads the whole file into one buffer with one extra byte, a zero, which the in-place parse needs
// after the file's last byte.
Dataset loadFile(const std::string& path, const NumberSink* numbers) {
    std::error_code ec;
    const auto arquivo = plataforma::caminho(path);
    auto status = std::filesystem::status(arquivo, ec);
    // A missing file gets its own error type for callers to catch. A status that cannot be read
    // also counts as missing here.
    if (!std::filesystem::exists(status)) throw FileNotFoundError(path + ": arquivo não encontrado");
    if (std::filesystem::is_directory(status)) throw FileError(path + ": é uma pasta, não um arquivo");
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) throw FileError(path + ": não pode ser aberto");
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 when the size cannot be found.
    if (size < 0) throw FileError(path + ": não pode ser lido");
    // pugixml parses this buffer in place: the file's bytes are held once.
    std::unique_ptr<char[]> buf(new char[static_cast<std::size_t>(size) + 1]);
    in.read(buf.get(), size);
    // A short read is an error, never a truncated parse.
    if (in.gcount() != size) throw FileError(path + ": não pode ser lido");
    buf[static_cast<std::size_t>(size)] = '\0';
    Reader r(path, numbers);
    return r.parse(buf.get(), static_cast<std::size_t>(size), true);
}

}  // namespace

Dataset load(const std::string& path) { return loadFile(path, nullptr); }

Dataset loadNumbersApart(const std::string& path, const NumberSink& numbers) { return loadFile(path, &numbers); }

// The dataset is replaced whole by the loaded one; only its name carries over.
void loadInto(Dataset& ds, const std::string& path) {
    std::string name = ds.name();
    ds = load(path);
    ds.setName(std::move(name));
}

}  // namespace kavi::datapacket
