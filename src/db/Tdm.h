#pragma once
// The data module: the two connections and the datasets several windows share.
#include <string>

#include "config/Config.h"
#include "core/Dataset.h"
#include "core/Interacao.h"
#include "core/Value.h"
#include "db/Conexao.h"
#include "db/Transacao.h"

namespace kavi::db {

class Tdm {
public:
    // Creating the module reads nothing; the first use of conexao() connects.
    Tdm(config::Ambiente amb, Interacao& ui);
    ~Tdm();
    Tdm(const Tdm&) = delete;
    Tdm& operator=(const Tdm&) = delete;

    Conexao& conexao();     // current year ("Conexao")
    Conexao& conexaoSeg();  // next year ("ConexaoSeg")

    // "SELECT * FROM CADCLI", read afresh (opens Conexao).
    Dataset qrCliente();
    // The revenue ledgers; DATAINI/DATAFIM reach every parameter of those names.
    Dataset cdsRECEITAS_ATU(const Date& ini, const Date& fim);
    Dataset cdsRECEITAS_SEG(const Date& ini, const Date& fim);
    // Caller-supplied commands (cdsDESPESA_*, qrAux_*).
    Dataset qrAux_Atu(const std::string& sql, const Parametros& p = {});
    Dataset qrAux_Seg(const std::string& sql, const Parametros& p = {});

    // Closes Conexao and opens it again (the preparation runs; may throw EndProgram).
    void reconectar();

    // Conexao::leituraUnica on both connections.
    void leituraUnica(bool ligada) noexcept;

    const config::Ambiente& ambiente() const { return amb_; }

    static const char* const SQL_RECEITAS_ATU;
    static const char* const SQL_RECEITAS_SEG;

private:
    config::Ambiente amb_;
    Conexao conexao_;
    Conexao conexaoSeg_;
};

}  // namespace kavi::db
