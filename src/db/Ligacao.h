#pragma once
// One Firebird attachment through a client library loaded at run time. Private to
// src/db: the rest of the program sees Conexao, Transacao and the probe.
#include <cstdint>
#include <string>

#include "config/Config.h"
#include "core/Dataset.h"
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

class Ligacao {
public:
    // Loads the library (once per name) and attaches. Throws DatabaseError.
    Ligacao(const std::string& biblioteca, const std::string& local, const Credenciais& cred);
    ~Ligacao();  // detaches; a dead attachment is just released
    Ligacao(const Ligacao&) = delete;
    Ligacao& operator=(const Ligacao&) = delete;

    // Read committed, record versions, wait on locks.
    Firebird::ITransaction* inicia();
    void confirma(Firebird::ITransaction*& tra);   // released even when it fails
    void desfaz(Firebird::ITransaction*& tra) noexcept;
    // Read only, one snapshot of the database (concurrency) for as long as it lives.
    Firebird::ITransaction* iniciaLeitura();

    // tra null: the statement runs in its own transaction, committed at once.
    Dataset consulta(Firebird::ITransaction* tra, const std::string& sql, const Parametros& p);
    std::uint64_t executa(Firebird::ITransaction* tra, const std::string& sql, const Parametros& p);

    // Detaches now (a dead attachment is released); later calls fail.
    void desliga() noexcept;

private:
    ClienteFb& cli_;
    std::string host_;  // for the text of a lost connection
    Firebird::IAttachment* att_ = nullptr;
    // The last statement executa ran, kept prepared for the next one of the same text.
    void esquecePreparado() noexcept;
    Firebird::IStatement* preparado_ = nullptr;
    std::string preparadoSql_;
};

}  // namespace kavi::db
