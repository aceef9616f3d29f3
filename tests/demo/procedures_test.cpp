// The two selectable procedures of the demo databases against independent sums over
// their base tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/Demo.h"
#include "support/Isql.h"
#include "support/TempDir.h"

namespace {

using kavi::test::demoDb;
using kavi::test::isql;
using kavi::test::isqlRows;
using kavi::test::isqlValue;
using kavi::test::makeDemo;
using kavi::test::TempDir;

// strtod gives 0 for text that is not a number and ignores anything after the number, so an empty
// value reads as 0.
double num(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

class Procedimentos : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        makeDemo(dir_->path());
    }
    // dir_ is reset to null, so nothing can reach the deleted folder after the suite ends.
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // Every test of this fixture works on the 2016 database.
    static std::filesystem::path db() { return demoDb(dir_->path(), 2016); }
    static TempDir* dir_;
};
TempDir* Procedimentos::dir_ = nullptr;

TEST_F(Procedimentos, ReceitaNivelAgreesWithPostingsAndForecastsOfAPeriod) {
    // Every record, each amount against its own SUM over the base tables.
    const std::string mismatches = isqlValue(db(), R"(
        SELECT COUNT(*) FROM RECEITA_NIVEL('01.03.2016', '30.06.2016') A
         WHERE ABS(A.MES - (SELECT COALESCE(SUM(L.VAREC), 0) FROM RECEIT L
                             WHERE L.FICHA = A.FICHA AND L.FICHADEDUZ IS NULL
                               AND L.DTLAN BETWEEN DATE '2016-03-01' AND DATE '2016-06-30')) > 0.001
            OR ABS(A.ORCADA_INICIAL - (SELECT COALESCE(SUM(O.VALOR), 0) FROM RECORC O
                                        WHERE O.FICHA = A.FICHA AND O.TIPO = 'I')) > 0.001
            OR ABS(A.ORCADA_ATUAL - (SELECT COALESCE(SUM(O.VALOR), 0) FROM RECORC O
                                      WHERE O.FICHA = A.FICHA AND O.DATA <= DATE '2016-06-30')) > 0.001)");
    EXPECT_EQ(mismatches, "0");

    // RDB$DATABASE has a single row, so the five scalar subqueries come back together as one row.
    const auto totals = isqlRows(db(), R"(
        SELECT (SELECT COUNT(*) FROM RECEITA_NIVEL('01.03.2016', '30.06.2016')) AS LINHAS,
               (SELECT COUNT(*) FROM RECDIS) AS FICHAS,
               (SELECT SUM(MES) FROM RECEITA_NIVEL('01.03.2016', '30.06.2016')) AS MES,
               (SELECT SUM(MES) FROM RECEITA_NIVEL('01.01.2016', '31.12.2016')) AS ANO,
               (SELECT COUNT(*) FROM RECORC WHERE TIPO = 'A' AND DATA > DATE '2016-06-30') AS REESTIMATIVAS_DEPOIS
          FROM RDB$DATABASE)");
    ASSERT_EQ(totals.size(), 1u);
    // The procedure returns a row even for a record with no postings, so the row count equals the
    // RECDIS count.
    EXPECT_EQ(totals[0].at("LINHAS"), totals[0].at("FICHAS")) << "one row per revenue record, moved or not";
    EXPECT_GT(num(totals[0].at("MES")), 0.0);
    EXPECT_LT(num(totals[0].at("MES")), num(totals[0].at("ANO"))) << "a third of the year realises less than the year";
    // Without a re-estimate after 30 June, the date cut on ORCADA_ATUAL above would not be
    // exercised.
    EXPECT_NE(totals[0].at("REESTIMATIVAS_DEPOIS"), "0") << "re-estimates after the period must exist to be excluded";

    // N7 is the dotted code: 1721.35.01.00.00 becomes 1.7.2.1.35.01.00.00, with the first four
    // digits split one by one after a leading "1.".
    const auto salario = isqlRows(db(), R"(
        SELECT A.N7, A.NOME7 FROM RECEITA_NIVEL('01.01.2016', '31.12.2016') A
          JOIN RECDIS R ON R.FICHA = A.FICHA WHERE R.CODRE = '1721.35.01.00.00')");
    ASSERT_EQ(salario.size(), 1u);
    EXPECT_EQ(salario[0].at("N7"), "1.7.2.1.35.01.00.00");
    EXPECT_EQ(salario[0].at("NOME7"), "Transferência do Salário-Educação");
}

