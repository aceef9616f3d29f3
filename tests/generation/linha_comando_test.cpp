// kavi-siope-gerar at the edges a new user meets first: option values it cannot use,
// outputs that would replace a file of the installation, --help, the pending list when a
// check cannot be made, and the end of the program at a signal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "generation/ParametrosSiope.h"
#include "support/Demo.h"
#include "support/Isql.h"
#include "support/TempDir.h"
#include "support/Unix.h"

namespace {

namespace fs = std::filesystem;
using kavi::test::aspasShell;

const fs::path kGerador = fs::path(KAVI_BINARY_DIR) / "src" / "cli" / "kavi-siope-gerar";

struct Saida {
    int codigo = -1;
    std::string out, err;
};

// The generator with these arguments (already quoted for the shell); standard output and
// error apart.
Saida roda(const std::string& argumentos, const fs::path& pasta) {
    const fs::path err = pasta / "stderr.txt";
    const std::string cmd = aspasShell(kGerador.string()) + " " + argumentos + " 2>" + aspasShell(err.string());
    Saida s;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return s;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) s.out.append(buf.data(), n);
    const int st = ::pclose(p);
    s.codigo = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    s.err = kavi::test::leArquivo(err);
    return s;
}

// Every file under a folder with its bytes, to show that nothing was written.
std::map<std::string, std::string> arquivos(const fs::path& pasta) {
    std::map<std::string, std::string> r;
    for (const auto& e : fs::recursive_directory_iterator(pasta))
        if (e.is_regular_file() && e.path().filename() != "stderr.txt")
            r[fs::relative(e.path(), pasta).string()] = kavi::test::leArquivo(e.path());
    return r;
}

class LinhaDeComando : public ::testing::Test {
public:
    void SetUp() override { kavi::test::makeDemo(dir_.path()); }
    std::string q(const fs::path& p) const { return aspasShell(p.string()); }
    std::string pasta() const { return "--pasta " + q(dir_.path()); }

    kavi::test::TempDir dir_;
};

TEST_F(LinhaDeComando, ValuesThatCannotBeUsedAreRefusedWithTheUsageExitBeforeAnythingHappens) {
    { std::ofstream(dir_ / "um-arquivo") << "x"; }
    fs::create_directories(dir_ / "uma-pasta");
    const std::string arquivo = q(dir_ / "saida.csv");
    struct Caso {
        std::string argumentos;
        std::string mensagem;
    };
    const Caso casos[] = {
        {"--pasta '' --resumo " + arquivo, "--pasta: informe a pasta do programa"},
        {"--pasta " + q(dir_ / "nao-existe") + " --resumo " + arquivo, "não existe"},
        {"--pasta " + q(dir_ / "um-arquivo") + " --resumo " + arquivo, "é um arquivo, não uma pasta"},
        {pasta() + " --resumo ''", "--resumo: informe o nome do arquivo"},
        {pasta() + " --resumo " + q(dir_ / "uma-pasta"), "--resumo: " + ("\"" + (dir_ / "uma-pasta").string() + "\" é uma pasta")},
        {pasta() + " --pendencias " + q(dir_ / "nao-existe" / "p.csv"), "--pendencias: a pasta"},
        {pasta() + " --pendencias " + q(dir_ / "um-arquivo" / "p.csv"), "é um arquivo, não uma pasta"},
        {pasta() + " --arquivo ''", "--arquivo: informe o nome do arquivo"},
        {pasta() + " --arquivo " + q(dir_ / "nao-existe" / "siope.csv"), "--arquivo: a pasta"},
        {pasta() + " --arquivo " + arquivo + " --empresa 1a", "--empresa: informe o código numérico"},
        {pasta() + " --relatorios", "uso: kavi-siope-gerar"},
        {pasta() + " --relatorios sim", "uso: kavi-siope-gerar"},
        {pasta() + " --nao-existe", "uso: kavi-siope-gerar"},
    };
    const auto antes = arquivos(dir_.path());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.argumentos);
        const Saida s = roda(c.argumentos, dir_.path());
        EXPECT_EQ(s.codigo, 2) << s.err;
        EXPECT_NE(s.err.find(c.mensagem), std::string::npos) << s.err;
        EXPECT_EQ(s.out, "");
        EXPECT_EQ(arquivos(dir_.path()), antes);
    }

    // Asking for the usage is no mistake: on standard output, exit 0.
    for (const char* ajuda : {"--help", "-h"}) {
        const Saida s = roda(pasta() + " " + ajuda, dir_.path());
        EXPECT_EQ(s.codigo, 0) << ajuda;
        EXPECT_EQ(s.out.rfind("uso: kavi-siope-gerar", 0), 0u) << s.out;
        EXPECT_NE(s.out.find("--pendencias"), std::string::npos);
        EXPECT_EQ(s.err, "");
    }
}

