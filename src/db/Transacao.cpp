/*
 * Ties one transaction to a Conexao, registering itself in con_.transacao_ so that only one is
 * open per connection at a time. commit and rollback both clear that slot, and the destructor
 * rolls back whatever was not committed.
 */
#include "db/Transacao.h"

#include "config/Config.h"
#include "core/Errors.h"
#include "db/Ligacao.h"

namespace kavi::db {

Transacao::Transacao(Conexao& c, Espera espera) : con_(c), espera_(espera) {
    if (con_.transacao_) throw DatabaseError("Já existe uma transação aberta nesta conexão.");
    con_.encerraSegundoPlano();
    // The wait is read before abre and passed to the Ligacao before inicia, which uses the wait
    // value set at that point.
    if (espera_ == Espera::Limitada) segundos_ = config::EsperaBloqueio(con_.amb_);
    con_.abre();
    if (espera_ == Espera::Limitada) con_.ligacao_->defineEsperaBloqueio(segundos_);
    handle_ = con_.ligacao_->inicia(espera_ == Espera::Nenhuma);
    ativa_ = true;
    con_.transacao_ = this;
}

Transacao::~Transacao() { rollback(); }

void Transacao::commit() {
    if (!ativa_) throw DatabaseError("A transação não está ativa.");
    // The flags are cleared before confirma, so after a failed commit the destructor's rollback
    // finds the transaction inactive and does nothing.
    ativa_ = false;
    con_.transacao_ = nullptr;
    con_.ligacao_->confirma(handle_);
}

void Transacao::rollback() {
    if (!ativa_) return;
    ativa_ = false;
    con_.transacao_ = nullptr;
    // ligacao_ may already be gone after the connection closed; the handle is then just dropped.
    if (con_.ligacao_) con_.ligacao_->desfaz(handle_);
    handle_ = nullptr;
}

std::string textoEsperaEstacao(int segundos) {
    return "Aguardando outra estação, que está alterando os mesmos registros (até " + std::to_string(segundos) +
           " segundos)...";
}

}  // namespace kavi::db
