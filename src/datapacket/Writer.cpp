// The writer: one line, attributes in a fixed order, text as Windows-1252 bytes.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Cp1252.h"
#include "datapacket/AtomicFile.h"
#include "datapacket/DataPacket.h"
#include "datapacket/PacketFormat.h"

namespace kavi::datapacket {

namespace {

using namespace detail;

// Bytes written as they are; the others are escaped (or, for NUL, refused).
constexpr std::array<bool, 256> kPlain = [] {
    // Starts all false, so NUL and every byte from 0x80 up are never plain: callers refuse NUL and
    // decode or copy high bytes themselves.
    std::array<bool, 256> t{};
    for (int b = 1; b < 0x80; ++b) t[b] = true;
    // The markup characters, CR, LF, tab and backslash are taken back out; escapeOf has a
    // replacement for each of them.
    for (char c : {'<', '>', '&', '"', '\'', '\r', '\n', '\t', '\\'}) t[static_cast<unsigned char>(c)] = false;
    return t;
}();

// Callers reach this only for ASCII bytes that kPlain rejects, NUL excepted, so the nullptr case
// is not hit by them.
const char* escapeOf(unsigned char b) {
    switch (b) {
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '&': return "&amp;";
        case '"': return "&quot;";
        case '\'': return "&apos;";
        // Line breaks and tabs go as character references because XML attribute-value
        // normalisation would turn literal ones into spaces on reading.
        case '\r': return "&#013;";
        case '\n': return "&#010;";
        case '\t': return "&#009;";
        case '\\': return "&#092;";
        default: return nullptr;
    }
}

// XML name characters (ASCII part; bytes from 0x80 up are accepted as in UTF-8 names).
bool nameStart(char c) {
    auto b = static_cast<unsigned char>(c);
    // Any byte from 0x80 up is accepted without checking which Unicode character it begins.
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_' || b == ':' || b >= 0x80;
}
bool nameChar(char c) { return nameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

enum class TextFault { None, Unrepresentable, Nul, BadUtf8 };

// Appends UTF-8 text as escaped Windows-1252 bytes.
TextFault appendText(std::string& out, std::string_view s, char32_t& bad) {
    const char* p = s.data();
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t j = i;
        while (j < n && kPlain[static_cast<unsigned char>(p[j])]) ++j;
        out.append(p + i, j - i);
        if (j == n) break;
        auto b = static_cast<unsigned char>(p[j]);
        if (b < 0x80) {
            if (b == 0) return TextFault::Nul;
            out += escapeOf(b);
            i = j + 1;
            continue;
        }
        char32_t c = 0;
        // A byte from 0x80 up begins a multi-byte sequence, which is decoded to one code point and
        // written as its single Windows-1252 byte; a code point outside that code page is reported
        // through bad.
        std::size_t len = cp1252::decodeUtf8(s, j, c);
        if (len == 0) return TextFault::BadUtf8;
        int byte = cp1252::byteOf(c);
        if (byte < 0) {
            bad = c;
            return TextFault::Unrepresentable;
        }
        out += static_cast<char>(byte);
        // Resumes after the whole sequence, so j always starts on a sequence boundary.
        i = j + len;
    }
    return TextFault::None;
}

// Appends bytes unconverted (the encoded form of a blob), escaped.
TextFault appendBytes(std::string& out, std::string_view s) {
    for (char ch : s) {
        auto b = static_cast<unsigned char>(ch);
        if (b == 0) return TextFault::Nul;
        // Bytes from 0x80 up are copied as they are, with no UTF-8 decoding.
        if (b >= 0x80 || kPlain[b])
            out += ch;
        else
            out += escapeOf(b);
    }
    return TextFault::None;
}

bool validDate(const Date& d) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1) return false;
    int max = days[d.month - 1];
    // Gregorian leap rule: a year divisible by 4 but not by 100, or divisible by 400, gives
    // February 29 days.
    if (d.month == 2 && ((d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0)) max = 29;
    return d.day <= max;
}

void appendDate(std::string& out, const Date& d) {
    if (!validDate(d)) throw ConversionError("invalid date");
    char buf[48];
    // Writes YYYYMMDD: year 7, month 3, day 9 gives 00070309; years past 9999 were refused above,
    // so the year stays at four digits.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
    out += buf;
}

void appendTime(std::string& out, const Time& t) {
    if (t.msecs < 0 || t.msecs >= 86400000) throw ConversionError("invalid time of day");
    char buf[48];
    // Seconds and milliseconds share one five-digit group: 3723456 ms gives 01:02:03456.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%05d", t.msecs / 3600000, t.msecs / 60000 % 60, t.msecs % 60000);
    out += buf;
}

void appendDateTime(std::string& out, const DateTime& dt) {
    appendDate(out, dt.date);
    // Midnight is written as the bare date, with no T part.
    if (dt.time.msecs != 0) {
        out += 'T';
        appendTime(out, dt.time);
    }
}

void appendInt(std::string& out, std::int64_t i) {
    // 24 bytes hold any int64 in decimal with its sign, so to_chars always has room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, i);
    out.append(buf, r.ptr);
}

void appendR8(std::string& out, double v) {
    if (!std::isfinite(v)) throw ConversionError("not a finite number");
    if (v == 0) {  // negative zero included: a sign on nothing would only puzzle the importer
        out += "0.";
        return;
    }
    char sci[40];
    // d.ddddddddddddddde+XX: the 16 significant digits, correctly rounded.
    auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific, 15);
    const char* p = sci;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    // digits holds the leading digit and the 15 after the point at p[1]; the exponent's sign sits
    // at p[18] and its digits start at p[19].
    char digits[16];
    digits[0] = p[0];
    std::memcpy(digits + 1, p + 2, 15);
    int e = 0;
    std::from_chars(p + 19, r.ptr, e);
    if (p[18] == '-') e = -e;
    // last becomes the index of the last nonzero digit, or 0 when only the leading digit is
    // nonzero.
    int last = 15;
    while (last > 0 && digits[last] == '0') --last;  // last significant digit
    // Exponents below -1 or above 15 take the exponent form with three exponent digits: 1e16 gives
    // 1.e+016 and 0.01 gives 1.e-002.
    if (e < -1 || e > 15) {
        out += digits[0];
        out += '.';
        out.append(digits + 1, static_cast<std::size_t>(last));
        char buf[16];
        std::snprintf(buf, sizeof buf, "e%c%03d", e < 0 ? '-' : '+', e < 0 ? -e : e);
        out += buf;
    } else if (e >= 0) {
        out.append(digits, static_cast<std::size_t>(e + 1));
        out += '.';
        if (last > e) out.append(digits + e + 1, static_cast<std::size_t>(last - e));
    } else {
        // Exponent -1 writes 0. and then the significant digits: 0.25 gives 0.25.
        out += "0.";
        out.append(digits, static_cast<std::size_t>(last + 1));
    }
}

