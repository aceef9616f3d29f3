/*
 * Checks that the Windows-1252 converter refuses malformed UTF-8 and encodes and decodes a
 * four-byte sequence. It also checks that currentRecords() lists the current version of each
 * record in index order, ignoring the filter that recordCount() applies.
 */
#include <gtest/gtest.h>

#include "core/Cp1252.h"
#include "core/Dataset.h"

using namespace kavi;

// Malformed UTF-8 must not sneak a byte into a Windows-1252 file.
TEST(Cp1252, RefusesMalformedUtf8) {
    const char* bad[] = {"\xC0\xA7",           // overlong '\''
                         "\xE0\x80\xBC",       // overlong '<'
                         "\xED\xA0\x80",       // surrogate
                         "\xF4\x90\x80\x80",   // above U+10FFFF
                         "\xC3", "a\x80"};
    for (const char* s : bad) EXPECT_FALSE(cp1252::fromUtf8(s).has_value()) << s;
    std::string four;
    cp1252::appendUtf8(four, 0x1F600);
    EXPECT_EQ(four, "\xF0\x9F\x98\x80");
    char32_t c = 0;
    EXPECT_EQ(cp1252::decodeUtf8(four, 0, c), 4u);
    EXPECT_EQ(c, 0x1F600u);
}

TEST(Dataset, CurrentRecordsFollowTheIndexAndIgnoreTheFilter) {
    Dataset d({Field::text("C", 5)});
    d.setChangeLog(true);
    for (const char* c : {"b", "c", "a"}) {
        d.insert();
        d.set("C", c);
        d.post();
    }
    d.first();
    d.edit();  // "b" gets a new version, record 4
    d.set("C", "d");
    d.post();
    d.setOrder({"C"});
    d.setFilter([](const Dataset& ds, std::size_t rec) { return ds.records()[rec].values[0].text() != "a"; });
    EXPECT_EQ(d.recordCount(), 2u);
    // Records 0, 1 and 2 hold b, c and a, and the edit appends record 3 holding d in place of b.
    // Ordered by C, that gives a, c, d, which is {2, 1, 3}; the filter drops "a", so recordCount()
    // is 2.
    EXPECT_EQ(d.currentRecords(), (std::vector<std::size_t>{2, 1, 3}));
}
