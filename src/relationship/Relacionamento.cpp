/*
 * Holds the per-mode data of the relationship editor: the grid queries, the candidate queries of
 * the automatic relationship, each mode's field list and code and description columns, the window
 * texts and the file-name rule. The functions are independent lookups keyed by Modo and page, with
 * no shared state.
 */
#include "relationship/Relacionamento.h"

#include <algorithm>

namespace kavi::relationship {

namespace sql {

// Revenue rows leave out CODRE beginning with 9510; deductions are the rows whose CODRE_REF begins
// with it.
const char* const RECEITA =
    "SELECT\r\n  RECDIS.CONTA_SIOPE,\r\n  RECDIS.FICHA,\r\n  RECDIS.CODRE,\r\n  RECTAB.NOMRE\r\nFROM RECDIS\r\n"
    "INNER JOIN RECTAB ON RECTAB.CODRE=RECDIS.CODRE\r\nWHERE\r\n        (RECDIS.EXTRA='N')\r\n"
    "AND (SUBSTRING(RECDIS.CODRE FROM 1 FOR 4) <> '9510')\r\norder by RECDIS.CODRE";

const char* const DEDUZ =
    "SELECT\r\n   D.CONTA_SIOPE,\r\n   D.FICHA,\r\n   D.CODRE_REF,\r\n   T.NOMRE\r\nFROM RECORC_DEDUCOES D\r\n"
    "INNER JOIN RECDIS R ON R.FICHA  = D.FICHA\r\nINNER JOIN RECTAB T ON T.CODRE  = D.CODRE\r\nWHERE\r\n"
    "    (R.EXTRA = 'N')\r\nAND (SUBSTRING(D.CODRE_REF FROM 1 FOR 4) = '9510')";

// DISTINCT drops repeated result rows from the join; the caller binds :DATAINI and :DATAFIM.
const char* const DESPESA =
    "SELECT  DISTINCT\r\n  T.CONTA_SIOPE,\r\n  D.FICHA,\r\n  T.CATEC,\r\n  T.NOME\r\nFROM TABCATEC T\r\n"
    "INNER JOIN DESPESA_NIVEL(:DATAINI,:DATAFIM) AS A ON A.CATEC = T.CATEC\r\n"
    "INNER JOIN DESDIS AS D ON D.FICHA = A.FICHA\r\nWHERE\r\n    (NOT D.EXTRA = 'S')\r\n"
    "AND (D.FUNCAO LIKE '12%')\r\nORDER BY A.CATEC";

// The year is a number read from CADCLI, never text typed by the user.
std::string candidatosReceita(int ano, bool seguinte) {
    // The year becomes dd.mm.yyyy literals, e.g. 2016 gives '01.01.2016' to '31.12.2016'. The
    // first branch makes SIOPE by putting '4.' before the first 13 characters of N7 and removing
    // the dots, e.g. '1.2.3' gives '4123'. The second branch does the same after putting '9' in
    // place of the first character of the deduction's CODRE. UNION merges duplicate pairs, and the
    // next-year page drops the VALIDO test.
    const std::string Y = std::to_string(ano);
    return "SELECT    TRIM(R.CODRE) AS CODIGO,    REPLACE(('4.'||TRIM(SUBSTRING(COALESCE(A.N7, '') FROM 1 FOR 13))), "
           "'.', '') AS SIOPE  FROM RECEITA_NIVEL('01.01." + Y + "','31.12." + Y + "') A " +
           " INNER JOIN RECDIS R ON R.FICHA = A.FICHA " + " WHERE " + "     (R.EXTRA = 'N') " +
           " AND (A.MES <> 0) " + " AND (SUBSTRING(R.CODRE FROM 1 FOR 4) <> '9510') " +
           "GROUP BY R.CODRE, SUBSTRING(COALESCE(A.N7, '') FROM 1 FOR 13) " + "UNION " + "SELECT " +
           "   TRIM(R.CODRE) AS CODIGO, " +
           "   REPLACE(('4.'||CAST('9'||TRIM(SUBSTRING(D.CODRE FROM 2 FOR 14)) AS VARCHAR(15))), '.', '') AS SIOPE " +
           "FROM RECEIT A " + "INNER JOIN RECORC_DEDUCOES D ON D.FICHA = A.FICHADEDUZ " +
           "INNER JOIN RECDIS R ON R.FICHA  = D.FICHA " + "INNER JOIN RECTAB T ON T.CODRE  = D.CODRE " + "WHERE " +
           "    (R.EXTRA = 'N') " + "AND (SUBSTRING(D.CODRE_REF FROM 1 FOR 4) = '9510') " +
           (seguinte ? "" : "AND (T.VALIDO = 'S') ") + "AND (A.DTLAN >= '01.01." + Y + "' AND A.DTLAN <= '31.12." +
           Y + "') " + "GROUP BY R.CODRE, ('4.'||CAST('9'||TRIM(SUBSTRING(D.CODRE FROM 2 FOR 14)) AS VARCHAR(15)))";
}

std::string candidatosDespesa(int ano) {
    const std::string Y = std::to_string(ano);
    // SIOPE is '3.' plus the category plus '00' with the dots removed: category '3.1.90' gives
    // '331900'.
    return "SELECT   DISTINCT   TRIM(A.CATEC) AS CODIGO,   REPLACE(('3.'||TRIM(A.CATEC)||'00'), '.', '') AS SIOPE "
           "from DESPESA_NIVEL('01.01." + Y + "','31.12." + Y + "') AS A " +
           "INNER JOIN DESDIS AS D ON D.FICHA=A.FICHA " + "WHERE " + "    (NOT D.EXTRA = 'S') " +
           "AND (D.FUNCAO LIKE '12%')";
}

}  // namespace sql

namespace {
Field campo(const char* nome, FieldType tipo, int largura, bool obrigatorio, bool fixo = false) {
    Field f = Field::of(nome, tipo, largura);
    if (fixo) f.subtype = "FixedChar";
    f.required = obrigatorio;
    // Only CONTA_SIOPE stays editable; every other column is read-only.
    f.readOnly = std::string_view(nome) != "CONTA_SIOPE";
    return f;
}
}  // namespace

std::vector<Field> camposGrade(Modo modo, int pagina) {
    const Field conta = campo("CONTA_SIOPE", FieldType::String, 25, false);
    const Field ficha = campo("FICHA", FieldType::Int32, 0, true);
    switch (modo) {
        case Modo::Receita:
            return {conta, ficha, campo("CODRE", FieldType::String, 25, true),
                    campo("NOMRE", FieldType::String, 60, true)};
        case Modo::Deducao:
            return {conta, ficha, campo("CODRE_REF", FieldType::String, 25, true),
                    campo("NOMRE", FieldType::String, 60, true)};
        case Modo::Despesa:
            break;
    }
    // On the next-year page CATEC is a fixed-width 13-character field, otherwise a 12-character
    // string; CATEC is the only code column that is not required.
    const bool seguinte = pagina == kPaginaSeguinte;
    return {conta, ficha, campo("CATEC", FieldType::String, seguinte ? 13 : 12, false, seguinte),
            campo("NOME", FieldType::String, 60, true)};
}

const char* campoCodigo(Modo modo) {
    switch (modo) {
        case Modo::Receita: return "CODRE";
        case Modo::Deducao: return "CODRE_REF";
        case Modo::Despesa: break;
    }
    // Falling out of the switch makes CATEC the answer for Despesa and for any value outside the
    // enum.
    return "CATEC";
}

const char* campoDescricao(Modo modo) { return modo == Modo::Despesa ? "NOME" : "NOMRE"; }

std::string tituloJanela(Modo modo) {
    switch (modo) {
        case Modo::Receita: return "Relacionamento dos Códigos SIOPE [RECEITA]";
        case Modo::Deducao: return "Relacionamento dos Códigos SIOPE [RECEITA DEDUÇÃO]";
        case Modo::Despesa: break;
    }
    return "Relacionamento dos Códigos SIOPE [DESPESA]";
}

bool botoesArquivoVisiveis(Modo modo) { return modo != Modo::Deducao; }

std::string legendaPagina(int pagina, int ano) {
    if (pagina == kPaginaAtual) return "Bimestral/Anual - Exercicio Atual - " + std::to_string(ano);
    // Any page other than kPaginaAtual is labelled as the next year, one after ano.
    return "Anual - Exercicio Seguinte (Valores Orçados) - " + std::to_string(ano + 1);
}

std::string nomeArquivoExportacao(const std::string& escolhido) {
    std::string maiusculo = escolhido;
    std::transform(maiusculo.begin(), maiusculo.end(), maiusculo.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; });
    // Only ASCII letters are raised, and only for the test. ".XML" anywhere counts, so "a.xml.bak"
    // is kept as chosen while "rel" becomes "rel.xml".
    return maiusculo.find(".XML") == std::string::npos ? escolhido + ".xml" : escolhido;
}

bool chaveDeTitulo(const std::string& chave) {
    std::string_view c = chave;
    while (!c.empty() && c.back() == ' ') c.remove_suffix(1);
    return c.empty() || c == "N";
}

}  // namespace kavi::relationship
