// Scaled integers (NUMERIC and DECIMAL) in and out of a real database: each amount is the
// double nearest to its exact decimal value, and a double sent to such a column becomes
// the nearest scaled integer.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "common/InteracaoGravada.h"
#include "db/BaseTeste.h"
#include "db/Tdm.h"

using namespace kavi;
using namespace kavi::db;
using kavi::dbteste::Instalacao;

namespace {

// n·10^-casas as exact decimal text: "-0.05", "90071992547409.93".
std::string decimal(std::int64_t n, int casas) {
    const bool neg = n < 0;
    // Negating in unsigned arithmetic handles INT64_MIN, whose magnitude 2^63 has no int64 form.
    const std::uint64_t m = neg ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    std::string d = std::to_string(m);
    // Zeros are padded so at least one digit stays before the point. For n = -5 and casas = 2, "5"
    // becomes "005", then "0.05", then "-0.05".
    if (d.size() <= static_cast<std::size_t>(casas)) d.insert(0, casas + 1 - d.size(), '0');
    d.insert(d.size() - casas, ".");
    return (neg ? "-" : "") + d;
}

// What strtod in the "C" locale gives for the text.
double exato(const std::string& texto) {
    double d = 0;
    // d starts at 0, so text that does not parse yields 0.
    std::from_chars(texto.data(), texto.data() + texto.size(), d);
    return d;
}

std::string mostra(double d) {
    char b[40];
    // to_chars without a format gives the shortest text that reads back as the same double, which
    // always fits in 40 chars.
    auto r = std::to_chars(b, b + sizeof b, d);
    return std::string(b, r.ptr);
}

// One row and columns of the three storage widths that the next test's maximo values show: 16-bit
// for precision 4, 32-bit for 9, 64-bit for 18.
class NumerosTest : public ::testing::Test {
protected:
    void SetUp() override {
        inst.criaAno(2016, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S1 NUMERIC(4,1), L3 DECIMAL(9,3), "
                           "G2 NUMERIC(18,2), G4 NUMERIC(18,4), G18 NUMERIC(18,18));\n"
                           "INSERT INTO T (ID) VALUES (1);");
    }

    Instalacao inst;
    test::InteracaoGravada ui;
    Tdm dm{inst.amb, ui};
};

}  // namespace

TEST_F(NumerosTest, EveryCentInEachStorageIsTheNearestDouble) {
    const std::string n = "(A.N * 1000 + B.N * 100 + C.N * 10 + E.N)";
    Dataset ds = dm.qrAux_Atu(
        "WITH D AS (SELECT 0 AS N FROM RDB$DATABASE UNION ALL SELECT 1 FROM RDB$DATABASE UNION ALL "
        "SELECT 2 FROM RDB$DATABASE UNION ALL SELECT 3 FROM RDB$DATABASE UNION ALL SELECT 4 FROM RDB$DATABASE UNION ALL "
        "SELECT 5 FROM RDB$DATABASE UNION ALL SELECT 6 FROM RDB$DATABASE UNION ALL SELECT 7 FROM RDB$DATABASE UNION ALL "
        "SELECT 8 FROM RDB$DATABASE UNION ALL SELECT 9 FROM RDB$DATABASE) "
        "SELECT " + n + " AS I, CAST(" + n + " * 0.01 AS NUMERIC(4,2)) AS S, CAST(" + n + " * 0.01 AS NUMERIC(9,2)) AS L, "
        "CAST(" + n + " * 0.01 AS NUMERIC(18,2)) AS G, CAST(-" + n + " * 0.01 AS DECIMAL(18,2)) AS NEG "
        "FROM D A CROSS JOIN D B CROSS JOIN D C CROSS JOIN D E");
    ASSERT_EQ(ds.recordCount(), 10000u);
    for (const char* c : {"S", "L", "G", "NEG"}) EXPECT_EQ(ds.fields()[ds.field(c)].type, FieldType::Float64) << c;
    std::vector<std::string> errados;
    for (bool ok = ds.first(); ok; ok = ds.next()) {
        const std::int64_t i = ds.get("I").asInt();
        for (const char* c : {"S", "L", "G", "NEG"}) {
            // The NEG column holds -I, picked out by its first letter.
            const std::string texto = decimal(c[0] == 'N' ? -i : i, 2);
            if (ds.get(c).real() != exato(texto)) errados.push_back(std::string(c) + " " + texto + " -> " + mostra(ds.get(c).real()));
        }
    }
    // gtest streams the message only on failure, so front() is only reached when errados has
    // entries.
    EXPECT_TRUE(errados.empty()) << errados.size() << " wrong, first: " << errados.front();
}

