#pragma once
// A save: begins a transaction on the connection (opening it when needed); the
// destructor rolls back unless commit() was called. While it lives, every statement
// of that connection runs inside it.
#include <exception>
#include <string>

#include "core/Interacao.h"
#include "db/Conexao.h"

namespace Firebird { class ITransaction; }

namespace kavi::db {

class Transacao {
public:
    // Limitada: a row another station holds is waited for up to Tempo_Espera_Bloqueio
    // seconds (read from KAVI.INI now). Nenhuma: it is not waited for; the statement
    // that meets it throws RegistroEmUso.
    enum class Espera { Limitada, Nenhuma };

    explicit Transacao(Conexao& c, Espera espera = Espera::Limitada);
    ~Transacao();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

    void commit();
    void rollback();
    bool ativa() const { return ativa_; }
    Espera espera() const { return espera_; }
    int segundosEspera() const { return segundos_; }

private:
    friend class Conexao;
    Conexao& con_;
    Firebird::ITransaction* handle_ = nullptr;  // owned
    bool ativa_ = false;
    Espera espera_;
    int segundos_ = 0;
};

// A row that a transaction without waiting met held by another station. Not an AppError:
// the loops that collect the refused rows of a save let it through to gravaComEspera.
class RegistroEmUso : public std::exception {
public:
    const char* what() const noexcept override { return "row held by another station"; }
};

// The wait window's line while a save waits for another station.
std::string textoEsperaEstacao(int segundos);

// Runs grava(Transacao&) first in a transaction that does not wait: most saves meet no
// other station and never wait. When a row is held, that attempt is rolled back, the wait
// window (shown here) says the save waits for another station, and grava runs again in
// a transaction that waits up to Tempo_Espera_Bloqueio seconds; a row still held then
// fails with the server's "lock time-out", a conflict like any other (see
// errors::ConflitoEntreEstacoes). grava must start afresh on each call; whatever it
// reports it reports after its transaction has ended, so that no station is kept
// waiting on locks while a message waits for a click.
template <class F>
auto gravaComEspera(Conexao& con, Interacao& ui, F&& grava) -> decltype(grava(std::declval<Transacao&>())) {
    try {
        Transacao t(con, Transacao::Espera::Nenhuma);
        return grava(t);
    } catch (const RegistroEmUso&) {
    }
    struct Janela {
        Interacao& ui;
        ~Janela() { ui.escondeAguarde(); }
    } janela{ui};
    ui.mostraAguarde(1);
    Transacao t(con);
    ui.textoAguarde(textoEsperaEstacao(t.segundosEspera()));
    return grava(t);
}

}  // namespace kavi::db
