/*
 * Starts other processes with fork. copia runs a function in the child and exits with 0 or 1.
 * executa replaces the child with a program whose output and errors go to one file. espera reaps
 * the child and sets id_ to -1, so later calls to espera, mata and the destructor do nothing. The
 * destructor kills and reaps a child that is still running.
 */
#include "support/Processo.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace kavi::test {

Processo Processo::copia(const std::function<void()>& corpo) {
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // Only the child gets here; an exception from corpo becomes exit code 1.
    if (pid == 0) {
        int codigo = 0;
        try {
            corpo();
        } catch (...) {
            codigo = 1;
        }
        ::_exit(codigo);  // no test framework teardown in the copy
    }
    return Processo(pid);
}

std::optional<std::string> Processo::semCopia() { return std::nullopt; }
std::optional<std::string> Processo::semFimImediato() { return std::nullopt; }

Processo Processo::executa(const std::filesystem::path& programa, const std::vector<std::string>& argumentos,
                           const std::filesystem::path& saida, const std::vector<std::string>& ambiente) {
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // When the file cannot be opened, the child keeps the parent's standard output and error.
        const int fd = ::open(saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        // putenv keeps the pointer itself, and these strings stay valid in the child until execv
        // replaces it or _exit ends it.
        for (const std::string& v : ambiente) ::putenv(const_cast<char*>(v.c_str()));
        std::vector<char*> args{const_cast<char*>(programa.c_str())};
        for (const std::string& a : argumentos) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(programa.c_str(), args.data());
        ::_exit(127);
    }
    return Processo(pid);
}

Processo::~Processo() {
    if (id_ > 0) mata();
}

int Processo::espera() {
    if (id_ <= 0) return -1;
    int st = 0;
    // A wait interrupted by a signal (EINTR) is retried; any other failure marks the process as
    // ended and gives -1.
    while (::waitpid(static_cast<pid_t>(id_), &st, 0) < 0) {
        if (errno != EINTR) {
            id_ = -1;
            return -1;
        }
    }
    id_ = -1;
    // A child ended by a signal, such as mata's SIGKILL, gives -1, as does an exit that was not
    // normal.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

void Processo::mata() {
    if (id_ <= 0) return;
    ::kill(static_cast<pid_t>(id_), SIGKILL);
    espera();
}

}  // namespace kavi::test
