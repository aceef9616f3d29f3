// The worksheet statements as sent, for known arguments, against the texts the
// statements must equal byte for byte (the fixed texts joined with the arguments).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "generation/expense/ComandosDespesa.h"

using namespace kavi::generation::despesa;

namespace {

// Text expected from sqlDespesaAtual for year 2016, types EI/EF/NV, subfunction 361, company 2,
// the creche mark and an exclusion list. The year becomes the range '01.01.2016' to '31.12.2016',
// and the exclusion becomes a NOT IN on group||code. Runs of spaces are part of the expected
// bytes.
const char* const kAtual =
    "SELECT D.FICHA, D.CATEC, D.SUBFUNCAO, C.NOME, D.TIPO, C.CONTA_SIOPE as CODIGO, (SUM(A.DOTAC) + "
    "SUM(A.ALTDO)) AS DOT_ATUAL, SUM(A.EMPATUAL) AS EMPENHADO, SUM(A.LIQATUAL) AS LIQUIDADO, "
    "SUM(A.PAGOATUAL) AS PAGO FROM DESPESA_NIVEL('01.01.2016','31.12.2016') as A INNER JOIN DESDIS AS D "
    "on D.FICHA = A.FICHA INNER JOIN TABCATEC AS C on C.CATEC = A.CATEC WHERE (D.EXTRA = 'N')     AND "
    "(D.TIPO IN ('EI','EF','NV'))     AND (D.FUNCAO = '12')     AND (D.SUBFUNCAO = '361')  AND "
    "(D.EMPRESA = 2)  AND (D.EDCRECHE = 'S')    AND ((D.VINGRUPO||D.VINCODIGO) NOT IN "
    "('201001','201002')) GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY D.SUBFUNCAO, C.CONTA_SIOPE ";
// The next-year form has no year and no ORDER BY. It adds the link list as NOT IN on D, and the
// mark is joined to GROUP BY with no space between them.
const char* const kSeguinte =
    "SELECT O.SUBFUNCAO, T.CONTA_SIOPE AS CODIGO, T.NOME, CAST(SUM(O.DOTAC) AS DOUBLE PRECISION) AS "
    "VALOR FROM DESORC O INNER JOIN TABCATEC T ON T.CATEC = O.CATEC INNER JOIN DESDIS D ON D.FICHA = "
    "O.FICHA WHERE     (NOT D.EXTRA = 'S') AND (O.TIPO IN ('FM','FO')) AND (O.FUNCAO = '12') AND "
    "(O.SUBFUNCAO = '365') AND ((D.VINGRUPO||D.VINCODIGO) NOT IN (''))  AND (O.EMPRESA = 2)  AND "
    "(D.EDPREESCOLA = 'S')GROUP BY O.SUBFUNCAO, T.CONTA_SIOPE, T.NOME ";
// The type argument goes in as a single quoted value, and no sums are selected. The only
// difference from kFundebFM is 'FO'.
const char* const kFundebFO =
    "SELECT D.FICHA, D.CATEC, D.SUBFUNCAO, C.NOME, D.TIPO, C.CONTA_SIOPE as CODIGO FROM "
    "DESPESA_NIVEL('01.01.2016','31.12.2016') as A INNER JOIN DESDIS AS D on D.FICHA = A.FICHA INNER "
    "JOIN TABCATEC AS C on C.CATEC = A.CATEC LEFT JOIN SIOPE_TIPO M ON M.SIOPE_ID = D.SIOPE_ID WHERE "
    "(D.EXTRA = 'N')     AND (D.TIPO IN ('FO'))     AND (D.FUNCAO = '12')     AND (D.SUBFUNCAO = '361')  "
    "AND (D.EMPRESA = 2)  AND (D.EDCRECHE = 'S')GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY D.SUBFUNCAO, "
    "C.CONTA_SIOPE ";
const char* const kFundebFM =
    "SELECT D.FICHA, D.CATEC, D.SUBFUNCAO, C.NOME, D.TIPO, C.CONTA_SIOPE as CODIGO FROM "
    "DESPESA_NIVEL('01.01.2016','31.12.2016') as A INNER JOIN DESDIS AS D on D.FICHA = A.FICHA INNER "
    "JOIN TABCATEC AS C on C.CATEC = A.CATEC LEFT JOIN SIOPE_TIPO M ON M.SIOPE_ID = D.SIOPE_ID WHERE "
    "(D.EXTRA = 'N')     AND (D.TIPO IN ('FM'))     AND (D.FUNCAO = '12')     AND (D.SUBFUNCAO = '361')  "
    "AND (D.EMPRESA = 2)  AND (D.EDCRECHE = 'S')GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY D.SUBFUNCAO, "
    "C.CONTA_SIOPE ";
// ED joins the types. The link list becomes an IN on group||code, and the fragment from
// exclusaoVinculada("'101001'") becomes NOT IN('101001'), with no space before the parenthesis.
const char* const kVinculadaAtual =
    "SELECT  D.FICHA, D.CATEC, D.SUBFUNCAO, C.NOME, D.TIPO, C.CONTA_SIOPE as CODIGO,  (SUM(A.DOTAC) + "
    "SUM(A.ALTDO)) AS DOT_ATUAL, SUM(A.EMPATUAL) AS EMPENHADO, SUM(A.LIQATUAL) AS LIQUIDADO,  "
    "SUM(A.PAGOATUAL) AS PAGO  FROM DESPESA_NIVEL('01.01.2016','31.12.2016') as A  INNER JOIN DESDIS AS "
    "D on D.FICHA = A.FICHA  INNER JOIN TABCATEC AS C on C.CATEC = A.CATEC  WHERE (D.EXTRA = 'N')     "
    "AND (D.TIPO IN ('EF','EI','ED','NV'))     AND (D.FUNCAO = '12')     AND (D.SUBFUNCAO = '365')     "
    "AND ((D.VINGRUPO||D.VINCODIGO) IN ('201002')) AND ((D.VINGRUPO||D.VINCODIGO) NOT IN('101001')) AND "
    "(D.EMPRESA = 2)  AND (D.EDPREESCOLA = 'S') GROUP BY 1, 2, 3, 4, 5, 6  ORDER BY D.SUBFUNCAO, "
    "C.CONTA_SIOPE ";
// Here the link IN filters the budget line (O) while the exclusion filters the record (D). An
// empty mark argument leaves nothing between the company condition and GROUP BY.
const char* const kVinculadaSeguinte =
    "SELECT O.SUBFUNCAO, T.CONTA_SIOPE AS CODIGO, T.NOME, CAST(SUM(O.DOTAC) AS DOUBLE PRECISION) AS "
    "VALOR     FROM DESORC O     INNER JOIN TABCATEC T ON T.CATEC = O.CATEC     INNER JOIN DESDIS D ON "
    "D.FICHA = O.FICHA     WHERE         (NOT D.EXTRA = 'S')     AND (O.TIPO IN ('EF', 'EI', 'ED'))     "
    "AND (O.FUNCAO = '12')     AND (O.SUBFUNCAO = '361')    AND ((O.VINGRUPO||O.VINCODIGO) "
    "IN('201002','203002')) AND ((D.VINGRUPO||D.VINCODIGO) NOT IN('')) AND (O.EMPRESA = 2) GROUP BY "
    "O.SUBFUNCAO, T.CONTA_SIOPE, T.NOME";
// The salary form checks the link with IN, placed after the mark and not before the company.
const char* const kSalarioAtual =
    "SELECT D.FICHA, D.CATEC, D.SUBFUNCAO, C.NOME, D.TIPO, C.CONTA_SIOPE as CODIGO, (SUM(A.DOTAC) + "
    "SUM(A.ALTDO)) AS DOT_ATUAL, SUM(A.EMPATUAL) AS EMPENHADO, SUM(A.LIQATUAL) AS LIQUIDADO, "
    "SUM(A.PAGOATUAL) AS PAGO FROM DESPESA_NIVEL('01.01.2016','31.12.2016') as A INNER JOIN DESDIS AS D "
    "on D.FICHA = A.FICHA INNER JOIN TABCATEC AS C on C.CATEC = A.CATEC WHERE (D.EXTRA = 'N')     AND "
    "(D.TIPO IN ('EF','EI','ED'))     AND (D.FUNCAO = '12')     AND (D.SUBFUNCAO = '365')  AND "
    "(D.EMPRESA = 2)  AND (D.EDCRECHE = 'S')    AND ((D.VINGRUPO||D.VINCODIGO) IN('201001')) GROUP BY 1, "
    "2, 3, 4, 5, 6 ORDER BY D.SUBFUNCAO, C.CONTA_SIOPE ";
// The arguments come in the order list, company, subfunction, mark, and the text differs from
// kSalarioAtual in layout, including two spaces in "INNER JOIN  DESDIS".
const char* const kSalarioSeguinte =
    "SELECT O.SUBFUNCAO, T.CONTA_SIOPE AS CODIGO, T.NOME, CAST(SUM(O.DOTAC) AS DOUBLE PRECISION) AS "
    "VALOR     FROM DESORC O     INNER JOIN TABCATEC T ON T.CATEC = O.CATEC     INNER JOIN  DESDIS D ON "
    "D.FICHA = O.FICHA     WHERE         (NOT D.EXTRA = 'S')     AND (O.TIPO IN ('EF', 'EI', 'ED'))     "
    "AND (O.FUNCAO = '12')     AND ((O.VINGRUPO||O.VINCODIGO) IN('201001')) AND (O.EMPRESA = 2)  AND "
    "(O.SUBFUNCAO = '365')  AND (D.EDPREESCOLA = 'S')GROUP BY O.SUBFUNCAO, T.CONTA_SIOPE, T.NOME";
// The condition that condicaoGrupos builds from the stored "201203": one equality per
// three-character group, joined by OR.
const char* const kGrupos =
    " AND ( (RECDIS.VINGRUPO = '201') OR  (RECDIS.VINGRUPO = '203') ) ";
// Used whenever the stored text holds no whole group, and selects the groups starting with '2'.
const char* const kGrupoPadrao =
    " AND SUBSTRING(RECDIS.VINGRUPO FROM 1 FOR 1)= '2' ";
// Equal to kReceitaVinculada with its whole OR chain wrapped in one more pair of parentheses and
// kGrupos appended after it.
const char* const kInclusao =
    "SELECT  DISTINCT (RECDIS.VINGRUPO||RECDIS.VINCODIGO)  FROM RECDIS  INNER JOIN RECTAB ON "
    "RECTAB.CODRE=RECDIS.CODRE  WHERE        ((((RECDIS.CODRE LIKE '1325.01.08%') OR          "
    "(RECDIS.CODRE LIKE '1325.01.18%') OR          (RECDIS.CODRE LIKE '1721.35.04%') OR          "
    "(RECDIS.CODRE LIKE '1722.99%') OR          (RECDIS.CODRE LIKE '176%') OR          (RECDIS.CODRE "
    "LIKE '2421.02%') OR          (RECDIS.CODRE LIKE '2422.02%') OR          (RECDIS.CODRE LIKE '247%')) "
    "AND (upper(RECTAB.NOMRE) LIKE '%TRANSPORTE%'))        OR        ((RECDIS.CODRE LIKE '2421.02%') "
    "OR         (RECDIS.CODRE LIKE '2422.02%') OR         (RECDIS.CODRE LIKE '2471.02%') OR         "
    "(RECDIS.CODRE LIKE '2472.02%') OR         (RECDIS.CODRE LIKE '1325.01.05.09%') OR         "
    "(RECDIS.CODRE LIKE '1325.01.19%'))        OR         ((RECDIS.CODRE LIKE '1721.35.02%') OR          "
    "(RECDIS.CODRE LIKE '1325.01.05.10%') OR          (RECDIS.CODRE LIKE '1325.01.05.20%'))        "
    "OR         ((RECDIS.CODRE LIKE '1325.01.05.05%') OR          (RECDIS.CODRE LIKE "
    "'1325.01.05.15%')))  AND ( (RECDIS.VINGRUPO = '201') OR  (RECDIS.VINGRUPO = '203') ) ";
const char* const kReceitaVinculada =
    "SELECT  DISTINCT (RECDIS.VINGRUPO||RECDIS.VINCODIGO)  FROM RECDIS  INNER JOIN RECTAB ON "
    "RECTAB.CODRE=RECDIS.CODRE  WHERE        (((RECDIS.CODRE LIKE '1325.01.08%') OR          "
    "(RECDIS.CODRE LIKE '1325.01.18%') OR          (RECDIS.CODRE LIKE '1721.35.04%') OR          "
    "(RECDIS.CODRE LIKE '1722.99%') OR          (RECDIS.CODRE LIKE '176%') OR          (RECDIS.CODRE "
    "LIKE '2421.02%') OR          (RECDIS.CODRE LIKE '2422.02%') OR          (RECDIS.CODRE LIKE '247%')) "
    "AND (upper(RECTAB.NOMRE) LIKE '%TRANSPORTE%'))        OR        ((RECDIS.CODRE LIKE '2421.02%') "
    "OR         (RECDIS.CODRE LIKE '2422.02%') OR         (RECDIS.CODRE LIKE '2471.02%') OR         "
    "(RECDIS.CODRE LIKE '2472.02%') OR         (RECDIS.CODRE LIKE '1325.01.05.09%') OR         "
    "(RECDIS.CODRE LIKE '1325.01.19%'))        OR         ((RECDIS.CODRE LIKE '1721.35.02%') OR          "
    "(RECDIS.CODRE LIKE '1325.01.05.10%') OR          (RECDIS.CODRE LIKE '1325.01.05.20%'))        "
    "OR         ((RECDIS.CODRE LIKE '1325.01.05.05%') OR          (RECDIS.CODRE LIKE '1325.01.05.15%'))";
const char* const kSalario =
    "SELECT DISTINCT (RECDIS.VINGRUPO||RECDIS.VINCODIGO)  FROM RECDIS  INNER JOIN RECTAB ON "
    "RECTAB.CODRE=RECDIS.CODRE  WHERE   ((RECDIS.CODRE LIKE '1721.35.01%') OR    (RECDIS.CODRE LIKE "
    "'1325.01.05.07%') OR    (RECDIS.CODRE LIKE '1325.01.05.17%') OR    (RECDIS.CODRE LIKE "
    "'1325.01.05.06%') OR    (RECDIS.CODRE LIKE '1325.01.05.16%'))";
// Every prefix of the other revenue queries, negated and joined by AND.
const char* const kOutras =
    "SELECT DISTINCT (RECDIS.VINGRUPO||RECDIS.VINCODIGO)  FROM RECDIS  INNER JOIN RECTAB ON "
    "RECTAB.CODRE=RECDIS.CODRE  WHERE ((RECDIS.CODRE NOT LIKE '1721.35.01%')    AND  (RECDIS.CODRE NOT "
    "LIKE '1325.01.05.07%') AND  (RECDIS.CODRE NOT LIKE '1325.01.05.17%') AND  (RECDIS.CODRE NOT LIKE "
    "'1325.01.05.06%') AND  (RECDIS.CODRE NOT LIKE '1325.01.05.16%') AND  (RECDIS.CODRE NOT LIKE "
    "'1325.01.08%')    AND  (RECDIS.CODRE NOT LIKE '1325.01.18%')    AND  (RECDIS.CODRE NOT LIKE "
    "'1721.35.04%')    AND  (RECDIS.CODRE NOT LIKE '1722.99%')       AND  (RECDIS.CODRE NOT LIKE "
    "'176%')           AND  (RECDIS.CODRE NOT LIKE '2421.02%')       AND  (RECDIS.CODRE NOT LIKE "
    "'2422.02%')       AND  (RECDIS.CODRE NOT LIKE '247%')           AND  (RECDIS.CODRE NOT LIKE "
    "'2421.02%')       AND  (RECDIS.CODRE NOT LIKE '2422.02%')       AND  (RECDIS.CODRE NOT LIKE "
    "'2471.02%')       AND  (RECDIS.CODRE NOT LIKE '2472.02%')       AND  (RECDIS.CODRE NOT LIKE "
    "'1325.01.05.09%') AND  (RECDIS.CODRE NOT LIKE '1325.01.19%')    AND  (RECDIS.CODRE NOT LIKE "
    "'1325.01.05.10%') AND  (RECDIS.CODRE NOT LIKE '1325.01.05.20%') AND  (RECDIS.CODRE NOT LIKE "
    "'1721.35.02%'))";
// Uses the same prefixes as kOutras, negated but joined by OR, on RECDIS alone without the RECTAB
// join.
const char* const kExclusaoSegunda =
    "SELECT DISTINCT (RECDIS.VINGRUPO||VINCODIGO)                                         FROM "
    "RECDIS                                         WHERE                                                "
    "(                                                 (RECDIS.CODRE NOT LIKE '1721.35.01%')    "
    "OR                                                 (RECDIS.CODRE NOT LIKE '1325.01.05.07%') "
    "OR                                                 (RECDIS.CODRE NOT LIKE '1325.01.05.17%') "
    "OR                                                 (RECDIS.CODRE NOT LIKE '1325.01.05.06%') "
    "OR                                                 (RECDIS.CODRE NOT LIKE '1325.01.05.16%') "
    "OR                                                 (RECDIS.CODRE NOT LIKE '1325.01.08%')    "
    "OR                                                 (RECDIS.CODRE NOT LIKE '1325.01.18%')    "
    "OR                                                 (RECDIS.CODRE NOT LIKE '1721.35.04%')    "
    "OR                                                 (RECDIS.CODRE NOT LIKE '1722.99%')       "
    "OR                                                 (RECDIS.CODRE NOT LIKE '176%')           "
    "OR                                                 (RECDIS.CODRE NOT LIKE '2421.02%')       "
    "OR                                                 (RECDIS.CODRE NOT LIKE '2422.02%')       "
    "OR                                                 (RECDIS.CODRE NOT LIKE '247%')           "
    "OR                                                 (RECDIS.CODRE NOT LIKE '2421.02%')       "
    "OR                                                 (RECDIS.CODRE NOT LIKE '2422.02%')       "
    "OR                                                 (RECDIS.CODRE NOT LIKE '2471.02%')       "
    "OR                                                 (RECDIS.CODRE NOT LIKE '2472.02%')        "
    "OR                                                 (RECDIS.CODRE NOT LIKE '1325.01.05.09%') "
    "OR                                                 (RECDIS.CODRE NOT LIKE '1325.01.19%')    "
    "OR                                                 (RECDIS.CODRE NOT LIKE '1325.01.05.10%') "
    "OR                                                 (RECDIS.CODRE NOT LIKE '1325.01.05.20%') "
    "OR                                                 (RECDIS.CODRE NOT LIKE '1721.35.02%'))";

// Leading and trailing spaces are part of the expected company conditions.
const std::string emp = " AND (D.EMPRESA = 2) ", empO = " AND (O.EMPRESA = 2) ";
const std::string creche = " AND (D.EDCRECHE = 'S')", pre = " AND (D.EDPREESCOLA = 'S')";

}  // namespace

