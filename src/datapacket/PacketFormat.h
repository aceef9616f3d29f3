#pragma once
// What the writer and the reader of data packets share.
#include <array>
#include <optional>
#include <string_view>

#include "core/Dataset.h"

namespace kavi::datapacket::detail {

struct TypeName {
    FieldType type;
    std::string_view name;
};

inline constexpr std::array<TypeName, 21> kTypeNames{{
    {FieldType::String, "string"},       {FieldType::WideString, "string.uni"},
    {FieldType::Int8, "i1"},             {FieldType::Int16, "i2"},
    {FieldType::Int32, "i4"},            {FieldType::Int64, "i8"},
    {FieldType::UInt8, "ui1"},           {FieldType::UInt16, "ui2"},
    {FieldType::UInt32, "ui4"},          {FieldType::Float32, "r4"},
    {FieldType::Float64, "r8"},          {FieldType::Bcd, "fixed"},
    {FieldType::BcdFmt, "fixedFMT"},     {FieldType::Boolean, "boolean"},
    {FieldType::Date, "date"},           {FieldType::Time, "time"},
    {FieldType::DateTime, "dateTime"},   {FieldType::SqlTimestamp, "SQLdateTime"},
    {FieldType::SqlTimestampOffset, "SQLdateTimeOffset"},
    {FieldType::Binary, "bin.hex"},      {FieldType::Nested, "nested"},
}};

inline std::optional<FieldType> typeOf(std::string_view name) {
    for (const auto& t : kTypeNames)
        if (t.name == name) return t.type;
    return std::nullopt;
}

// Characters a field name may hold but an attribute name may not; written as '_'.
inline bool replacedInAttrName(char c) {
    switch (c) {
        case ' ': case '!': case '#': case '$': case '%': case '(': case ')': case '*': case '?':
            return true;
        default:
            return false;
    }
}

// Largest text WIDTH accepted either way; anything beyond is a damaged file.
inline constexpr long kMaxWidth = 65535;

// Memo kinds of bin.hex hold text; the others hold bytes in an encoded form.
inline bool isMemo(const Field& f) {
    return f.type == FieldType::Binary && (f.subtype == "Text" || f.subtype == "WideText");
}

}  // namespace kavi::datapacket::detail