// For each type, the scaled integers are small values, the maximum, max-1 and max/3, plus 60
// pseudo-random ones. 64-bit types also get values near 2^53 and 2^54. All are then negated, and
// the type's minimum is added. Each is sent as exact text and must read back as the nearest
// double.
TEST_F(NumerosTest, EveryScaleAndMagnitudeIsTheNearestDouble) {
    struct Tipo {
        const char* sql;
        int casas;
        std::int64_t maximo;  // largest integer the storage holds
    };
    const Tipo tipos[] = {{"NUMERIC(4,1)", 1, 32767},         {"NUMERIC(4,2)", 2, 32767},
                          {"DECIMAL(4,3)", 3, 32767},         {"NUMERIC(4,4)", 4, 32767},
                          {"NUMERIC(9,1)", 1, 2147483647},    {"NUMERIC(9,2)", 2, 2147483647},
                          {"DECIMAL(9,3)", 3, 2147483647},    {"NUMERIC(9,4)", 4, 2147483647},
                          {"NUMERIC(18,1)", 1, INT64_MAX},    {"NUMERIC(18,2)", 2, INT64_MAX},
                          {"DECIMAL(18,3)", 3, INT64_MAX},    {"NUMERIC(18,4)", 4, INT64_MAX},
                          {"NUMERIC(18,18)", 18, INT64_MAX}};
    // 2^53 = 9007199254740992, the last point below which every integer is an exact double.
    constexpr std::int64_t k2a53 = std::int64_t{1} << 53;
    for (const Tipo& t : tipos) {
        SCOPED_TRACE(t.sql);
        std::vector<std::int64_t> inteiros = {0, 1, 7, 99, 12345, t.maximo, t.maximo - 1, t.maximo / 3};
        if (t.maximo == INT64_MAX) {
            for (std::int64_t d = -3; d <= 3; ++d) inteiros.push_back(k2a53 + d);
            // Past 2^54 doubles are spaced by 4, so the odd values 2^54+1 and 2^54+3 must round.
            inteiros.insert(inteiros.end(), {k2a53 * 2 + 1, k2a53 * 2 + 3, 123456789012345678, 999999999999999999,
                                             99999999999999999, 1234567890123456789});
        }
        std::uint64_t x = 88172645463325252u;  // xorshift: digits everywhere in the range
        for (int i = 0; i < 60; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            // The remainder keeps each value in [0, maximo).
            inteiros.push_back(static_cast<std::int64_t>(x % static_cast<std::uint64_t>(t.maximo)));
        }
        // The count is fixed first so the loop negates only the original values, not the ones it
        // appends.
        const std::size_t positivos = inteiros.size();
        for (std::size_t i = 0; i < positivos; ++i) inteiros.push_back(-inteiros[i]);
        // The most negative stored integer (e.g. -32768) has no positive counterpart, so it is
        // added separately.
        inteiros.push_back(t.maximo == INT64_MAX ? INT64_MIN : -t.maximo - 1);

        std::string sql;
        for (std::int64_t n : inteiros) {
            if (!sql.empty()) sql += " UNION ALL ";
            const std::string texto = decimal(n, t.casas);
            // Every row carries the same text twice: once kept as VARCHAR for the expectation,
            // once cast to the tested type.
            sql += "SELECT CAST('" + texto + "' AS VARCHAR(30)) AS T, CAST('" + texto + "' AS " + t.sql + ") AS V FROM RDB$DATABASE";
        }
        Dataset ds = dm.qrAux_Atu(sql);
        ASSERT_EQ(ds.recordCount(), inteiros.size());
        for (bool ok = ds.first(); ok; ok = ds.next()) {
            const std::string texto = ds.get("T").asText();
            EXPECT_EQ(ds.get("V").real(), exato(texto)) << texto << " read as " << mostra(ds.get("V").real());
        }
    }
}

