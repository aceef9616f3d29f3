#pragma once
// What a database test does differently on each system, behind one interface (posix/ and
// windows/ hold the two halves): starting this build's programs, a free port, the folder
// the test installations live in, and the KAVI.INI keys a user of the system writes.
// Paths given as text are UTF-8, as the program takes them.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kavi::test {

// One of this build's programs by its name without extension ("kavi-siope-gerar").
std::filesystem::path programa(const std::string& nome);

struct Execucao {
    int codigo = -1;    // the exit code; -1 when the program did not end by itself
    std::string saida;  // standard output (and standard error, with Saidas::Juntas)
    std::string erro;   // standard error, with Saidas::Separadas
};
enum class Saidas { Separadas, Juntas };
using Variaveis = std::vector<std::pair<std::string, std::string>>;

// Runs a program with its arguments, each passed as it is (no shell between), and the
// variables added to (or replacing in) the test's environment; waits for its end.
Execucao executa(const std::filesystem::path& programa, const std::vector<std::string>& argumentos,
                 const Variaveis& ambiente = {}, Saidas saidas = Saidas::Separadas);

// A TCP port of the loopback interface that nobody holds right now (0 when none is found).
int portaLivre();

// Where the tests' temporary folders are made. On Windows, inside an installation folder
// with accents and blanks, as the municipalities name theirs.
std::filesystem::path pastaTemporariaBase();

// How a user writes Caminho_Base_Dados.
enum class FormaCaminho {
    ComSeparador,  // the folder with its final separator, as the key asks
    SemSeparador,  // the final separator forgotten
    Longo,         // Windows' long-path form (\\?\C:\...); the plain form elsewhere
};

// The KAVI.INI lines (CR LF) of local mode for year folders kept in `dados`: on Linux
// SO_Servidor=LINUX and a Unix path; on Windows a path with backslashes and no
// SO_Servidor, the default of a Windows installation.
std::string chavesLocais(const std::filesystem::path& dados, FormaCaminho forma = FormaCaminho::ComSeparador);

// Values of KAVI.INI's DLL key as the system spells them: the Firebird client by name and
// by full path, a library that is missing, one that loads but is no Firebird client; and
// whether the program's default libraries (no DLL key) reach the test databases.
struct NomesBiblioteca {
    std::string porNome, porCaminho, ausente, naoCliente;
    bool padraoAlcanca = true;
};
NomesBiblioteca nomesBiblioteca();

// Sets a variable of the test's own environment, or removes it (nullopt).
void defineVariavel(const std::string& nome, const std::optional<std::string>& valor);

// Why the process's POSIX locales cannot be tested here; nothing where they can.
std::optional<std::string> semLocalesPosix();

}  // namespace kavi::test
