#pragma once
// A nullable, typed cell value. Text is UTF-8 inside the program; conversions to
// the bytes of a file or a database column happen at the edges.
#include <cstdint>
#include <string>
#include <variant>

namespace kavi {

struct Date {
    int year = 0, month = 0, day = 0;
    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};

struct Time {
    int msecs = 0;  // milliseconds since midnight
    friend bool operator==(const Time&, const Time&) = default;
    friend auto operator<=>(const Time&, const Time&) = default;
};

struct DateTime {
    Date date;
    Time time;
    friend bool operator==(const DateTime&, const DateTime&) = default;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

// The program-wide date text: always dd/mm/yyyy, whatever the locale.
std::string formatDate(const Date& d);
// dd/mm/yyyy (or d/m/yyyy); throws ConversionError when it is not a valid date.
Date parseDate(const std::string& text);

class Value {
public:
    using Storage = std::variant<std::monostate, std::int64_t, double, std::string, bool, Date, Time, DateTime>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : v_(static_cast<std::int64_t>(v)) {}
    Value(std::int64_t v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(bool v) : v_(v) {}
    Value(Date v) : v_(v) {}
    Value(Time v) : v_(v) {}
    Value(DateTime v) : v_(v) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isText() const { return std::holds_alternative<std::string>(v_); }
    bool isInt() const { return std::holds_alternative<std::int64_t>(v_); }
    bool isFloat() const { return std::holds_alternative<double>(v_); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isDate() const { return std::holds_alternative<Date>(v_); }
    bool isTime() const { return std::holds_alternative<Time>(v_); }
    bool isDateTime() const { return std::holds_alternative<DateTime>(v_); }

    // Conversions as a dataset field would make them: null reads as empty text / zero.
    std::string asText() const;
    double asDouble() const;           // throws ConversionError for text that is not a number
    std::int64_t asInt() const;        // throws ConversionError for text that is not an integer
    bool asBool() const;

    const std::string& text() const { return std::get<std::string>(v_); }
    std::int64_t integer() const { return std::get<std::int64_t>(v_); }
    double real() const { return std::get<double>(v_); }
    bool boolean() const { return std::get<bool>(v_); }
    const Date& date() const { return std::get<Date>(v_); }
    const Time& time() const { return std::get<Time>(v_); }
    const DateTime& dateTime() const { return std::get<DateTime>(v_); }
    const Storage& storage() const { return v_; }

    friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

private:
    Storage v_;
};

}  // namespace kavi
