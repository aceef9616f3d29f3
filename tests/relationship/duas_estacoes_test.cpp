// Two stations on one real database, with the program's own transaction settings (read
// committed, record version, a bounded wait): another station holds an uncommitted update
// of a row, the editor's save waits on it, and either the other station commits and the
// server refuses the editor's update, or it never commits and the wait runs out. The
// program goes on, nothing is lost, and saving again works.
#include <chrono>
#include <future>

#include "BaseRelacionamento.h"
#include "core/Errors.h"
#include "db/Conexao.h"
#include "db/Transacao.h"
#include "support/OutraEstacao.h"

using namespace kavi;
using namespace kavi::relationship;

namespace {

using test::Fim;

class DuasEstacoes : public test::BaseRelacionamento {
protected:
    // The stored relation of the database row an update of the grid writes.
    struct Chave {
        std::string select;     // its key parameters in the update's order, after CONTA_SIOPE
        db::Parametros chave;
    };
    static Chave chaveDe(Modo modo, const GradeRelacionamento::Atualizacao& a) {
        static const char* const sqls[] = {"SELECT CONTA_SIOPE FROM RECDIS WHERE FICHA = ?",
                                           "SELECT CONTA_SIOPE FROM RECORC_DEDUCOES WHERE FICHA = ? AND CODRE_REF = ?",
                                           "SELECT CONTA_SIOPE FROM TABCATEC WHERE CATEC = ?"};
        Chave c{sqls[static_cast<int>(modo)], {}};
        const auto& p = a.parametros.posicionais();
        for (std::size_t i = 1; i < p.size(); ++i) c.chave.set(i - 1, p[i]);
        return c;
    }
    std::string gravado(const Chave& c) {
        Dataset d = outra_->con().query(c.select, c.chave);
        if (!d.first()) return "<sem linha>";
        return d.get(0).isNull() ? "<null>" : d.get(0).asText();
    }

    // The other station updates the row behind `a` and keeps its transaction open until
    // the editor's save waits on that row; then it commits. Returns how the save ended.
    Fim salvaContraOutraEstacao(const GradeRelacionamento::Atualizacao& a, const std::string& valorOutra) {
        db::Parametros p = a.parametros;
        p.set(0, Value(valorOutra));
        EXPECT_EQ(outra_->segura(a.sql, p), 1u);

        auto salvamento = test::salvaAoLado([this] { return editor->salvar(); });
        EXPECT_TRUE(outra_->esperaPeloBloqueio(salvamento)) << "the editor's save never waited on the other station's row";
        outra_->confirma();
        return salvamento.get();
    }

    // Changes rows `disputada` and `livre` (of different database rows) to the editor's
    // values; `ups[0]` is the update of `disputada`, the one the other station will hold.
    struct Disputa {
        std::vector<GradeRelacionamento::Atualizacao> ups;
        Chave chaveDisputada, chaveLivre;
        std::string livreAntes;  // what the free row's relation held before any save
    };
    void alteraDuas(Modo modo, GradeRelacionamento& g, std::size_t disputada, std::size_t livre, Disputa& d) {
        ASSERT_LT(livre, g.linhas());
        g.defineConta(disputada, "41111111111");
        g.defineConta(livre, "41222222222");
        d.ups = g.atualizacoes();
        ASSERT_EQ(d.ups.size(), 2u);
        if (d.ups[0].linhas.front() != disputada) std::swap(d.ups[0], d.ups[1]);
        d.chaveDisputada = chaveDe(modo, d.ups[0]);
        d.chaveLivre = chaveDe(modo, d.ups[1]);
        d.livreAntes = gravado(d.chaveLivre);
    }

    void SetUp() override {
        BaseRelacionamento::SetUp();
        outra_ = std::make_unique<test::OutraEstacao>(amb);
    }
    void TearDown() override {
        outra_.reset();
        BaseRelacionamento::TearDown();
    }

