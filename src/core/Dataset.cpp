/*
 * Holds the in-memory table behind query results, packets and grids: field definitions, stored
 * records with row states, an optional change log and a lazily rebuilt view. The view is the list
 * of current record indexes that pass the filter, put in origin order and then sorted by the order
 * fields. Cursor, locate and get all read through that view, and setOrder, setFilter,
 * appendRecord, setLog and the row-clearing calls mark it stale. Editing happens in a separate
 * value buffer: insert or edit fills it, set writes fitted values into it, and post stores it,
 * either in place or as a new logged version.
 */
#include "core/Dataset.h"

#include <algorithm>
#include <cmath>

#include "core/Cp1252.h"
#include "core/Errors.h"

namespace kavi {

namespace {
// Only ASCII letters are folded, so accented names compare byte for byte.
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    return true;
}

// Ordering of two values of one field: null first, numbers by value, text by bytes.
int compare(const Value& a, const Value& b) {
    // Null sorts before any value and two nulls are equal: null against 5 gives 0 - 1 = -1.
    if (a.isNull() || b.isNull()) return (a.isNull() ? 0 : 1) - (b.isNull() ? 0 : 1);
    // Mixed int and float compare as doubles, so Int 10 against Float 9.5 gives 1.
    if ((a.isInt() || a.isFloat()) && (b.isInt() || b.isFloat())) {
        if (a.isInt() && b.isInt()) return a.integer() < b.integer() ? -1 : a.integer() > b.integer();
        double x = a.asDouble(), y = b.asDouble();
        return x < y ? -1 : x > y;
    }
    if (a.isText() && b.isText()) {
        int c = a.text().compare(b.text());
        return c < 0 ? -1 : c > 0;
    }
    if (a.isDate() && b.isDate()) return a.date() < b.date() ? -1 : !(a.date() == b.date());
    if (a.isDateTime() && b.isDateTime()) return a.dateTime() < b.dateTime() ? -1 : !(a.dateTime() == b.dateTime());
    if (a.isBool() && b.isBool()) return int(a.boolean()) - int(b.boolean());
    // Values of different kinds fall back to their text form, so Int 10 against text "9" compares
    // "10" with "9" and gives -1.
    int c = a.asText().compare(b.asText());
    return c < 0 ? -1 : c > 0;
}

// A null wanted value matches only a null stored value.
bool matches(const Value& stored, const Value& wanted, bool partial) {
    if (wanted.isNull()) return stored.isNull();
    if (stored.isNull()) return false;
    // If either side is text, both sides are compared as text: Int 5 matches "5", and with partial
    // the text "AB" matches a stored "ABC".
    if (stored.isText() || wanted.isText()) {
        std::string s = stored.asText(), w = wanted.asText();
        return partial ? s.compare(0, w.size(), w) == 0 : s == w;
    }
    return compare(stored, wanted) == 0;
}

// get returns a reference to this when the view is empty, so the null must outlive the call.
const Value kNull;
}  // namespace

// define also resets the cursor and view state, so the constructor needs nothing more.
Dataset::Dataset(std::vector<Field> fields, std::string name) : name_(std::move(name)) { define(std::move(fields)); }

void Dataset::define(std::vector<Field> fields) {
    fields_ = std::move(fields);
    records_.clear();
    log_.clear();
    order_.clear();
    filter_ = nullptr;
    mode_ = Mode::Browse;
    cursor_ = 0;
    eof_ = true;
    invalidateView();
}

int Dataset::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (equalsNoCase(fields_[i].name, name)) return static_cast<int>(i);
    return -1;
}

int Dataset::field(std::string_view name) const {
    int i = fieldIndex(name);
    if (i < 0) throw DatasetError(name_ + ": Field '" + std::string(name) + "' not found");
    return i;
}

// Resizing pads short rows with nulls and cuts long ones down to the field count. An unset origin
// (UINT32_MAX) becomes the record's own index, which keeps it in storage order.
void Dataset::appendRecord(Record r) {
    r.values.resize(fields_.size());
    if (r.origin == UINT32_MAX) r.origin = static_cast<std::uint32_t>(records_.size());
    records_.push_back(std::move(r));
    invalidateView();
}

// Log numbers are 1-based. An entry with record 5 that replaces 2 gives records_[4] the origin of
// records_[1], so the new version sorts into the old one's place. Entries that are zero or out of
// range are skipped.
void Dataset::setLog(std::vector<LogEntry> log) {
    log_ = std::move(log);
    for (const LogEntry& e : log_) {
        if (e.kind != rowstate::Modified || e.record == 0 || e.replaces == 0) continue;
        if (e.record > records_.size() || e.replaces > records_.size()) continue;
        records_[e.record - 1].origin = records_[e.replaces - 1].origin;
    }
    invalidateView();
}

void Dataset::clearRows() {
    records_.clear();
    log_.clear();
    mode_ = Mode::Browse;
    cursor_ = 0;
    eof_ = true;
    invalidateView();
}

