/*
 * Checks dp::write byte for byte against expected XML data packets: the metadata, the CHANGE_LOG
 * parameter, RowState per row, escaping, field properties and the text form of each field kind.
 * Most tests also read the output back with dp::read and compare values or a second write. One
 * test lists the faults write refuses and the FileError text naming each. dp::formatR8 is checked
 * against fixed forms and against referenceR8, an independent rule built on printf, over about
 * sixty thousand values.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "datapacket/DataPacket.h"

using namespace kavi;
namespace dp = kavi::datapacket;

namespace {

// Every expected packet begins with these bytes; comparisons are exact, so the two blanks before
// DATAPACKET count.
const std::string kHead = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";

Dataset revenueFile() {
    Dataset d({Field::text("PREFIXO", 2), Field::text("EMPRESA", 3), Field::text("PLANILHA", 6),
               Field::text("CODIGO", 20), Field::text("DESCRICAO", 80), Field::float64("VALOR1"),
               Field::float64("VALOR2"), Field::float64("VALOR3"), Field::float64("VALOR4"), Field::float64("VALOR5")},
              "cdsGERAR_CSV");
    d.setChangeLog(true);
    return d;
}

Dataset small() {
    Dataset d({Field::text("CODIGO", 10), Field::float64("VALOR")});
    d.setChangeLog(true);
    return d;
}

void add(Dataset& d, const char* codigo, double valor) {
    d.insert();
    d.set("CODIGO", codigo);
    d.set("VALOR", valor);
    d.post();
}

const std::string kSmallFields =
    "<FIELD attrname=\"CODIGO\" fieldtype=\"string\" WIDTH=\"10\"/><FIELD attrname=\"VALOR\" fieldtype=\"r8\"/></FIELDS>";

// Returns the FileError message, or "no error" so that a find on it fails the expectation; other
// exception types propagate out of the test.
std::string errorOf(const Dataset& d) {
    try {
        dp::write(d);
    } catch (const FileError& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(DataPacketWriter, EmptyRevenueFileIsByteExact) {
    EXPECT_EQ(dp::write(revenueFile()),
              "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD "
              "attrname=\"PREFIXO\" fieldtype=\"string\" WIDTH=\"2\"/><FIELD attrname=\"EMPRESA\" fieldtype=\"string\" "
              "WIDTH=\"3\"/><FIELD attrname=\"PLANILHA\" fieldtype=\"string\" WIDTH=\"6\"/><FIELD attrname=\"CODIGO\" "
              "fieldtype=\"string\" WIDTH=\"20\"/><FIELD attrname=\"DESCRICAO\" fieldtype=\"string\" "
              "WIDTH=\"80\"/><FIELD attrname=\"VALOR1\" fieldtype=\"r8\"/><FIELD attrname=\"VALOR2\" "
              "fieldtype=\"r8\"/><FIELD attrname=\"VALOR3\" fieldtype=\"r8\"/><FIELD attrname=\"VALOR4\" "
              "fieldtype=\"r8\"/><FIELD attrname=\"VALOR5\" "
              "fieldtype=\"r8\"/></FIELDS><PARAMS/></METADATA><ROWDATA></ROWDATA></DATAPACKET>");
}

TEST(DataPacketWriter, InsertsAreLoggedAndNullsLeftOut) {
    Dataset d = small();
    add(d, "A", 0.0);
    d.insert();
    d.set("CODIGO", "B");  // VALOR never set: no attribute
    d.post();
    add(d, "C", 2.5);
    // CHANGE_LOG holds triples of record number, replaced record (0 for none) and kind; three
    // inserts give "1 0 4 2 0 4 3 0 4". Record B has no VALOR attribute because that value is
    // null.
    EXPECT_EQ(dp::write(d), kHead + kSmallFields +
                                "<PARAMS CHANGE_LOG=\"1 0 4 2 0 4 3 0 4\"/></METADATA><ROWDATA>"
                                "<ROW RowState=\"4\" CODIGO=\"A\" VALOR=\"0.\"/><ROW RowState=\"4\" CODIGO=\"B\"/>"
                                "<ROW RowState=\"4\" CODIGO=\"C\" VALOR=\"2.5\"/></ROWDATA></DATAPACKET>");
}

TEST(DataPacketWriter, EditKeepsOldVersionAndReloadContinuesTheLog) {
    Dataset d = small();
    add(d, "A", 1.0);
    d.edit();
    d.set("VALOR", 2.0);
    d.post();
    const std::string first = dp::write(d);
    // The edit keeps record 1 as RowState 5 and writes record 2 as RowState 12, logged as "2 1 8":
    // record 2 replaces record 1 with kind 8.
    EXPECT_EQ(first, kHead + kSmallFields +
                         "<PARAMS CHANGE_LOG=\"1 0 4 2 1 8\"/></METADATA><ROWDATA>"
                         "<ROW RowState=\"5\" CODIGO=\"A\" VALOR=\"1.\"/><ROW RowState=\"12\" CODIGO=\"A\" "
                         "VALOR=\"2.\"/></ROWDATA></DATAPACKET>");

    Dataset back = dp::read(first, "x.xml");
    ASSERT_EQ(back.recordCount(), 1u);
    EXPECT_EQ(back.get("VALOR").real(), 2.0);
    // Reading keeps the log and row states, so writing again gives the same bytes.
    EXPECT_EQ(dp::write(back), first);
    back.edit();
    back.set("VALOR", 3.0);
    back.post();
    // Editing after the reload moves record 2 to RowState 13 and appends record 3 replacing it, "3
    // 2 8".
    EXPECT_EQ(dp::write(back), kHead + kSmallFields +
                                   "<PARAMS CHANGE_LOG=\"1 0 4 2 1 8 3 2 8\"/></METADATA><ROWDATA>"
                                   "<ROW RowState=\"5\" CODIGO=\"A\" VALOR=\"1.\"/><ROW RowState=\"13\" CODIGO=\"A\" "
                                   "VALOR=\"2.\"/><ROW RowState=\"12\" CODIGO=\"A\" VALOR=\"3.\"/></ROWDATA></DATAPACKET>");
    add(back, "B", 4.0);  // numbering continues after the last record
    // The reloaded dataset holds three records, so the next insert is logged as record 4 with no
    // replaced record.
    EXPECT_EQ(back.log().back(), (LogEntry{4, 0, 4}));
}

TEST(DataPacketWriter, WithoutLogWritesCurrentRowsInIndexOrderIgnoringTheFilter) {
    Dataset d({Field::text("CODIGO", 10), Field::float64("VALOR")});  // change log off
    add(d, "B", 1.0);
    add(d, "A", 2.0);
    add(d, "C", 3.0);
    d.setOrder({"CODIGO"});
    d.setFilter([](const Dataset& ds, std::size_t rec) { return ds.records()[rec].values[0].text() != "B"; });
    // With the log off there is no CHANGE_LOG and no RowState; rows come in CODIGO order (A, B, C,
    // not insertion order B, A, C), and B is written although the filter hides it.
    EXPECT_EQ(dp::write(d), kHead + kSmallFields +
                                "<PARAMS/></METADATA><ROWDATA><ROW CODIGO=\"A\" VALOR=\"2.\"/><ROW CODIGO=\"B\" "
                                "VALOR=\"1.\"/><ROW CODIGO=\"C\" VALOR=\"3.\"/></ROWDATA></DATAPACKET>");
}

TEST(DataPacketWriter, TextIsEscapedWindows1252CutToWidth) {
    Dataset d({Field::text("DESCRICAO", 80)});
    d.insert();
    d.set("DESCRICAO", "<a> & \"b\" 'c'\r\n\td\\e ÇÃ");
    d.post();
    d.insert();
    d.set("DESCRICAO", std::string(85, 'x') + "ÇÇÇÇÇ");
    d.post();
    std::string out = dp::write(d);
    // Markup characters become named entities, while CR, LF, TAB and backslash become three-digit
    // numeric references; the two accented letters come out as single bytes.
    EXPECT_NE(out.find("DESCRICAO=\"&lt;a&gt; &amp; &quot;b&quot; &apos;c&apos;&#013;&#010;&#009;d&#092;e \xC7\xC3\""),
              std::string::npos)
        << out;
    // 85 'x' followed by five accented letters exceed width 80, so only the first 80 characters
    // remain.
    EXPECT_NE(out.find("DESCRICAO=\"" + std::string(80, 'x') + "\""), std::string::npos);
    Dataset back = dp::read(out, "x.xml");
    ASSERT_TRUE(back.first());
    // Reading decodes the entities and the single bytes back to the original text.
    EXPECT_EQ(back.get("DESCRICAO").text(), "<a> & \"b\" 'c'\r\n\td\\e ÇÃ");
}

TEST(DataPacketWriter, FieldPropertiesAndSpecialNames) {
    Field ro = Field::text("NOME", 5);
    ro.readOnly = true;
    ro.required = true;
    Dataset d({Field::fixedText("CODIGO", 30), Field::text("VALOR (R$)", 4), ro});
    d.insert();
    d.set("VALOR (R$)", "1");
    d.post();
    // "VALOR (R$)" becomes attribute VALOR__R__, each blank, parenthesis and $ replaced by '_',
    // with the real name in fieldname; readonly and required come before WIDTH, and the null
    // CODIGO and NOME are left out of the row.
    EXPECT_EQ(dp::write(d), kHead +
                                "<FIELD attrname=\"CODIGO\" fieldtype=\"string\" SUBTYPE=\"FixedChar\" WIDTH=\"30\"/>"
                                "<FIELD attrname=\"VALOR__R__\" fieldname=\"VALOR (R$)\" fieldtype=\"string\" WIDTH=\"4\"/>"
                                "<FIELD attrname=\"NOME\" fieldtype=\"string\" readonly=\"true\" required=\"true\" "
                                "WIDTH=\"5\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW VALOR__R__=\"1\"/></ROWDATA>"
                                "</DATAPACKET>");
    Dataset back = dp::read(dp::write(d), "x.xml");
    EXPECT_EQ(back.fields()[1].name, "VALOR (R$)");
    EXPECT_EQ(back.fields()[0].subtype, "FixedChar");
    EXPECT_TRUE(back.fields()[2].readOnly && back.fields()[2].required);
    EXPECT_EQ(back.get("VALOR (R$)").text(), "1");
}

TEST(DataPacketWriter, OtherKindsHaveTheirForms) {
    Dataset d({Field::int32("N"), Field::of("B", FieldType::Boolean), Field::of("D", FieldType::Date),
               Field::of("DT", FieldType::DateTime), Field::of("T", FieldType::Time), Field::of("I8", FieldType::Int64)});
    d.insert();
    d.set("N", -42);
    d.set("B", true);
    d.set("D", Date{2016, 2, 29});
    // 13:05:07 plus 250 ms is 47107250 ms, written below as "13:05:07250": seconds followed
    // directly by three millisecond digits.
    d.set("DT", DateTime{{2016, 12, 31}, {(13 * 3600 + 5 * 60 + 7) * 1000 + 250}});
    d.set("T", Time{(1 * 3600 + 2 * 60 + 3) * 1000 + 4});
    d.set("I8", std::int64_t{-9223372036854775807LL - 1});
    d.post();
    d.insert();
    d.set("B", false);
    d.set("DT", DateTime{{2015, 1, 2}, {0}});
    d.post();
    std::string out = dp::write(d);
    // A date is yyyymmdd; a date-time at midnight (DT of the second row) is written as the date
    // alone; booleans are TRUE or FALSE; the smallest int64 keeps all its digits.
    EXPECT_NE(out.find("<ROW N=\"-42\" B=\"TRUE\" D=\"20160229\" DT=\"20161231T13:05:07250\" T=\"01:02:03004\" "
                       "I8=\"-9223372036854775808\"/><ROW B=\"FALSE\" DT=\"20150102\"/>"),
              std::string::npos)
        << out;
    Dataset back = dp::read(out, "x.xml");
    EXPECT_EQ(dp::write(back), out);
    ASSERT_TRUE(back.first());
    EXPECT_EQ(back.get("DT").dateTime(), (DateTime{{2016, 12, 31}, {(13 * 3600 + 5 * 60 + 7) * 1000 + 250}}));
}

// Faults the format cannot carry are refused, naming the field and the record; never a silent '?'.
TEST(DataPacketWriter, RefusesValuesTheFileCannotHold) {
    struct Case {
        Field field;
        Value value;
        std::string expected;
    };
    // Each expected message follows the dataset name "cdsT: "; value faults name record 2, while
    // faults of the field itself name only the field.
    const Case cases[] = {
        {Field::text("NOME", 10), Value("Rublo \xE2\x82\xBD"), "field 'NOME' of record 2 holds the character '\xE2\x82\xBD' (U+20BD)"},
        {Field::text("NOME", 10), Value(std::string("a\0b", 3)), "field 'NOME' of record 2 holds a NUL"},
        {Field::float64("VALOR"), Value(std::nan("")), "field 'VALOR' of record 2 cannot be written"},
        {Field::float64("VALOR"), Value(HUGE_VAL), "field 'VALOR' of record 2 cannot be written"},
        {Field::of("D", FieldType::Date), Value(Date{2015, 2, 29}), "field 'D' of record 2 cannot be written"},
        {Field::text("NOME", 0), Value("x"), "text field 'NOME' has width 0"},
        {Field::text("A=B", 3), Value("x"), "field name 'A=B' cannot be written"},
        {Field::text("NO\xE2\x82\xBDME", 3), Value("x"), "field name 'NO\xE2\x82\xBDME' holds the character"},
        {Field::of("N", FieldType::Nested), Value(), "field 'N' is a nested dataset"},
    };
    for (const Case& c : cases) {
        Dataset d({c.field}, "cdsT");
        d.setChangeLog(true);
        // appendRecord and setLog build both records and the log directly; record 1 is null, so
        // only record 2 can be at fault.
        d.appendRecord(Record{{Value()}, 4});
        d.appendRecord(Record{{c.value}, 4});
        d.setLog({{1, 0, 4}, {2, 0, 4}});
        EXPECT_NE(errorOf(d).find("cdsT: " + c.expected), std::string::npos) << errorOf(d);
    }
    // "A B" and "A_B" both map to attribute A_B, which write refuses.
    Dataset twins({Field::text("A B", 1), Field::text("A_B", 1)});
    EXPECT_NE(errorOf(twins).find("two fields are written with the attribute name 'A_B'"), std::string::npos);
}

// --- r8: 16 significant digits in the manner of _gcvt

namespace {
// An independent reading of the rule, on printf's digits.
std::string referenceR8(double v) {
    // Negative zero compares equal to 0, so it also gives "0.".
    if (v == 0) return "0.";
    char buf[64];
    // %.15e yields 16 significant digits and exposes the decimal exponent.
    std::snprintf(buf, sizeof buf, "%.15e", v);
    const char* e = std::strchr(buf, 'e');
    int exp = std::atoi(e + 1);
    std::string out;
    // Exponents below -1 or above 15 use the scientific form with trailing zeros dropped and a
    // signed three-digit exponent: 0.05 prints "5.000000000000000e-02", exp -2, giving "5." +
    // "e-002".
    if (exp < -1 || exp > 15) {
        std::string mant(buf, static_cast<std::size_t>(e - buf));
        while (mant.back() == '0') mant.pop_back();
        std::snprintf(buf, sizeof buf, "e%c%03d", exp < 0 ? '-' : '+', std::abs(exp));
        return mant + buf;
    }
    // Otherwise 15 - exp decimals keep 16 digits, and '#' keeps the point: 1234.5 (exp 3) prints
    // "1234.500000000000", trimmed to "1234.5"; 1e15 (exp 15) stays "1000000000000000.".
    std::snprintf(buf, sizeof buf, "%#.*f", 15 - exp, v);
    out = buf;
    while (out.back() == '0') out.pop_back();
    return out;
}
}  // namespace

TEST(DataPacketR8, KnownForms) {
    const std::pair<double, const char*> cases[] = {
        {0.05, "5.e-002"},           {100, "100."},
        {0, "0."},                   {-0.0, "0."},
        {2.5e16, "2.5e+016"},        {1234.5, "1234.5"},
        {-1234.5, "-1234.5"},        {0.25, "0.25"},
        {0.1 + 0.2, "0.3"},          {1e15, "1000000000000000."},
        {1e16 - 1, "1.e+016"},  // 1e16 - 1 has no double: it is 1e16
        {9999999999999998.0, "9999999999999998."}, {1e16, "1.e+016"},
        {0.1, "0.1"},                {1.0 / 3, "0.3333333333333333"},
        {2.0 / 3, "0.6666666666666666"}, {-0.099999999999999999, "-0.1"},
        {9.99999999999999999e-2, "0.1"}, {0.0999, "9.99e-002"},
        {DBL_MAX, "1.797693134862316e+308"}, {DBL_MIN, "2.225073858507201e-308"},
        {-DBL_MIN, "-2.225073858507201e-308"}, {123456789012345678.0, "1.234567890123457e+017"},
    };
    // 2.5e16 has exponent 16 and turns scientific, while 9999999999999998 still fits 16 fixed
    // digits.
    for (auto [v, s] : cases) EXPECT_EQ(dp::formatR8(v), s) << v;
}

TEST(DataPacketR8, AgreesWithPrintfAndReadsBack) {
    // A fixed seed makes the random values the same on every run.
    std::mt19937_64 rng(20160101);
    std::vector<double> values = {std::numeric_limits<double>::denorm_min(), 1e-300, 1e300, 0.5, 1.5e-1, 1e-2,
                                  9.9999999999999995e-2, 999999999999999.94, 9999999999999998.0,
                                  // 16 digits round these above the largest double
                                  DBL_MAX, -DBL_MAX, std::nextafter(DBL_MAX, 0.0)};
    std::uniform_int_distribution<std::int64_t> cents(-100000000000LL, 100000000000LL);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    // Each pass adds a random bit pattern when finite, an amount in cents and a mantissa times a
    // power of ten from 1e-30 to 1e30.
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = rng();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        // NaN and infinities are left out because write refuses them.
        if (std::isfinite(any)) values.push_back(any);
        values.push_back(static_cast<double>(cents(rng)) / 100);
        values.push_back(mantissa(rng) * std::pow(10.0, exponent(rng)));
    }
    Dataset d({Field::float64("V")});
    for (double v : values) {
        ASSERT_EQ(dp::formatR8(v), referenceR8(v)) << std::hexfloat << v;
        // Row state 0 with the change log off, so only the values reach the packet.
        d.appendRecord(Record{{Value(v)}, 0});
    }
    // Reading the digits back gives a double that prints the same digits.
    std::string once = dp::write(d);
    // Reading the written digits and writing again must reproduce the same text.
    EXPECT_EQ(dp::write(dp::read(once, "r8.xml")), once);
}
