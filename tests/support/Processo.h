#pragma once
// Another process, for the tests of what two stations do at once: a copy of the test
// program running a function, or a program with its arguments (support/posix and
// support/windows).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kavi::test {

class Processo {
public:
    // A copy of this process runs `corpo`, then ends with code 0 (1 when it throws).
    static Processo copia(const std::function<void()>& corpo);
    // Why copia() cannot run here; nothing where it can.
    static std::optional<std::string> semCopia();
    // Why a process ended by mata() may still hold its files when mata() returns; nothing
    // where it cannot.
    static std::optional<std::string> semFimImediato();
    // `programa` with `argumentos`; standard output and error go to the file `saida`.
    // `ambiente`: NAME=value pairs added to this process's environment.
    static Processo executa(const std::filesystem::path& programa, const std::vector<std::string>& argumentos,
                            const std::filesystem::path& saida, const std::vector<std::string>& ambiente = {});

    Processo(Processo&& o) noexcept : id_(o.id_), h_(o.h_) {
        o.id_ = -1;
        o.h_ = nullptr;
    }
    Processo& operator=(Processo&&) = delete;
    ~Processo();  // killed when still running

    long id() const { return id_; }
    // Waits for the end: the exit code, or -1 when a signal ended it.
    int espera();
    // Ends it at once (SIGKILL, TerminateProcess), as a power cut or the task manager would, and waits.
    void mata();

private:
    explicit Processo(long id, void* h = nullptr) : id_(id), h_(h) {}
    long id_;
    void* h_;  // the process's handle on Windows
};

}  // namespace kavi::test