// Fields past the end of a record's values are read as this null value, so writeRow skips them.
const Value kNull;

// Non-text kinds: ASCII forms that need no escaping. Throws ConversionError.
void appendScalar(std::string& out, const Field& f, const Value& v) {
    switch (f.type) {
        case FieldType::Int8: case FieldType::Int16: case FieldType::Int32: case FieldType::Int64:
        case FieldType::UInt8: case FieldType::UInt16: case FieldType::UInt32:
            // An integer value is written directly; any other kind goes through asInt's
            // conversion.
            appendInt(out, v.isInt() ? v.integer() : v.asInt());
            break;
        case FieldType::Float32:
        case FieldType::Float64:
            appendR8(out, v.isFloat() ? v.real() : v.asDouble());
            break;
        case FieldType::Boolean:
            out += v.asBool() ? "TRUE" : "FALSE";
            break;
        case FieldType::Date:
            if (v.isDateTime()) appendDate(out, v.dateTime().date);
            else if (v.isDate()) appendDate(out, v.date());
            else throw ConversionError("not a date");
            break;
        case FieldType::Time:
            if (v.isDateTime()) appendTime(out, v.dateTime().time);
            else if (v.isTime()) appendTime(out, v.time());
            else throw ConversionError("not a time");
            break;
        case FieldType::DateTime:
        case FieldType::SqlTimestamp:
            if (v.isDateTime()) appendDateTime(out, v.dateTime());
            else if (v.isDate()) appendDate(out, v.date());
            else throw ConversionError("not a date and time");
            break;
        case FieldType::Bcd:
        case FieldType::BcdFmt:
            // BCD held as text is checked by asDouble and then written as its own text, so its
            // digits are not rounded through a double.
            if (v.isFloat()) appendR8(out, v.real());
            else if (v.isInt()) appendInt(out, v.integer());
            else {
                double d = v.asDouble();  // refuses text that is not a number
                (void)d;
                out += v.asText();
            }
            break;
        default:
            throw ConversionError("no text form");
    }
}

