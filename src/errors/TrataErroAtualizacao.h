#pragma once
// Explains why the database refused an update. Every check whose text matches shows
// its box, so one error can give several; a deadlock ends the program after its box.
#include <functional>
#include <string>

#include "core/Interacao.h"

namespace kavi::errors {

struct BloqueioCadcli {
    std::string bloqBanco, bloqNome, bloqMsg;  // BLOQBANCO, BLOQNOME, BLOQMSG of CADCLI
};

// The two reads of the current-year database, each through its own short-lived
// connection, supplied by the database layer. A read that throws (or is missing)
// leaves its check unreported; the error is swallowed.
struct ConsultasAtualizacao {
    // VALOR of CONFIG_KAVI for (modulo, parametro); empty when there is no row.
    std::function<std::string(const std::string& modulo, const std::string& parametro)> configKavi;
    std::function<BloqueioCadcli()> bloqueio;
};

// Shows the message(s) for the error text of a refused update. Throws kavi::EndProgram
// after the deadlock message.
void TrataErroAtualizacao(const std::string& erro, Interacao& ui, const ConsultasAtualizacao& consultas);

// True when the update was refused because another station changed or holds the same
// row: the server's deadlock, update-conflict, lock-conflict and lock time-out texts. A
// Firebird 3 server words a wait that ran out as a deadlock too. A save that meets
// it can be tried again; nothing is wrong with the program or the database.
bool ConflitoEntreEstacoes(const std::string& erro);

}  // namespace kavi::errors

namespace kavi {
using errors::TrataErroAtualizacao;
}  // namespace kavi
