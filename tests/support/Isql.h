#pragma once
// isql-fb, embedded, for tests that set up or inspect a database without the program's
// own client code. The connection character set is UTF8: WIN1252 columns come back as
// UTF-8, columns without a character set as their stored bytes.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kavi::test {

// Runs the statements (each ended by ';') on the database and commits; returns isql's
// output. Throws std::runtime_error with the output when a statement fails.
std::string isql(const std::filesystem::path& db, const std::string& sql);

// The rows of one SELECT, each a map from column name to its text; NULL reads "<null>".
using IsqlRow = std::map<std::string, std::string>;
std::vector<IsqlRow> isqlRows(const std::filesystem::path& db, const std::string& select);

// The first column of the first row of a SELECT (throws when there is no row).
std::string isqlValue(const std::filesystem::path& db, const std::string& select);

}  // namespace kavi::test
