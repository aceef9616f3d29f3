// kavi-siope-gerar as a whole, on the kinds of installation found in the field: the
// procedures returning NUMERIC(18,2) or DOUBLE PRECISION amounts, a Brazilian locale.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "support/Demo.h"
#include "support/Isql.h"
#include "support/Locale.h"
#include "support/Sistema.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kavi::test::Procedimentos;

const char* const kArquivos[] = {"ARQ2016/IMPORTAR_RECEITA_SIOPE.XML", "ARQ2016/REC_NAO_CSV_SIOPE.XML",
                                 "ARQ2016/IMPORTAR_DESPESA_SIOPE.XML", "ARQ2016/DEP_NAO_CSV_SIOPE.XML", "siope.csv"};

using kavi::test::Execucao;

// A whole run on the installation, the text file in it, with the variables added.
Execucao gera(const fs::path& pasta, std::vector<std::string> opcoes, const kavi::test::Variaveis& ambiente = {}) {
    opcoes.insert(opcoes.begin(), {"--pasta", pasta.string(), "--arquivo", (pasta / "siope.csv").string()});
    return kavi::test::executa(kavi::test::programa("kavi-siope-gerar"), opcoes, ambiente, kavi::test::Saidas::Juntas);
}

// The type code of one output of a procedure (16 BIGINT, 27 DOUBLE PRECISION).
std::string tipoSaida(const fs::path& pasta, const char* procedimento, const char* saida) {
    return kavi::test::isqlValue(kavi::test::demoDb(pasta, 2016),
                                 std::string("SELECT F.RDB$FIELD_TYPE FROM RDB$PROCEDURE_PARAMETERS P JOIN RDB$FIELDS F ON "
                                             "F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE WHERE P.RDB$PROCEDURE_NAME = '") +
                                     procedimento + "' AND P.RDB$PARAMETER_NAME = '" + saida + "'");
}

}  // namespace

TEST(Gerador, NumericAndDoubleProceduresGiveTheSameFiles) {
    // The demo, and a larger one where more codes gather rows of several entities and
    // records (the ties the statements' order leaves open).
    for (const auto& [escala, semente] : {std::pair{1, 1u}, std::pair{2, 7u}}) {
        SCOPED_TRACE("scale " + std::to_string(escala) + ", seed " + std::to_string(semente));
        kavi::test::TempDir numeric, dbl;
        kavi::test::makeDemo(numeric.path(), escala, semente);
        kavi::test::makeDemo(dbl.path(), escala, semente, false, Procedimentos::Double);
        EXPECT_EQ(tipoSaida(numeric.path(), "DESPESA_NIVEL", "LIQATUAL"), "16");
        EXPECT_EQ(tipoSaida(numeric.path(), "RECEITA_NIVEL", "MES"), "16");
        EXPECT_EQ(tipoSaida(dbl.path(), "DESPESA_NIVEL", "LIQATUAL"), "27");
        EXPECT_EQ(tipoSaida(dbl.path(), "RECEITA_NIVEL", "MES"), "27");

        for (const auto* t : {&numeric, &dbl}) {
            const Execucao e = gera(t->path(), {"--relatorios", "nao", "--separador", ","});
            ASSERT_EQ(e.codigo, 0) << e.saida;
        }
        // Every file to the byte (compared without printing both files).
        for (const char* arq : kArquivos) {
            const std::string a = kavi::test::leArquivo(numeric / arq);
            EXPECT_GT(a.size(), 1000u) << arq;
            EXPECT_TRUE(a == kavi::test::leArquivo(dbl / arq)) << arq;
        }
        if (escala == 1) {
            const std::string texto = kavi::test::leArquivo(numeric / "siope.csv");
            // The demo's largest amount, beyond 10^15.
            EXPECT_NE(texto.find(";1234567890123457,00;"), std::string::npos);
            // Sums of DOUBLE PRECISION amounts and our own merges leave no binary noise.
            const std::string despesa = kavi::test::leArquivo(numeric / "ARQ2016/IMPORTAR_DESPESA_SIOPE.XML");
            EXPECT_NE(despesa.find("VALOR1=\"711817.65\""), std::string::npos);
            EXPECT_EQ(despesa.find("711817.6499999999"), std::string::npos);
        }
    }
}

