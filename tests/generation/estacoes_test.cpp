// Several stations on one installation: kavi-siope-gerar processes on the same year's
// data folder, in local mode and in server mode on a private Firebird server serving the
// demo's WIN1252 databases. One run at a time writes the folder; the others are refused
// at once (exit 5) and touch nothing; a killed run leaves nothing that refuses the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "generation/TravaGeracao.h"
#include "platform/Plataforma.h"
#include "support/Demo.h"
#include "support/Processo.h"
#include "support/Servidor.h"
#include "support/Sistema.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kavi::generation::TravaGeracao;
using kavi::test::Processo;

const char* const kArquivos[] = {"ARQ2016/IMPORTAR_RECEITA_SIOPE.XML", "ARQ2016/REC_NAO_CSV_SIOPE.XML",
                                 "ARQ2016/IMPORTAR_DESPESA_SIOPE.XML", "ARQ2016/DEP_NAO_CSV_SIOPE.XML", "siope.csv"};
const char* const kRecusa = "Outra geração do SIOPE está em andamento na pasta de dados";
constexpr int kEscala = 2;

fs::path gerador() { return kavi::test::programa("kavi-siope-gerar"); }
std::string texto(const fs::path& p) { return kavi::plataforma::texto(p); }

// kavi-siope-gerar on the installation, started and left running; its output in `saida`.
Processo inicia(const fs::path& inst, const fs::path& saida, std::vector<std::string> opcoes = {}) {
    std::vector<std::string> args{"--pasta", texto(inst)};
    if (opcoes.empty())
        opcoes = {"--arquivo", texto(inst / "siope.csv"), "--relatorios", "nao", "--separador", ","};
    args.insert(args.end(), opcoes.begin(), opcoes.end());
    return Processo::executa(gerador(), args, saida);
}

int executa(const fs::path& inst, const fs::path& saida, std::vector<std::string> opcoes = {}) {
    return inicia(inst, saida, std::move(opcoes)).espera();
}

// Every file of a folder, by name, with its bytes.
std::map<std::string, std::string> conteudo(const fs::path& pasta) {
    std::map<std::string, std::string> r;
    for (const auto& e : fs::recursive_directory_iterator(pasta))
        if (e.is_regular_file()) r[fs::relative(e.path(), pasta).string()] = kavi::test::leArquivo(e.path());
    return r;
}

// A lone run on a fresh demo in local mode: what every run must write.
const std::map<std::string, std::string>& referencia() {
    static const std::map<std::string, std::string> r = [] {
        kavi::test::TempDir d;
        kavi::test::makeDemo(d.path(), kEscala);
        const int codigo = executa(d.path(), d / "log.txt");
        EXPECT_EQ(codigo, 0) << kavi::test::leArquivo(d / "log.txt");
        std::map<std::string, std::string> m;
        for (const char* a : kArquivos) {
            m[a] = kavi::test::leArquivo(d / a);
            EXPECT_GT(m[a].size(), 1000u) << a;
        }
        return m;
    }();
    return r;
}

void confereComReferencia(const fs::path& inst) {
    for (const char* a : kArquivos) EXPECT_TRUE(kavi::test::leArquivo(inst / a) == referencia().at(a)) << a;
}

