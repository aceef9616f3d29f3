/*
 * Runs SQL through isql-fb. Each call writes a script into a new temporary folder that connects,
 * runs the given statements and commits. The two readers prepend SET LIST ON, which prints each
 * column as its name, spaces and its value, with a blank line ending each row, and they parse that
 * text.
 */
#include "support/Isql.h"


#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/TempDir.h"
#include "support/Unix.h"

namespace kavi::test {

namespace {

std::string trimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

}  // namespace

std::string isql(const std::filesystem::path& db, const std::string& sql) {
    // The counter is atomic so that script names differ even when threads call at once.
    static std::atomic<int> counter{0};
    const TempDir dir;
    const auto script = dir / ("s" + std::to_string(++counter) + ".sql");
    {
        std::ofstream f(script, std::ios::binary);
        f << "CONNECT " << "'" << caminhoUnix(db) << "' USER 'TVKKAVI8' PASSWORD 'tevo';\n" << sql << "\nCOMMIT;\n";
    }
    int status = 0;
    // With -b, isql stops at the first failing statement and returns a nonzero status, which
    // becomes the exception.
    std::string out = executaUnix("isql-fb -ch UTF8 -q -b -i " + aspasShell(caminhoUnix(script)) + " 2>&1", status);
    if (status != 0) throw std::runtime_error("isql-fb failed on " + db.string() + ":\n" + out);
    return out;
}

std::vector<IsqlRow> isqlRows(const std::filesystem::path& db, const std::string& select) {
    std::string sql = select;
    while (!sql.empty() && (sql.back() == ';' || sql.back() == ' ' || sql.back() == '\n')) sql.pop_back();
    std::istringstream in(isql(db, "SET LIST ON;\n" + sql + ";"));
    std::vector<IsqlRow> rows;
    IsqlRow row;
    std::string line;
    while (std::getline(in, line)) {
        line = trimRight(line);
        // A blank line closes the current row. Repeated blank lines add nothing because the row is
        // already empty.
        if (line.empty()) {
            if (!row.empty()) rows.push_back(std::move(row));
            row.clear();
            continue;
        }
        // For example, "CODRE    41112" gives CODRE and 41112. A line without a space gives an
        // empty value, and leading spaces of a value are lost.
        const auto sp = line.find(' ');
        const std::string name = line.substr(0, sp);
        std::string value;
        if (sp != std::string::npos) {
            const auto start = line.find_first_not_of(' ', sp);
            if (start != std::string::npos) value = line.substr(start);
        }
        row[name] = value;
    }
    // The last row is kept even when the output ends without a blank line.
    if (!row.empty()) rows.push_back(std::move(row));
    return rows;
}

std::string isqlValue(const std::filesystem::path& db, const std::string& select) {
    std::string sql = select;
    while (!sql.empty() && (sql.back() == ';' || sql.back() == ' ' || sql.back() == '\n')) sql.pop_back();
    std::istringstream in(isql(db, "SET LIST ON;\n" + sql + ";"));
    std::string line;
    while (std::getline(in, line)) {
        line = trimRight(line);
        if (line.empty()) continue;
        // Only the first non-blank line is read, which holds the first column of the first row. It
        // is empty when no value follows the name, and the function throws only when no such line
        // exists.
        const auto sp = line.find(' ');
        if (sp == std::string::npos) return {};
        const auto start = line.find_first_not_of(' ', sp);
        return start == std::string::npos ? std::string{} : line.substr(start);
    }
    throw std::runtime_error("no row: " + select);
}

}  // namespace kavi::test
