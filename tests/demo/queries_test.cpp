// The program's statements, as they are sent, on the demo databases: the schema must
// make each of them run and find rows, and the count checks must tell a complete demo
// from an incomplete one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/Demo.h"
#include "support/Isql.h"
#include "support/TempDir.h"

namespace {

using kavi::test::demoDb;
using kavi::test::isqlRows;
using kavi::test::isqlValue;
using kavi::test::makeDemo;
using kavi::test::TempDir;
namespace fs = std::filesystem;

// strtod gives 0 for text that is not a number.
double num(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    // The search resumes past the inserted text, so a replacement that contains from is not
    // replaced again. For example, replacing ":X" with "'1'" in "a:X:X" gives "a'1''1'".
    for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
    return s;
}

// The count checks keep the program's exact spacing. Each counts the rows still missing a SIOPE
// account: kQ1 for revenue records, kQ2 for function 12 expense categories, kQ3 for deductions
// referring to 9510, kQ4 for 12.365 records marked neither EDCRECHE nor EDPREESCOLA.
const std::string kQ1 =
    "SELECT   COUNT(*) AS TOT_REC FROM RECDIS INNER JOIN RECTAB ON RECTAB.CODRE=RECDIS.CODRE WHERE         "
    "(RECDIS.EXTRA='N') AND (SUBSTRING(RECDIS.CODRE FROM 1 FOR 4) <> '9510') AND (RECDIS.CONTA_SIOPE IS NULL)";
const std::string kQ2 =
    "SELECT COUNT(*) TOT_DESP FROM DESDIS AS D INNER JOIN DESPESA_NIVEL('01.01.'||(SELECT MEXER FROM "
    "CADCLI),'31.12.'||(SELECT MEXER FROM CADCLI)) AS A ON D.FICHA = A.FICHA INNER JOIN TABCATEC T ON T.CATEC = "
    "A.CATEC WHERE     (NOT D.EXTRA = 'S') AND (D.FUNCAO LIKE '12%') AND (T.CONTA_SIOPE IS NULL)";
const std::string kQ3 =
    "SELECT COUNT(*) as TOT_DEDUZ FROM RECORC_DEDUCOES D INNER JOIN RECDIS R ON R.FICHA  = D.FICHA INNER JOIN "
    "RECTAB T ON T.CODRE  = D.CODRE WHERE     (R.EXTRA = 'N') AND (SUBSTRING(D.CODRE_REF FROM 1 FOR 4) = '9510') "
    "and (D.CONTA_SIOPE is NULL)";
const std::string kQ4 =
    "SELECT COUNT(*) AS TOT FROM DESDIS INNER JOIN TABPROGRAMA ON TABPROGRAMA.PROGRAMA = DESDIS.PROGRAMA INNER "
    "JOIN TABPROJATIV ON TABPROJATIV.PROJATIV = DESDIS.PROJATIV LEFT JOIN DESPES ON DESDIS.FICHA=DESPES.FICHA "
    "LEFT JOIN VINCODIGO ON VINCODIGO.VINGRUPO=DESPES.VINGRUPO AND VINCODIGO.VINCODIGO=DESPES.VINCODIGO WHERE     "
    "(DESDIS.CFPRO LIKE '12.365%') AND (       (DESDIS.TIPO LIKE 'FM' OR DESDIS.TIPO LIKE 'FO') OR      "
    "((DESDIS.TIPO LIKE 'EI' OR DESDIS.TIPO LIKE 'ED') AND (VINCODIGO.TIPO = 'R' OR VINCODIGO.TIPO IS NULL))    ) "
    "AND ((DESDIS.EDCRECHE IS NULL) AND (DESDIS.EDPREESCOLA IS NULL))";

// Revenue ledger for the current year. The first branch sums per entity and account ORCADA_ATUAL,
// into a column named ORCADA_INICIAL_ANTERIOR, and MES. The UNION branch gives each deduction
// account its forecast and its period postings, both multiplied by -1.
const std::string kLedgerAtu =
    "SELECT \r\n    R.EMPRESA, R.CONTA_SIOPE AS CODRE, A.NOME7 AS DESCRICAO,\r\n    SUM(A.ORCADA_ATUAL) AS "
    "ORCADA_INICIAL_ANTERIOR,\r\n    SUM(A.MES) AS REALIZADO_ANTERIOR\r\nFROM RECEITA_NIVEL(:DATAINI,:DATAFIM) "
    "A\r\nINNER JOIN RECDIS R ON R.FICHA = A.FICHA\r\n WHERE\r\n     (R.EXTRA = 'N')\r\n AND (SUBSTRING(R.CODRE "
    "FROM 1 FOR 4) <> '9510')\r\nGROUP BY 1,2,3\r\nUNION\r\nSELECT\r\n   (SELECT FIRST 1 X.EMPRESA FROM "
    "RECORC_DEDUCOES Z\r\n                             INNER JOIN RECDIS X ON X.FICHA = Z.FICHA\r\n            "
    "                 WHERE Z.CONTA_SIOPE = A.CONTA_SIOPE) AS EMPRESANOME,\r\n   A.CONTA_SIOPE AS CODRE,\r\n   "
    "T.NOMRE AS DESCRICAO,\r\n   (SUM(A.VALOR)*-1) AS ORCADA_INICIAL_ANTERIOR,\r\n   ((SELECT "
    "COALESCE(SUM(Z.VAREC),0) FROM RECEIT Z\r\n                                    INNER JOIN RECORC_DEDUCOES W ON "
    "W.FICHA= Z.FICHADEDUZ\r\n                                    WHERE W.CONTA_SIOPE = A.CONTA_SIOPE\r\n        "
    "                              AND Z.DTLAN >=:DATAINI AND Z.DTLAN<=:DATAFIM)*-1) AS "
    "REALIZADO_ANTERIOR\r\nFROM RECORC_DEDUCOES A\r\nINNER JOIN RECTAB T ON T.CODRE = A.CODRE\r\nGROUP BY "
    "A.CONTA_SIOPE, T.NOMRE\r\nORDER BY 2";
// Next-year ledger: the initial forecast per entity and account, with the deduction forecasts
// negated in the second branch.
const std::string kLedgerSeg =
    "SELECT \r\n    R.EMPRESA, R.CONTA_SIOPE AS CODRE, A.NOME7 AS DESCRICAO,\r\n    SUM(A.ORCADA_INICIAL) AS "
    "ORCADA_INICIAL_ATUAL\r\nFROM RECEITA_NIVEL(:DATAINI,:DATAFIM) A\r\nINNER JOIN RECDIS R ON R.FICHA = "
    "A.FICHA\r\n WHERE\r\n     (R.EXTRA = 'N')\r\n AND (SUBSTRING(R.CODRE FROM 1 FOR 4) <> '9510')\r\nGROUP BY "
    "1,2,3\r\nUNION\r\nSELECT\r\n   (SELECT FIRST 1 X.EMPRESA FROM RECORC_DEDUCOES Z\r\n                          "
    "   INNER JOIN RECDIS X ON X.FICHA = Z.FICHA\r\n                             WHERE Z.CONTA_SIOPE = "
    "A.CONTA_SIOPE) AS EMPRESANOME,\r\n   A.CONTA_SIOPE,\r\n   T.NOMRE AS DESCRICAO,\r\n   (SUM(A.VALOR)*-1) AS "
    "ORCADA_INICIAL_ATUAL\r\nFROM RECORC_DEDUCOES A\r\nINNER JOIN RECTAB T ON T.CODRE  = A.CODRE\r\nGROUP BY "
    "A.CONTA_SIOPE, T.NOMRE \r\nORDER BY 2";

std::string withDates(const std::string& sql, const std::string& ini, const std::string& fim) {
    // This is plain text substitution, so the values must already be SQL literals, such as
    // "'01.01.2016'" or "DATE '2017-01-01'".
    return replaceAll(replaceAll(sql, ":DATAINI", ini), ":DATAFIM", fim);
}

class Consultas : public ::testing::Test {
protected:
    // Two installations are built: a complete demo and one made by makeDemo with the arguments 1,
    // 1, true. The count checks below expect gaps only in the second.
    static void SetUpTestSuite() {
        completa_ = new TempDir;
        incompleta_ = new TempDir;
        makeDemo(completa_->path());
        makeDemo(incompleta_->path(), 1, 1, true);
    }
    static void TearDownTestSuite() {
        delete completa_;
        delete incompleta_;
    }
    static fs::path db(int year, bool incompleto = false) {
        return demoDb((incompleto ? incompleta_ : completa_)->path(), year);
    }
    static TempDir* completa_;
    static TempDir* incompleta_;
};
TempDir* Consultas::completa_ = nullptr;
TempDir* Consultas::incompleta_ = nullptr;

TEST_F(Consultas, CountChecksPassOnACompleteDemoAndStopAnIncompleteOne) {
    struct Caso {
        const std::string* sql;
        const char* coluna;
        int ano;
    };
    const Caso casos[] = {{&kQ1, "TOT_REC", 2016}, {&kQ1, "TOT_REC", 2017},     {&kQ2, "TOT_DESP", 2016},
                          {&kQ2, "TOT_DESP", 2017}, {&kQ3, "TOT_DEDUZ", 2016}, {&kQ3, "TOT_DEDUZ", 2017},
                          {&kQ4, "TOT", 2016}};
    // kQ4 is checked only for 2016.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.coluna) + " " + std::to_string(c.ano));
        const auto completa = isqlRows(db(c.ano), *c.sql);
        ASSERT_EQ(completa.size(), 1u);
        EXPECT_EQ(completa[0].at(c.coluna), "0");
        // The incomplete demo must give a positive count. std::stoi throws if the value is not a
        // number.
        EXPECT_GT(std::stoi(isqlRows(db(c.ano, true), *c.sql).at(0).at(c.coluna)), 0);
    }
}

