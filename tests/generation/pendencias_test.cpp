// The records behind the run's checks: on every fixture each check lists exactly as many
// rows as its count query counts; the --pendencias file byte for byte; a stopped run
// lists them after its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "common/InteracaoGravada.h"
#include "db/Tdm.h"
#include "generation/GeracaoAnual.h"
#include "generation/Pendencias.h"
#include "support/Demo.h"
#include "support/Isql.h"
#include "support/Sistema.h"
#include "support/TempDir.h"

using namespace kavi;
using namespace kavi::generation;
namespace fs = std::filesystem;
namespace pd = kavi::generation::pendencias;

namespace {

// Maps check v (1..7) to the count query the run uses for it. Checks come in pairs sharing one
// query, one on the current year and one on the next (1-2 share Q1, 3-4 Q2, 5-6 Q3), and check 7
// alone uses Q4; e.g. contagem(4) returns q[3], which is Q2.
const char* contagem(int v) {
    static const char* const q[] = {GeracaoAnual::Q1, GeracaoAnual::Q1, GeracaoAnual::Q2, GeracaoAnual::Q2,
                                    GeracaoAnual::Q3, GeracaoAnual::Q3, GeracaoAnual::Q4};
    return q[v - 1];
}

// One record breaking each check (the year's database, the statement).
const std::pair<int, const char*> kQuebra[pd::kVerificacoes] = {
    {2016, "UPDATE RECDIS SET CONTA_SIOPE = NULL WHERE FICHA = 1;"},
    {2017, "UPDATE RECDIS SET CONTA_SIOPE = NULL WHERE FICHA = 1;"},
    {2016, "UPDATE TABCATEC SET CONTA_SIOPE = NULL WHERE CATEC = (SELECT FIRST 1 CATEC FROM DESDIS WHERE FUNCAO = '12' AND EXTRA = 'N');"},
    {2017, "UPDATE TABCATEC SET CONTA_SIOPE = NULL WHERE CATEC = (SELECT FIRST 1 CATEC FROM DESDIS WHERE FUNCAO = '12' AND EXTRA = 'N');"},
    {2016, "UPDATE RECORC_DEDUCOES SET CONTA_SIOPE = NULL;"},
    {2017, "UPDATE RECORC_DEDUCOES SET CONTA_SIOPE = NULL;"},
    {2016, "UPDATE DESDIS SET EDCRECHE = NULL, EDPREESCOLA = NULL WHERE CFPRO LIKE '12.365%';"},
};

// Each test gets its own temporary installation folder, and a recorded interaction object that is
// passed to the Tdm.
class Pendencias : public ::testing::Test {
protected:
    // Path of that year's demo database inside the temporary folder.
    fs::path db(int ano) const { return test::demoDb(dir_.path(), ano); }

    // Each check's count, read by isql with the run's own query texts.
    std::vector<std::size_t> contagensIsql() const {
        std::vector<std::size_t> n;
        // A check pd::seguinte marks as next-year is counted in 2017's database, any other in
        // 2016's; the single value isql prints is parsed as an unsigned count.
        for (int v = 1; v <= pd::kVerificacoes; ++v)
            n.push_back(std::stoul(test::isqlValue(db(pd::seguinte(v) ? 2017 : 2016), std::string(contagem(v)) + ";")));
        return n;
    }
    pd::Listagem listagem() {
        // The program folder is the temporary folder with a trailing slash, so the Tdm opens the
        // demo databases made there.
        config::Ambiente amb;
        amb.pastaPrograma = dir_.str() + "/";
        db::Tdm dm(amb, ui_);  // closed on return: isql needs the files to itself
        return pd::listagem(dm);
    }
    // kavi-siope-gerar on the installation; its standard error in erro.
    int gerador(std::vector<std::string> opcoes, std::string& erro) const {
        // --pasta goes in front so every call runs on the temporary installation, whatever options
        // the test passes.
        opcoes.insert(opcoes.begin(), {"--pasta", dir_.str()});
        const test::Execucao e = test::executa(test::programa("kavi-siope-gerar"), opcoes);
        erro = e.erro;
        return e.codigo;
    }