TEST_F(LinhaDeComando, OutputsNeverReplaceAFileOfTheInstallation) {
    // The text file the year's parameter file names, and the four packets of a run.
    const fs::path dados = dir_ / "ARQ2016";
    const fs::path texto = dir_ / "saida" / "siope.csv";
    fs::create_directories(texto.parent_path());
    { std::ofstream(texto) << "linhas de uma geração"; }
    kavi::generation::ParametrosSiope{"", "Prefeitura", "12 - Dezembro", texto.string()}.gravar(dados.string());
    for (const char* n : {"IMPORTAR_RECEITA_SIOPE.XML", "REC_NAO_CSV_SIOPE.XML", "IMPORTAR_DESPESA_SIOPE.XML",
                          "DEP_NAO_CSV_SIOPE.XML"})
        std::ofstream(dados / n) << "pacote";
    // Another name of an installation file: through a link, and through "..".
    fs::create_symlink(dir_ / "KAVI.INI", dir_ / "saida" / "atalho.ini");

    const std::vector<fs::path> protegidos = {
        dir_ / "KAVI.INI",
        dados / "SIOPEKAVI.INI",
        dados / "IMPORTAR_RECEITA_SIOPE.XML",
        dados / "REC_NAO_CSV_SIOPE.XML",
        dados / "IMPORTAR_DESPESA_SIOPE.XML",
        dados / "DEP_NAO_CSV_SIOPE.XML",
        texto,
        dir_ / "saida" / ".." / "saida" / "siope.csv",
        dir_ / "saida" / "atalho.ini",
        dir_ / "QUADREL" / "SIOPE_RECEITA_2016.XML",
        dir_ / "QUADREL" / "SIOPE_DESPESA_2016.XML",
        kavi::test::demoDb(dir_.path(), 2016),
        kavi::test::demoDb(dir_.path(), 2017),
    };
    const auto antes = arquivos(dir_.path());
    for (const fs::path& p : protegidos)
        for (const char* opcao : {"--resumo", "--pendencias"}) {
            SCOPED_TRACE(std::string(opcao) + " " + p.string());
            const Saida s = roda(pasta() + " " + opcao + " " + q(p), dir_.path());
            EXPECT_EQ(s.codigo, 2) << s.err;
            EXPECT_NE(s.err.find("não pode ser substituído"), std::string::npos) << s.err;
        }
    // A text file given on the command line is the run's too.
    const fs::path outro = dir_ / "saida" / "outro.csv";
    const Saida s = roda(pasta() + " --arquivo " + q(outro) + " --resumo " + q(outro), dir_.path());
    EXPECT_EQ(s.codigo, 2) << s.err;
    EXPECT_EQ(arquivos(dir_.path()), antes);

    // Beside them, a new name is written.
    const Saida livre = roda(pasta() + " --pendencias " + q(dir_ / "saida" / "pendencias.csv"), dir_.path());
    EXPECT_EQ(livre.codigo, 0) << livre.err;
}

TEST_F(LinhaDeComando, PendingListWithoutTheNextYearSaysWhichChecksWereNotMade) {
    kavi::test::isql(kavi::test::demoDb(dir_.path(), 2016), "UPDATE RECDIS SET CONTA_SIOPE = NULL WHERE FICHA = 3;");
    fs::rename(kavi::test::demoDb(dir_.path(), 2017), dir_ / "KAVI2017.FDB.fora");
    const fs::path lista = dir_ / "pendencias.csv";
    const Saida s = roda(pasta() + " --pendencias " + q(lista), dir_.path());
    EXPECT_EQ(s.codigo, 6) << s.err;
    EXPECT_NE(s.err.find("Verificações 2, 4 e 6 não feitas"), std::string::npos) << s.err;
    EXPECT_NE(s.err.find("KAVI2017.FDB"), std::string::npos) << s.err;
    // What could be listed is there.
    EXPECT_NE(kavi::test::leArquivo(lista).find("\r\n1;2016;RECEITA;3;"), std::string::npos);

    // A null year is refused as the run refuses it, not read as year 0.
    kavi::test::isql(kavi::test::demoDb(dir_.path(), 2016), "UPDATE CADCLI SET MEXER = NULL;");
    fs::remove(lista);
    const Saida nulo = roda(pasta() + " --pendencias " + q(lista), dir_.path());
    EXPECT_EQ(nulo.codigo, 1) << nulo.err;
    EXPECT_EQ(nulo.err.find("KAVI1.FDB"), std::string::npos) << nulo.err;
    EXPECT_FALSE(fs::exists(lista));
}

// --- the end of the program at a signal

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

TEST_F(LinhaDeComando, ASignalEndsTheRunAtItsNextStepLeavingNothingHeld) {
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
TEST_F(LinhaDeComando, TheDesktopProgramEndsAtASignalAndReleasesTheDatabase) {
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
