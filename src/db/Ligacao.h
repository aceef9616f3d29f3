#pragma once
// One Firebird attachment through a client library loaded at run time. Private to
// src/db: the rest of the program sees Conexao, Transacao and the probe.
#include <cstdint>
#include <memory>
#include <string>

#include "config/Config.h"
#include "core/Dataset.h"
#include "core/Errors.h"
#include "db/Parametros.h"

namespace Firebird {
class IAttachment;
class IStatement;
class ITransaction;
}  // namespace Firebird

namespace kavi::db {

struct ClienteFb;

// Default client library when DLL is empty: for the shared connections, for the probe.
std::string bibliotecaPadraoConexao();
std::string bibliotecaPadraoSonda();

struct Credenciais {
    std::string usuario;
    std::string senha;
};
// User and password of the product's connections, from KAVI.INI.
Credenciais credenciais(const config::Ambiente& amb);

// An attachment that failed, with its cause in the person's words: one line, from what the
// client reported (in use by another program, file missing, access denied, client
// library missing or of the wrong architecture, or the client's own text).
class FalhaLigacao : public DatabaseError {
public:
    FalhaLigacao(const DatabaseError& e, std::string causa) : DatabaseError(e), causa_(std::move(causa)) {}
    const std::string& causa() const { return causa_; }

private:
    std::string causa_;
};

class Ligacao {
public:
    // Loads the library (once per name) and attaches. Throws FalhaLigacao.
    Ligacao(const std::string& biblioteca, const std::string& local, const Credenciais& cred);
    ~Ligacao();  // detaches; a dead attachment is just released
    Ligacao(const Ligacao&) = delete;
    Ligacao& operator=(const Ligacao&) = delete;

    // Read committed, record versions. A row another station holds is waited for up to
    // esperaBloqueio() seconds (then "lock time-out"), or not at all when semEspera
    // ("lock conflict on no wait transaction" at once).
    Firebird::ITransaction* inicia(bool semEspera = false);
    void defineEsperaBloqueio(int segundos) { esperaBloqueio_ = segundos; }
    int esperaBloqueio() const { return esperaBloqueio_; }
    void confirma(Firebird::ITransaction*& tra);   // released even when it fails
    void desfaz(Firebird::ITransaction*& tra) noexcept;
    // Read only, one snapshot of the database (concurrency) for as long as it lives.
    Firebird::ITransaction* iniciaLeitura();

    // tra null: the statement runs in its own transaction, committed at once.
    Dataset consulta(Firebird::ITransaction* tra, const std::string& sql, const Parametros& p);
    std::uint64_t executa(Firebird::ITransaction* tra, const std::string& sql, const Parametros& p);

    // Detaches now (a dead attachment is released); later calls fail.
    void desliga() noexcept;
    // Releases the statement kept prepared by executa (it holds its tables in use).
    void esquecePreparado() noexcept;

private:
    ClienteFb& cli_;
    std::string host_;  // for the text of a lost connection
    Firebird::IAttachment* att_ = nullptr;
    // The last statement executa ran, kept prepared for the next one of the same text.
    Firebird::IStatement* preparado_ = nullptr;
    std::string preparadoSql_;
    int esperaBloqueio_ = config::kEsperaBloqueioPadrao;
};

// The probe's attachment (see TestaBaseDados), left open for the caller: null, with the
// cause in `causa`, when it failed. Never throws.
std::unique_ptr<Ligacao> ligaComoSonda(const std::string& biblioteca, const std::string& local,
                                       const Credenciais& cred, std::string& causa) noexcept;

// An error that says the link to the server is gone (see erro() in Ligacao.cpp).
bool ligacaoPerdida(const DatabaseError& e);

}  // namespace kavi::db