TEST_F(Consultas, CurrentYearRevenueLedgerGivesRevenueAndNegatedDeductions) {
    const auto rows = isqlRows(db(2016), withDates(kLedgerAtu, "'01.01.2016'", "'31.12.2016'"));
    // The lower bound guards against an empty ledger trivially passing the checks in the loop.
    ASSERT_GT(rows.size(), 20u);
    double receita = 0;
    bool deducoes = false;
    for (const auto& r : rows) {
        const std::string& codre = r.at("CODRE");
        // Each SIOPE account is 11 characters long.
        ASSERT_EQ(codre.size(), 11u) << codre;
        EXPECT_NE(codre, "41922990000") << "extra-budgetary records stay out";
        // Accounts starting with "49" come from the deduction branch, so both of their amounts
        // must be negative. All other rows add up the realised revenue.
        if (codre.rfind("49", 0) == 0) {
            deducoes = true;
            EXPECT_LT(num(r.at("ORCADA_INICIAL_ANTERIOR")), 0) << codre;
            EXPECT_LT(num(r.at("REALIZADO_ANTERIOR")), 0) << codre;
        } else {
            receita += num(r.at("REALIZADO_ANTERIOR"));
        }
        if (codre == "41325010517") {
            // The seeded values must come back exact: 1234.5 forecast and 0.05 realised.
            EXPECT_EQ(num(r.at("ORCADA_INICIAL_ANTERIOR")), 1234.5);
            EXPECT_EQ(num(r.at("REALIZADO_ANTERIOR")), 0.05);
        }
        if (codre == "41699000000") {
            // Near 1.2e15 a double's spacing is 0.25, so the cents cannot be held exactly.
            // EXPECT_DOUBLE_EQ (within 4 ULPs) compares both parsed values instead.
            EXPECT_DOUBLE_EQ(num(r.at("REALIZADO_ANTERIOR")), 1234567890123456.78);
        }
    }
    EXPECT_TRUE(deducoes);
    const double postings = num(isqlValue(db(2016), R"(
        SELECT SUM(L.VAREC) FROM RECEIT L JOIN RECDIS R ON R.FICHA = L.FICHA
         WHERE L.FICHADEDUZ IS NULL AND R.EXTRA = 'N' AND R.CODRE NOT STARTING WITH '9510')"));
    // A relative tolerance, because the total includes the very large seeded posting.
    EXPECT_NEAR(receita, postings, postings * 1e-12);
}

TEST_F(Consultas, NextYearRevenueLedgerGivesTheInitialBudget) {
    // The dates here are DATE literals, as the editor passes them.
    const auto rows = isqlRows(db(2017), withDates(kLedgerSeg, "DATE '2017-01-01'", "DATE '2017-12-31'"));
    ASSERT_GT(rows.size(), 20u);
    double total = 0;
    for (const auto& r : rows) total += num(r.at("ORCADA_INICIAL_ATUAL"));
    // The initial budget of the included records minus the forecasts of every deduction. This
    // matches the ledger, whose second branch sums all deductions, including the negated ones.
    const double budget = num(isqlValue(db(2017), R"(
        SELECT (SELECT SUM(O.VALOR) FROM RECORC O JOIN RECDIS R ON R.FICHA = O.FICHA
                 WHERE O.TIPO = 'I' AND R.EXTRA = 'N' AND R.CODRE NOT STARTING WITH '9510')
             - (SELECT SUM(VALOR) FROM RECORC_DEDUCOES) FROM RDB$DATABASE)"));
    EXPECT_NEAR(total, budget, 0.01);
}

// The quoted list of the generation: each value in single quotes, comma separated.
std::string quotedList(const fs::path& db, const std::string& sql) {
    // For example, rows 201001 and 203002 give "'201001','203002'".
    std::string list;
    for (const auto& r : isqlRows(db, sql)) list += (list.empty() ? "'" : ",'") + r.begin()->second + "'";
    // An empty result becomes "''", so IN ('') and NOT IN ('') stay valid SQL.
    return list.empty() ? "''" : list;
}

// Statements of the expense worksheets, the relationship editor, the automatic
// relationship and the parameter windows, each as sent for 2016.
TEST_F(Consultas, EveryStatementOfTheProgramRunsAndFindsRows) {
    // The group and code joined of every revenue record whose code falls in the listed prefixes,
    // narrowed by the name for the first set of prefixes.
    const std::string linked =
        "SELECT  DISTINCT (RECDIS.VINGRUPO||RECDIS.VINCODIGO)  FROM RECDIS  INNER JOIN RECTAB ON "
        "RECTAB.CODRE=RECDIS.CODRE  WHERE        (((RECDIS.CODRE LIKE '1325.01.08%') OR          (RECDIS.CODRE LIKE "
        "'1325.01.18%') OR          (RECDIS.CODRE LIKE '1721.35.04%') OR          (RECDIS.CODRE LIKE '1722.99%') OR   "
        "       (RECDIS.CODRE LIKE '176%') OR          (RECDIS.CODRE LIKE '2421.02%') OR          (RECDIS.CODRE LIKE "
        "'2422.02%') OR          (RECDIS.CODRE LIKE '247%')) AND (upper(RECTAB.NOMRE) LIKE '%TRANSPORTE%'))        "
        "OR        ((RECDIS.CODRE LIKE '2421.02%') OR         (RECDIS.CODRE LIKE '2422.02%') OR         "
        "(RECDIS.CODRE LIKE '2471.02%') OR         (RECDIS.CODRE LIKE '2472.02%') OR         (RECDIS.CODRE LIKE "
        "'1325.01.05.09%') OR         (RECDIS.CODRE LIKE '1325.01.19%'))        OR         ((RECDIS.CODRE LIKE "
        "'1721.35.02%') OR          (RECDIS.CODRE LIKE '1325.01.05.10%') OR          (RECDIS.CODRE LIKE "
        "'1325.01.05.20%'))        OR         ((RECDIS.CODRE LIKE '1325.01.05.05%') OR          (RECDIS.CODRE LIKE "
        "'1325.01.05.15%')) ";
    const std::string salario =
        "SELECT DISTINCT (RECDIS.VINGRUPO||RECDIS.VINCODIGO)  FROM RECDIS  INNER JOIN RECTAB ON "
        "RECTAB.CODRE=RECDIS.CODRE  WHERE   ((RECDIS.CODRE LIKE '1721.35.01%') OR    (RECDIS.CODRE LIKE "
        "'1325.01.05.07%') OR    (RECDIS.CODRE LIKE '1325.01.05.17%') OR    (RECDIS.CODRE LIKE '1325.01.05.06%') OR  "
        "  (RECDIS.CODRE LIKE '1325.01.05.16%'))";
    // listaA and inclusao come from 2016 and listaS from 2017, matching the year each statement
    // below is sent for. inclusao keeps only groups 201 and 203.
    const std::string listaA = quotedList(db(2016), linked);
    const std::string listaS = quotedList(db(2017), linked);
    const std::string inclusao = quotedList(db(2016), linked + " AND ( (RECDIS.VINGRUPO = '201') OR  (RECDIS.VINGRUPO = '203') ) ");
    const std::string qse = quotedList(db(2016), salario);
    const std::string qseS = quotedList(db(2017), salario);
    // The 2016 linked list must not be empty. The salary list must be exactly the one group and
    // code '201001'.
    ASSERT_NE(listaA, "''");
    ASSERT_EQ(qse, "'201001'");

    // atu and sums are the FROM and SELECT parts shared by the expense worksheets built below.
    const std::string atu = "FROM DESPESA_NIVEL('01.01.2016','31.12.2016') as A INNER JOIN DESDIS AS D on D.FICHA = A.FICHA "
                            "INNER JOIN TABCATEC AS C on C.CATEC = A.CATEC ";
    const std::string sums = "SELECT D.FICHA, D.CATEC, D.SUBFUNCAO, C.NOME, D.TIPO, C.CONTA_SIOPE as CODIGO, (SUM(A.DOTAC) + "
                             "SUM(A.ALTDO)) AS DOT_ATUAL, SUM(A.EMPATUAL) AS EMPENHADO, SUM(A.LIQATUAL) AS LIQUIDADO, "
                             "SUM(A.PAGOATUAL) AS PAGO ";
    struct Caso {
        const char* nome;
        int ano;
        std::string sql;
    };
    const std::vector<Caso> casos{
        {"own resources, day care", 2016,
         sums + atu + "WHERE (D.EXTRA = 'N')     AND (D.TIPO IN ('EI','EF','NV'))     AND (D.FUNCAO = '12')     AND "
                      "(D.SUBFUNCAO = '365')  AND (D.EDCRECHE = 'S')    AND ((D.VINGRUPO||D.VINCODIGO) NOT IN (" + listaA +
             ")) GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY D.SUBFUNCAO, C.CONTA_SIOPE "},
        {"own resources, next year", 2017,
         "SELECT O.SUBFUNCAO, T.CONTA_SIOPE AS CODIGO, T.NOME, CAST(SUM(O.DOTAC) AS DOUBLE PRECISION) AS VALOR FROM DESORC O "
         "INNER JOIN TABCATEC T ON T.CATEC = O.CATEC INNER JOIN DESDIS D ON D.FICHA = O.FICHA WHERE     (NOT D.EXTRA = 'S') "
         "AND (O.TIPO IN ('EI','EF','NV')) AND (O.FUNCAO = '12') AND (O.SUBFUNCAO = '365') AND ((D.VINGRUPO||D.VINCODIGO) "
         "NOT IN (" + listaS + "))  AND (D.EDPREESCOLA = 'S')GROUP BY O.SUBFUNCAO, T.CONTA_SIOPE, T.NOME "},
        {"FUNDEB", 2016,
         sums + atu + "WHERE (D.EXTRA = 'N')     AND (D.TIPO IN ('FM','FO'))     AND (D.FUNCAO = '12')     AND "
                      "(D.SUBFUNCAO = '361')     AND ((D.VINGRUPO||D.VINCODIGO) NOT IN (" + listaA +
             ")) GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY D.SUBFUNCAO, C.CONTA_SIOPE "},
        {"FUNDEB completion", 2016,
         "SELECT D.FICHA, D.CATEC, D.SUBFUNCAO, C.NOME, D.TIPO, C.CONTA_SIOPE as CODIGO " + atu +
             "LEFT JOIN SIOPE_TIPO M ON M.SIOPE_ID = D.SIOPE_ID WHERE (D.EXTRA = 'N')     AND (D.TIPO IN ('FO'))     AND "
             "(D.FUNCAO = '12')     AND (D.SUBFUNCAO = '361') GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY D.SUBFUNCAO, C.CONTA_SIOPE "},
        {"linked resources", 2016,
         "SELECT  D.FICHA, D.CATEC, D.SUBFUNCAO, C.NOME, D.TIPO, C.CONTA_SIOPE as CODIGO,  (SUM(A.DOTAC) + SUM(A.ALTDO)) AS "
         "DOT_ATUAL, SUM(A.EMPATUAL) AS EMPENHADO, SUM(A.LIQATUAL) AS LIQUIDADO,  SUM(A.PAGOATUAL) AS PAGO  FROM "
         "DESPESA_NIVEL('01.01.2016','31.12.2016') as A  INNER JOIN DESDIS AS D on D.FICHA = A.FICHA  INNER JOIN TABCATEC "
         "AS C on C.CATEC = A.CATEC  WHERE (D.EXTRA = 'N')     AND (D.TIPO IN ('EF','EI','ED','NV'))     AND (D.FUNCAO = "
         "'12')     AND (D.SUBFUNCAO = '361')     AND ((D.VINGRUPO||D.VINCODIGO) IN (" + inclusao +
             "))  GROUP BY 1, 2, 3, 4, 5, 6  ORDER BY D.SUBFUNCAO, C.CONTA_SIOPE "},
        {"education salary", 2016,
         sums + atu + "WHERE (D.EXTRA = 'N')     AND (D.TIPO IN ('EF','EI','ED'))     AND (D.FUNCAO = '12')     AND "
                      "(D.SUBFUNCAO = '365')  AND (D.EDCRECHE = 'S')    AND ((D.VINGRUPO||D.VINCODIGO) IN(" + qse +
             ")) GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY D.SUBFUNCAO, C.CONTA_SIOPE "},
        {"education salary, next year", 2017,
         "SELECT O.SUBFUNCAO, T.CONTA_SIOPE AS CODIGO, T.NOME, CAST(SUM(O.DOTAC) AS DOUBLE PRECISION) AS VALOR     FROM "
         "DESORC O     INNER JOIN TABCATEC T ON T.CATEC = O.CATEC     INNER JOIN  DESDIS D ON D.FICHA = O.FICHA     WHERE  "
         "       (NOT D.EXTRA = 'S')     AND (O.TIPO IN ('EF', 'EI', 'ED'))     AND (O.FUNCAO = '12')     AND "
         "((O.VINGRUPO||O.VINCODIGO) IN(" + qseS + ")) AND (O.SUBFUNCAO = '361') GROUP BY O.SUBFUNCAO, T.CONTA_SIOPE, T.NOME"},
        {"editor, revenue", 2017,
         "SELECT\r\n  RECDIS.CONTA_SIOPE,\r\n  RECDIS.FICHA,\r\n  RECDIS.CODRE,\r\n  RECTAB.NOMRE\r\nFROM RECDIS\r\nINNER JOIN "
         "RECTAB ON RECTAB.CODRE=RECDIS.CODRE\r\nWHERE\r\n        (RECDIS.EXTRA='N')\r\nAND (SUBSTRING(RECDIS.CODRE FROM 1 "
         "FOR 4) <> '9510')\r\norder by RECDIS.CODRE"},
        {"editor, deductions", 2016,
         "SELECT\r\n   D.CONTA_SIOPE,\r\n   D.FICHA,\r\n   D.CODRE_REF,\r\n   T.NOMRE\r\nFROM RECORC_DEDUCOES D\r\nINNER JOIN "
         "RECDIS R ON R.FICHA  = D.FICHA\r\nINNER JOIN RECTAB T ON T.CODRE  = D.CODRE\r\nWHERE\r\n    (R.EXTRA = "
         "'N')\r\nAND (SUBSTRING(D.CODRE_REF FROM 1 FOR 4) = '9510')"},
        {"editor, expense", 2017,
         withDates("SELECT  DISTINCT\r\n  T.CONTA_SIOPE,\r\n  D.FICHA,\r\n  T.CATEC,\r\n  T.NOME\r\nFROM TABCATEC T\r\nINNER JOIN "
                   "DESPESA_NIVEL(:DATAINI,:DATAFIM) AS A ON A.CATEC = T.CATEC\r\nINNER JOIN DESDIS AS D ON D.FICHA = "
                   "A.FICHA\r\nWHERE\r\n    (NOT D.EXTRA = 'S')\r\nAND (D.FUNCAO LIKE '12%')\r\nORDER BY A.CATEC",
                   "DATE '2017-01-01'", "DATE '2017-12-31'")},
        {"automatic relationship, revenue", 2016,
         "SELECT    TRIM(R.CODRE) AS CODIGO,    REPLACE(('4.'||TRIM(SUBSTRING(COALESCE(A.N7, '') FROM 1 FOR 13))), '.', '') "
         "AS SIOPE  FROM RECEITA_NIVEL('01.01.2016','31.12.2016') A  INNER JOIN RECDIS R ON R.FICHA = A.FICHA  WHERE      "
         "(R.EXTRA = 'N')  AND (A.MES <> 0)  AND (SUBSTRING(R.CODRE FROM 1 FOR 4) <> '9510') GROUP BY R.CODRE, "
         "SUBSTRING(COALESCE(A.N7, '') FROM 1 FOR 13) UNION SELECT    TRIM(R.CODRE) AS CODIGO,    "
         "REPLACE(('4.'||CAST('9'||TRIM(SUBSTRING(D.CODRE FROM 2 FOR 14)) AS VARCHAR(15))), '.', '') AS SIOPE FROM RECEIT A "
         "INNER JOIN RECORC_DEDUCOES D ON D.FICHA = A.FICHADEDUZ INNER JOIN RECDIS R ON R.FICHA  = D.FICHA INNER JOIN RECTAB "
         "T ON T.CODRE  = D.CODRE WHERE     (R.EXTRA = 'N') AND (SUBSTRING(D.CODRE_REF FROM 1 FOR 4) = '9510') AND "
         "(T.VALIDO = 'S') AND (A.DTLAN >= '01.01.2016' AND A.DTLAN <= '31.12.2016') GROUP BY R.CODRE, "
         "('4.'||CAST('9'||TRIM(SUBSTRING(D.CODRE FROM 2 FOR 14)) AS VARCHAR(15)))"},
        {"automatic relationship, expense", 2017,
         "SELECT   DISTINCT   TRIM(A.CATEC) AS CODIGO,   REPLACE(('3.'||TRIM(A.CATEC)||'00'), '.', '') AS SIOPE from "
         "DESPESA_NIVEL('01.01.2017','31.12.2017') AS A INNER JOIN DESDIS AS D ON D.FICHA=A.FICHA WHERE     (NOT D.EXTRA = "
         "'S') AND (D.FUNCAO LIKE '12%')"},
        {"link groups", 2016,
         "SELECT DISTINCT RECDIS.VINGRUPO, VINGRUPO.VINGRUPONOME FROM RECDIS INNER JOIN VINGRUPO ON VINGRUPO.VINGRUPO = "
         "RECDIS.VINGRUPO ORDER BY RECDIS.VINGRUPO"},
        {"chosen groups", 2017, "SELECT COALESCE(CADCLI.SIOPE_VINCULO,'') AS SIOPE_VINCULO FROM CADCLI"},
        {"early-childhood records", 2016,
         "SELECT\r\n  DISTINCT\r\n  DESDIS.EDCRECHE,\r\n  DESDIS.EDPREESCOLA,\r\n  DESDIS.FICHA,\r\n  DESDIS.TIPO,\r\n  "
         "TABPROGRAMA.NOME AS \"PROGRAMA\",\r\n  TABPROJATIV.NOME AS \"PROJ/ATIV.\"\r\nFROM DESDIS\r\nINNER JOIN TABPROGRAMA "
         "ON TABPROGRAMA.PROGRAMA = DESDIS.PROGRAMA\r\nINNER JOIN TABPROJATIV ON TABPROJATIV.PROJATIV = "
         "DESDIS.PROJATIV\r\nLEFT JOIN DESPES ON DESDIS.FICHA=DESPES.FICHA\r\nLEFT JOIN VINCODIGO ON "
         "VINCODIGO.VINGRUPO=DESPES.VINGRUPO AND VINCODIGO.VINCODIGO=DESPES.VINCODIGO\r\nWHERE\r\n    (DESDIS.CFPRO LIKE "
         "'12.365%')\r\nAND (\r\n      (DESDIS.TIPO LIKE 'FM' OR DESDIS.TIPO LIKE 'FO') OR\r\n     ((DESDIS.TIPO LIKE 'EI' "
         "OR DESDIS.TIPO LIKE 'ED') AND (VINCODIGO.TIPO = 'R' OR VINCODIGO.TIPO IS NULL))\r\n   )\r\nORDER BY DESDIS.FICHA"},
        {"entity bodies", 2016, "select EMPRESA, NOME, CODAUDESP \r\nfrom TABEMPRESA \r\norder by NOME"},
        {"settings", 2016,
         "SELECT A.* FROM CONFIG_KAVI A WHERE A.modulo = 'CONTAS' AND A.parametro = 'RECEITA_DETALHE' "},
        {"lock", 2016, "SELECT BLOQBANCO, BLOQNOME, BLOQMSG FROM CADCLI"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each statement must run and return at least one row on its year's database.
        EXPECT_FALSE(isqlRows(db(c.ano), c.sql).empty());
    }
}

}  // namespace