TEST(DespesaComandos, StatementsEqualTheFixedTextsJoinedWithTheArguments) {
    EXPECT_EQ(condicaoEmpresa(2, 'D'), emp);
    EXPECT_EQ(condicaoEmpresa(2, 'O'), empO);
    // No company gives an empty condition, so the statements take no company filter.
    EXPECT_EQ(condicaoEmpresa(std::nullopt, 'D'), "");
    EXPECT_EQ(condicaoMarca("EDCRECHE"), creche);
    // An empty column name gives no mark condition.
    EXPECT_EQ(condicaoMarca(""), "");

    EXPECT_EQ(sqlDespesaAtual(2016, "'EI','EF','NV'", "12", "361", emp, creche, "'201001','201002'"), kAtual);
    EXPECT_EQ(sqlDespesaSeguinte("'FM','FO'", "12", "365", "''", empO, pre), kSeguinte);
    EXPECT_EQ(sqlFundeb(2016, "FO", "12", "361", emp, creche), kFundebFO);
    EXPECT_EQ(sqlFundeb(2016, "FM", "12", "361", emp, creche), kFundebFM);
    EXPECT_EQ(sqlVinculadaAtual(2016, "365", "'201002'", exclusaoVinculada("'101001'"), emp, pre), kVinculadaAtual);
    // The empty last argument is the mark; kVinculadaSeguinte shows that no text takes its place.
    EXPECT_EQ(sqlVinculadaSeguinte("361", "'201002','203002'", exclusaoVinculada("''"), empO, ""), kVinculadaSeguinte);
    EXPECT_EQ(sqlSalarioAtual(2016, "365", emp, creche, "'201001'"), kSalarioAtual);
    EXPECT_EQ(sqlSalarioSeguinte("'201001'", empO, "365", pre), kSalarioSeguinte);

    EXPECT_EQ(SQL_RECEITA_VINCULADA, std::string(kReceitaVinculada));
    EXPECT_EQ(SQL_SALARIO_EDUCACAO, std::string(kSalario));
    EXPECT_EQ(SQL_OUTRAS_RECEITAS, std::string(kOutras));
    EXPECT_EQ(SQL_EXCLUSAO_SEGUNDA, std::string(kExclusaoSegunda));
    EXPECT_EQ(SQL_SIOPE_VINCULO, std::string("SELECT COALESCE(CADCLI.SIOPE_VINCULO,'') AS SIOPE_VINCULO FROM CADCLI"));
}