TEST_F(Procedimentos, DespesaNivelAgreesWithBudgetAndExecutionOfAPeriod) {
    // One row per expense record, joined to DESDIS so that the category can be checked too. DOTAC
    // must be null exactly when the record has no DESORC row. On those rows the ABS comparison is
    // null, not true, so they do not count as mismatches. Liquidations and payments reach a record
    // through their commitment, but each is cut by its own date.
    const std::string mismatches = isqlValue(db(), R"(
        SELECT COUNT(*) FROM DESPESA_NIVEL('01.01.2016', '30.06.2016') A JOIN DESDIS D ON D.FICHA = A.FICHA
         WHERE A.CATEC <> D.CATEC
            OR (A.DOTAC IS NULL) <> NOT EXISTS (SELECT 1 FROM DESORC O WHERE O.FICHA = A.FICHA)
            OR ABS(A.DOTAC - (SELECT SUM(O.DOTAC) FROM DESORC O WHERE O.FICHA = A.FICHA)) > 0.001
            OR ABS(A.ALTDO - (SELECT COALESCE(SUM(X.VALOR), 0) FROM DESALT X
                               WHERE X.FICHA = A.FICHA AND X.DATA <= DATE '2016-06-30')) > 0.001
            OR ABS(A.EMPATUAL - (SELECT COALESCE(SUM(E.VALOR), 0) FROM EMPENHO E
                                  WHERE E.FICHA = A.FICHA AND E.DATA <= DATE '2016-06-30')) > 0.001
            OR ABS(A.LIQATUAL - (SELECT COALESCE(SUM(L.VALOR), 0) FROM LIQUIDACAO L
                                  JOIN EMPENHO E ON E.NUMEMP = L.NUMEMP
                                  WHERE E.FICHA = A.FICHA AND L.DATA <= DATE '2016-06-30')) > 0.001
            OR ABS(A.PAGOATUAL - (SELECT COALESCE(SUM(P.VALOR), 0) FROM PAGAMENTO P
                                   JOIN EMPENHO E ON E.NUMEMP = P.NUMEMP
                                   WHERE E.FICHA = A.FICHA AND P.DATA <= DATE '2016-06-30')) > 0.001)");
    EXPECT_EQ(mismatches, "0");

    // The whole-year shape: the records without a budget, the records without movement and the
    // paid total must all be present.
    const auto shape = isqlRows(db(), R"(
        SELECT (SELECT COUNT(*) FROM DESPESA_NIVEL('01.01.2016', '31.12.2016')) AS LINHAS,
               (SELECT COUNT(*) FROM DESDIS) AS FICHAS,
               (SELECT COUNT(*) FROM DESPESA_NIVEL('01.01.2016', '31.12.2016') WHERE DOTAC IS NULL) AS SEM_DOTACAO,
               (SELECT COUNT(*) FROM DESPESA_NIVEL('01.01.2016', '31.12.2016')
                 WHERE EMPATUAL = 0 AND LIQATUAL = 0 AND PAGOATUAL = 0 AND ALTDO = 0) AS SEM_MOVIMENTO,
               (SELECT SUM(PAGOATUAL) FROM DESPESA_NIVEL('01.01.2016', '31.12.2016')) AS PAGO,
               (SELECT MIN(DOTAC + ALTDO) FROM DESPESA_NIVEL('01.01.2016', '31.12.2016')) AS MENOR
          FROM RDB$DATABASE)");
    ASSERT_EQ(shape.size(), 1u);
    EXPECT_EQ(shape[0].at("LINHAS"), shape[0].at("FICHAS"));
    EXPECT_NE(shape[0].at("SEM_DOTACAO"), "0");
    EXPECT_NE(shape[0].at("SEM_MOVIMENTO"), "0");
    EXPECT_GT(num(shape[0].at("PAGO")), 0.0);
    // A DOTAC + ALTDO that is null, from a record with no budget, is ignored by MIN. The smallest
    // sum must be exactly the -1234.5 the demo seeds.
    EXPECT_DOUBLE_EQ(num(shape[0].at("MENOR")), -1234.5);
}