// Caminho_Base_Dados as users write it (without its final separator; on Windows in the
// long-path form too): the run reads and writes the same year folder, to the same bytes.
TEST(Gerador, EveryFormOfTheDataFolderGivesTheSameFiles) {
    std::string referencia[std::size(kArquivos)];
    for (const auto forma : {kavi::test::FormaCaminho::ComSeparador, kavi::test::FormaCaminho::SemSeparador,
                             kavi::test::FormaCaminho::Longo}) {
        SCOPED_TRACE(kavi::test::chavesLocais("dados", forma));
        kavi::test::TempDir t;
        kavi::test::makeDemo(t.path());
        kavi::test::escreveIni(t.path(), forma);
        const Execucao e = gera(t.path(), {"--relatorios", "nao"});
        ASSERT_EQ(e.codigo, 0) << e.saida;
        for (std::size_t i = 0; i < std::size(kArquivos); ++i) {
            const std::string a = kavi::test::leArquivo(t / kArquivos[i]);
            if (forma == kavi::test::FormaCaminho::ComSeparador) {
                EXPECT_GT(a.size(), 1000u) << kArquivos[i];
                referencia[i] = a;
            }
            EXPECT_TRUE(a == referencia[i]) << kArquivos[i];
        }
    }
}

TEST(Gerador, TheSeparatorAskedForHoldsUnderABrazilianLocaleWithPdfReports) {
    if (const auto motivo = kavi::test::semLocalesPosix()) GTEST_SKIP() << *motivo;
    const auto locais = kavi::test::pastaLocalePtBr();
    ASSERT_TRUE(locais) << "localedef cannot build pt_BR.UTF-8 here";
    kavi::test::TempDir c, br;
    kavi::test::makeDemo(c.path());
    kavi::test::makeDemo(br.path());
    const kavi::test::Variaveis brasil = {
        {"LOCPATH", locais->string()}, {"LANG", "pt_BR.UTF-8"}, {"LC_ALL", "pt_BR.UTF-8"}, {"QT_QPA_PLATFORM", "offscreen"}};

    const Execucao emC = gera(c.path(), {"--relatorios", "nao", "--separador", "."}, {{"LANG", "C"}, {"LC_ALL", "C"}});
    ASSERT_EQ(emC.codigo, 0) << emC.saida;
    const Execucao emBr = gera(br.path(), {"--relatorios", "pdf", "--separador", "."}, brasil);
    if (emBr.codigo == 2 && emBr.saida.find("PDF") != std::string::npos) GTEST_SKIP() << "built without Qt";
    ASSERT_EQ(emBr.codigo, 0) << emBr.saida;
    EXPECT_TRUE(fs::exists(br / "ARQ2016" / "REC_NAO_CSV_SIOPE.PDF"));

    // Every line's amounts with points, and every file as in the C locale.
    std::istringstream linhas(kavi::test::leArquivo(br / "siope.csv"));
    int n = 0;
    for (std::string l; std::getline(linhas, l); ++n) {
        std::size_t campo = 0, inicio = 0;
        for (std::size_t p = 0; p <= l.size(); ++p) {
            if (p < l.size() && l[p] != ';') continue;
            const std::string v = l.substr(inicio, p - inicio);
            if (campo++ >= 5) {
                const std::string valor = !v.empty() && v.back() == '\r' ? v.substr(0, v.size() - 1) : v;
                EXPECT_EQ(valor.find(','), std::string::npos) << l;
                EXPECT_EQ(valor.size() > 3 ? valor[valor.size() - 3] : ' ', '.') << l;
            }
            inicio = p + 1;
        }
    }
    EXPECT_GT(n, 100);
    for (const char* arq : kArquivos) EXPECT_TRUE(kavi::test::leArquivo(c / arq) == kavi::test::leArquivo(br / arq)) << arq;

    // Without --separador, the environment's settings: a comma, also with the reports on.
    const Execucao regional = gera(br.path(), {"--relatorios", "pdf"}, brasil);
    ASSERT_EQ(regional.codigo, 0) << regional.saida;
    EXPECT_NE(kavi::test::leArquivo(br / "siope.csv").find(";1234567890123457,00;"), std::string::npos);
}