// Each name goes through field(), so an unknown name throws partway through and leaves order_
// partly rebuilt.
void Dataset::setOrder(std::vector<std::string> fieldNames) {
    order_.clear();
    for (const auto& n : fieldNames) order_.push_back(field(n));
    invalidateView();
    first();
}

void Dataset::setFilter(Filter f) {
    filter_ = std::move(f);
    invalidateView();
    first();
}

// First this collects the current rows, and the filter too when asked. The origin sort only runs
// when some row is found out of origin order, for example a logged edit appended at the end that
// carries an earlier origin. The order fields are sorted last with a stable sort, so rows whose
// keys tie keep their origin order.
std::vector<std::size_t> Dataset::ordered(bool applyFilter) const {
    std::vector<std::size_t> v;
    v.reserve(records_.size());
    bool inOrigin = true;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        if (!rowstate::isCurrent(r.state)) continue;
        if (applyFilter && filter_ && !filter_(*this, i)) continue;
        if (!v.empty() && records_[v.back()].origin > r.origin) inOrigin = false;
        v.push_back(i);
    }
    auto byOrigin = [this](std::size_t a, std::size_t b) { return records_[a].origin < records_[b].origin; };
    if (!inOrigin) std::stable_sort(v.begin(), v.end(), byOrigin);
    if (!order_.empty()) {
        std::stable_sort(v.begin(), v.end(), [this](std::size_t a, std::size_t b) {
            for (int f : order_) {
                int c = compare(records_[a].values[f], records_[b].values[f]);
                if (c != 0) return c < 0;
            }
            return false;
        });
    }
    return v;
}

std::vector<std::size_t> Dataset::currentRecords() const { return ordered(false); }

// The view is a mutable cache, so const readers can rebuild it. Any change that can add, drop or
// reorder rows has to call invalidateView.
void Dataset::ensureView() const {
    if (viewValid_) return;
    view_ = ordered(true);
    viewValid_ = true;
}

bool Dataset::viewContains(std::size_t rec) const {
    return rowstate::isCurrent(records_[rec].state) && (!filter_ || filter_(*this, rec));
}

std::size_t Dataset::recordCount() const {
    ensureView();
    return view_.size();
}

// at() throws std::out_of_range, not DatasetError, when i is past the view.
std::size_t Dataset::viewRecord(std::size_t i) const {
    ensureView();
    return view_.at(i);
}

bool Dataset::first() {
    ensureView();
    cursor_ = 0;
    eof_ = view_.empty();
    return !eof_;
}

// An empty view also lands here, because 0 + 1 is not below 0.
bool Dataset::next() {
    ensureView();
    if (cursor_ + 1 < view_.size()) {
        ++cursor_;
        return true;
    }
    eof_ = true;
    return false;
}

bool Dataset::eof() const {
    ensureView();
    return eof_ || view_.empty();
}

void Dataset::moveTo(std::size_t viewPos) {
    ensureView();
    if (viewPos >= view_.size()) throw DatasetError(name_ + ": Record not found");
    cursor_ = viewPos;
    eof_ = false;
}

// The cursor is clamped to the last row, because the view can shrink after a rebuild while cursor_
// is left as it was.
std::size_t Dataset::currentRecord() const {
    ensureView();
    if (view_.empty()) throw DatasetError(name_ + ": Cannot perform this operation on an empty dataset");
    return view_[std::min(cursor_, view_.size() - 1)];
}

const Value& Dataset::get(int f) const {
    ensureView();
    if (view_.empty()) return kNull;
    return records_[currentRecord()].values.at(static_cast<std::size_t>(f));
}

// A null in a text field converts as empty text, and that throws ConversionError. A null in a
// number field reads 0.
std::int64_t Dataset::inteiro(std::string_view name) const {
    const int f = field(name);
    const Value& v = get(f);
    if (v.isNull() && fields_.at(static_cast<std::size_t>(f)).isText()) return Value(std::string()).asInt();
    return v.asInt();
}

bool Dataset::locate(std::string_view fieldName, const Value& value) {
    return locate(std::vector<std::string>{std::string(fieldName)}, std::vector<Value>{value}, false);
}

// values must hold at least one entry per field name, since it is read at the same index k. Rows
// are tried in view order, so the first match by sort order wins.
bool Dataset::locate(const std::vector<std::string>& fieldNames, const std::vector<Value>& values, bool partialKey) {
    std::vector<int> idx;
    for (const auto& n : fieldNames) idx.push_back(field(n));
    ensureView();
    for (std::size_t i = 0; i < view_.size(); ++i) {
        const Record& r = records_[view_[i]];
        bool ok = true;
        for (std::size_t k = 0; k < idx.size() && ok; ++k) ok = matches(r.values[idx[k]], values[k], partialKey);
        if (ok) {
            cursor_ = i;
            eof_ = false;
            return true;
        }
    }
    return false;
}