TEST(DespesaComandos, GroupConditionFromTheStoredGroups) {
    const std::string padrao = kGrupoPadrao;
    const struct {
        const char* armazenado;
        std::string condicao;
    } casos[] = {
        {"201203", kGrupos},
        {"2012035", kGrupos},  // a trailing partial group is ignored
        {"2012", " AND ( (RECDIS.VINGRUPO = '201') ) "},
        {"", padrao},
        {"2", padrao},   // no whole group: the default, not " AND () "
        {"20", padrao},
        {"2'1", " AND ( (RECDIS.VINGRUPO = '2''1') ) "},
    };
    // Streams the stored text so a failing case shows which input it came from.
    for (const auto& c : casos) EXPECT_EQ(condicaoGrupos(c.armazenado), c.condicao) << c.armazenado;
    // The condition binds to every alternative of the revenue query, not to the last alone.
    EXPECT_EQ(sqlInclusao(kGrupos), kInclusao);
}

// Each value is quoted with its quotes doubled and the results are joined by commas; an empty list
// still gives '' so an IN list is never empty.
TEST(DespesaComandos, QuotedList) {
    const struct {
        std::vector<std::string> valores;
        std::string lista;
    } casos[] = {
        {{"201001", "201002"}, "'201001','201002'"},
        {{"201001"}, "'201001'"},
        {{}, "''"},
        {{""}, "''"},
        {{"", "101001"}, "'','101001'"},
        {{"2'1') OR (1=1"}, "'2''1'') OR (1=1'"},  // a quote never ends the literal
    };
    for (const auto& c : casos) EXPECT_EQ(listaEntreAspas(c.valores), c.lista);
}
