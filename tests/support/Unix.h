#pragma once
// The Unix side of the tests: the Firebird tools and scripts/make-demo are Linux programs.
// On Linux they run directly; in the Windows build under Wine they run through the
// Firebird client bridge (tests/windows/ponte-fbclient), whose Unix half can start them.
#include <filesystem>
#include <string>

namespace kavi::test {

// A word for the shell, in single quotes.
inline std::string aspasShell(const std::string& s) {
    std::string r = "'";
    for (char c : s) {
        if (c == '\'') r += "'\\''";
        else r += c;
    }
    return r + "'";
}

// Runs a shell command line; returns its standard output and error, and its status.
std::string executaUnix(const std::string& comando, int& status);

// The path as the Unix programs see it.
std::string caminhoUnix(const std::filesystem::path& p);

// The client library KAVI.INI names for the programs under test ("" for the default).
std::string bibliotecaCliente();

// An exclusive lock on a file, held while the object lives, between processes.
class TravaArquivo {
public:
    explicit TravaArquivo(const std::filesystem::path& p);
    ~TravaArquivo();
    TravaArquivo(const TravaArquivo&) = delete;
    TravaArquivo& operator=(const TravaArquivo&) = delete;

private:
    void* h_;
};

}  // namespace kavi::test
