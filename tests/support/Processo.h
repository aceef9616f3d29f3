#pragma once
// Another process, for the tests of what two stations do at once: a copy of the test
// program running a function, or a program with its arguments. Linux only
// (support/posix); the Windows build reaches two processes through its scripts.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kavi::test {

class Processo {
public:
    // A copy of this process runs `corpo`, then ends with code 0 (1 when it throws).
    static Processo copia(const std::function<void()>& corpo);
    // `programa` with `argumentos`; standard output and error go to the file `saida`.
    // `ambiente`: NAME=value pairs added to this process's environment.
    static Processo executa(const std::filesystem::path& programa, const std::vector<std::string>& argumentos,
                            const std::filesystem::path& saida, const std::vector<std::string>& ambiente = {});

    Processo(Processo&& o) noexcept : id_(o.id_) { o.id_ = -1; }
    Processo& operator=(Processo&&) = delete;
    ~Processo();  // killed when still running

    long id() const { return id_; }
    // Waits for the end: the exit code, or -1 when a signal ended it.
    int espera();
    // Ends it at once (SIGKILL), as a power cut or the task manager would, and waits.
    void mata();

private:
    explicit Processo(long id) : id_(id) {}
    long id_;
};

}  // namespace kavi::test
