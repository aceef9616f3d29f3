#pragma once
// Everything that differs between Windows and Linux, in one place: one implementation per
// system (posix/, windows/), so the rest of the program holds no system conditionals.
// Text is UTF-8 on every side of this interface; the Windows side speaks UTF-16 to the
// system.
#include <cstdio>
#include <ctime>
#include <filesystem>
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

}  // namespace kavi::plataforma
