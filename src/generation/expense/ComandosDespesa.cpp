/*
 * Holds the SQL text for the expense queries: fixed statements that pick revenue distributions and
 * return their VINGRUPO||VINCODIGO keys, fragments of the expense statements, and builders that
 * splice years, type lists, function, subfunction, company and mark conditions and key lists into
 * them. The "Atual" statements read DESPESA_NIVEL over 01.01 to 31.12 of a year with summed
 * amounts, and the "Seguinte" ones read the DOTAC of DESORC without any period. Values passed
 * through aspasDobradas have their quotes doubled; the tipo, funcao and subfuncao arguments go
 * into the text as given. Four parameter tables close the file.
 */
#include "generation/expense/ComandosDespesa.h"

#include <cstddef>

namespace kavi::generation::despesa {

// Returns distinct group-plus-code keys from four blocks joined by OR; only the first block also
// requires the revenue name, upper-cased, to contain TRANSPORTE. sqlInclusao relies on the single
// "WHERE" in this text.
const char* const SQL_RECEITA_VINCULADA =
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
// Keys of distributions whose code starts with none of the listed prefixes, each NOT LIKE joined
// by AND.
const char* const SQL_OUTRAS_RECEITAS =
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
// Reads RECDIS alone, without the RECTAB join the other revenue statements use.
const char* const SQL_EXCLUSAO_SEGUNDA =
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
// The five prefixes here are the first five that SQL_OUTRAS_RECEITAS excludes.
const char* const SQL_SALARIO_EDUCACAO =
    "SELECT DISTINCT (RECDIS.VINGRUPO||RECDIS.VINCODIGO)  FROM RECDIS  INNER JOIN RECTAB ON "
    "RECTAB.CODRE=RECDIS.CODRE  WHERE   ((RECDIS.CODRE LIKE '1721.35.01%') OR    (RECDIS.CODRE LIKE "
    "'1325.01.05.07%') OR    (RECDIS.CODRE LIKE '1325.01.05.17%') OR    (RECDIS.CODRE LIKE "
    "'1325.01.05.06%') OR    (RECDIS.CODRE LIKE '1325.01.05.16%'))";
// COALESCE turns a null column into empty text; condicaoGrupos, given an empty value, falls back
// to its default group condition.
const char* const SQL_SIOPE_VINCULO =
    "SELECT COALESCE(CADCLI.SIOPE_VINCULO,'') AS SIOPE_VINCULO FROM CADCLI";

namespace {


// Ends inside DESPESA_NIVEL('01.01. so that periodo's text completes both dates; the current
// dotation is the sum of DOTAC plus the sum of ALTDO.
constexpr const char* kAtualInicio =
    "SELECT D.FICHA, D.CATEC, D.SUBFUNCAO, C.NOME, D.TIPO, C.CONTA_SIOPE as CODIGO, (SUM(A.DOTAC) + "
    "SUM(A.ALTDO)) AS DOT_ATUAL, SUM(A.EMPATUAL) AS EMPENHADO, SUM(A.LIQATUAL) AS LIQUIDADO, "
    "SUM(A.PAGOATUAL) AS PAGO FROM DESPESA_NIVEL('01.01.";
// Ends at "IN (" so the type list goes in already quoted, as in "'EI','EF','NV'".
constexpr const char* kAtualMeio =
    "') as A INNER JOIN DESDIS AS D on D.FICHA = A.FICHA INNER JOIN TABCATEC AS C on C.CATEC = A.CATEC "
    "WHERE (D.EXTRA = 'N')     AND (D.TIPO IN (";
// DOTAC is summed and cast to DOUBLE PRECISION; no period appears, so these statements take no
// year.
constexpr const char* kSeguinteInicio =
    "SELECT O.SUBFUNCAO, T.CONTA_SIOPE AS CODIGO, T.NOME, CAST(SUM(O.DOTAC) AS DOUBLE PRECISION) AS "
    "VALOR FROM DESORC O INNER JOIN TABCATEC T ON T.CATEC = O.CATEC INNER JOIN DESDIS D ON D.FICHA = "
    "O.FICHA WHERE     (NOT D.EXTRA = 'S') AND (O.TIPO IN (";
// Selects only the six grouping columns and no sums.
constexpr const char* kFundebInicio =
    "SELECT D.FICHA, D.CATEC, D.SUBFUNCAO, C.NOME, D.TIPO, C.CONTA_SIOPE as CODIGO FROM "
    "DESPESA_NIVEL('01.01.";
// Ends at "IN ('" so the tipo text sits inside quotes: a single value such as EF, or several
// written as EF','EI.
constexpr const char* kFundebMeio =
    "') as A INNER JOIN DESDIS AS D on D.FICHA = A.FICHA INNER JOIN TABCATEC AS C on C.CATEC = A.CATEC "
    "LEFT JOIN SIOPE_TIPO M ON M.SIOPE_ID = D.SIOPE_ID WHERE (D.EXTRA = 'N')     AND (D.TIPO IN ('";
constexpr const char* kFundebFim =
    "'))     AND (D.FUNCAO = '";
constexpr const char* kVinculadaAtualInicio =
    "SELECT  D.FICHA, D.CATEC, D.SUBFUNCAO, C.NOME, D.TIPO, C.CONTA_SIOPE as CODIGO,  (SUM(A.DOTAC) + "
    "SUM(A.ALTDO)) AS DOT_ATUAL, SUM(A.EMPATUAL) AS EMPENHADO, SUM(A.LIQATUAL) AS LIQUIDADO,  "
    "SUM(A.PAGOATUAL) AS PAGO  FROM DESPESA_NIVEL('01.01.";
// Types EF, EI, ED, NV and FUNCAO '12' are fixed here; the text ends at "SUBFUNCAO = '" for the
// caller's subfunction.
constexpr const char* kVinculadaAtualMeio =
    "') as A  INNER JOIN DESDIS AS D on D.FICHA = A.FICHA  INNER JOIN TABCATEC AS C on C.CATEC = "
    "A.CATEC  WHERE (D.EXTRA = 'N')     AND (D.TIPO IN ('EF','EI','ED','NV'))     AND (D.FUNCAO = "
    "'12')     AND (D.SUBFUNCAO = '";
// Like kSeguinteInicio, but with fixed types EF, EI, ED (no NV), FUNCAO '12', and an open
// SUBFUNCAO value.
constexpr const char* kVinculadaSeguinteInicio =
    "SELECT O.SUBFUNCAO, T.CONTA_SIOPE AS CODIGO, T.NOME, CAST(SUM(O.DOTAC) AS DOUBLE PRECISION) AS "
    "VALOR     FROM DESORC O     INNER JOIN TABCATEC T ON T.CATEC = O.CATEC     INNER JOIN DESDIS D ON "
    "D.FICHA = O.FICHA     WHERE         (NOT D.EXTRA = 'S')     AND (O.TIPO IN ('EF', 'EI', 'ED'))     "
    "AND (O.FUNCAO = '12')     AND (O.SUBFUNCAO = '";
// Follows kAtualInicio and periodo for the salary statement: fixed types without NV and FUNCAO
// '12', leaving the subfunction to sqlSalarioAtual.
constexpr const char* kSalarioAtualMeio =
    "') as A INNER JOIN DESDIS AS D on D.FICHA = A.FICHA INNER JOIN TABCATEC AS C on C.CATEC = A.CATEC "
    "WHERE (D.EXTRA = 'N')     AND (D.TIPO IN ('EF','EI','ED'))     AND (D.FUNCAO = '12') ";
// Ends inside "IN(" for a key list such as listaEntreAspas builds.
constexpr const char* kSalarioSeguinteInicio =
    "SELECT O.SUBFUNCAO, T.CONTA_SIOPE AS CODIGO, T.NOME, CAST(SUM(O.DOTAC) AS DOUBLE PRECISION) AS "
    "VALOR     FROM DESORC O     INNER JOIN TABCATEC T ON T.CATEC = O.CATEC     INNER JOIN  DESDIS D ON "
    "D.FICHA = O.FICHA     WHERE         (NOT D.EXTRA = 'S')     AND (O.TIPO IN ('EF', 'EI', 'ED'))     "
    "AND (O.FUNCAO = '12')     AND ((O.VINGRUPO||O.VINCODIGO) IN(";

// For 2024 gives 2024','31.12.2024, which between "('01.01." and "')" becomes
// DESPESA_NIVEL('01.01.2024','31.12.2024').
std::string periodo(int ano) {
    const std::string a = std::to_string(ano);
    return a + "','31.12." + a;
}

// Doubles each single quote, so O'X becomes O''X and stays one literal between quotes.
std::string aspasDobradas(const std::string& v) {
    std::string r;
    r.reserve(v.size());
    for (char c : v) {
        r += c;
        if (c == '\'') r += '\'';
    }
    return r;
}

}  // namespace

// Each value becomes 'v', and the outer quotes are then cut and added back: {"a","b"} gives
// "'a','b'", while an empty vector gives "''", so the IN list is never left empty.
std::string listaEntreAspas(const std::vector<std::string>& valores) {
    std::string acumulado;
    for (const std::string& v : valores) acumulado += "'" + aspasDobradas(v) + "',";
    if (acumulado.size() < 3) return "''";
    return "'" + acumulado.substr(1, acumulado.size() - 3) + "'";
}

// With company 7 and alias 'D' gives " AND (D.EMPRESA = 7) "; no company gives an empty text and
// no filter.
std::string condicaoEmpresa(std::optional<std::int64_t> empresa, char alias) {
    if (!empresa) return {};
    return std::string(" AND (") + alias + ".EMPRESA = " + std::to_string(*empresa) + ") ";
}

// The filter is a column of D that must hold 'S': "EDCRECHE" gives " AND (D.EDCRECHE = 'S')";
// empty adds nothing.
std::string condicaoMarca(const std::string& filtro365) {
    if (filtro365.empty()) return {};
    return " AND (D." + filtro365 + " = 'S')";
}

// Rows whose key is in listaA are left out; listaA must be list text such as listaEntreAspas
// returns, since it goes straight inside NOT IN ( ).
std::string sqlDespesaAtual(int ano, const std::string& tipo, const std::string& funcao, const std::string& subfuncao,
                            const std::string& condEmpresa, const std::string& condMarca, const std::string& listaA) {
    return kAtualInicio + periodo(ano) + kAtualMeio + tipo + ")) " + "    AND (D.FUNCAO = '" + funcao + "') " +
           "    AND (D.SUBFUNCAO = '" + subfuncao + "') " + condEmpresa + condMarca +
           "    AND ((D.VINGRUPO||D.VINCODIGO) NOT IN (" + listaA + ")) " + "GROUP BY 1, 2, 3, 4, 5, 6 " +
           "ORDER BY D.SUBFUNCAO, C.CONTA_SIOPE ";
}

// No year is used, and condMarca's D alias resolves through this statement's join with DESDIS;
// unlike the Atual builder, the key exclusion comes before the company condition.
std::string sqlDespesaSeguinte(const std::string& tipo, const std::string& funcao, const std::string& subfuncao,
                               const std::string& listaS, const std::string& condEmpresaSeg, const std::string& condMarca) {
    return kSeguinteInicio + tipo + ")) " + "AND (O.FUNCAO = '" + funcao + "') " + "AND (O.SUBFUNCAO = '" + subfuncao +
           "') " + "AND ((D.VINGRUPO||D.VINCODIGO) NOT IN (" + listaS + ")) " + condEmpresaSeg + condMarca +
           "GROUP BY O.SUBFUNCAO, T.CONTA_SIOPE, T.NOME ";
}

// The company and mark filters come after the subfunction and before GROUP BY; no key list is
// applied.
std::string sqlFundeb(int ano, const std::string& tipo, const std::string& funcao, const std::string& subfuncao,
                      const std::string& filtroEmpresa, const std::string& filtro365Sql) {
    return kFundebInicio + periodo(ano) + kFundebMeio + tipo + kFundebFim + funcao + "') " + "    AND (D.SUBFUNCAO = '" +
           subfuncao + "') " + filtroEmpresa + filtro365Sql + "GROUP BY 1, 2, 3, 4, 5, 6 " +
           "ORDER BY D.SUBFUNCAO, C.CONTA_SIOPE ";
}

// Reads the stored text three characters at a time: "201202" gives " AND ( (RECDIS.VINGRUPO =
// '201') OR  (RECDIS.VINGRUPO = '202') ) ", and a trailing part shorter than three characters is
// ignored.
std::string condicaoGrupos(const std::string& siopeVinculo) {
    std::string acumulado;
    for (std::size_t i = 0; i + 3 <= siopeVinculo.size(); i += 3)
        acumulado += " (RECDIS.VINGRUPO = '" + aspasDobradas(siopeVinculo.substr(i, 3)) + "') OR ";
    // Without a whole group the stored text would give " AND () ", which the database refuses.
    if (acumulado.empty()) return " AND SUBSTRING(RECDIS.VINGRUPO FROM 1 FOR 1)= '2' ";
    // Cuts the "OR " of the last " OR " and keeps its leading blank before the closing
    // parenthesis.
    return " AND (" + acumulado.substr(0, acumulado.size() - 3) + ") ";
}

// The alternatives are joined by OR, and AND binds tighter in SQL, so without the added
// parentheses the group condition would apply only to the last alternative.
std::string sqlInclusao(const std::string& condicaoGrupos) {
    // The alternatives start after "WHERE" and its blanks.
    const std::string consulta = SQL_RECEITA_VINCULADA;
    std::size_t inicio = consulta.find("WHERE") + 5;
    while (consulta[inicio] == ' ') ++inicio;
    return consulta.substr(0, inicio) + "(" + consulta.substr(inicio) + ") " + condicaoGrupos;
}

// Begins with "AND" and no blank; the builders place it after text ending in ") ".
std::string exclusaoVinculada(const std::string& lista) {
    return "AND ((D.VINGRUPO||D.VINCODIGO) NOT IN(" + lista + "))";
}

// Keeps rows whose key is in listaVinculos, then applies the exclusion text, company and mark; the
// function and types come from the fixed fragment.
std::string sqlVinculadaAtual(int ano, const std::string& subfuncao, const std::string& listaVinculos,
                              const std::string& exclusao, const std::string& condEmpresa, const std::string& condMarca) {
    return kVinculadaAtualInicio + periodo(ano) + kVinculadaAtualMeio + subfuncao + "') " +
           "    AND ((D.VINGRUPO||D.VINCODIGO) IN (" + listaVinculos + ")) " + exclusao + condEmpresa + condMarca +
           " GROUP BY 1, 2, 3, 4, 5, 6 " + " ORDER BY D.SUBFUNCAO, C.CONTA_SIOPE ";
}

// Uses the O alias for the key list, while the exclusion text from exclusaoVinculada tests D,
// which the DESDIS join provides.
std::string sqlVinculadaSeguinte(const std::string& subfuncao, const std::string& listaVinculos, const std::string& exclusao,
                                 const std::string& condEmpresaSeg, const std::string& condMarca) {
    return kVinculadaSeguinteInicio + subfuncao + "')" + "    AND ((O.VINGRUPO||O.VINCODIGO) IN(" + listaVinculos +
           ")) " + exclusao + condEmpresaSeg + condMarca + "GROUP BY O.SUBFUNCAO, T.CONTA_SIOPE, T.NOME";
}

// Keeps only keys in the list, the inverse of sqlDespesaAtual's exclusion, with fixed types and
// FUNCAO '12'.
std::string sqlSalarioAtual(int ano, const std::string& subfuncao, const std::string& condEmpresa,
                            const std::string& condMarca, const std::string& lista) {
    return kAtualInicio + periodo(ano) + kSalarioAtualMeio + "    AND (D.SUBFUNCAO = '" + subfuncao + "') " +
           condEmpresa + condMarca + "    AND ((D.VINGRUPO||D.VINCODIGO) IN(" + lista + ")) " +
           "GROUP BY 1, 2, 3, 4, 5, 6 " + "ORDER BY D.SUBFUNCAO, C.CONTA_SIOPE ";
}

// Takes the list first, closing its IN( with "))", then the company condition and the subfunction.
std::string sqlSalarioSeguinte(const std::string& lista, const std::string& condEmpresaSeg, const std::string& subfuncao,
                               const std::string& condMarca) {
    return kSalarioSeguinteInicio + lista + "))" + condEmpresaSeg + " " + "AND (O.SUBFUNCAO = '" + subfuncao + "') " +
           condMarca + "GROUP BY O.SUBFUNCAO, T.CONTA_SIOPE, T.NOME";
}

// Twenty entries; the third text is a ready type list for a tipo spliced raw into IN ( ), and two
// entries share "365", differing by the fourth text, a column name of the kind condicaoMarca
// takes.
const std::array<ChamadaPropria, 20> CHAMADAS_PROPRIAS{{
    {"664", "242", "'EI','EF','NV'", ""},
    {"665", "243", "'EI','EF','NV'", ""},
    {"238", "271", "'EI','EF','NV'", ""},
    {"239", "272", "'EI','EF','NV'", ""},
    {"240", "273", "'EI','EF','NV'", ""},
    {"173", "274", "'EI','EF','NV'", ""},
    {"7", "361", "'EI','EF','NV'", ""},
    {"189", "362", "'EI','EF','NV'", ""},
    {"298", "363", "'EI','EF','NV'", ""},
    {"307", "364", "'EI','EF','NV'", ""},
    {"712", "365", "'EI','EF','NV'", "EDCRECHE"},
    {"11", "365", "'EI','EF','NV'", "EDPREESCOLA"},
    {"617", "366", "'EF','NV'", ""},
    {"618", "367", "'EF','NV'", ""},
    {"713", "367", "'EI','NV'", ""},
    {"337", "392", "'EI','EF','NV'", ""},
    {"608", "695", "'EI','EF','NV'", ""},
    {"338", "722", "'EI','EF','NV'", ""},
    {"602", "812", "'EI','EF','NV'", ""},
    {"609", "813", "'EI','EF','NV'", ""},
}};

// No type list here; the two "365" entries again differ only by the last text.
const std::array<ChamadaFundeb, 5> CHAMADAS_FUNDEB{{
    {"32", "361", ""},
    {"730", "365", "EDCRECHE"},
    {"359", "365", "EDPREESCOLA"},
    {"33", "366", ""},
    {"129", "367", ""},
}};

// Twelve entries: the first six repeated with the final flag set to true.
const std::array<ChamadaVinculada, 12> CHAMADAS_VINCULADAS{{
    {"372", "361", "", false},
    {"383", "362", "", false},
    {"394", "363", "", false},
    {"685", "364", "", false},
    {"747", "365", "EDCRECHE", false},
    {"416", "365", "EDPREESCOLA", false},
    {"372", "361", "", true},
    {"383", "362", "", true},
    {"394", "363", "", true},
    {"685", "364", "", true},
    {"747", "365", "EDCRECHE", true},
    {"416", "365", "EDPREESCOLA", true},
}};

// Subfunction and mark only; "365" appears once for each of the two mark columns.
const std::array<ChamadaSalario, 5> CHAMADAS_SALARIO{{
    {"361", ""},
    {"362", ""},
    {"363", ""},
    {"365", "EDCRECHE"},
    {"365", "EDPREESCOLA"},
}};

}  // namespace kavi::generation::despesa