// Each double is sent through one named parameter into columns of scale 1, 3, 2 and 4, so a single
// value rounds in four places. For example, -3276.75 at scale 1 becomes -32767.5 units and rounds
// to -32768.
TEST_F(NumerosTest, ADoubleParameterBecomesTheNearestScaledInteger) {
    // Doubles whose exact binary value lies just under or on a half of the last place.
    struct Caso {
        double v;
        const char *s1, *l3, *g2, *g4;
    };
    const Caso casos[] = {
        {999.98, "1000.0", "999.980", "999.98", "999.9800"},
        {1.005, "1.0", "1.005", "1.00", "1.0050"},       // 1.00499999999999989...
        {2.675, "2.7", "2.675", "2.67", "2.6750"},       // 2.67499999999999982...
        {-1.015, "-1.0", "-1.015", "-1.01", "-1.0150"},  // -1.01499999999999990...
        {0.125, "0.1", "0.125", "0.13", "0.1250"},       // a true tie: away from zero
        {-0.125, "-0.1", "-0.125", "-0.13", "-0.1250"},
        {0.25, "0.3", "0.250", "0.25", "0.2500"},
        {0.0005, "0.0", "0.001", "0.00", "0.0005"},      // 0.000500000000000000010...
        {1e-300, "0.0", "0.000", "0.00", "0.0000"},
        {-327.675, "-327.7", "-327.675", "-327.68", "-327.6750"},  // -327.67500000000001136...
        {80.845, "80.8", "80.845", "80.84", "80.8450"},  // 80.844999999999998863...
        {-3276.75, "-3276.8", "-3276.750", "-3276.75", "-3276.7500"},  // the smallest SMALLINT
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.v);
        dm.conexao().execute("UPDATE T SET S1 = :V, L3 = :V, G2 = :V, G4 = :V WHERE ID = 1", Parametros().set("V", c.v));
        // Casting to VARCHAR makes the server print the stored scaled integer, so no double
        // conversion affects what is compared.
        Dataset ds = dm.qrAux_Atu("SELECT CAST(S1 AS VARCHAR(30)) AS S1, CAST(L3 AS VARCHAR(30)) AS L3, "
                                  "CAST(G2 AS VARCHAR(30)) AS G2, CAST(G4 AS VARCHAR(30)) AS G4 FROM T");
        ASSERT_TRUE(ds.first());
        EXPECT_EQ(ds.get("S1").asText(), c.s1);
        EXPECT_EQ(ds.get("L3").asText(), c.l3);
        EXPECT_EQ(ds.get("G2").asText(), c.g2);
        EXPECT_EQ(ds.get("G4").asText(), c.g4);
    }
    // Beyond 64 bits the server's own conversion error reaches the caller.
    EXPECT_ANY_THROW(dm.conexao().execute("UPDATE T SET G2 = ? WHERE ID = 1", {Value(1e20)}));
    // Scale 18 and the demo's largest amount.
    dm.conexao().execute("UPDATE T SET G18 = ?, G2 = ? WHERE ID = 1", {Value(0.123456789012345678), Value(1234567890123456.78)});
    Dataset ds = dm.qrAux_Atu("SELECT CAST(G18 AS VARCHAR(30)) AS G18, CAST(G2 AS VARCHAR(30)) AS G2 FROM T");
    ASSERT_TRUE(ds.first());
    EXPECT_EQ(ds.get("G18").asText(), "0.123456789012345677");  // 0.12345678901234567736...
    // Between 2^50 and 2^51 doubles are spaced by 0.25, so .78 is already .75 before it is sent.
    EXPECT_EQ(ds.get("G2").asText(), "1234567890123456.75");    // the double itself
}