bool textKind(const Field& f) {
    // These kinds take writeRow's escaped text or byte path; every other kind goes through
    // appendScalar.
    return f.isText() || f.type == FieldType::SqlTimestampOffset || f.type == FieldType::Binary;
}

class Writer {
public:
    Writer(const Dataset& ds, std::string context, std::string& out, AtomicFile* file)
        : ds_(ds), context_(std::move(context)), out_(out), file_(file) {}

    void run() {
        out_ += "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
        writeFields();
        out_ += "</FIELDS>";
        writeParams();
        out_ += "</METADATA><ROWDATA>";
        const auto& recs = ds_.records();
        // With a change log, every stored record is written with its state; without one, only the
        // current records are written, with no RowState.
        if (!ds_.log().empty()) {
            for (std::size_t i = 0; i < recs.size(); ++i) writeRow(i, recs[i].state);
        } else {
            for (std::size_t i : ds_.currentRecords()) writeRow(i, 0);
        }
        out_ += "</ROWDATA></DATAPACKET>";
        // Writes out whatever is still buffered; without a file, the whole packet stays in out_.
        flush(true);
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        // The message starts with the path or dataset name, or with 'data packet' when that is
        // empty.
        throw FileError((context_.empty() ? std::string("data packet") : context_) + ": " + what);
    }

