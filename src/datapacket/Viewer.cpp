/*
 * Renders a dataset as UTF-8 text. Each shown record becomes a row of formatted cells, and the
 * rows go out either as CSV lines or as a column-aligned table after a list of the fields. With
 * allRecords, every stored record appears with its 1-based number and state, followed by the
 * change log. Otherwise only the records that currentRecords lists are shown. Cell text comes from
 * formatValue, with the value's own text form used when formatting throws.
 */
#include "datapacket/Viewer.h"

#include <algorithm>

#include "core/Cp1252.h"
#include "datapacket/DataPacket.h"

namespace kavi::datapacket {

namespace {

// Walks s one UTF-8 sequence at a time with cp1252::decodeUtf8; a zero length at any position
// means the bytes are not UTF-8.
bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t c = 0;
        std::size_t n = cp1252::decodeUtf8(s, i, c);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string cell(const Field& f, const Value& v, bool csv) {
    std::string s;
    // formatValue can throw for a value it cannot render, and the cell then shows asText instead
    // of aborting the whole view.
    try {
        s = formatValue(f, v);
    } catch (const std::exception&) {
        s = v.asText();
    }
    // Text that fails the UTF-8 check is taken as Windows-1252 bytes and converted, so every cell
    // is UTF-8 from here on.
    if (!validUtf8(s)) s = cp1252::toUtf8(s);  // blob bytes
    // CSV keeps line breaks and tabs, which csvQuoted encloses in quotes; the table escapes them
    // so that a record never spans lines.
    if (csv) return s;
    std::string shown;
    for (char c : s) {  // one line per row
        if (c == '\r') shown += "\\r";
        else if (c == '\n') shown += "\\n";
        else if (c == '\t') shown += "\\t";
        else shown += c;
    }
    return shown;
}

std::string csvQuoted(const std::string& s) {
    // A cell without comma, quote, CR or LF goes out bare; otherwise it is wrapped in quotes with
    // each quote doubled, so a"b becomes "a""b".
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// Numeric kinds are right-aligned in the table; all other kinds are left-aligned.
bool numeric(const Field& f) {
    switch (f.type) {
        case FieldType::Int8: case FieldType::Int16: case FieldType::Int32: case FieldType::Int64:
        case FieldType::UInt8: case FieldType::UInt16: case FieldType::UInt32:
        case FieldType::Float32: case FieldType::Float64: case FieldType::Bcd: case FieldType::BcdFmt:
            return true;
        default:
            return false;
    }
}

}  // namespace

void printPacket(const Dataset& ds, std::ostream& out, const ViewOptions& opt) {
    const auto& fields = ds.fields();
    std::vector<std::string> header;
    std::vector<bool> right;
    if (opt.allRecords) {
        header = {"#", "RowState"};
        // Both extra columns are flagged here so that right stays parallel to header, one flag per
        // column.
        right = {true, true};
    }
    for (const Field& f : fields) {
        header.push_back(f.name);
        right.push_back(numeric(f));
    }

    std::vector<std::vector<std::string>> rows;
    auto addRow = [&](std::size_t rec) {
        const Record& r = ds.records()[rec];
        std::vector<std::string> row;
        if (opt.allRecords) {
            // The record at index 0 is shown as number 1.
            row.push_back(std::to_string(rec + 1));
            row.push_back(std::to_string(r.state));
        }
        for (std::size_t i = 0; i < fields.size(); ++i) row.push_back(cell(fields[i], r.values[i], opt.csv));
        rows.push_back(std::move(row));
    };
    if (opt.allRecords)
        for (std::size_t i = 0; i < ds.records().size(); ++i) addRow(i);
    else
        for (std::size_t i : ds.currentRecords()) addRow(i);

    if (opt.csv) {
        auto line = [&](const std::vector<std::string>& cells) {
            for (std::size_t i = 0; i < cells.size(); ++i) out << (i ? "," : "") << csvQuoted(cells[i]);
            out << '\n';
        };
        line(header);
        for (const auto& r : rows) line(r);
        // The change log follows the rows after a blank line, one entry per line as record,
        // replaces, kind.
        if (opt.allRecords) {
            out << "\nregistro,substitui,tipo\n";
            for (const LogEntry& e : ds.log()) out << e.record << ',' << e.replaces << ',' << e.kind << '\n';
        }
        return;
    }

    out << "Campos:\n";
    for (const Field& f : fields) {
        out << "  " << f.name << ' ' << typeName(f.type);
        if (!f.subtype.empty()) out << " SUBTYPE=" << f.subtype;
        if (f.width > 0) out << " WIDTH=" << f.width;
        out << '\n';
    }
    out << (opt.allRecords ? "Registros: " : "Linhas: ") << rows.size() << "\n\n";

    // Each column is as wide as its longest header or cell as cp1252::length counts it, so the pad
    // size below can never be negative.
    std::vector<std::size_t> width(header.size());
    for (std::size_t c = 0; c < header.size(); ++c) {
        width[c] = cp1252::length(header[c]);
        for (const auto& r : rows) width[c] = std::max(width[c], cp1252::length(r[c]));
    }
    auto line = [&](const std::vector<std::string>& cells) {
        std::string l;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // With a width of 5 and the cell 42, three spaces go before it in a right-aligned
            // column and after it in a left-aligned one.
            std::string pad(width[c] - cp1252::length(cells[c]), ' ');
            if (c) l += "  ";
            l += right[c] ? pad + cells[c] : cells[c] + pad;
        }
        while (!l.empty() && l.back() == ' ') l.pop_back();
        out << l << '\n';
    };
    line(header);
    std::vector<std::string> rule;
    // The dash row goes through line as well, so its segments sit under the header columns.
    for (std::size_t w : width) rule.push_back(std::string(w, '-'));
    line(rule);
    for (const auto& r : rows) line(r);

    if (opt.allRecords) {
        out << "\nRegistro de alterações (registro, substitui, tipo): " << ds.log().size() << " entrada(s)\n";
        for (const LogEntry& e : ds.log()) out << "  " << e.record << ' ' << e.replaces << ' ' << e.kind << '\n';
    }
}

}  // namespace kavi::datapacket