// The generation passes day.month.year text, the editor passes dates; the count query
// builds the text from CADCLI.
TEST_F(Procedimentos, DespesaNivelGivesTheSameRowsForEveryFormOfItsDates) {
    // Fixed columns ordered by FICHA, so the outputs can be compared as text.
    const auto listing = [&](const std::string& args) {
        return isql(db(), "SELECT FICHA, CATEC, DOTAC, ALTDO, EMPATUAL, LIQATUAL, PAGOATUAL FROM DESPESA_NIVEL(" + args +
                              ") ORDER BY FICHA;");
    };
    const std::string reference = listing("'01.01.2016','31.12.2016'");
    ASSERT_GT(reference.size(), 1000u);
    // The generation's day.month.year text is compared with an SQL date literal, a CAST, and text
    // built from CADCLI.MEXER as the count query does it.
    for (const char* args : {"DATE '2016-01-01', DATE '2016-12-31'",
                             "CAST('2016-01-01' AS DATE), CAST('2016-12-31' AS DATE)",
                             "'01.01.'||(SELECT MEXER FROM CADCLI),'31.12.'||(SELECT MEXER FROM CADCLI)"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(listing(args), reference);
    }
    // A half-year must give different rows. This shows that the listings really depend on the
    // dates.
    EXPECT_NE(listing("'01.01.2016','30.06.2016'"), reference);
}

TEST(ProcedimentosPeriodo, MovementsOutsideThePeriodAreLeftOut) {
    // The test gets its own installation because it inserts rows, which would change the sums that
    // the shared suites check.
    TempDir dir;
    makeDemo(dir.path());
    const auto db = demoDb(dir.path(), 2016);
    const std::string ficha = isqlValue(db, "SELECT FICHA FROM RECDIS WHERE CODRE = '1112.02.00.00.00'");
    const std::string despesa = isqlValue(db, "SELECT MIN(FICHA) FROM DESDIS WHERE SUBFUNCAO = '361'");
    // One map holds the four expense amounts of the record and the revenue MES of the other
    // record, all for March to June.
    const auto amounts = [&] {
        auto row = isqlRows(db, "SELECT ALTDO, EMPATUAL, LIQATUAL, PAGOATUAL FROM DESPESA_NIVEL('01.03.2016','30.06.2016') "
                                "WHERE FICHA = " + despesa).at(0);
        row["MES"] = isqlValue(db, "SELECT MES FROM RECEITA_NIVEL('01.03.2016','30.06.2016') WHERE FICHA = " + ficha);
        return row;
    };
    const auto before = amounts();
    // Expected: revenue 7.25 + 0.5 = 7.75, because the rows of 29 Feb and 1 Jul fall outside and
    // 900005 is a deduction. ALTDO is -40, since the change of 1 Jul falls outside. Commitments
    // give 90, since February falls outside. Liquidation 900001 is dated May, so it counts 700
    // although its commitment is from February. Payment 900001, on 30 June, counts 600, because
    // the end date is included.
    isql(db, "INSERT INTO RECEIT VALUES (900001, " + ficha + ", NULL, '2016-02-29', 1000000, 'fora');"
             "INSERT INTO RECEIT VALUES (900002, " + ficha + ", NULL, '2016-07-01', 2000000, 'fora');"
             "INSERT INTO RECEIT VALUES (900003, " + ficha + ", NULL, '2016-03-01', 7.25, 'primeiro dia');"
             "INSERT INTO RECEIT VALUES (900004, " + ficha + ", NULL, '2016-06-30', 0.5, 'último dia');"
             "INSERT INTO RECEIT VALUES (900005, " + ficha + ", " + ficha + ", '2016-04-01', 300, 'dedução');"
             "INSERT INTO DESALT VALUES (900001, " + despesa + ", '2016-07-01', 'S', 5000);"
             "INSERT INTO DESALT VALUES (900002, " + despesa + ", '2016-03-01', 'R', -40);"
             "INSERT INTO EMPENHO VALUES (900001, " + despesa + ", '2016-02-01', 800, 'X', 'antes');"
             "INSERT INTO EMPENHO VALUES (900002, " + despesa + ", '2016-04-01', 90, 'X', 'dentro');"
             "INSERT INTO LIQUIDACAO VALUES (900001, 900001, '2016-05-01', 700);"
             "INSERT INTO LIQUIDACAO VALUES (900002, 900002, '2016-07-01', 90);"
             "INSERT INTO PAGAMENTO VALUES (900001, 900001, '2016-06-30', 600);"
             "INSERT INTO PAGAMENTO VALUES (900002, 900002, '2016-12-01', 90);");
    const auto after = amounts();
    // Only the differences are checked, so the amounts the demo already holds do not matter.
    const auto delta = [&](const char* col) { return num(after.at(col)) - num(before.at(col)); };
    EXPECT_NEAR(delta("MES"), 7.75, 1e-6) << "only the postings of the period, deductions left out";
    EXPECT_NEAR(delta("ALTDO"), -40, 1e-6);
    EXPECT_NEAR(delta("EMPATUAL"), 90, 1e-6);
    EXPECT_NEAR(delta("LIQATUAL"), 700, 1e-6) << "a liquidation counts by its own date, not its commitment's";
    EXPECT_NEAR(delta("PAGOATUAL"), 600, 1e-6);
}

}  // namespace