    std::unique_ptr<test::OutraEstacao> outra_;
};

TEST_F(DuasEstacoes, ARefusedSaveKeepsEveryRowPendingSaysWhichAndTheProgramGoesOn) {
    for (Modo modo : {Modo::Receita, Modo::Deducao, Modo::Despesa}) {
        SCOPED_TRACE(static_cast<int>(modo));
        auto& e = abre(modo);
        auto& g = e.grade();
        ASSERT_GE(g.linhas(), 2u);
        // Two changed database rows; the other station beats the editor on the first.
        const std::size_t disputada = 0;
        std::size_t livre = 1;
        while (livre < g.linhas() && g.codigo(livre) == g.codigo(disputada)) ++livre;
        Disputa d;
        ASSERT_NO_FATAL_FAILURE(alteraDuas(modo, g, disputada, livre, d));
        const std::size_t pendentes = g.pendentes();
        ui.caixas.clear();

        EXPECT_EQ(salvaContraOutraEstacao(d.ups[0], "OUTRA"), Fim::Recusou);
        EXPECT_EQ(g.pendentes(), pendentes);
        EXPECT_EQ(g.conta(disputada), "41111111111");
        EXPECT_EQ(gravado(d.chaveDisputada), "OUTRA");  // the other station's value stays
        EXPECT_EQ(gravado(d.chaveLivre), d.livreAntes);  // the editor's whole save rolled back
        ASSERT_EQ(ui.caixas.size(), 1u) << ui.caixas.back().texto;
        const std::string& m = ui.caixas[0].texto;
        EXPECT_EQ(ui.caixas[0].titulo, "Atenção");
        EXPECT_EQ(m.rfind("Outra estação alterou ao mesmo tempo o registro abaixo", 0), 0u) << m;
        auto nomeLinha = [&](std::size_t l) {
            const std::string codigo = g.codigo(l).substr(0, g.codigo(l).find_last_not_of(' ') + 1);
            return modo == Modo::Despesa ? "\rCategoria " + codigo + " - "
                                         : "\rFicha " + g.valor(l, 1).asText() + " - " + codigo + " - ";
        };
        EXPECT_NE(m.find(nomeLinha(disputada)), std::string::npos) << m;
        EXPECT_EQ(m.find(nomeLinha(livre)), std::string::npos) << "only the refused row is named: " << m;
        EXPECT_NE(m.find("todas continuam pendentes"), std::string::npos) << m;
        EXPECT_NE(m.find("recarregue a página"), std::string::npos) << m;
        EXPECT_NE(m.find("clique em \"Salvar\" novamente"), std::string::npos) << m;
        EXPECT_EQ(ui.aguardeMostrado, ui.aguardeEscondido);

        // Saving again writes the editor's changes over the other station's.
        ui.caixas.clear();
        EXPECT_TRUE(e.salvar());
        EXPECT_EQ(ui.textos(), std::vector<std::string>{texto::kSalvoAtual});
        EXPECT_EQ(g.pendentes(), 0u);
        EXPECT_EQ(gravado(d.chaveDisputada), "41111111111");
        EXPECT_EQ(gravado(d.chaveLivre), "41222222222");
    }
}

TEST_F(DuasEstacoes, AfterARefusalTheReloadedPageShowsTheOtherStationsValueAndSaves) {
    auto& e = abre(Modo::Receita);
    const std::size_t l = linha("1113.05.00.00.00");
    e.grade().defineConta(l, "41111111111");
    const auto up = e.grade().atualizacoes().at(0);
    const Chave chave = chaveDe(Modo::Receita, up);
    EXPECT_EQ(salvaContraOutraEstacao(up, "41990990005"), Fim::Recusou);

    // Reloading (the other year page and back, not saving) shows what the other station wrote.
    ui.respostas = {false};
    ASSERT_TRUE(e.mudaPagina(kPaginaSeguinte));
    ASSERT_TRUE(e.mudaPagina(kPaginaAtual));
    EXPECT_EQ(e.grade().pendentes(), 0u);
    EXPECT_EQ(conta("1113.05.00.00.00"), "41990990005");

    e.grade().atual = linha("1113.05.00.00.00");
    e.limpaCampo();
    ui.caixas.clear();
    EXPECT_TRUE(e.salvar());
    EXPECT_EQ(ui.textos(), std::vector<std::string>{texto::kSalvoAtual});
    EXPECT_EQ(gravado(chave), "<null>");
}

TEST_F(DuasEstacoes, ASaveGivesUpOnAStationThatNeverCommitsAndHoldsNoLockWhileItSaysSo) {
    test::defineChaveKavi(dir.path() / "KAVI.INI", "Tempo_Espera_Bloqueio", "1");
    auto& e = abre(Modo::Receita);
    auto& g = e.grade();
    const std::size_t disputada = linha("1113.05.00.00.00");
    std::size_t livre = 0;
    while (livre < g.linhas() && g.codigo(livre).rfind(g.codigo(disputada).substr(0, 4), 0) == 0) ++livre;
    Disputa d;
    ASSERT_NO_FATAL_FAILURE(alteraDuas(Modo::Receita, g, disputada, livre, d));
    const auto& ups = d.ups;

    test::OutraEstacao estacao(amb);
    db::Parametros p = ups[0].parametros;
    p.set(0, Value("OUTRA"));
    ASSERT_EQ(estacao.segura(ups[0].sql, p), 1u);
    // When each box appears, the editor must hold no lock: the free row is writable at once.
    db::Parametros pLivre = ups[1].parametros;
    pLivre.set(0, Value("TESTE"));
    std::vector<bool> livreAoMostrar;
    ui.aoMostrar = [&] { livreAoMostrar.push_back(estacao.atualizaSemEsperar(ups[1].sql, pLivre)); };
    ui.caixas.clear();

    auto salvamento = test::salvaAoLado([&e] { return e.salvar(); });
    // A guard against a wait without a limit, not a measure of time.
    const bool terminou = salvamento.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
    if (!terminou) estacao.desfaz();
    ASSERT_TRUE(terminou) << "the save is still waiting on the other station";
    EXPECT_EQ(salvamento.get(), Fim::Recusou);
    ui.aoMostrar = nullptr;

    EXPECT_EQ(ui.textosAguarde, std::vector<std::string>{db::textoEsperaEstacao(1)});
    EXPECT_EQ(ui.aguardeMostrado, ui.aguardeEscondido);
    ASSERT_EQ(ui.caixas.size(), 1u) << ui.caixas.back().texto;
    EXPECT_EQ(livreAoMostrar, std::vector<bool>{true});
    const std::string& m = ui.caixas[0].texto;
    EXPECT_EQ(m.rfind("Outra estação alterou ao mesmo tempo o registro abaixo", 0), 0u) << m;
    EXPECT_NE(m.find("Se a outra estação ainda estiver gravando, espere que ela termine."), std::string::npos) << m;
    EXPECT_NE(m.find("\rFicha " + g.valor(disputada, 1).asText() + " - 1113.05.00.00.00 - "), std::string::npos) << m;
    EXPECT_EQ(m.find("\rFicha " + g.valor(livre, 1).asText() + " - "), std::string::npos) << m;
    EXPECT_NE(m.find("todas continuam pendentes"), std::string::npos) << m;
    EXPECT_EQ(g.pendentes(), 2u);
    EXPECT_EQ(gravado(d.chaveLivre), d.livreAntes);

    // The other station finishes; saving again writes over it without waiting.
    estacao.confirma();
    EXPECT_EQ(gravado(d.chaveDisputada), "OUTRA");
    ui.caixas.clear();
    EXPECT_TRUE(e.salvar());
    EXPECT_EQ(ui.textos(), std::vector<std::string>{texto::kSalvoAtual});
    EXPECT_EQ(ui.textosAguarde.size(), 1u);
    EXPECT_EQ(gravado(d.chaveDisputada), "41111111111");
    EXPECT_EQ(gravado(d.chaveLivre), "41222222222");
}

}  // namespace
