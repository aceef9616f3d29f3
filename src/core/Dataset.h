#pragma once
// The one in-memory dataset of the program: query results, data packets, year
// templates and editor grids. Records are numbered from 1 in the order they were
// stored and carry a row state; with the change log on (data packets), an edit keeps
// the old record and stores a new version, as the packet format records it.
// With the log off (query results, grids) edits change the record in place.
//
// Navigation works on the *view*: the current rows (state without bits 1, 2, 32),
// passing the filter, in index order (or record order when no index is set).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Value.h"

namespace kavi {

enum class FieldType {
    String,      // "string"  (fixedChar: SUBTYPE="FixedChar")
    WideString,  // "string.uni"
    Int8, Int16, Int32, Int64,  // i1 i2 i4 i8
    UInt8, UInt16, UInt32,      // ui1 ui2 ui4
    Float32,     // r4
    Float64,     // r8
    Bcd,         // fixed     (value kept as decimal text)
    BcdFmt,      // fixedFMT  (value kept as decimal text)
    Boolean,
    Date, Time, DateTime,
    SqlTimestamp, SqlTimestampOffset,
    Binary,      // bin.hex   (value kept as the file's text, undecoded; memo subtypes as text)
    Nested,      // nested    (rows skipped)
};

struct Field {
    std::string name;
    FieldType type = FieldType::String;
    int width = 0;              // text: characters (bytes in Windows-1252)
    std::string subtype;        // "FixedChar", "Text", "Binary", ... as read from a packet
    bool required = false;
    bool readOnly = false;

    static Field text(std::string n, int w) { return {std::move(n), FieldType::String, w, {}, false, false}; }
    static Field fixedText(std::string n, int w) { return {std::move(n), FieldType::String, w, "FixedChar", false, false}; }
    static Field float64(std::string n) { return {std::move(n), FieldType::Float64, 0, {}, false, false}; }
    static Field int32(std::string n) { return {std::move(n), FieldType::Int32, 0, {}, false, false}; }
    static Field of(std::string n, FieldType t, int w = 0) { return {std::move(n), t, w, {}, false, false}; }
    bool isText() const { return type == FieldType::String || type == FieldType::WideString; }
};

namespace rowstate {
inline constexpr std::uint8_t Original = 1;   // the version of a row before a modification
inline constexpr std::uint8_t Deleted = 2;
inline constexpr std::uint8_t Inserted = 4;
inline constexpr std::uint8_t Modified = 8;   // the new version of a modified row
inline constexpr std::uint8_t Unused = 32;
inline constexpr std::uint8_t DetailUpdated = 64;
inline bool isCurrent(std::uint8_t s) { return (s & (Original | Deleted | Unused)) == 0; }
}  // namespace rowstate

struct Record {
    std::vector<Value> values;
    std::uint8_t state = 0;
    // Index of the row's first version: a modified row keeps its place in record order.
    std::uint32_t origin = UINT32_MAX;
};

struct LogEntry {
    std::uint32_t record = 0;    // number of the record concerned (1-based)
    std::uint32_t replaces = 0;  // number of the record it replaces, 0 when none
    std::uint32_t kind = 0;      // 4 insert, 8 modify, 2 delete, 64 detail update
    friend bool operator==(const LogEntry&, const LogEntry&) = default;
};

class Dataset {
public:
    Dataset() = default;
    explicit Dataset(std::vector<Field> fields, std::string name = {});

    // --- definition
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& name() const { return name_; }
    // Clears fields, records and log.
    void define(std::vector<Field> fields);
    const std::vector<Field>& fields() const { return fields_; }
    // Case-insensitive field lookup; -1 when absent.
    int fieldIndex(std::string_view name) const;
    // As fieldIndex, but throws DatasetError "<name>: Field '<field>' not found".
    int field(std::string_view name) const;
    bool hasField(std::string_view name) const { return fieldIndex(name) >= 0; }

    void setChangeLog(bool on) { logging_ = on; }
    bool changeLogOn() const { return logging_; }

    // --- raw storage (readers, writers, query fetch)
    const std::vector<Record>& records() const { return records_; }
    const std::vector<LogEntry>& log() const { return log_; }
    // Appends a stored record as is (no log entry); values must match the field count.
    void appendRecord(Record r);
    // Replaces the log; modified versions then take the place of the records they replace.
    void setLog(std::vector<LogEntry> log);
    void clearRows();  // drops records and log, keeps fields
    void reserveRecords(std::size_t n) { records_.reserve(n); }
    // Record indexes of all current rows in index order, the filter ignored: what a
    // save without change log writes.
    std::vector<std::size_t> currentRecords() const;

    // --- view: current rows, filtered, in index order
    // Orders the view by the given fields (ascending; text by bytes, numbers numerically,
    // null first). Empty list: record order.
    void setOrder(std::vector<std::string> fieldNames);
    using Filter = std::function<bool(const Dataset&, std::size_t recordIndex)>;
    void setFilter(Filter f);
    void clearFilter() { setFilter(nullptr); }
    bool filtered() const { return static_cast<bool>(filter_); }

    std::size_t recordCount() const;  // rows in the view
    bool isEmpty() const { return recordCount() == 0; }
    // Record index (0-based into records()) of view row i.
    std::size_t viewRecord(std::size_t i) const;

    // --- cursor
    bool first();            // false when the view is empty
    bool next();             // false (and eof) past the last row
    bool eof() const;
    std::size_t position() const { return cursor_; }     // view position
    void moveTo(std::size_t viewPos);
    std::size_t currentRecord() const;                   // record index of the cursor row
    std::uint32_t recNo() const { return static_cast<std::uint32_t>(currentRecord() + 1); }

    const Value& get(int field) const;
    const Value& get(std::string_view name) const { return get(field(name)); }
    // The cursor row's value as an integer, as a field of its type converts it: a null
    // text field converts as empty text does (ConversionError); a null number reads 0.
    std::int64_t inteiro(std::string_view name) const;

    // First view row whose field equals value exactly; moves the cursor there.
    bool locate(std::string_view fieldName, const Value& value);
    // Combined form: every field equals its value; with partialKey each text value
    // matches any text that begins with it.
    bool locate(const std::vector<std::string>& fieldNames, const std::vector<Value>& values, bool partialKey);

    // --- editing
    void insert();           // a new row, all values null, becomes the edited row
    void edit();             // edit the cursor row; throws DatasetError on an empty view
    void set(int field, Value v);
    void set(std::string_view name, Value v) { set(field(name), std::move(v)); }
    void post();             // stores the row; the cursor stays on it
    void cancel();
    bool editing() const { return mode_ != Mode::Browse; }
    // Value of the edited row while editing, else of the cursor row.
    const Value& value(int field) const;
    const Value& value(std::string_view name) const { return value(field(name)); }

private:
    enum class Mode { Browse, Insert, Edit };
    void ensureView() const;
    std::vector<std::size_t> ordered(bool applyFilter) const;
    void invalidateView() { viewValid_ = false; }
    bool viewContains(std::size_t rec) const;
    Value fitted(int field, Value v) const;

    std::string name_;
    std::vector<Field> fields_;
    std::vector<Record> records_;
    std::vector<LogEntry> log_;
    bool logging_ = false;

    std::vector<int> order_;
    Filter filter_;
    mutable std::vector<std::size_t> view_;
    mutable bool viewValid_ = false;
    std::size_t cursor_ = 0;
    bool eof_ = true;

    Mode mode_ = Mode::Browse;
    std::vector<Value> buffer_;
    std::size_t editRecord_ = 0;
};

}  // namespace kavi
