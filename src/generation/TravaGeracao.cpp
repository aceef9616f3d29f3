/*
 * Keeps one generation run at a time per data folder, by two means. Within this process a
 * mutex-guarded registry, keyed by the lock file's canonical path, holds the owner of each run.
 * Across stations it relies on the system's lock on SIOPE_GERACAO.LCK. The constructor checks the
 * registry, takes the file lock with a few retries, writes the holder's text and only then
 * registers; the destructor unregisters and releases. emAndamento answers from the registry or
 * from a lock test, and semGeracao wraps a read in checks before and after it.
 */
#include "generation/TravaGeracao.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "config/Arquivo.h"
#include "generation/ParametrosSiope.h"
#include "platform/Plataforma.h"

namespace kavi::generation {

const char* const TravaGeracao::ARQUIVO = "SIOPE_GERACAO.LCK";
const char* const TravaGeracao::RESUMO_NAO_LIDO = "O resumo não foi lido, para não mostrar arquivos gerados pela metade";

namespace {

const char* const kSecao = "[SIOPE_GERACAO]";

// The folders this process holds, with their holders. A second open and close of a lock
// file by its own holder could drop a per-process lock (plataforma::TravaArquivo), and a
// run of this program is as much under way as another station's.
std::mutex& mutexRegistro() {
    static std::mutex m;
    return m;
}
std::map<std::string, DonoGeracao>& registro() {
    static std::map<std::string, DonoGeracao> r;
    return r;
}

// Turns each spelling of the folder, relative or with "..", into one registry key:
// weakly_canonical first, then absolute if that fails, and the path as given if both fail.
std::string chave(const std::string& caminho) {
    std::error_code ec;
    const auto p = config::caminhoFs(caminho);
    auto c = std::filesystem::weakly_canonical(p, ec);
    if (ec) c = std::filesystem::absolute(p, ec);
    return config::textoCaminho(ec ? p : c);
}

std::string numero(long long v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Pads only single digits: 7 gives "07" and 12 stays "12", for the day, month and clock fields.
std::string doisDigitos(int v) { return (v < 10 ? "0" : "") + numero(v); }

std::string agora() {
    // Builds "dd/mm/yyyy hh:mm:ss" from local time; tm_mon counts from 0 and tm_year from 1900,
    // hence the +1 and +1900.
    const std::tm t = plataforma::horaLocal(std::time(nullptr));
    return doisDigitos(t.tm_mday) + "/" + doisDigitos(t.tm_mon + 1) + "/" + numero(t.tm_year + 1900) + " " +
           doisDigitos(t.tm_hour) + ":" + doisDigitos(t.tm_min) + ":" + doisDigitos(t.tm_sec);
}

// A value on one line of its own.
std::string umaLinha(std::string v) {
    // texto writes one KEY=value per line, so a CR or LF inside a user or station name would
    // otherwise start a line that le reads as another key.
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';
    return v;
}

// The lock file's text, nullopt when there is no file. Read in one go: the holder
// writes it whole once, right after taking the lock.
std::optional<std::string> leTexto(const std::string& caminho) {
    std::FILE* f = plataforma::abreArquivo(config::caminhoFs(caminho), "rb");
    if (!f) return std::nullopt;
    std::string t;
    char buf[1024];
    // Stops once 16384 bytes or more have been read, so an odd lock file can add at most one more
    // 1024-byte chunk.
    while (t.size() < 16384) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, f);
        if (n == 0) break;
        t.append(buf, n);
    }
    std::fclose(f);
    return t;
}

// Who holds the lock: a holder that has just taken it may not have written its text yet.
DonoGeracao leDono(const std::string& caminho) {
    DonoGeracao d;
    // Up to five reads with a 100 ms pause after each unidentified one, about half a second in
    // all; the last result is returned even if still unidentified, and quem then words it as a
    // station that did not identify itself.
    for (int tentativa = 0; tentativa < 5; ++tentativa) {
        d = DonoGeracao::le(leTexto(caminho).value_or(""));
        if (d.identificado()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return d;
}

std::string quem(const DonoGeracao& d) {
    if (!d.identificado()) return "Iniciada por uma estação que não se identificou.";
    std::string t = "Iniciada";
    if (!d.usuario.empty()) t += " por " + d.usuario;
    if (!d.estacao.empty()) t += " na estação " + d.estacao;
    if (!d.inicio.empty()) {
        // Splits INICIO at its first space into the date and the time agora wrote, so the message
        // reads "em <date> às <time>"; text without a space is shown whole.
        const auto espaco = d.inicio.find(' ');
        t += espaco == std::string::npos ? " em " + d.inicio
                                         : " em " + d.inicio.substr(0, espaco) + " às " + d.inicio.substr(espaco + 1);
    }
    return t + ".";
}

}  // namespace

std::string DonoGeracao::texto() const {
    return std::string(kSecao) + "\r\nUSUARIO=" + umaLinha(usuario) + "\r\nESTACAO=" + umaLinha(estacao) +
           "\r\nPROGRAMA=" + umaLinha(programa) + "\r\nPROCESSO=" + umaLinha(processo) + "\r\nINICIO=" + umaLinha(inicio) +
           "\r\nMARCA=" + umaLinha(marca) + "\r\n";
}

// Splits at LF and drops a trailing CR, then cuts each line at its first '=', so a value may
// itself hold '='. The section line and unknown keys are skipped, a repeated key keeps its last
// value, and missing keys stay empty.
DonoGeracao DonoGeracao::le(const std::string& texto) {
    DonoGeracao d;
    const std::pair<const char*, std::string*> campos[] = {{"USUARIO", &d.usuario}, {"ESTACAO", &d.estacao},
                                                          {"PROGRAMA", &d.programa}, {"PROCESSO", &d.processo},
                                                          {"INICIO", &d.inicio}, {"MARCA", &d.marca}};
    std::size_t i = 0;
    while (i < texto.size()) {
        std::size_t fim = texto.find('\n', i);
        if (fim == std::string::npos) fim = texto.size();
        std::string linha = texto.substr(i, fim - i);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        i = fim + 1;
        const auto igual = linha.find('=');
        if (igual == std::string::npos) continue;
        const std::string k = linha.substr(0, igual);
        for (const auto& [nome, destino] : campos)
            if (k == nome) *destino = linha.substr(igual + 1);
    }
    return d;
}

std::string TravaGeracao::caminhoArquivo(const std::string& pastaDados) { return juntaCaminho(pastaDados, ARQUIVO); }

TravaGeracao::TravaGeracao(const std::string& pastaDados, const std::string& usuario, const std::string& programa) {
    const std::string arquivo = caminhoArquivo(pastaDados);
    chave_ = chave(arquivo);
    // The mutex is held for the whole constructor, so a second thread of this process either finds
    // the registry entry or waits until this one has registered or failed.
    std::lock_guard<std::mutex> guarda(mutexRegistro());
    // The registry is checked before the file is touched, since reopening the lock file from its
    // own holder process is what the registry avoids.
    if (const auto it = registro().find(chave_); it != registro().end())
        throw GeracaoEmAndamento(pastaDados, it->second, mensagemGeracao(pastaDados, it->second));

    // A station that is only testing the lock holds it for an instant (Windows): a few
    // tries get past it, still at once for the person.
    plataforma::TravaArquivo::Estado estado = plataforma::TravaArquivo::Estado::Falhou;
    std::string erro;
    // Attempts 0 to 5: up to six tries with 50 ms between them, about a quarter of a second, and
    // only a busy lock is retried.
    for (int tentativa = 0;; ++tentativa) {
        trava_ = plataforma::TravaArquivo::obtem(config::caminhoFs(arquivo), estado, erro);
        if (estado != plataforma::TravaArquivo::Estado::Ocupada || tentativa == 5) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (estado == plataforma::TravaArquivo::Estado::Ocupada) {
        const DonoGeracao outro = leDono(arquivo);
        throw GeracaoEmAndamento(pastaDados, outro, mensagemGeracao(pastaDados, outro));
    }
    // Not busy yet without a lock means obtem failed; erro carries its reason.
    if (!trava_)
        throw FileError("Não foi possível criar o arquivo de controle da geração " + arquivo + ": " + erro +
                        "\rVerifique se a pasta de dados existe e se esta estação pode gravar nela.");

    // MARCA joins nanoseconds since the epoch with the process number, so two runs by the same
    // user and station in the same second still leave different texts, which semGeracao's
    // before/after comparison needs.
    const long long marca =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    dono_.usuario = usuario.empty() ? plataforma::usuarioSistema() : usuario;
    dono_.estacao = plataforma::nomeEstacao();
    dono_.programa = programa;
    dono_.processo = numero(plataforma::processoAtual());
    dono_.inicio = agora();
    dono_.marca = numero(marca) + "-" + dono_.processo;
    // The lock is released before throwing and nothing has been registered yet, so a failed write
    // leaves the folder free.
    if (!trava_->escreve(dono_.texto(), erro)) {
        trava_.reset();
        throw FileError("Não foi possível gravar o arquivo de controle da geração " + arquivo + ": " + erro +
                        "\rVerifique se a pasta de dados existe e se esta estação pode gravar nela.");
    }
    // Registered only after the text is written, so a run of this process is never reported
    // without a holder.
    registro().emplace(chave_, dono_);
}

TravaGeracao::~TravaGeracao() {
    std::lock_guard<std::mutex> guarda(mutexRegistro());
    // Both steps happen under the mutex, so a constructor waiting on it never finds the registry
    // free while this process still holds the file.
    registro().erase(chave_);
    trava_.reset();
}

std::optional<DonoGeracao> TravaGeracao::emAndamento(const std::string& pastaDados) {
    const std::string arquivo = caminhoArquivo(pastaDados);
    {
        std::lock_guard<std::mutex> guarda(mutexRegistro());
        // Runs of this process are answered from the registry without opening the lock file.
        if (const auto it = registro().find(chave(arquivo)); it != registro().end()) return it->second;
    }
    std::string erro;
    // Free gives nullopt and locked reads the holder's text; a failed test leaves the switch and
    // reaches the throw below.
    switch (plataforma::testaTrava(config::caminhoFs(arquivo), erro)) {
        case plataforma::SituacaoTrava::Livre: return std::nullopt;
        case plataforma::SituacaoTrava::Travada: return leDono(arquivo);
        case plataforma::SituacaoTrava::Falhou: break;
    }
    throw FileError("Não foi possível verificar se há uma geração em andamento pelo arquivo " + arquivo + ": " + erro +
                    "\rVerifique se esta estação pode ler a pasta de dados.");
}

void TravaGeracao::semGeracao(const std::string& pastaDados, const std::string& oQue,
                              const std::function<void()>& leitura) {
    if (const auto dono = emAndamento(pastaDados))
        throw GeracaoEmAndamento(pastaDados, *dono, mensagemLeitura(pastaDados, *dono, oQue));
    const std::string arquivo = caminhoArquivo(pastaDados);
    // The text is read before and after the reading: a run that took the lock in between rewrote
    // it with a new MARCA, even if it has already ended.
    const auto antes = leTexto(arquivo);
    leitura();
    // A run that began meanwhile has rewritten the holder's text, even if it has ended.
    auto dono = emAndamento(pastaDados);
    const auto depois = leTexto(arquivo);
    // If the file was removed meanwhile, depois is nullopt and differs from antes, and le("")
    // gives an unidentified holder, so the reading is still refused.
    if (!dono && depois != antes) dono = DonoGeracao::le(depois.value_or(""));
    if (dono) throw GeracaoEmAndamento(pastaDados, *dono, mensagemLeitura(pastaDados, *dono, oQue));
}

std::string TravaGeracao::mensagemGeracao(const std::string& pastaDados, const DonoGeracao& dono) {
    // '\r' separates the lines of the messages, as in the FileError texts above.
    return "Outra geração do SIOPE está em andamento na pasta de dados\r" + pastaDados + "\r" + quem(dono) +
           "\rAguarde o término dessa geração e gere os arquivos novamente. Nenhum arquivo da pasta foi alterado.";
}

std::string TravaGeracao::mensagemLeitura(const std::string& pastaDados, const DonoGeracao& dono,
                                          const std::string& oQue) {
    return "Uma geração do SIOPE está em andamento na pasta de dados\r" + pastaDados + "\r" + quem(dono) + "\r" + oQue +
           ". Aguarde o término da geração e tente novamente.";
}

}  // namespace kavi::generation