// Waits until a run holds the folder; false when none did in time.
bool esperaTrava(const std::string& pastaDados) {
    for (int i = 0; i < 12000; ++i) {  // a minute, for a loaded machine
        if (TravaGeracao::emAndamento(pastaDados)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

enum class Modo { Local, Servidor };

class Estacoes : public ::testing::TestWithParam<Modo> {
protected:
    static void SetUpTestSuite() {
        if (!kavi::test::ServidorFirebird::indisponivel().empty()) return;
        pastaServidor_ = new kavi::test::TempDir;
        servidor_ = new kavi::test::ServidorFirebird(pastaServidor_->path());
    }
    static void TearDownTestSuite() {
        delete servidor_;
        delete pastaServidor_;
        servidor_ = nullptr;
        pastaServidor_ = nullptr;
    }
    void SetUp() override {
        if (GetParam() == Modo::Servidor) {
            if (!servidor_) GTEST_SKIP() << kavi::test::ServidorFirebird::indisponivel();
            ASSERT_TRUE(servidor_->iniciado()) << "scripts/firebird-server start failed";
        }
        referencia();
        kavi::test::makeDemo(dir_.path(), kEscala);
        if (GetParam() == Modo::Servidor) servidor_->modoServidor(dir_.path());
    }
    std::string pastaDados() const { return texto(dir_ / "ARQ2016"); }

    kavi::test::TempDir dir_;
    static inline kavi::test::TempDir* pastaServidor_ = nullptr;
    static inline kavi::test::ServidorFirebird* servidor_ = nullptr;
};

}  // namespace

TEST_P(Estacoes, ALoneRunWritesTheSameFilesAsALocalRun) {
    const int codigo = executa(dir_.path(), dir_ / "log.txt");
    ASSERT_EQ(codigo, 0) << kavi::test::leArquivo(dir_ / "log.txt");
    confereComReferencia(dir_.path());
    // The run has let the folder go; the lock file stays and names it.
    EXPECT_FALSE(TravaGeracao::emAndamento(pastaDados()));
    const auto dono = kavi::generation::DonoGeracao::le(kavi::test::leArquivo(dir_ / "ARQ2016" / TravaGeracao::ARQUIVO));
    EXPECT_EQ(dono.programa, "kavi-siope-gerar");
}

TEST_P(Estacoes, TwoRunsStartedTogetherOneGeneratesTheOtherIsRefused) {
    auto a = inicia(dir_.path(), dir_ / "a.txt");
    auto b = inicia(dir_.path(), dir_ / "b.txt");
    const long idA = a.id();
    const int codigoA = a.espera(), codigoB = b.espera();
    const std::string saidaA = kavi::test::leArquivo(dir_ / "a.txt"), saidaB = kavi::test::leArquivo(dir_ / "b.txt");
    ASSERT_TRUE((codigoA == 0 && codigoB == 5) || (codigoA == 5 && codigoB == 0))
        << "exit codes " << codigoA << " and " << codigoB << "\n--- a:\n" << saidaA << "\n--- b:\n" << saidaB;
    const std::string& recusada = codigoA == 5 ? saidaA : saidaB;
    EXPECT_NE(recusada.find(kRecusa), std::string::npos) << recusada;
    EXPECT_NE(recusada.find("Iniciada por "), std::string::npos) << recusada;
    EXPECT_NE(recusada.find("Aguarde o término dessa geração"), std::string::npos) << recusada;
    EXPECT_EQ(recusada.find("Arquivos Gerados Com Sucesso!"), std::string::npos) << recusada;
    // The winner's files are those of a lone run: nothing of the other landed in between.
    confereComReferencia(dir_.path());
    const auto dono = kavi::generation::DonoGeracao::le(kavi::test::leArquivo(dir_ / "ARQ2016" / TravaGeracao::ARQUIVO));
    EXPECT_EQ(dono.processo == std::to_string(idA), codigoA == 0);
}

TEST_P(Estacoes, ARunKilledMidwayLeavesNothingThatRefusesTheNext) {
    // Embedded, the killed run's own process holds the database until it is gone.
    if (auto r = Processo::semFimImediato(); r && GetParam() == Modo::Local) GTEST_SKIP() << *r;
    auto morta = inicia(dir_.path(), dir_ / "morta.txt");
    ASSERT_TRUE(esperaTrava(pastaDados())) << kavi::test::leArquivo(dir_ / "morta.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well into its steps
    morta.mata();
    EXPECT_FALSE(TravaGeracao::emAndamento(pastaDados()));
    const int codigo = executa(dir_.path(), dir_ / "log.txt");
    ASSERT_EQ(codigo, 0) << kavi::test::leArquivo(dir_ / "log.txt");
    confereComReferencia(dir_.path());
}

INSTANTIATE_TEST_SUITE_P(Modos, Estacoes, ::testing::Values(Modo::Local, Modo::Servidor),
                         [](const auto& i) { return i.param == Modo::Local ? "Local" : "Servidor"; });

// What a station asks while another's run holds the folder: the run, the summary and the
// pending records are refused with exit 5, and nothing of the folder changes.
TEST(EstacoesLeitura, WhileAnotherStationsRunHoldsTheFolderNothingReadsOrWritesIt) {
    if (auto r = kavi::test::Processo::semCopia()) GTEST_SKIP() << *r;
    kavi::test::TempDir dir;
    kavi::test::makeDemo(dir.path());
    const fs::path dados = dir / "ARQ2016";
    ASSERT_EQ(executa(dir.path(), dir / "log.txt"), 0) << kavi::test::leArquivo(dir / "log.txt");
    auto outra = Processo::copia([&dados] {
        TravaGeracao t(texto(dados), "maria", "kavi-siope");
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    });
    ASSERT_TRUE(esperaTrava(texto(dados)));
    const auto antes = conteudo(dir.path());

    const fs::path saidas = dir / "saidas";
    fs::create_directories(saidas);
    struct Caso {
        const char* nome;
        std::vector<std::string> opcoes;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"run", {"--arquivo", texto(dir / "siope.csv"), "--relatorios", "nao"}, kRecusa},
        {"run with --resumo", {"--arquivo", texto(dir / "siope.csv"), "--resumo", texto(saidas / "r.csv")}, kRecusa},
        {"--resumo", {"--resumo", texto(saidas / "r.csv")}, "O resumo não foi gravado, para não somar arquivos gerados pela metade. Aguarde o término"},
        {"--pendencias", {"--pendencias", texto(saidas / "p.csv")}, "As pendências não foram listadas. Aguarde o término da geração"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const fs::path log = saidas / "log.txt";
        EXPECT_EQ(executa(dir.path(), log, c.opcoes), 5);
        const std::string saida = kavi::test::leArquivo(log);
        EXPECT_NE(saida.find(c.mensagem), std::string::npos) << saida;
        EXPECT_NE(saida.find("Iniciada por maria na estação "), std::string::npos) << saida;
        EXPECT_FALSE(fs::exists(saidas / "r.csv"));
        EXPECT_FALSE(fs::exists(saidas / "p.csv"));
        fs::remove(log);
        EXPECT_TRUE(conteudo(dir.path()) == antes) << "the installation changed";
    }

    // Its end frees the folder for all of them.
    outra.mata();
    EXPECT_EQ(executa(dir.path(), saidas / "log.txt", {"--resumo", texto(saidas / "r.csv")}), 0)
        << kavi::test::leArquivo(saidas / "log.txt");
    EXPECT_EQ(executa(dir.path(), saidas / "log.txt", {"--pendencias", texto(saidas / "p.csv")}), 0)
        << kavi::test::leArquivo(saidas / "log.txt");
    // A run with --resumo sums its own files, under the lock it still holds.
    fs::remove(saidas / "r.csv");
    EXPECT_EQ(executa(dir.path(), saidas / "log.txt",
                      {"--arquivo", texto(dir / "siope.csv"), "--resumo", texto(saidas / "r.csv")}),
              0)
        << kavi::test::leArquivo(saidas / "log.txt");
    EXPECT_GT(kavi::test::leArquivo(saidas / "r.csv").size(), 100u);
}
