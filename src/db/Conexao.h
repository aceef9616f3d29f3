#pragma once
// A connection to one of the two accounting databases ("Conexao": the current year,
// "ConexaoSeg": the following one). It opens by itself on first use and, every time
// it connects, prepares itself from KAVI.INI: reads Ano and DLL afresh and probes the
// database file first.
#include <cstdint>
#include <memory>
#include <string>

#include "config/Config.h"
#include "core/Dataset.h"
#include "core/Interacao.h"
#include "db/Parametros.h"

namespace kavi::db {

class Ligacao;
class Transacao;

enum class Exercicio {
    Atual,     // "KAVI" + Ano + ".FDB", kinds D / B; missing: message and EndProgram
    Seguinte,  // "KAVI" + (Ano + 1) + ".FDB", kinds DS / BS; missing: warning and SilentCancel
};

class Conexao {
public:
    Conexao(config::Ambiente amb, Interacao& ui, Exercicio exercicio);
    ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    // Prepares and connects when closed. Throws EndProgram (current year missing),
    // SilentCancel (next year missing; the user was warned), ConversionError (Ano
    // not a number), DatabaseError.
    void abre();
    // Closes at any time; a transaction still open is rolled back. Never throws.
    void fecha();
    bool conectada() const;

    // All rows of a SELECT (or selectable procedure), fields from the result's metadata.
    Dataset query(const std::string& sql, const Parametros& params = {});
    // Runs a statement; returns the rows it affected.
    std::uint64_t execute(const std::string& sql, const Parametros& params = {});

    Exercicio exercicio() const { return exercicio_; }
    // The database location of the last preparation (empty before the first).
    const std::string& local() const { return local_; }

private:
    friend class Transacao;
    void prepara();

    config::Ambiente amb_;
    Interacao& ui_;
    Exercicio exercicio_;
    std::string local_;
    std::string biblioteca_;
    std::unique_ptr<Ligacao> ligacao_;
    Transacao* transacao_ = nullptr;  // the open explicit transaction, if any
};

}  // namespace kavi::db