    test::TempDir dir_;
    test::InteracaoGravada ui_;
};

TEST_F(Pendencias, EveryCheckListsAsManyRowsAsItCountsOnEveryFixture) {
    struct Caso {
        const char* nome;
        int escala;
        unsigned semente;
        bool incompleto;
        std::vector<int> quebras;  // the checks broken by kQuebra
    };
    // Each case sets the demo's scale, seed and whether it is left incomplete, then lists the
    // checks kQuebra breaks.
    const Caso casos[] = {
        {"nothing pending", 1, 1, false, {}},
        {"check 1 alone", 1, 1, false, {1}},
        {"check 2 alone", 1, 1, false, {2}},
        {"check 3 alone", 1, 1, false, {3}},
        {"check 4 alone", 1, 1, false, {4}},
        {"check 5 alone", 1, 1, false, {5}},
        {"check 6 alone", 1, 1, false, {6}},
        {"check 7 alone", 1, 1, false, {7}},
        {"all seven at once", 1, 1, false, {1, 2, 3, 4, 5, 6, 7}},
        {"demo left incomplete", 1, 1, true, {}},
        {"larger incomplete demo, other seed", 3, 7, true, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Clearing the folder first keeps one case's broken records out of the next.
        fs::remove_all(dir_.path());
        test::makeDemo(dir_.path(), c.escala, c.semente, c.incompleto);
        // Check v is broken by running kQuebra[v-1]'s statement on its year's database; e.g. check
        // 4 clears one TABCATEC account in 2017.
        for (int v : c.quebras) test::isql(db(kQuebra[v - 1].first), kQuebra[v - 1].second);

        // The expected counts come from isql with the run's own queries, and the rows come from
        // the listing; they must agree check by check.
        const auto esperado = contagensIsql();
        const pd::Listagem l = listagem();
        EXPECT_EQ(l.ano, 2016);
        EXPECT_TRUE(l.seguinte);
        // pd::contagens turns the listed rows into one number per check, which must equal the
        // seven isql counts in order.
        EXPECT_EQ(pd::contagens(l.linhas), esperado);
        // On a complete demo a check has rows exactly when the case broke it; an incomplete demo
        // leaves every check with at least one row pending.
        if (!c.incompleto) {
            for (int v = 1; v <= pd::kVerificacoes; ++v)
                EXPECT_EQ(esperado[v - 1] > 0, std::count(c.quebras.begin(), c.quebras.end(), v) == 1) << "check " << v;
        } else {
            for (int v = 1; v <= pd::kVerificacoes; ++v) EXPECT_GT(esperado[v - 1], 0u) << "check " << v;
        }
        // Ordered by check, then FICHA as a number, then CHAVE; each row as the editor knows it.
        EXPECT_TRUE(std::is_sorted(l.linhas.begin(), l.linhas.end(), [](const Pendencia& a, const Pendencia& b) {
            return std::tie(a.verificacao, a.ficha, a.chave) < std::tie(b.verificacao, b.ficha, b.chave);
        }));
        for (const Pendencia& p : l.linhas) {
            EXPECT_EQ(p.tipo, pd::tipo(p.verificacao));
            EXPECT_EQ(p.exercicio, pd::seguinte(p.verificacao) ? 2017 : 2016);
            EXPECT_FALSE(p.codigo.empty());
            // Checks 1, 2 and 7 carry no CHAVE and the others do; for checks 3 and 4 the key is
            // the code itself.
            EXPECT_EQ(p.chave.empty(), p.verificacao <= 2 || p.verificacao == 7);
            if (p.verificacao == 3 || p.verificacao == 4) {
                EXPECT_EQ(p.chave, p.codigo);
            }
        }
    }
}

// With 2017's database removed the listing reports seguinte false and holds no row of a next-year
// check.
TEST_F(Pendencias, ListingLeavesOutTheNextYearWhenItsDatabaseIsMissing) {
    test::makeDemo(dir_.path(), 1, 1, true);
    fs::remove(db(2017));
    const pd::Listagem l = listagem();
    EXPECT_FALSE(l.seguinte);
    ASSERT_FALSE(l.linhas.empty());
    for (const Pendencia& p : l.linhas) EXPECT_FALSE(pd::seguinte(p.verificacao));
}

// A semicolon, CR or LF inside a field each become one space, so a field can add no column or
// line; e.g. "; " gives two spaces. Text is written in Windows-1252, and a character it cannot
// encode becomes '?'.
TEST(PendenciasArquivo, FieldsCannotBreakTheLineAndTextIsWindows1252) {
    const std::vector<Pendencia> p = {
        {1, 2016, "RECEITA", 7, "", "1112.02.00.00.00", "IPTU; urbano\r\nzona\rsul\nção"},
        {5, 2017, "DEDUCAO", 12, "9510.17.21.01.05", "1721.01.05.00.00", "€ e ✓"},
    };
    EXPECT_EQ(pd::arquivo(p),
              "VERIFICACAO;EXERCICIO;TIPO;FICHA;CHAVE;CODIGO;DESCRICAO\r\n"
              "1;2016;RECEITA;7;;1112.02.00.00.00;IPTU  urbano  zona sul \xE7\xE3o\r\n"
              "5;2017;DEDUCAO;12;9510.17.21.01.05;1721.01.05.00.00;\x80 e ?\r\n");
    // An empty list still gives the header line.
    EXPECT_EQ(pd::arquivo({}), "VERIFICACAO;EXERCICIO;TIPO;FICHA;CHAVE;CODIGO;DESCRICAO\r\n");
}

TEST_F(Pendencias, CommandLineWritesTheFileByteForByteAndExitsWithItsCode) {
    test::makeDemo(dir_.path());
    const fs::path arquivo = dir_ / "pendencias.csv";
    std::string erro;
    // On the untouched demo nothing is pending: exit 0 and the header alone.
    EXPECT_EQ(gerador({"--pendencias", arquivo.string()}, erro), 0) << erro;
    EXPECT_EQ(test::leArquivo(arquivo), "VERIFICACAO;EXERCICIO;TIPO;FICHA;CHAVE;CODIGO;DESCRICAO\r\n");

    // Breaks check 1 (fichas 3 and 1), check 3 and check 7 in 2016, and gives revenue 1112.02 a
    // name with a semicolon and a CRLF so its cleaning shows in the file.
    test::isql(db(2016),
               "UPDATE RECTAB SET NOMRE = 'IPTU; urbano' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'ção' "
               "WHERE CODRE = '1112.02.00.00.00';"
               "UPDATE RECDIS SET CONTA_SIOPE = NULL WHERE FICHA IN (3, 1);"
               "UPDATE TABCATEC SET CONTA_SIOPE = NULL WHERE CATEC = '3.3.90.47.00';"
               "UPDATE DESDIS SET EDCRECHE = NULL, EDPREESCOLA = NULL WHERE FICHA = 33;");
    // Check 6 is a next-year check, so its break is made in 2017's database.
    test::isql(db(2017), "UPDATE RECORC_DEDUCOES SET CONTA_SIOPE = NULL WHERE FICHA = 12;");
    // With records pending the program exits 4 and still writes them, ordered by check and then
    // FICHA, so ficha 1 comes before 3.
    EXPECT_EQ(gerador({"--pendencias", arquivo.string()}, erro), 4) << erro;
    EXPECT_EQ(test::leArquivo(arquivo),
              "VERIFICACAO;EXERCICIO;TIPO;FICHA;CHAVE;CODIGO;DESCRICAO\r\n"
              "1;2016;RECEITA;1;;1112.02.00.00.00;IPTU  urbano  \xE7\xE3o\r\n"
              "1;2016;RECEITA;3;;1112.08.00.00.00;Imposto sobre Transmiss\xE3o Inter Vivos - ITBI\r\n"
              "3;2016;DESPESA;265;3.3.90.47.00;3.3.90.47.00;Obriga\xE7\xF5" "es Tribut\xE1rias e Contributivas\r\n"
              "6;2017;DEDUCAO;12;9510.17.21.01.05;1721.01.05.00.00;Cota-Parte do Imposto Territorial Rural - ITR\r\n"
              "7;2016;INFANTIL;33;;12.365.0006.2001;Manuten\xE7\xE3o da Educa\xE7\xE3o Infantil - Creche\r\n");
    // --pendencias only lists; the generation does not run.
    EXPECT_FALSE(fs::exists(dir_ / "ARQ2016" / "IMPORTAR_RECEITA_SIOPE.XML")) << "nothing generated";

    // A run the first check stops shows its message, then every check's records.
    EXPECT_EQ(gerador({"--arquivo", (dir_ / "siope.csv").string(), "--relatorios", "nao"}, erro), 1);
    const auto mensagem = erro.find("Existem Registros sem Relacionamento na Receita Adm Direta do Exercicio Anterior.");
    const auto lista = erro.find("Pendências: 5 registro(s)");
    ASSERT_NE(mensagem, std::string::npos) << erro;
    ASSERT_NE(lista, std::string::npos) << erro;
    EXPECT_LT(mensagem, lista);
    EXPECT_NE(erro.find("\n6;2017;DEDUCAO;12;9510.17.21.01.05;1721.01.05.00.00;"), std::string::npos) << erro;
    EXPECT_NE(erro.find("\n7;2016;INFANTIL;33;;12.365."), std::string::npos) << erro;
}

}  // namespace
