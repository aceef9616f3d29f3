#include "db/Transacao.h"

#include "core/Errors.h"
#include "db/Ligacao.h"

namespace kavi::db {

Transacao::Transacao(Conexao& c) : con_(c) {
    if (con_.transacao_) throw DatabaseError("Já existe uma transação aberta nesta conexão.");
    con_.paraAntecipacao();
    con_.abre();
    handle_ = con_.ligacao_->inicia();
    ativa_ = true;
    con_.transacao_ = this;
}

Transacao::~Transacao() { rollback(); }

void Transacao::commit() {
    if (!ativa_) throw DatabaseError("A transação não está ativa.");
    ativa_ = false;
    con_.transacao_ = nullptr;
    con_.ligacao_->confirma(handle_);
}

void Transacao::rollback() {
    if (!ativa_) return;
    ativa_ = false;
    con_.transacao_ = nullptr;
    if (con_.ligacao_) con_.ligacao_->desfaz(handle_);
    handle_ = nullptr;
}

}  // namespace kavi::db
