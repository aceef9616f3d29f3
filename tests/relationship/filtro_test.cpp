// The editor's filtered views over a demo left incomplete: which rows each shows, and
// F2, clearing, saving and page changes working on the whole grid behind the view;
// finding a pending record's row.
#include <set>

#include "BaseRelacionamento.h"
#include "generation/GeracaoAnual.h"
#include "generation/Pendencias.h"

using namespace kavi;
using namespace kavi::relationship;
using Filtro = EditorRelacionamento::Filtro;

namespace {

class FiltroEditor : public test::BaseRelacionamento {
protected:
    void SetUp() override {
        BaseRelacionamento::SetUp();
        fecha();
        test::makeDemo(dir.path(), 1, 1, true);
        dm = std::make_unique<db::Tdm>(amb, ui);
    }
    std::vector<std::size_t> vista(const GradeRelacionamento& g) const {
        std::vector<std::size_t> v;
        for (std::size_t i = 0; i < g.linhasVista(); ++i) v.push_back(g.linhaDaVista(i));
        return v;
    }
    std::size_t linhaDaFicha(std::int64_t ficha) {
        const auto l = editor->grade().localiza(ficha, "");
        EXPECT_TRUE(l.has_value()) << ficha;
        return l.value_or(0);
    }
};

TEST_F(FiltroEditor, ViewsShowTheRowsWithoutCodeOrPaintedInvalidAndActionsReachHiddenRows) {
    // FICHA 2 holds a code the template does not take.
    sql("UPDATE RECDIS SET CONTA_SIOPE = '4999999999' WHERE FICHA = 2;");
    const std::size_t semCodigo2016 = std::stoul(valor(std::string(generation::GeracaoAnual::Q1) + ";"));
    const std::size_t semCodigo2017 = std::stoul(valor(std::string(generation::GeracaoAnual::Q1) + ";", 2017));
    ASSERT_GT(semCodigo2016, 1u);

    auto& e = abre(Modo::Receita);
    auto& g = e.grade();
    const std::size_t todas = g.linhas();
    const std::size_t invalida = linhaDaFicha(2);

    e.defineFiltro(Filtro::SemCodigo);
    ASSERT_TRUE(g.filtrada());
    EXPECT_EQ(g.linhasVista(), semCodigo2016) << "the rows the run's first check counts";
    for (std::size_t l : vista(g)) EXPECT_EQ(g.conta(l), "");
    EXPECT_EQ(g.posicaoNaVista(invalida).has_value() && g.linhaDaVista(*g.posicaoNaVista(invalida)) == invalida, false);

    e.defineFiltro(Filtro::Invalidos);
    auto invalidas = vista(g);
    EXPECT_GE(invalidas.size(), semCodigo2016 + 1);
    EXPECT_TRUE(std::binary_search(invalidas.begin(), invalidas.end(), invalida));
    for (std::size_t l = 0; l < todas; ++l)
        EXPECT_EQ(std::binary_search(invalidas.begin(), invalidas.end(), l), e.pinta(l, 0, false).fundo == cor::kContaInvalida);

    // F2 on a row of the view relates every row of its code, shown or not; the view
    // stays as it was taken until it is chosen again.
    e.defineFiltro(Filtro::SemCodigo);
    const auto semCodigo = vista(g);
    const std::size_t alvo = g.linhaDaVista(0);
    const std::string codigo = g.codigo(alvo);
    g.atual = alvo;
    seletor.escolha = "41112010000";
    e.teclaF2(seletor);
    const auto relacionadas = g.comPrefixo(codigo);
    for (std::size_t l : relacionadas) EXPECT_EQ(g.conta(l), "41112010000") << g.codigo(l);
    EXPECT_EQ(g.linhasVista(), semCodigo2016);
    // A change made on a hidden row (the import and the automatic run work on the whole grid).
    g.defineConta(invalida, "41112010000");
    const std::size_t pendentes = g.pendentes();
    EXPECT_GE(pendentes, 2u);

    ASSERT_TRUE(e.salvar());
    EXPECT_EQ(g.pendentes(), 0u);
    EXPECT_EQ(valor("SELECT CONTA_SIOPE FROM RECDIS WHERE FICHA = 2;"), "41112010000");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM RECDIS WHERE CONTA_SIOPE = '41112010000' AND CODRE STARTING WITH '" + codigo + "';"),
              std::to_string(relacionadas.size()));

