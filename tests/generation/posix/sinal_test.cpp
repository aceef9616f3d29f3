// kavi-siope-gerar and the desktop program at a POSIX signal: the run ends at its next
// step, nothing left held. Windows has no such signals; its end of session is another
// path, tested through the platform layer.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/Demo.h"
#include "support/Isql.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGerador = fs::path(KAVI_BINARY_DIR) / "src" / "cli" / "kavi-siope-gerar";

class Sinal : public ::testing::Test {
public:
    void SetUp() override { kavi::test::makeDemo(dir_.path()); }

    kavi::test::TempDir dir_;
};

// The generator started with a pipe on its standard error, read line by line.
class Processo {
public:
    Processo(const std::vector<std::string>& argumentos, const std::string& esperaSinal) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            ::setenv("KAVI_TESTE_ESPERA_SINAL", esperaSinal.c_str(), 1);
            std::vector<char*> argv;
            for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        fd_ = fds[0];
    }
    ~Processo() {
        if (pid_ > 0 && !terminou_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    // Reads until a line holds `texto`; false at the end of the output.
    bool espera(const std::string& texto) {
        std::array<char, 4096> buf{};
        for (;;) {
            if (lido_.find(texto) != std::string::npos) return true;
            const ssize_t n = ::read(fd_, buf.data(), buf.size());
            if (n <= 0) return false;
            lido_.append(buf.data(), static_cast<std::size_t>(n));
        }
    }
    void sinal(int s) { ::kill(pid_, s); }
    // The exit code, or -1 when the process has not ended within `limite`.
    int fim(std::chrono::seconds limite) {
        const auto ate = std::chrono::steady_clock::now() + limite;
        int st = 0;
        while (std::chrono::steady_clock::now() < ate) {
            if (::waitpid(pid_, &st, WNOHANG) == pid_) {
                terminou_ = true;
                espera("\x01");  // the rest of the output
                return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    const std::string& lido() const { return lido_; }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool terminou_ = false;
    std::string lido_;
};

TEST_F(Sinal, ASignalEndsTheRunAtItsNextStepLeavingNothingHeld) {
    struct Caso {
        const char* ponto;  // KAVI_TESTE_ESPERA_SINAL: a step's title [@ row]
        int sinal;
        int codigo;
    };
    const Caso casos[] = {
        {"inicio", SIGTERM, 143},
        {"Balancete da Receita - Exercicio 2016@2", SIGINT, 130},
        {"Desp. Próprias Custeadas@4", SIGTERM, 143},
        {"FUNDEB - Exercício", SIGHUP, 129},
    };
    const fs::path texto = dir_ / "siope.csv";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ponto);
        Processo p({kGerador.string(), "--pasta", dir_.str(), "--arquivo", texto.string(), "--relatorios", "nao"},
                   c.ponto);
        ASSERT_TRUE(p.espera("aguardando sinal")) << p.lido();
        p.sinal(c.sinal);
        EXPECT_EQ(p.fim(std::chrono::seconds(20)), c.codigo) << p.lido();
        EXPECT_NE(p.lido().find("encerrado a pedido do sistema"), std::string::npos) << p.lido();
        EXPECT_EQ(p.lido().find("Arquivos Gerados Com Sucesso!"), std::string::npos) << p.lido();
        // No temporary file, and the database is free for another process at once.
        for (const auto& e : fs::recursive_directory_iterator(dir_.path()))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
        for (const int ano : {2016, 2017})
            EXPECT_EQ(kavi::test::isqlValue(kavi::test::demoDb(dir_.path(), ano), "SELECT COUNT(*) FROM CADCLI"), "1") << ano;
    }
}

// The desktop program at rest ends at SIGTERM as "Sair" ends it: both connections closed,
// nothing left holding the database (the Firebird client's own handler used to keep it
// running).
TEST_F(Sinal, TheDesktopProgramEndsAtASignalAndReleasesTheDatabase) {
    const fs::path programa = fs::path(KAVI_BINARY_DIR) / "src" / "app" / "kavi-siope";
    if (!fs::exists(programa)) GTEST_SKIP() << "built without the desktop program";
    const fs::path base = kavi::test::demoDb(dir_.path(), 2016);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(programa.c_str(), programa.c_str(), "--pasta", dir_.path().c_str(), "teste", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Up when it holds the current year's database open.
    auto abriu = [&] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
            if (fs::read_symlink(e.path(), ec) == base) return true;
        return false;
    };
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!abriu() && std::chrono::steady_clock::now() < limite) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(abriu()) << "the program never opened " << base;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // into the event loop
    ::kill(pid, SIGTERM);
    int st = 0, codigo = -1;
    for (int i = 0; i < 1000 && codigo < 0; ++i) {
        if (::waitpid(pid, &st, WNOHANG) == pid) codigo = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        else std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (codigo < 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(codigo, 143) << "still running 20 s after SIGTERM";
    EXPECT_EQ(kavi::test::isqlValue(base, "SELECT COUNT(*) FROM CADCLI"), "1");
}

}  // namespace
