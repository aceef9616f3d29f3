#pragma once
// One generation at a time on a year's data folder. A run rewrites its data-packet files
// step by step (created, loaded, merged, saved again), so a second run on the same folder,
// from any station, would land its steps in between: the run holds the lock file
// SIOPE_GERACAO.LCK of the folder from its first file operation to its end. The system's
// lock on the open file decides (plataforma::TravaArquivo), never the file's existence:
// a killed station leaves the folder free. The file's text names the holder, for the
// message of a station that is refused.
//
// The text, UTF-8 with CR LF lines, rewritten by each run that takes the lock:
//   [SIOPE_GERACAO]
//   USUARIO=maria
//   ESTACAO=CONTAB-02
//   PROGRAMA=kavi-siope-gerar
//   PROCESSO=4711
//   INICIO=13/12/2026 10:31:05
//   MARCA=<a number of its own per run>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Errors.h"

namespace kavi::plataforma {
class TravaArquivo;
}

namespace kavi::generation {

struct DonoGeracao {
    std::string usuario, estacao, programa, processo, inicio, marca;
    bool identificado() const { return !usuario.empty() || !estacao.empty() || !inicio.empty(); }

    std::string texto() const;  // the lock file's text
    static DonoGeracao le(const std::string& texto);
};

// A folder that a run holds; what() is the message for the person.
class GeracaoEmAndamento : public AppError {
public:
    GeracaoEmAndamento(std::string pasta, DonoGeracao dono, const std::string& mensagem)
        : AppError(mensagem), pasta_(std::move(pasta)), dono_(std::move(dono)) {}
    const std::string& pasta() const { return pasta_; }
    const DonoGeracao& dono() const { return dono_; }

private:
    std::string pasta_;
    DonoGeracao dono_;
};

class TravaGeracao {
public:
    static const char* const ARQUIVO;  // "SIOPE_GERACAO.LCK"
    // What the "Resumo" window says it did not do (semGeracao).
    static const char* const RESUMO_NAO_LIDO;
    static std::string caminhoArquivo(const std::string& pastaDados);

    // Takes the folder for a run of `programa` by `usuario` (empty: the system's login
    // name). Throws GeracaoEmAndamento when a run of any station, this program included,
    // holds it; FileError when the lock file cannot be made (a missing or read-only folder).
    TravaGeracao(const std::string& pastaDados, const std::string& usuario, const std::string& programa);
    ~TravaGeracao();
    TravaGeracao(const TravaGeracao&) = delete;
    TravaGeracao& operator=(const TravaGeracao&) = delete;

    const DonoGeracao& dono() const { return dono_; }

    // The holder of a run under way on the folder; nullopt when none is. Writes nothing.
    static std::optional<DonoGeracao> emAndamento(const std::string& pastaDados);

    // Runs `leitura`, which only reads the folder's files, and makes sure no run was under
    // way when it began nor started while it read; otherwise throws GeracaoEmAndamento
    // whose message says `oQue` (what was not done, and why) and to wait.
    static void semGeracao(const std::string& pastaDados, const std::string& oQue, const std::function<void()>& leitura);

    // The messages: a run refused, and a reading refused.
    static std::string mensagemGeracao(const std::string& pastaDados, const DonoGeracao& dono);
    static std::string mensagemLeitura(const std::string& pastaDados, const DonoGeracao& dono, const std::string& oQue);

private:
    std::string chave_;
    DonoGeracao dono_;
    std::unique_ptr<plataforma::TravaArquivo> trava_;
};

}  // namespace kavi::generation