    std::string describeFault(TextFault t, char32_t bad) const {
        switch (t) {
            case TextFault::Unrepresentable: {
                std::string ch;
                cp1252::appendUtf8(ch, bad);
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(bad));
                return "holds the character '" + ch + "' (" + code + "), which Windows-1252 cannot represent";
            }
            case TextFault::Nul: return "holds a NUL character";
            case TextFault::BadUtf8: return "holds text that is not valid UTF-8";
            default: return {};
        }
    }

    void flush(bool all) {
        // With a file, the buffer is handed over once it reaches kChunk bytes, so it stays near
        // one chunk plus a row; without a file nothing is cleared.
        if (file_ && (all || out_.size() >= kChunk)) {
            file_->write(out_);
            out_.clear();
        }
    }

    void nameText(std::string_view s, const std::string& fieldName) {
        char32_t bad = 0;
        TextFault t = appendText(out_, s, bad);
        if (t != TextFault::None) fail("field name '" + fieldName + "' " + describeFault(t, bad));
    }

    void writeFields() {
        const auto& fields = ds_.fields();
        prefixes_.reserve(fields.size());
        for (const Field& f : fields) {
            if (f.type == FieldType::Nested) fail("field '" + f.name + "' is a nested dataset, which is not written");
            if (f.isText() && (f.width < 1 || f.width > kMaxWidth))
                fail("text field '" + f.name + "' has width " + std::to_string(f.width) + " (1 to " +
                     std::to_string(kMaxWidth) + " expected)");
            std::string attr = f.name;
            bool renamed = false;
            for (std::size_t i = 0; i < attr.size(); ++i) {
                char& c = attr[i];
                // Characters that replacedInAttrName picks become '_' and cause a fieldname
                // attribute to carry the real name; any other non-name character stops the save.
                if (replacedInAttrName(c)) {
                    c = '_';
                    renamed = true;
                } else if (!(i == 0 ? nameStart(c) : nameChar(c))) {
                    // The row attributes could not be read back.
                    fail("field name '" + f.name + "' cannot be written as an attribute name");
                }
            }
            // RowState is refused because rows use that attribute for their state.
            if (attr.empty() || attr == "RowState") fail("field name '" + f.name + "' cannot be written");
            // The check runs after replacement, so two distinct field names that become the same
            // attribute are caught.
            for (const std::string& p : attrs_)
                if (p == attr) fail("two fields are written with the attribute name '" + attr + "'");
            attrs_.push_back(attr);

            out_ += "<FIELD attrname=\"";
            std::size_t start = out_.size();
            nameText(attr, f.name);
            // Keeps the escaped attribute name for pasting before each row value; any failure
            // throws, so there is one entry per field and writeRow indexes it by field position.
            prefixes_.push_back(" " + out_.substr(start) + "=\"");
            out_ += '"';
            if (renamed) {
                out_ += " fieldname=\"";
                nameText(f.name, f.name);
                out_ += '"';
            }
            out_ += " fieldtype=\"";
            out_ += typeName(f.type);
            out_ += '"';
            if (f.readOnly) out_ += " readonly=\"true\"";
            if (f.required) out_ += " required=\"true\"";
            if (!f.subtype.empty()) {
                out_ += " SUBTYPE=\"";
                nameText(f.subtype, f.name);
                out_ += '"';
            }
            // Text fields always carry WIDTH, already range-checked; other fields carry it only
            // when it lies in range.
            if (f.isText() || (f.width > 0 && f.width <= kMaxWidth)) {
                out_ += " WIDTH=\"";
                appendInt(out_, f.width);
                out_ += '"';
            }
            out_ += "/>";
        }
    }

    void writeParams() {
        const auto& log = ds_.log();
        if (log.empty()) {
            out_ += "<PARAMS/>";
            return;
        }
        out_ += "<PARAMS CHANGE_LOG=\"";
        bool firstNumber = true;
        for (const LogEntry& e : log) {
            // All entries go into one space-separated attribute: entries (3,0,4) and (5,3,8) give
            // 3 0 4 5 3 8.
            for (std::uint32_t n : {e.record, e.replaces, e.kind}) {
                if (!firstNumber) out_ += ' ';
                firstNumber = false;
                appendInt(out_, n);
            }
        }
        out_ += "\"/>";
    }

    void writeRow(std::size_t rec, std::uint8_t state) {
        const Record& r = ds_.records()[rec];
        const auto& fields = ds_.fields();
        out_ += "<ROW";
        if (state != 0) {
            out_ += " RowState=\"";
            appendInt(out_, state);
            out_ += '"';
        }
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const Value& v = f < r.values.size() ? r.values[f] : kNull;
            // A null value is left out of the row entirely rather than written as an empty
            // attribute.
            if (v.isNull()) continue;
            const Field& fd = fields[f];
            out_ += prefixes_[f];
            if (textKind(fd)) {
                TextFault t;
                char32_t bad = 0;
                // Text values are used in place; other kinds are turned into text once, in
                // converted.
                const std::string* s = v.isText() ? &v.text() : nullptr;
                std::string converted;
                if (!s) {
                    converted = v.asText();
                    s = &converted;
                }
                // Non-memo binary bytes go out unconverted; memo and text values are converted
                // from UTF-8 to Windows-1252.
                if (fd.type == FieldType::Binary && !isMemo(fd))
                    t = appendBytes(out_, *s);
                else
                    t = appendText(out_, *s, bad);
                if (t != TextFault::None) fail(where(fd, rec) + describeFault(t, bad));
            } else {
                try {
                    appendScalar(out_, fd, v);
                } catch (const ConversionError& e) {
                    fail(where(fd, rec) + "cannot be written: " + e.what());
                }
            }
            out_ += '"';
        }
        out_ += "/>";
        // Flushing only here and in run keeps each chunk ending on an element boundary.
        flush(false);
    }

    static std::string where(const Field& f, std::size_t rec) {
        // Records are numbered from 1 in messages; the trailing space lets the reason follow
        // directly.
        return "field '" + f.name + "' of record " + std::to_string(rec + 1) + " ";
    }

    static constexpr std::size_t kChunk = 1 << 20;
    const Dataset& ds_;
    std::string context_;
    std::string& out_;
    AtomicFile* file_;
    std::vector<std::string> attrs_;
    std::vector<std::string> prefixes_;  // ' attrname="' per field, in file bytes
};

}  // namespace

std::string_view typeName(FieldType t) {
    for (const auto& n : kTypeNames)
        if (n.type == t) return n.name;
    // Any type missing from kTypeNames is named string.
    return "string";
}

std::string formatR8(double v) {
    std::string s;
    appendR8(s, v);
    return s;
}

std::string formatValue(const Field& f, const Value& v) {
    if (v.isNull()) return {};
    // Text kinds come back as plain text, without the Windows-1252 conversion and escaping that a
    // packet applies.
    if (textKind(f)) return v.asText();
    std::string s;
    appendScalar(s, f, v);
    return s;
}

std::string write(const Dataset& ds) {
    std::string out;
    // The reservation is only an estimate: 512 bytes, plus 16 per record and 16 per cell.
    out.reserve(512 + ds.records().size() * (16 + ds.fields().size() * 16));
    Writer(ds, ds.name(), out, nullptr).run();
    return out;
}

void save(const Dataset& ds, const std::string& path) {
    AtomicFile file(path);
    std::string buffer;
    buffer.reserve(1 << 21);
    Writer(ds, path, buffer, &file).run();
    // Reached only when run returned without throwing.
    file.commit();
}

}  // namespace kavi::datapacket
