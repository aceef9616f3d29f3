// Values of a real installation that a run cannot use: each stops it with a message that
// names the value, before anything is written where it does not belong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "common/InteracaoGravada.h"
#include "core/Errors.h"
#include "platform/Plataforma.h"
#include "db/Tdm.h"
#include "generation/GeracaoAnual.h"
#include "generation/ParametrosSiope.h"
#include "relationship/EditorRelacionamento.h"
#include "support/Demo.h"
#include "support/Isql.h"
#include "support/TempDir.h"

using namespace kavi;
using namespace kavi::generation;
namespace fs = std::filesystem;

namespace {

// Fixture: each test starts from a new demo installation in its own temporary folder, with an
// empty "saida" folder for the text file; the program folder is given with a final separator.
class Instalacao : public ::testing::Test {
public:
    void SetUp() override {
        test::makeDemo(dir_.path());
        fs::create_directories(dir_ / "saida");
        amb_.pastaPrograma = dir_.str() + "/";
    }
    // Resets the panel and the recorded message boxes, so each case of a loop starts alike: text
    // file under saida, a fixed entity name, expenses unchecked.
    void prepara() {
        painel_ = PainelMemoria();
        painel_.edCaminho = (dir_ / "saida" / "siope.csv").string();
        painel_.lblNome = "Prefeitura Municipal";
        painel_.chDespesas = false;
        ui_.caixas.clear();
    }
    // A new Tdm and run on each call, with today's date fixed by the hook and a comma as the
    // decimal mark.
    GeracaoAnual::Resultado gera() {
        db::Tdm dm(amb_, ui_);
        GeracaoAnual::Ganchos g;
        g.hoje = [] { return Date{2016, 5, 3}; };
        GeracaoAnual run(dm, ui_, painel_, Regional::comDecimal(','), g);
        return run.btnGeraArqClick();
    }
    // Nothing of a run reached the data folder or the text file.
    void nadaGravado() {
        EXPECT_FALSE(fs::exists(dir_ / "ARQ2016" / "IMPORTAR_RECEITA_SIOPE.XML"));
        EXPECT_FALSE(fs::exists(plataforma::caminho(painel_.edCaminho)));
        EXPECT_TRUE(painel_.linhas.empty());
        // After a stop the generate button must be enabled again.
        EXPECT_TRUE(painel_.botaoHabilitado);
        // Every wait notice shown was hidden again: the two counts match.
        EXPECT_EQ(ui_.aguardeMostrado, ui_.aguardeEscondido);
    }

    test::TempDir dir_;
    config::Ambiente amb_;
    test::InteracaoGravada ui_;
    PainelMemoria painel_;
};

TEST_F(Instalacao, AnoThatIsNoYearIsNamedWithItsFile) {
    const std::string ini = test::leArquivo(dir_ / "KAVI.INI");
    // Letters, empty, two digits, a letter O for a zero, five digits: each must be refused.
    for (const char* ano : {"abc", "", "16", "2O16", "20166"}) {
        SCOPED_TRACE(ano);
        std::string outro = ini;
        // Eight characters is the length of "Ano=2016", so only that key's value changes.
        outro.replace(outro.find("Ano=2016"), 8, std::string("Ano=") + ano);
        std::ofstream(dir_ / "KAVI.INI", std::ios::binary | std::ios::trunc) << outro;
        prepara();
        try {
            gera();
            ADD_FAILURE() << "the run went on";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), "A chave Ano do arquivo " + dir_.str() + "/KAVI.INI não é um ano: \"" + ano +
                                                 "\".\rInforme nela o ano do exercício com quatro dígitos, por exemplo "
                                                 "Ano=2016.");
        }
        // No parameter file appears under a folder named after the bad value, such as ARQabc.
        EXPECT_FALSE(fs::exists(dir_ / (std::string("ARQ") + ano) / "SIOPEKAVI.INI"));
        nadaGravado();
    }
}

TEST_F(Instalacao, ParameterValuesWindows1252CannotHoldStopWithTheFieldAndTheCharacter) {
    struct Caso {
        std::function<void(Instalacao&)> muda;
        std::string inicio, caractere;
        Controle foco;
    };
    // Each case changes one panel value and gives the message start, the character or break named,
    // and the control that must take the focus.
    const Caso casos[] = {
        {[](Instalacao& t) {
             const fs::path pasta = t.dir_ / "saida" / plataforma::caminho("Łódź");
             fs::create_directories(pasta);
             t.painel_.edCaminho = plataforma::texto(pasta / "siope.csv");
         },
         "O caminho do arquivo texto (campo \"Salvo Arquivos em\", CAMINHO) contém o caractere ",
         "\"Ł\" (U+0141)", Controle::Caminho},
        {[](Instalacao& t) { t.painel_.lblNome = "Prefeitura de Kraków – ₽"; },
         "O nome da entidade (NOME) contém o caractere ", "\"₽\" (U+20BD)", Controle::Empresa},
        {[](Instalacao& t) { t.painel_.lblNome = "Prefeitura\r\n[KAVI]"; }, "O nome da entidade (NOME) contém ",
         "uma quebra de linha", Controle::Empresa},
    };
    const fs::path parametros = dir_ / "ARQ2016" / ParametrosSiope::kArquivo;
    // A parameter file exists beforehand, so each stopped run can be checked to leave its bytes as
    // they were.
    ParametrosSiope{"", "Anterior", "12 - Dezembro", "/anterior.csv"}.gravar((dir_ / "ARQ2016").string());
    const std::string antes = test::leArquivo(parametros);
    for (const Caso& c : casos) {
        prepara();
        c.muda(*this);
        SCOPED_TRACE(c.caractere);
        EXPECT_EQ(gera(), GeracaoAnual::Resultado::Parada);
        ASSERT_EQ(ui_.caixas.size(), 1u);
        EXPECT_EQ(ui_.caixas[0].titulo, "Atenção");
        const std::string& m = ui_.caixas[0].texto;
        // rfind at position 0 checks only that the message begins with this text; what follows the
        // carriage return is not compared.
        EXPECT_EQ(m.rfind(c.inicio + c.caractere + ", que não pode ser gravado no arquivo " + parametros.string() +
                              " (Windows-1252).\r",
                          0),
                  0u)
            << m;
        // Exactly one focus request, to the field holding the value.
        EXPECT_EQ(painel_.focos, std::vector<Controle>{c.foco});
        EXPECT_EQ(test::leArquivo(parametros), antes);
        nadaGravado();
    }
}

TEST_F(Instalacao, NullMexerFailsAsAMissingNumberInTheRunAndTheEditor) {
    // Every CADCLI row gets a null MEXER.
    test::isql(test::demoDb(dir_.path(), 2016), "UPDATE CADCLI SET MEXER = NULL;");
    prepara();
    try {
        gera();
        ADD_FAILURE() << "the run went on with no year";
    } catch (const ConversionError& e) {
        // The null year fails as an empty string converted to an integer.
        EXPECT_EQ(std::string(e.what()), "'' is not a valid integer value");
    }
    nadaGravado();

    // The relationship editor on the same databases must refuse the null year too, when its form
    // is shown.
    db::Tdm dm(amb_, ui_);
    relationship::EditorRelacionamento editor(dm, ui_, relationship::Modo::Receita, errors::ConsultasAtualizacao{});
    EXPECT_THROW(editor.FormShow(), ConversionError);
}

}  // namespace
