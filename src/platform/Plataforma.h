#pragma once
// Everything that differs between Windows and Linux, in one place: one implementation per
// system (posix/, windows/), so the rest of the program holds no system conditionals.
// Text is UTF-8 on every side of this interface; the Windows side speaks UTF-16 to the
// system.
#include <cstdio>
#include <ctime>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavi::plataforma {

// A path given as UTF-8 text, and back (Windows keeps paths in UTF-16; the narrow
// std::string constructors would go through the ANSI code page and lose accents).
std::filesystem::path caminho(std::string_view utf8);
std::string texto(const std::filesystem::path& p);

// The workstation's folder separator: "\\" on Windows, "/" elsewhere.
const char* separadorPasta();

// The value of an environment variable; nullopt when it is not set.
std::optional<std::string> variavel(const std::string& nome);

// The folder of the running executable, without a trailing separator; nullopt when the
// system does not tell.
std::optional<std::filesystem::path> pastaExecutavel();

// fopen by path (the path's own characters, accents included); nullptr with errno set.
std::FILE* abreArquivo(const std::filesystem::path& caminho, const char* modo);

// A new file for binary writing, failing when the name exists; nullptr and the system's
// error text in `erro` otherwise (`existia` tells the name was taken).
std::FILE* criaArquivoNovo(const std::filesystem::path& caminho, bool& existia, std::string& erro);

// Flushes the stream and the system's buffers to the disk; false with the error text.
bool gravaNoDisco(std::FILE* f, std::string& erro);

// Puts `novo` in the place of `destino` in one step: `destino` is either the old file or
// the new one, never missing or partial. A target held open by another program (a backup
// or antivirus scan) is retried for a moment. False with the error text.
bool substituiArquivo(const std::filesystem::path& novo, const std::filesystem::path& destino, std::string& erro);

enum class Copia { Feita, JaExiste, Falhou };
// Copies `origem` to `destino` only when `destino` does not exist yet.
Copia copiaSemSobrescrever(const std::filesystem::path& origem, const std::filesystem::path& destino);

// A loaded shared library (DLL / .so); nullptr and the error text when it cannot load.
// Looked up the system's usual way (on Windows the executable's folder first).
void* carregaBiblioteca(const std::string& nome, std::string& erro);
void* simbolo(void* biblioteca, const char* nome);
void liberaBiblioteca(void* biblioteca);

// The Firebird client library used when the configuration names none: the one for the
// shared connections and the one for the connection probe.
std::string bibliotecaClienteConexao();
std::string bibliotecaClienteSonda();

// A database name as the Firebird client takes it. Windows' long-path form of a local
// name (\\?\C:\... , \\?\UNC\server\share\...) reads to the client as a server named
// "?": it gets the plain form. Every other name, and every name on Linux, as it is.
std::string nomeBaseParaCliente(const std::string& nome);

// The regional number separators of the user's settings (Windows: the regional options;
// Linux: the locale of LC_ALL / LC_NUMERIC / LANG). Zero where the settings give no
// single-byte ASCII character.
struct Separadores {
    char decimal = 0;
    char milhar = 0;
};
Separadores separadoresRegionais();

std::tm horaLocal(std::time_t t);

// The four-part file version of an executable's version resource ("1.0.0.1"); nullopt
// where the file has none (every Linux executable).
std::optional<std::string> versaoArquivo(const std::filesystem::path& executavel);

// The command-line arguments as UTF-8 (Windows hands main() the ANSI code page, where
// a folder named with characters outside it is lost).
std::vector<std::string> argumentos(int argc, char** argv);

// Makes the console show UTF-8 text as such (the messages hold accents).
void preparaTerminal();

// Text in the encoding named `codificacao` (as an XML declaration names it) to UTF-8.
// nullopt when the system does not know the name; `byteRuim` receives the offset of the
// first bytes that are not in the encoding (std::string::npos when all are).
std::optional<std::string> paraUtf8(const std::string& codificacao, const char* dados, std::size_t tamanho,
                                    std::size_t& byteRuim);

// Whether the stream writes to a terminal (progress bars are drawn only there).
bool ehTerminal(std::FILE* f);

// Whether two paths name one file as the file system sees them: the same existing file
// (through links, or a share that ignores letter case), or names that the system takes
// as the same (letter case ignored on Windows). A path that cannot be resolved names no
// file.
bool mesmoArquivo(const std::filesystem::path& a, const std::filesystem::path& b);

// --- Requests from outside to end the program
// Linux: SIGTERM, SIGINT, SIGHUP. Windows console: Ctrl+C, Ctrl+Break, closing the
// console, logoff, shutdown (a window's end of session comes through Qt instead).
// The exit codes of such an end: 130 interrupted (SIGINT, Ctrl+C/Ctrl+Break), 143
// terminated (SIGTERM and the rest), 129 hangup.
inline constexpr int kSaidaInterrompido = 130, kSaidaTerminado = 143, kSaidaDesligado = 129;

// From now on the requests no longer end the process at once: they are recorded for
// pedidoEncerramento(), and `aviso` (when given) is called with the exit code on a thread
// of its own, never inside a signal handler. Call it first in main(), before any other
// thread starts (Linux blocks the signals in every thread and takes them on one).
void recebePedidosEncerramento(std::function<void(int)> aviso = {});
// 0 until a request came; then the exit code of the first one.
int pedidoEncerramento();
// Records a request made by the program itself (the end of a window session).
void pedeEncerramento(int codigo);
// An exclusive lock on a file that the system holds for the open file and releases when
// it is closed or when the process ends in any way (killed included); on a network share
// the file server releases it with the station's session. The lock covers one byte far
// past the file's text (Windows enforces byte-range locks, so the text stays readable
// by everyone), the same byte on both systems, so Linux and Windows stations working on
// one share exclude each other. Whether the file exists decides nothing.
// Within one process: one TravaArquivo per file, and no testaTrava on a file the process
// holds (where the file system lacks open-file locks, Linux falls back to per-process
// POSIX locks, which any close of the file by the process releases).
class TravaArquivo {
public:
    enum class Estado { Obtida, Ocupada, Falhou };
    // Opens `caminho` (created when missing) and takes the lock without waiting: nullptr
    // with Ocupada when another holds it, Falhou and the error text when the file cannot
    // be opened or locked.
    static std::unique_ptr<TravaArquivo> obtem(const std::filesystem::path& caminho, Estado& estado, std::string& erro);
    ~TravaArquivo();
    TravaArquivo(const TravaArquivo&) = delete;
    TravaArquivo& operator=(const TravaArquivo&) = delete;

    // Replaces the file's text and flushes it to the disk; false with the error text.
    bool escreve(const std::string& texto, std::string& erro);

    static constexpr std::uint64_t kByte = 0x7FFFFFFE;  // the locked byte

private:
    explicit TravaArquivo(std::intptr_t alca) : alca_(alca) {}
    std::intptr_t alca_;  // file descriptor / HANDLE
};

// Whether someone holds the TravaArquivo lock of `caminho` now, without creating the file
// (a missing file is Livre) and without writing it.
enum class SituacaoTrava { Livre, Travada, Falhou };
SituacaoTrava testaTrava(const std::filesystem::path& caminho, std::string& erro);

// The login name of the person running the program, and the name of the workstation;
// empty when the system does not tell.
std::string usuarioSistema();
std::string nomeEstacao();

// The id of the running process.
long processoAtual();

}  // namespace kavi::plataforma
