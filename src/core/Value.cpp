/*
 * Converts cell values between their kinds and reads and writes dates as dd/mm/yyyy. Value holds a
 * variant, and asText, asDouble, asInt and asBool each work through its alternatives, turning null
 * into empty text, zero or false. Text that fails to parse throws ConversionError with the
 * offending text quoted, and kinds that have no conversion throw "Invalid variant type
 * conversion". Number parsing and formatting use charconv, so the process locale never changes the
 * decimal point.
 */
#include "core/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/Errors.h"

namespace kavi {

namespace {
// Only spaces and tabs are removed. An all-blank text becomes empty, and the parsers then reject
// it.
std::string trimmed(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

bool validDate(int y, int m, int d) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    int max = days[m - 1];
    // This is the Gregorian leap rule: 2000 has 29 February and 1900 does not.
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) max = 29;
    return d <= max;
}
}  // namespace

std::string formatDate(const Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
    return buf;
}

Date parseDate(const std::string& text) {
    int d = 0, m = 0, y = 0;
    char tail = 0;
    std::string t = trimmed(text);
    // A fourth conversion means something follows the year, so "01/02/2024x" is rejected while
    // "1/2/2024" passes. Day and month are then range-checked, so "31/04/2024" throws.
    if (std::sscanf(t.c_str(), "%d/%d/%d%c", &d, &m, &y, &tail) != 3 || !validDate(y, m, d))
        throw ConversionError("'" + text + "' is not a valid date");
    return {y, m, d};
}

std::string Value::asText() const {
    struct V {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const {
            // 15 significant digits, shortest form, a point whatever the process's locale.
            char buf[40];
            // With 15 significant digits, 0.1 + 0.2 prints as "0.3", and large values switch to
            // exponent form, such as "1e+20".
            auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
            return std::string(buf, r.ptr);
        }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(const Date& d) const { return formatDate(d); }
        std::string operator()(const Time& t) const {
            char buf[16];
            // Milliseconds are dropped, not rounded: 3723500 ms gives "01:02:03".
            int s = t.msecs / 1000;
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
            return buf;
        }
        std::string operator()(const DateTime& dt) const {
            std::string s = formatDate(dt.date);
            // A midnight time is left out entirely, so only dates with a nonzero time get "
            // hh:mm:ss".
            if (dt.time.msecs != 0) s += " " + (*this)(dt.time);
            return s;
        }
    };
    return std::visit(V{}, v_);
}

double Value::asDouble() const {
    if (isNull()) return 0.0;
    if (isFloat()) return real();
    if (isInt()) return static_cast<double>(integer());
    if (isBool()) return boolean() ? 1.0 : 0.0;
    if (isText()) {
        std::string t = trimmed(text());
        double d = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
        // All of the trimmed text has to parse, so "1.5x" and "" throw, and so do "1,5" and a
        // leading "+".
        if (t.empty() || ec != std::errc() || p != t.data() + t.size())
            throw ConversionError("'" + text() + "' is not a valid floating point value");
        return d;
    }
    throw ConversionError("Invalid variant type conversion");
}

std::int64_t Value::asInt() const {
    if (isNull()) return 0;
    if (isInt()) return integer();
    // Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (isFloat()) return static_cast<std::int64_t>(std::llround(real()));
    if (isBool()) return boolean() ? 1 : 0;
    if (isText()) {
        std::string t = trimmed(text());
        std::int64_t i = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
        // Integer parsing rejects "3.0" and values out of the int64 range.
        if (t.empty() || ec != std::errc() || p != t.data() + t.size())
            throw ConversionError("'" + text() + "' is not a valid integer value");
        return i;
    }
    throw ConversionError("Invalid variant type conversion");
}

bool Value::asBool() const {
    if (isNull()) return false;
    if (isBool()) return boolean();
    if (isInt()) return integer() != 0;
    if (isText()) {
        const std::string& t = text();
        // Only these three spellings of each word are accepted. Float values are not handled here
        // and reach the final throw.
        if (t == "True" || t == "TRUE" || t == "true") return true;
        if (t == "False" || t == "FALSE" || t == "false") return false;
        throw ConversionError("'" + t + "' is not a valid boolean value");
    }
    throw ConversionError("Invalid variant type conversion");
}

}  // namespace kavi
