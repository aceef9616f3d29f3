/*
 * Exercises Dataset through its editing cycle of insert, edit, set and post. An edit appends a new
 * version and, with the change log on, a log entry, while browsing and locate() see only the
 * current versions. The tests also cover ordering, prefix locate over several fields, the error
 * for an unknown field, and a Windows-1252 round trip of every byte.
 */
#include <gtest/gtest.h>

#include "core/Cp1252.h"
#include "core/Dataset.h"
#include "core/Errors.h"

using namespace kavi;

namespace {
// Two fields in a dataset named "cdsT", with the change log switched on, so every post is logged.
Dataset packet() {
    Dataset d({Field::text("CODIGO", 5), Field::float64("VALOR")}, "cdsT");
    d.setChangeLog(true);
    return d;
}
}  // namespace

TEST(Dataset, InsertThenEditKeepsVersionsAndLog) {
    Dataset d = packet();
    d.insert();
    d.set("CODIGO", "ABCDEFG");
    d.set("VALOR", 1.5);
    d.post();
    d.edit();
    d.set("VALOR", 2.5);
    d.post();
    ASSERT_EQ(d.records().size(), 2u);
    EXPECT_EQ(d.records()[0].state, 5);
    EXPECT_EQ(d.records()[1].state, 12);
    // The edit adds a second stored record instead of overwriting the first; the second log entry
    // names record 2 as replacing record 1.
    EXPECT_EQ(d.log(), (std::vector<LogEntry>{{1, 0, 4}, {2, 1, 8}}));
    ASSERT_EQ(d.recordCount(), 1u);
    EXPECT_EQ(d.get("CODIGO").text(), "ABCDE");  // cut to the width
    EXPECT_EQ(d.get("VALOR").real(), 2.5);
}

TEST(Dataset, ModifiedRowKeepsItsPlaceAndLocateFindsCurrentRows) {
    Dataset d = packet();
    for (const char* c : {"A", "B", "C"}) {
        d.insert();
        d.set("CODIGO", c);
        d.post();
    }
    ASSERT_TRUE(d.locate("CODIGO", Value("A")));
    d.edit();
    d.set("VALOR", 1.0);
    d.post();
    std::string order;
    // The edited A row is stored last, yet it is still browsed first.
    for (bool ok = d.first(); ok; ok = d.next()) order += d.get("CODIGO").text();
    EXPECT_EQ(order, "ABC");
    EXPECT_FALSE(d.locate("CODIGO", Value("Z")));
    EXPECT_TRUE(d.locate({"CODIGO"}, {Value("B")}, true));
}

TEST(Dataset, OrderAndPartialLocate) {
    Dataset d({Field::text("CODIGO", 20), Field::text("CHAVE", 20)});
    for (auto [c, k] : {std::pair{"3319", "N"}, {"331901", "#1"}, {"11", "#"}, {"3318", "#"}}) {
        d.insert();
        d.set("CODIGO", c);
        d.set("CHAVE", k);
        d.post();
    }
    d.setOrder({"CODIGO"});
    ASSERT_TRUE(d.first());
    EXPECT_EQ(d.get("CODIGO").text(), "11");
    // With the final true, each value matches as a prefix of its field: "3319" and "#" skip the
    // row 3319/N and find 331901/#1. The row 3318/# fails on CODIGO.
    EXPECT_TRUE(d.locate({"CODIGO", "CHAVE"}, {Value("3319"), Value("#")}, true));
    EXPECT_EQ(d.get("CODIGO").text(), "331901");
    // "332" starts none of the codes, so nothing is found.
    EXPECT_FALSE(d.locate({"CODIGO", "CHAVE"}, {Value("332"), Value("#")}, true));
}

TEST(Dataset, MissingFieldNamesDatasetAndField) {
    Dataset d({Field::text("A", 1)}, "cdsX");
    try {
        d.field("NOME");
        FAIL();
    } catch (const DatasetError& e) {
        // The message starts with the dataset's name, followed by a colon.
        EXPECT_STREQ(e.what(), "cdsX: Field 'NOME' not found");
    }
}

TEST(Cp1252, RoundTripsEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    auto back = cp1252::fromUtf8(cp1252::toUtf8(all));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
    EXPECT_EQ(cp1252::toUtf8("\xC7\xC3"), "ÇÃ");
    std::size_t bad = 0;
    EXPECT_FALSE(cp1252::fromUtf8("ok \xE2\x82\xBD", &bad).has_value());  // ruble sign
    // The reported position, 3, is the offset where the ruble sign starts after "ok ".
    EXPECT_EQ(bad, 3u);
}
