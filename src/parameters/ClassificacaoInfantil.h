#pragma once
// Day-care / pre-school marks of the early-childhood budget records of the current
// year (DESDIS.EDCRECHE, DESDIS.EDPREESCOLA: "S", "N" or NULL when never classified).
// Clicks change rows in memory; a save writes every changed row in one transaction,
// all or nothing.
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/Dataset.h"
#include "core/Interacao.h"
#include "db/Conexao.h"
#include "errors/TrataErroAtualizacao.h"

namespace kavi::parameters {

class ClassificacaoInfantil {
public:
    enum class Coluna { Creche, PreEscola };

    ClassificacaoInfantil(db::Conexao& conexao, Interacao& ui, errors::ConsultasAtualizacao consultas);

    // Reads the records afresh; pending changes are dropped.
    void abrir();
    // Q_FICHA: EDCRECHE, EDPREESCOLA, FICHA, TIPO, PROGRAMA, "PROJ/ATIV." in FICHA order.
    const Dataset& dados() const { return dados_; }
    std::size_t linhas() const { return dados_.records().size(); }
    const Value& valor(std::size_t linha, Coluna c) const;
    bool naoClassificada(std::size_t linha) const;

    // A click on a mark cell.
    void alterna(std::size_t linha, Coluna c);
    bool pendente(std::size_t linha) const { return originais_.count(linha) != 0; }
    std::size_t pendentes() const { return originais_.size(); }

    // Writes the pending rows. Every row is tried; when any is refused nothing is written,
    // the rows stay pending, and, once the transaction is rolled back, the records another
    // station changed or holds are named in one message and every other refusal is
    // explained through TrataErroAtualizacao. A row another station holds is waited for
    // up to Tempo_Espera_Bloqueio seconds. Returns true when all were written (committed,
    // then read afresh).
    bool salvar();

    static const char* const SQL_Q_FICHA;

private:
    std::string descreveLinha(std::size_t linha) const;
    std::string mensagemConflito(const std::vector<std::size_t>& linhas) const;
    int campo(Coluna c) const { return c == Coluna::Creche ? creche_ : preEscola_; }

    db::Conexao& con_;
    Interacao& ui_;
    errors::ConsultasAtualizacao consultas_;
    Dataset dados_;
    int creche_ = -1, preEscola_ = -1, ficha_ = -1;
    // Pending rows: the marks as read from the database.
    std::map<std::size_t, std::pair<Value, Value>> originais_;
};

}  // namespace kavi::parameters