    // Chosen again, the view leaves out what was related.
    auto quantas = [&](const std::vector<std::size_t>& v) {
        std::size_t n = 0;
        for (std::size_t l : relacionadas) n += std::binary_search(v.begin(), v.end(), l) ? 1 : 0;
        return n;
    };
    e.defineFiltro(Filtro::SemCodigo);
    EXPECT_EQ(g.linhasVista(), semCodigo.size() - quantas(semCodigo));
    e.defineFiltro(Filtro::Invalidos);
    EXPECT_EQ(g.linhasVista(), invalidas.size() - quantas(invalidas) - 1) << "FICHA 2 holds a valid code now";
    g.atual = invalida;
    g.atual = invalida;
    e.limpaCampo();
    EXPECT_EQ(g.conta(invalida), "");
    EXPECT_EQ(g.pendentes(), 1u);

    // The next-year page is filtered the same way when it loads.
    ASSERT_TRUE(e.mudaPagina(kPaginaSeguinte));  // the question is answered No: the change stays unsaved
    auto& seg = e.grade(kPaginaSeguinte);
    EXPECT_TRUE(seg.filtrada());
    e.defineFiltro(Filtro::SemCodigo);
    EXPECT_EQ(seg.linhasVista(), semCodigo2017);
}

TEST_F(FiltroEditor, AnEmptyViewIsAnEmptyGridForF2AndClearing) {
    sql("UPDATE RECDIS SET CONTA_SIOPE = '41112010000' WHERE CONTA_SIOPE IS NULL;");
    auto& e = abre(Modo::Receita);
    auto& g = e.grade();
    e.defineFiltro(Filtro::SemCodigo);
    ASSERT_EQ(g.linhasVista(), 0u);
    g.atual = 3;  // a row left selected before the view, now hidden
    const std::string antes = g.conta(3);
    seletor.escolha = "41990990001";
    e.teclaF2(seletor);
    EXPECT_EQ(seletor.abertas, 1);
    e.limpaCampo();
    EXPECT_EQ(g.pendentes(), 0u);
    EXPECT_EQ(g.conta(3), antes);
}

TEST_F(FiltroEditor, EveryPendingRecordIsFoundInItsModeAndPage) {
    std::vector<generation::Pendencia> pendentes;
    {
        pendentes = generation::pendencias::lista(*dm, 6);
        dm->conexao().fecha();
        dm->conexaoSeg().fecha();
    }
    ASSERT_FALSE(pendentes.empty());
    const Modo modos[] = {Modo::Receita, Modo::Receita, Modo::Despesa, Modo::Despesa, Modo::Deducao, Modo::Deducao};
    std::set<int> vistas;
    for (Modo modo : {Modo::Receita, Modo::Despesa, Modo::Deducao}) {
        auto& e = abre(modo);
        for (int pagina : {kPaginaAtual, kPaginaSeguinte}) {
            if (pagina == kPaginaSeguinte) {
                ASSERT_TRUE(e.mudaPagina(pagina));
            }
            for (const auto& p : pendentes) {
                if (modos[p.verificacao - 1] != modo || generation::pendencias::seguinte(p.verificacao) != (pagina == 1))
                    continue;
                vistas.insert(p.verificacao);
                const auto l = e.grade().localiza(p.ficha, p.chave);
                ASSERT_TRUE(l.has_value()) << p.verificacao << " " << p.ficha << " " << p.chave;
                EXPECT_EQ(e.grade().conta(*l), "");
                EXPECT_EQ(e.grade().valor(*l, 1).asInt(), p.ficha);
                EXPECT_EQ(e.grade().codigo(*l), p.verificacao <= 2 ? p.codigo : p.chave);
            }
        }
    }
    EXPECT_EQ(vistas, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
