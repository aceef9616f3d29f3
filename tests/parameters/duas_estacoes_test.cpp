// The two parameter windows' saves against another station on the same database: the
// other station holds an uncommitted update of a row the save writes and either commits
// while the save waits (the server refuses the save) or never commits (the wait runs
// out). Either way the save names what was refused in Portuguese, keeps what the person
// chose, holds no lock while its message is shown, and the program goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "common/InteracaoGravada.h"
#include "core/Errors.h"
#include "db/Conexao.h"
#include "db/Transacao.h"
#include "parameters/ClassificacaoInfantil.h"
#include "parameters/GruposVinculo.h"
#include "support/Demo.h"
#include "support/OutraEstacao.h"
#include "support/TempDir.h"

using namespace kavi;
using namespace kavi::parameters;
using Coluna = ClassificacaoInfantil::Coluna;

namespace {

using test::Fim;
enum class Outra { ConfirmaDuranteAEspera, NuncaConfirma };

class DuasEstacoesParametros : public ::testing::TestWithParam<Outra> {
protected:
    void SetUp() override {
        test::makeDemo(dir.path(), 1, 1, true);
        amb.pastaPrograma = dir.str() + "/";
        // Short where the other station never commits, so that the case ends soon; long
        // where it commits during the wait, so that a busy machine still commits in time.
        test::defineChaveKavi(dir.path() / "KAVI.INI", "Tempo_Espera_Bloqueio",
                              GetParam() == Outra::NuncaConfirma ? "1" : "60");
        conexao = std::make_unique<db::Conexao>(amb, ui, db::Exercicio::Atual);
        estacao = std::make_unique<test::OutraEstacao>(amb);
    }
    void TearDown() override {
        estacao.reset();
        conexao.reset();
    }

    // Runs the save while the other station holds its row, as the case says; then the
    // other station has finished (committed) in both cases.
    template <class F>
    Fim salvaContraOutra(F&& salva) {
        auto f = test::salvaAoLado([&salva] { return salva(); });
        if (GetParam() == Outra::ConfirmaDuranteAEspera) {
            EXPECT_TRUE(estacao->esperaPeloBloqueio(f)) << "the save never waited on the other station's row";
            estacao->confirma();
        }
        // A guard against a wait without a limit, not a measure of time.
        const bool terminou = f.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
        if (!terminou) estacao->desfaz();
        EXPECT_TRUE(terminou) << "the save is still waiting on the other station";
        const Fim fim = f.get();
        estacao->confirma();
        return fim;
    }
    std::string valor(const std::string& sql, const db::Parametros& p = {}) {
        Dataset d = estacao->con().query(sql, p);
        if (!d.first()) return "<sem linha>";
        return d.get(0).isNull() ? "<null>" : d.get(0).asText();
    }

