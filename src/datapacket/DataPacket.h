#pragma once
// The data-packet XML file: a one-line, byte-exact writer and a lenient reader.
// Inside the program text is UTF-8; in the file it is Windows-1252.
#include <functional>
#include <string>
#include <string_view>

#include "core/Dataset.h"
#include "core/Errors.h"

namespace kavi::datapacket {

// Loading a file that does not exist; callers that have their own words for it catch this.
class FileNotFoundError : public FileError {
public:
    using FileError::FileError;
};

// The file's bytes. Throws FileError naming the field and record of a value the
// format cannot hold (a character outside Windows-1252, a NaN, an invalid date...).
std::string write(const Dataset& ds);

// Writes the packet to a temporary file beside path and renames it over path, so the
// target is either the old file or the whole new one. Same bytes as write().
void save(const Dataset& ds, const std::string& path);

// Parses a packet. The dataset comes back with its change log on, positioned on its
// first current row. Errors throw FileError "<fileName>: <what is wrong>".
Dataset read(std::string_view bytes, const std::string& fileName);
Dataset load(const std::string& path);
// As load, keeping the dataset's name (used in its error messages).
void loadInto(Dataset& ds, const std::string& path);
// As load, but every r8 and r4 value is handed to numbers as the number's text in the
// file (blanks and a leading '+' removed, checked as load checks it) with its record
// (0-based index into records()) and field, and left null in the dataset: for
// arithmetic that must not go through binary floating point, without a string per value.
using NumberSink = std::function<void(std::size_t record, int field, std::string_view text)>;
Dataset loadNumbersApart(const std::string& path, const NumberSink& numbers);

// The text of one value as the packet holds it, before escaping: text as is (UTF-8),
// r8 as formatR8, dates as yyyymmdd... Throws ConversionError for what the format cannot hold.
std::string formatValue(const Field& f, const Value& v);

// A double with 16 significant digits in the packet's form: "100.", "0.25", "5.e-002",
// "2.5e+016", "-1234.5". Negative zero is written "0.". NaN and infinities have no form:
// they throw ConversionError.
std::string formatR8(double v);

// The fieldtype name of a kind ("string", "r8", ...).
std::string_view typeName(FieldType t);

}  // namespace kavi::datapacket