// Starting an insert while a row is being edited first posts that row.
void Dataset::insert() {
    if (mode_ != Mode::Browse) post();
    buffer_.assign(fields_.size(), Value());
    mode_ = Mode::Insert;
}

// A second edit call while editing is ignored, so the first buffer stays in use.
void Dataset::edit() {
    if (mode_ != Mode::Browse) return;
    editRecord_ = currentRecord();
    buffer_ = records_[editRecord_].values;
    mode_ = Mode::Edit;
}

// Text longer than the width in bytes is cut to width characters. With width 3, "ação" is 6 bytes
// and becomes "açã". Number fields convert their value: text that is not a number throws
// ConversionError, and an integer field rounds 2.5 to 3.
Value Dataset::fitted(int f, Value v) const {
    const Field& fd = fields_.at(static_cast<std::size_t>(f));
    if (v.isNull()) return v;
    switch (fd.type) {
        case FieldType::String:
        case FieldType::WideString: {
            std::string s = v.isText() ? v.text() : v.asText();
            if (fd.width > 0 && s.size() > static_cast<std::size_t>(fd.width))
                s = std::string(cp1252::left(s, static_cast<std::size_t>(fd.width)));
            return Value(std::move(s));
        }
        case FieldType::Float32:
        case FieldType::Float64:
            return v.isFloat() ? v : Value(v.asDouble());
        case FieldType::Int8: case FieldType::Int16: case FieldType::Int32: case FieldType::Int64:
        case FieldType::UInt8: case FieldType::UInt16: case FieldType::UInt32:
            return v.isInt() ? v : Value(v.asInt());
        default:
            return v;
    }
}

void Dataset::set(int f, Value v) {
    if (mode_ == Mode::Browse) throw DatasetError(name_ + ": Dataset not in edit or insert mode");
    buffer_.at(static_cast<std::size_t>(f)) = fitted(f, std::move(v));
}

const Value& Dataset::value(int f) const {
    // While editing, reads come from the buffer, so unposted values show before post.
    if (mode_ != Mode::Browse) return buffer_.at(static_cast<std::size_t>(f));
    return get(f);
}

void Dataset::post() {
    if (mode_ == Mode::Browse) return;
    // This is decided before any change. Only an unsorted, unfiltered valid view can be patched in
    // place, because there the new row's position is known without a rebuild.
    const bool simpleView = viewValid_ && order_.empty() && !filter_;
    std::size_t posted = 0;
    if (mode_ == Mode::Insert) {
        // With the log off, an inserted row has state 0, and its origin is its own index.
        Record r{std::move(buffer_), static_cast<std::uint8_t>(logging_ ? rowstate::Inserted : 0),
                 static_cast<std::uint32_t>(records_.size())};
        records_.push_back(std::move(r));
        posted = records_.size() - 1;
        if (logging_) log_.push_back({static_cast<std::uint32_t>(posted + 1), 0, rowstate::Inserted});
        if (simpleView) {
            view_.push_back(posted);
            cursor_ = view_.size() - 1;
        } else {
            invalidateView();
        }
    } else if (logging_) {
        Record& old = records_[editRecord_];
        // A logged edit keeps the Inserted bit of a row that is still unposted in the packet (4 |
        // 8 = 12). The old version becomes Original, which takes it out of the view.
        std::uint8_t st = static_cast<std::uint8_t>(rowstate::Modified | (old.state & rowstate::Inserted));
        old.state |= rowstate::Original;
        Record r{std::move(buffer_), st, old.origin};
        records_.push_back(std::move(r));
        posted = records_.size() - 1;
        log_.push_back({static_cast<std::uint32_t>(posted + 1), static_cast<std::uint32_t>(editRecord_ + 1),
                        rowstate::Modified});
        if (simpleView && cursor_ < view_.size() && view_[cursor_] == editRecord_)
            view_[cursor_] = posted;
        else
            invalidateView();
    } else {
        // Without the log, the values change in place. An order or filter may move or drop the
        // row, so only then is the view rebuilt.
        records_[editRecord_].values = std::move(buffer_);
        posted = editRecord_;
        if (!order_.empty() || filter_) invalidateView();
    }
    buffer_.clear();
    mode_ = Mode::Browse;
    // After a rebuild, the cursor follows the posted record. If the filter now excludes it, the
    // cursor goes to the first row.
    if (!viewValid_) {
        ensureView();
        auto it = std::find(view_.begin(), view_.end(), posted);
        cursor_ = it == view_.end() ? 0 : static_cast<std::size_t>(it - view_.begin());
    }
    eof_ = view_.empty();
}

// Nothing is stored. An insert leaves no record behind, and an edited record keeps its old values.
void Dataset::cancel() {
    buffer_.clear();
    mode_ = Mode::Browse;
}

}  // namespace kavi
