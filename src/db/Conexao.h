#pragma once
// A connection to one of the two accounting databases ("Conexao": the current year,
// "ConexaoSeg": the following one). It opens by itself on first use and, every time
// it connects, prepares itself from KAVI.INI: reads Ano and DLL afresh and probes the
// database file first.
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "config/Config.h"
#include "core/Dataset.h"
#include "core/Interacao.h"
#include "db/Parametros.h"

namespace Firebird { class ITransaction; }

namespace kavi::db {

class Antecipacao;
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
    // Closes unless KAVI.INI, read afresh, still names the open attachment's database,
    // client library and credentials, with no transaction or single read under way:
    // then the attachment stays (only a statement kept prepared is released), which is
    // what closing and preparing again would reach (the probe included, the file being
    // held open), and should its link have died meanwhile the next query connects afresh
    // and reads again. Never throws.
    void confere() noexcept;
    bool conectada() const;

    // All rows of a SELECT (or selectable procedure), fields from the result's metadata.
    Dataset query(const std::string& sql, const Parametros& params = {});
    // Runs a statement; returns the rows it affected.
    std::uint64_t execute(const std::string& sql, const Parametros& params = {});

    // While on, the SELECTs outside a save read one read-only snapshot of the database,
    // begun by the first of them (so the connection opens when it always did); off ends it.
    // A generation run holds it from start to end, so that its files are those of one moment.
    void leituraUnica(bool ligada) noexcept;
    // With leituraUnica on: runs these SELECTs (without parameters) ahead, in this order,
    // on a thread of their own, so that their round trips to the server overlap the
    // caller's work; query() of the same texts in the same order takes their answers,
    // which are those it would read itself (the same snapshot). Any other use of the
    // connection first drops what was not taken.
    void antecipa(std::vector<std::string> consultas);

    Exercicio exercicio() const { return exercicio_; }
    // The database location of the last preparation (empty before the first).
    const std::string& local() const { return local_; }

private:
    friend class Transacao;
    // What a connection made now would attach to: KAVI.INI read afresh, nothing probed.
    struct Destino {
        std::string ano, arquivo, local, biblioteca, bibliotecaSonda, usuario, senha;
    };
    Destino destino() const;
    [[noreturn]] void sondaFalhou(const Destino& d, const std::string& causa);
    Dataset consulta(const std::string& sql, const Parametros& params);
    // Before any other use: drops what is read ahead and not taken, and waits for the
    // snapshot's end under way.
    void encerraSegundoPlano() noexcept;

    config::Ambiente amb_;
    Interacao& ui_;
    Exercicio exercicio_;
    std::string local_;
    std::string biblioteca_;
    std::string usuario_, senha_;
    std::unique_ptr<Ligacao> ligacao_;
    bool verificar_ = false;  // kept by confere() and not used since
    Transacao* transacao_ = nullptr;  // the open explicit transaction, if any
    bool leituraUnica_ = false;
    Firebird::ITransaction* leitura_ = nullptr;  // the snapshot, once begun
    std::unique_ptr<Antecipacao> antecipacao_;
    std::future<void> fimLeitura_;  // the snapshot's end, under way
};

// leituraUnica on for as long as this lives (a Conexao's, or both of a Tdm's).
template <class T>
class LeituraUnica {
public:
    explicit LeituraUnica(T& alvo) : alvo_(alvo) { alvo_.leituraUnica(true); }
    ~LeituraUnica() { alvo_.leituraUnica(false); }
    LeituraUnica(const LeituraUnica&) = delete;
    LeituraUnica& operator=(const LeituraUnica&) = delete;

private:
    T& alvo_;
};

}  // namespace kavi::db
