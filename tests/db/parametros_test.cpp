/*
 * converteParametros rewrites each :NAME outside string literals, quoted identifiers and comments
 * into a ?. It keeps one entry per ? in nomes: the name in upper case, or "" for a plain ?.
 * valoresPorPosicao then builds one value per position. A name is matched case-insensitively and
 * fills every position carrying it, overriding the positional value there. Positions left without
 * a value read null, and a name with no placeholder throws DatasetError.
 */
#include "db/Parametros.h"

#include <gtest/gtest.h>

#include "core/Errors.h"

using namespace kavi;
using namespace kavi::db;

TEST(ParametrosTest, NamesBecomePositionsOutsideQuotesAndComments) {
    struct Caso {
        const char* sql;
        const char* esperado;
        std::vector<std::string> nomes;
    };
    const Caso casos[] = {
        {"SELECT * FROM P(:DATAINI,:DATAFIM) WHERE D >=:DATAINI", "SELECT * FROM P(?,?) WHERE D >=?",
         {"DATAINI", "DATAFIM", "DATAINI"}},
        {"WHERE a = :x and b = ?", "WHERE a = ? and b = ?", {"X", ""}},
        {"WHERE a = ':X' AND \"c:Y\" = :Z", "WHERE a = ':X' AND \"c:Y\" = ?", {"Z"}},
        {"WHERE a = 'it''s :X' AND b = :B", "WHERE a = 'it''s :X' AND b = ?", {"B"}},
        {"-- :A\r\nSELECT /* :B */ :C", "-- :A\r\nSELECT /* :B */ ?", {"C"}},
        {"SELECT 1 FROM T WHERE H = '10:30'", "SELECT 1 FROM T WHERE H = '10:30'", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        auto r = converteParametros(c.sql);
        EXPECT_EQ(r.sql, c.esperado);
        EXPECT_EQ(r.nomes, c.nomes);
    }
}

TEST(ParametrosTest, NameSetsEveryPositionOfThatNameAndWinsOverPosition) {
    auto cmd = converteParametros("A=:ini B=:fim C=? D=:INI");
    Parametros p{Value(1), Value(2), Value(3), Value(4)};
    // "Ini" matches both :ini and :INI, so positions 0 and 3 take the date. :fim has no named
    // value and keeps the positional 2.
    p.set("Ini", Value(Date{2016, 1, 1}));
    auto v = valoresPorPosicao(cmd, p);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0], Value(Date{2016, 1, 1}));
    EXPECT_EQ(v[1], Value(2));
    EXPECT_EQ(v[2], Value(3));
    EXPECT_EQ(v[3], Value(Date{2016, 1, 1}));

    EXPECT_TRUE(valoresPorPosicao(cmd, {})[3].isNull());
    EXPECT_THROW(valoresPorPosicao(cmd, Parametros().set("OUTRO", 1)), DatasetError);
}
