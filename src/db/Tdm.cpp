/*
 * Holds the environment and two Conexao objects, one for the current year and one for the next,
 * and hands out the datasets shared by several windows. Each dataset method runs its query on the
 * connection for its year, names the result and returns it. The revenue queries bind two dates by
 * name, so every occurrence of DATAINI and DATAFIM in the text gets them.
 */
#include "db/Tdm.h"

namespace kavi::db {

// :DATAINI and :DATAFIM appear more than once here; converteParametros gives each occurrence its
// own "?" and valoresPorPosicao fills all of them from the one named value.
const char* const Tdm::SQL_RECEITAS_ATU =
    "SELECT \r\n    R.EMPRESA, R.CONTA_SIOPE AS CODRE, A.NOME7 AS DESCRICAO,\r\n    SUM(A.ORCADA_ATUAL) AS "
    "ORCADA_INICIAL_ANTERIOR,\r\n    SUM(A.MES) AS REALIZADO_ANTERIOR\r\nFROM RECEITA_NIVEL(:DATAINI,:DATAFIM) "
    "A\r\nINNER JOIN RECDIS R ON R.FICHA = A.FICHA\r\n WHERE\r\n     (R.EXTRA = 'N')\r\n AND (SUBSTRING(R.CODRE FROM 1 "
    "FOR 4) <> '9510')\r\nGROUP BY 1,2,3\r\nUNION\r\nSELECT\r\n   (SELECT FIRST 1 X.EMPRESA FROM RECORC_DEDUCOES "
    "Z\r\n                             INNER JOIN RECDIS X ON X.FICHA = Z.FICHA\r\n                             WHERE "
    "Z.CONTA_SIOPE = A.CONTA_SIOPE) AS EMPRESANOME,\r\n   A.CONTA_SIOPE AS CODRE,\r\n   T.NOMRE AS DESCRICAO,\r\n   "
    "(SUM(A.VALOR)*-1) AS ORCADA_INICIAL_ANTERIOR,\r\n   ((SELECT COALESCE(SUM(Z.VAREC),0) FROM RECEIT Z\r\n          "
    "                          INNER JOIN RECORC_DEDUCOES W ON W.FICHA= Z.FICHADEDUZ\r\n                             "
    "       WHERE W.CONTA_SIOPE = A.CONTA_SIOPE\r\n                                      AND Z.DTLAN >=:DATAINI AND "
    "Z.DTLAN<=:DATAFIM)*-1) AS REALIZADO_ANTERIOR\r\nFROM RECORC_DEDUCOES A\r\nINNER JOIN RECTAB T ON T.CODRE = "
    "A.CODRE\r\nGROUP BY A.CONTA_SIOPE, T.NOMRE\r\nORDER BY 2";

// Same shape as SQL_RECEITAS_ATU, but each branch has a single sum column, ORCADA_INICIAL_ATUAL,
// and it runs on the next-year connection.
const char* const Tdm::SQL_RECEITAS_SEG =
    "SELECT \r\n    R.EMPRESA, R.CONTA_SIOPE AS CODRE, A.NOME7 AS DESCRICAO,\r\n    SUM(A.ORCADA_INICIAL) AS "
    "ORCADA_INICIAL_ATUAL\r\nFROM RECEITA_NIVEL(:DATAINI,:DATAFIM) A\r\nINNER JOIN RECDIS R ON R.FICHA = A.FICHA\r\n "
    "WHERE\r\n     (R.EXTRA = 'N')\r\n AND (SUBSTRING(R.CODRE FROM 1 FOR 4) <> '9510')\r\nGROUP BY "
    "1,2,3\r\nUNION\r\nSELECT\r\n   (SELECT FIRST 1 X.EMPRESA FROM RECORC_DEDUCOES Z\r\n                             "
    "INNER JOIN RECDIS X ON X.FICHA = Z.FICHA\r\n                             WHERE Z.CONTA_SIOPE = A.CONTA_SIOPE) AS "
    "EMPRESANOME,\r\n   A.CONTA_SIOPE,\r\n   T.NOMRE AS DESCRICAO,\r\n   (SUM(A.VALOR)*-1) AS "
    "ORCADA_INICIAL_ATUAL\r\nFROM RECORC_DEDUCOES A\r\nINNER JOIN RECTAB T ON T.CODRE  = A.CODRE\r\nGROUP BY "
    "A.CONTA_SIOPE, T.NOMRE \r\nORDER BY 2";

Tdm::Tdm(config::Ambiente amb, Interacao& ui)
    : amb_(std::move(amb)), conexao_(amb_, ui, Exercicio::Atual), conexaoSeg_(amb_, ui, Exercicio::Seguinte) {}

Tdm::~Tdm() {
    // Next year closes first, then the current year, the reverse of construction.
    conexaoSeg_.fecha();
    conexao_.fecha();
}

Conexao& Tdm::conexao() { return conexao_; }
Conexao& Tdm::conexaoSeg() { return conexaoSeg_; }

Dataset Tdm::qrCliente() {
    // The whole table, read again on each call with no parameters.
    Dataset ds = conexao_.query("SELECT * FROM CADCLI");
    ds.setName("qrCliente");
    return ds;
}

Dataset Tdm::cdsRECEITAS_ATU(const Date& ini, const Date& fim) {
    // Set by name, not by position, because the query uses each date at several places.
    Dataset ds = conexao_.query(SQL_RECEITAS_ATU, Parametros().set("DATAINI", ini).set("DATAFIM", fim));
    ds.setName("cdsRECEITAS_ATU");
    return ds;
}

Dataset Tdm::cdsRECEITAS_SEG(const Date& ini, const Date& fim) {
    Dataset ds = conexaoSeg_.query(SQL_RECEITAS_SEG, Parametros().set("DATAINI", ini).set("DATAFIM", fim));
    ds.setName("cdsRECEITAS_SEG");
    return ds;
}

// Plain pass-throughs; the caller's parameters go to Conexao::query as given.
Dataset Tdm::qrAux_Atu(const std::string& sql, const Parametros& p) { return conexao_.query(sql, p); }
Dataset Tdm::qrAux_Seg(const std::string& sql, const Parametros& p) { return conexaoSeg_.query(sql, p); }

void Tdm::leituraUnica(bool ligada) noexcept {
    // Both connections get the same setting, the current year first.
    conexao_.leituraUnica(ligada);
    conexaoSeg_.leituraUnica(ligada);
}

// Only the current-year connection is closed and reopened; conexaoSeg_ is left as it is.
void Tdm::reconectar() {
    conexao_.fecha();
    conexao_.abre();
}

}  // namespace kavi::db
