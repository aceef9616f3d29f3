/*
 * The Linux half of the system interface. Programs run as one shell command built from
 * single-quoted words. Ports come from a bind to port 0, and temporary folders go in the system's
 * temp directory. The KAVI.INI keys use Unix paths with SO_Servidor=LINUX.
 */
#include "support/Sistema.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/TempDir.h"
#include "support/Unix.h"

namespace kavi::test {

namespace fs = std::filesystem;

fs::path programa(const std::string& nome) {
    // The first existing place wins, src/cli or the top of the binary folder; when neither exists,
    // the top-level path is returned anyway.
    const fs::path cli = fs::path(KAVI_BINARY_DIR) / "src" / "cli" / nome;
    return fs::exists(cli) ? cli : fs::path(KAVI_BINARY_DIR) / nome;
}

Execucao executa(const fs::path& prog, const std::vector<std::string>& argumentos, const Variaveis& ambiente,
                 Saidas saidas) {
    const TempDir t;
    std::string cmd;
    // Each variable goes before the command as NAME='value', which the shell sets for that program
    // alone.
    for (const auto& [nome, valor] : ambiente) cmd += nome + "=" + aspasShell(valor) + " ";
    cmd += aspasShell(prog.string());
    for (const auto& a : argumentos) cmd += " " + aspasShell(a);
    // Juntas sends standard error into the captured output; Separadas sends it to a file in the
    // temporary folder, which is read back after the run.
    cmd += saidas == Saidas::Juntas ? " 2>&1" : " 2>" + aspasShell((t / "erro").string());
    int status = 0;
    Execucao e;
    // Standard input from /dev/null gives a program that reads input an immediate end of file, so
    // it does not wait.
    e.saida = executaUnix(cmd + " </dev/null", status);
    // With Juntas no erro file is written, so this reads as empty.
    e.erro = leArquivo(t / "erro");
    // status is pclose's wait status; an exit that was not normal gives -1.
    e.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return e;
}

int portaLivre() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t n = sizeof a;
    const bool ok = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0;
    if (s >= 0) ::close(s);
    return ok ? ntohs(a.sin_port) : 0;
}

fs::path pastaTemporariaBase() { return fs::temp_directory_path(); }

std::string chavesLocais(const fs::path& dados, FormaCaminho forma) {
    std::string p = fs::absolute(dados).string();
    // Longo has no form of its own here, so it gives the same text as ComSeparador.
    if (forma != FormaCaminho::SemSeparador) p += "/";
    return "SO_Servidor=LINUX\r\nCaminho_Base_Dados=" + p + "\r\n";
}

NomesBiblioteca nomesBiblioteca() {
    return {"libfbclient.so.2", "/usr/lib/x86_64-linux-gnu/libfbclient.so.2", "libnaoexiste_fb.so", "libm.so.6"};
}

void defineVariavel(const std::string& nome, const std::optional<std::string>& valor) {
    if (valor)
        ::setenv(nome.c_str(), valor->c_str(), 1);
    else
        ::unsetenv(nome.c_str());
}

std::optional<std::string> semLocalesPosix() { return std::nullopt; }

}  // namespace kavi::test
