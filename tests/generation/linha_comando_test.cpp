// kavi-siope-gerar at the edges a new user meets first: option values it cannot use,
// outputs that would replace a file of the installation, --help, and the pending list when
// a check cannot be made. Its end at a signal: posix/sinal_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "generation/ParametrosSiope.h"
#include "platform/Plataforma.h"
#include "support/Demo.h"
#include "support/Isql.h"
#include "support/Sistema.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Argumentos = std::vector<std::string>;

struct Saida {
    int codigo = -1;
    std::string out, err;
};

// The generator with these arguments; standard output and error apart.
Saida roda(const Argumentos& argumentos) {
    const auto e = kavi::test::executa(kavi::test::programa("kavi-siope-gerar"), argumentos);
    return {e.codigo, e.saida, e.erro};
}

Argumentos operator+(Argumentos a, const Argumentos& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every file under a folder with its bytes, to show that nothing was written.
std::map<std::string, std::string> arquivos(const fs::path& pasta) {
    std::map<std::string, std::string> r;
    for (const auto& e : fs::recursive_directory_iterator(pasta))
        if (e.is_regular_file())
            r[fs::relative(e.path(), pasta).string()] = kavi::test::leArquivo(e.path());
    return r;
}

class LinhaDeComando : public ::testing::Test {
public:
    void SetUp() override { kavi::test::makeDemo(dir_.path()); }
    static std::string q(const fs::path& p) { return kavi::plataforma::texto(p); }
    Argumentos pasta() const { return {"--pasta", q(dir_.path())}; }

    kavi::test::TempDir dir_;
};

TEST_F(LinhaDeComando, ValuesThatCannotBeUsedAreRefusedWithTheUsageExitBeforeAnythingHappens) {
    { std::ofstream(dir_ / "um-arquivo") << "x"; }
    fs::create_directories(dir_ / "uma-pasta");
    const std::string arquivo = q(dir_ / "saida.csv");
    struct Caso {
        Argumentos argumentos;
        std::string mensagem;
    };
    const Caso casos[] = {
        {{"--pasta", "", "--resumo", arquivo}, "--pasta: informe a pasta do programa"},
        {{"--pasta", q(dir_ / "nao-existe"), "--resumo", arquivo}, "não existe"},
        {{"--pasta", q(dir_ / "um-arquivo"), "--resumo", arquivo}, "é um arquivo, não uma pasta"},
        {pasta() + Argumentos{"--resumo", ""}, "--resumo: informe o nome do arquivo"},
        {pasta() + Argumentos{"--resumo", q(dir_ / "uma-pasta")}, "--resumo: \"" + q(dir_ / "uma-pasta") + "\" é uma pasta"},
        {pasta() + Argumentos{"--pendencias", q(dir_ / "nao-existe" / "p.csv")}, "--pendencias: a pasta"},
        {pasta() + Argumentos{"--pendencias", q(dir_ / "um-arquivo" / "p.csv")}, "é um arquivo, não uma pasta"},
        {pasta() + Argumentos{"--arquivo", ""}, "--arquivo: informe o nome do arquivo"},
        {pasta() + Argumentos{"--arquivo", q(dir_ / "nao-existe" / "siope.csv")}, "--arquivo: a pasta"},
        {pasta() + Argumentos{"--arquivo", arquivo, "--empresa", "1a"}, "--empresa: informe o código numérico"},
        {pasta() + Argumentos{"--relatorios"}, "uso: kavi-siope-gerar"},
        {pasta() + Argumentos{"--relatorios", "sim"}, "uso: kavi-siope-gerar"},
        {pasta() + Argumentos{"--nao-existe"}, "uso: kavi-siope-gerar"},
    };
    const auto antes = arquivos(dir_.path());
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::PrintToString(c.argumentos));
        const Saida s = roda(c.argumentos);
        EXPECT_EQ(s.codigo, 2) << s.err;
        EXPECT_NE(s.err.find(c.mensagem), std::string::npos) << s.err;
        EXPECT_EQ(s.out, "");
        EXPECT_EQ(arquivos(dir_.path()), antes);
    }

    // Asking for the usage is no mistake: on standard output, exit 0.
    for (const char* ajuda : {"--help", "-h"}) {
        const Saida s = roda(pasta() + Argumentos{ajuda});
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
    kavi::generation::ParametrosSiope{"", "Prefeitura", "12 - Dezembro", q(texto)}.gravar(q(dados));
    for (const char* n : {"IMPORTAR_RECEITA_SIOPE.XML", "REC_NAO_CSV_SIOPE.XML", "IMPORTAR_DESPESA_SIOPE.XML",
                          "DEP_NAO_CSV_SIOPE.XML"})
        std::ofstream(dados / n) << "pacote";
    // Another name of an installation file: through a link (where the system lets a test
    // make one), and through "..".
    std::error_code semLink;
    fs::create_symlink(dir_ / "KAVI.INI", dir_ / "saida" / "atalho.ini", semLink);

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
            if (semLink && p.filename() == "atalho.ini") continue;
            SCOPED_TRACE(std::string(opcao) + " " + q(p));
            const Saida s = roda(pasta() + Argumentos{opcao, q(p)});
            EXPECT_EQ(s.codigo, 2) << s.err;
            EXPECT_NE(s.err.find("não pode ser substituído"), std::string::npos) << s.err;
        }
    // A text file given on the command line is the run's too.
    const fs::path outro = dir_ / "saida" / "outro.csv";
    const Saida s = roda(pasta() + Argumentos{"--arquivo", q(outro), "--resumo", q(outro)});
    EXPECT_EQ(s.codigo, 2) << s.err;
    EXPECT_EQ(arquivos(dir_.path()), antes);

    // Beside them, a new name is written.
    const Saida livre = roda(pasta() + Argumentos{"--pendencias", q(dir_ / "saida" / "pendencias.csv")});
    EXPECT_EQ(livre.codigo, 0) << livre.err;
}

TEST_F(LinhaDeComando, PendingListWithoutTheNextYearSaysWhichChecksWereNotMade) {
    kavi::test::isql(kavi::test::demoDb(dir_.path(), 2016), "UPDATE RECDIS SET CONTA_SIOPE = NULL WHERE FICHA = 3;");
    fs::rename(kavi::test::demoDb(dir_.path(), 2017), dir_ / "KAVI2017.FDB.fora");
    const fs::path lista = dir_ / "pendencias.csv";
    const Saida s = roda(pasta() + Argumentos{"--pendencias", q(lista)});
    EXPECT_EQ(s.codigo, 6) << s.err;
    EXPECT_NE(s.err.find("Verificações 2, 4 e 6 não feitas"), std::string::npos) << s.err;
    EXPECT_NE(s.err.find("KAVI2017.FDB"), std::string::npos) << s.err;
    // What could be listed is there.
    EXPECT_NE(kavi::test::leArquivo(lista).find("\r\n1;2016;RECEITA;3;"), std::string::npos);

    // A null year is refused as the run refuses it, not read as year 0.
    kavi::test::isql(kavi::test::demoDb(dir_.path(), 2016), "UPDATE CADCLI SET MEXER = NULL;");
    fs::remove(lista);
    const Saida nulo = roda(pasta() + Argumentos{"--pendencias", q(lista)});
    EXPECT_EQ(nulo.codigo, 1) << nulo.err;
    EXPECT_EQ(nulo.err.find("KAVI1.FDB"), std::string::npos) << nulo.err;
    EXPECT_FALSE(fs::exists(lista));
}

}  // namespace