    test::TempDir dir;
    config::Ambiente amb;
    test::InteracaoGravada ui;
    std::unique_ptr<db::Conexao> conexao;
    std::unique_ptr<test::OutraEstacao> estacao;
};

std::string textoDe(const ClassificacaoInfantil& c, std::size_t linha, const char* campo) {
    return c.dados().records()[linha].values[static_cast<std::size_t>(c.dados().field(campo))].asText();
}

TEST_P(DuasEstacoesParametros, ClassificationKeepsEveryMarkPendingNamesTheRecordAndGoesOn) {
    ClassificacaoInfantil c(*conexao, ui, {});
    c.abrir();
    ASSERT_GE(c.linhas(), 2u);
    const std::string f0 = textoDe(c, 0, "FICHA"), f1 = textoDe(c, 1, "FICHA");
    const Value ficha0 = c.dados().records()[0].values[static_cast<std::size_t>(c.dados().field("FICHA"))];
    const Value v1 = c.dados().records()[1].values[static_cast<std::size_t>(c.dados().field("FICHA"))];
    const std::string lerFicha = "SELECT COALESCE(EDCRECHE, '-') || COALESCE(EDPREESCOLA, '-') FROM DESDIS WHERE FICHA = ?";
    const std::string f1Antes = valor(lerFicha, {v1});
    c.alterna(0, Coluna::PreEscola);
    c.alterna(1, Coluna::Creche);
    const std::string m0 = c.valor(0, Coluna::Creche).asText() + c.valor(0, Coluna::PreEscola).asText();
    const std::string m1 = c.valor(1, Coluna::Creche).asText() + c.valor(1, Coluna::PreEscola).asText();
    ASSERT_EQ(estacao->segura("UPDATE DESDIS SET EDCRECHE = 'X', EDPREESCOLA = 'X' WHERE FICHA = ?",
                              {ficha0}),
              1u);
    std::vector<bool> livreAoMostrar;
    ui.aoMostrar = [&] {
        livreAoMostrar.push_back(
            estacao->atualizaSemEsperar("UPDATE DESDIS SET EDCRECHE = 'T' WHERE FICHA = ?", {v1}));
    };

    EXPECT_EQ(salvaContraOutra([&c] { return c.salvar(); }), Fim::Recusou);
    ui.aoMostrar = nullptr;
    ASSERT_EQ(ui.caixas.size(), 1u) << ui.caixas.back().texto;
    EXPECT_EQ(livreAoMostrar, std::vector<bool>{true});
    const std::string& m = ui.caixas[0].texto;
    EXPECT_EQ(ui.caixas[0].titulo, "Atenção");
    EXPECT_EQ(m.rfind("Outra estação alterou ao mesmo tempo a ficha abaixo, e a gravação foi recusada:\r", 0), 0u) << m;
    EXPECT_NE(m.find("\rFicha " + f0 + " - "), std::string::npos) << m;
    EXPECT_EQ(m.find("\rFicha " + f1 + " - "), std::string::npos) << "only the refused record is named: " << m;
    EXPECT_NE(m.find("todas continuam pendentes"), std::string::npos) << m;
    EXPECT_EQ(c.pendentes(), 2u);
    EXPECT_EQ(c.valor(0, Coluna::Creche).asText() + c.valor(0, Coluna::PreEscola).asText(), m0);
    EXPECT_EQ(valor(lerFicha, {ficha0}), "XX");  // the other station's marks
    EXPECT_EQ(valor(lerFicha, {v1}), f1Antes);  // nothing of this save

    // "Confirmar" again writes this station's marks over the other's.
    ui.caixas.clear();
    EXPECT_TRUE(c.salvar());
    EXPECT_TRUE(ui.caixas.empty());
    EXPECT_EQ(valor(lerFicha, {ficha0}), m0);
    EXPECT_EQ(valor(lerFicha, {v1}), m1);
}

TEST_P(DuasEstacoesParametros, GroupChoiceAndErasingAreRefusedInPortugueseAndKeepTheChoice) {
    for (const bool apagando : {false, true}) {
        SCOPED_TRACE(apagando ? "apagar" : "salvar");
        GruposVinculo g(*conexao, ui);
        g.carregar();
        ASSERT_GE(g.itens().size(), 2u);
        g.marca(1, true);
        const std::string escolha = g.itens()[1].codigo();
        ASSERT_EQ(estacao->segura("UPDATE CADCLI SET SIOPE_VINCULO = 'XYZ'"), 1u);
        std::vector<bool> livreAoMostrar;
        ui.aoMostrar = [&] {
            livreAoMostrar.push_back(estacao->atualizaSemEsperar("UPDATE CADCLI SET SIOPE_VINCULO = 'T'"));
        };
        ui.caixas.clear();

        EXPECT_EQ(salvaContraOutra([&] { return apagando ? g.apagar() : g.salvar(); }), Fim::Recusou);
        ui.aoMostrar = nullptr;
        ASSERT_EQ(ui.caixas.size(), 1u) << ui.caixas.back().texto;
        // The entity's one row: free when the box appears unless the other station still holds it.
        if (GetParam() == Outra::ConfirmaDuranteAEspera) {
            EXPECT_EQ(livreAoMostrar, std::vector<bool>{true});
        }
        const std::string& m = ui.caixas[0].texto;
        EXPECT_EQ(ui.caixas[0].titulo, "Atenção");
        EXPECT_EQ(m.rfind("Outra estação alterou ao mesmo tempo a escolha dos grupos de vínculos da entidade", 0), 0u)
            << m;
        EXPECT_NE(m.find(apagando ? "\"Apagar Itens Selecionados\" novamente" : "\"Salvar\" novamente"),
                  std::string::npos)
            << m;
        for (const char* ingles : {"deadlock", "update conflicts", "lock time-out", "concurrent"})
            EXPECT_EQ(m.find(ingles), std::string::npos) << m;
        EXPECT_TRUE(g.itens()[1].marcado);  // the choice on screen stays
        EXPECT_EQ(valor("SELECT SIOPE_VINCULO FROM CADCLI"), "XYZ");

        ui.caixas.clear();
        EXPECT_TRUE(apagando ? g.apagar() : g.salvar());
        EXPECT_EQ(valor("SELECT COALESCE(SIOPE_VINCULO, '<nulo>') FROM CADCLI"), apagando ? "<nulo>" : escolha);
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, DuasEstacoesParametros,
                         ::testing::Values(Outra::ConfirmaDuranteAEspera, Outra::NuncaConfirma),
                         [](const auto& i) {
                             return i.param == Outra::ConfirmaDuranteAEspera ? std::string("OutraConfirma")
                                                                             : std::string("OutraNuncaConfirma");
                         });

}  // namespace
