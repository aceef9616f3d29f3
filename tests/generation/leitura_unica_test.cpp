// A run reads one state of each database: what another station commits while it runs
// waits for the next run.
#include "db/Transacao.h"
#include "generation/despesa_base.h"

using namespace kavi;
using namespace kavi::generation;
using kavi::test::Ficha;

namespace {

class LeituraUnica : public test::DespesaBase {
public:
    std::string arquivos() const {
        return lerArquivo(dados("IMPORTAR_DESPESA_SIOPE.XML")) + "\n--\n" + lerArquivo(dados("DEP_NAO_CSV_SIOPE.XML")) +
               "\n--\n" + lerArquivo(painel_.edCaminho);
    }
};

}  // namespace

TEST_F(LeituraUnica, AChangeCommittedBetweenTwoStepsWaitsForTheNextRun) {
    prepara({
        {1, "3.1.90.11.00", "242", "EI", "101001", 1000, 100, 700},  // the first worksheet: its save is the moment
        {2, "3.1.90.13.00", "361", "FO", "101001", 500, 50, 300},    // FUNDEB, a later step, both years
    });
    auto fundeb = [this] {
        for (const std::string& l : linhas("32"))
            if (l.find("|FO|") != std::string::npos) return l;
        return std::string();
    };
    const std::string linha = "32|361|" + test::conta("3.1.90.13.00") + "|FO|500.00|";
    ASSERT_EQ(gera(), GeracaoAnual::Resultado::Gerado);
    const std::string sozinha = arquivos();
    ASSERT_EQ(fundeb(), linha + "50.00|50.00|50.00|300.00");

    // Another station, on attachments of its own, commits to both years after the run's
    // first worksheet was saved, a step before the FUNDEB worksheet is read.
    config::Ambiente amb;
    amb.pastaPrograma = dir_.str() + "/";
    test::InteracaoGravada outraUi;
    db::Tdm outra(amb, outraUi);
    int salvos = 0;
    aoSalvar_ = [&] {
        if (++salvos != 1) return;
        ASSERT_EQ(painel_.linhas.back().titulo.rfind("Desp. Próprias", 0), 0u);
        for (db::Conexao* c : {&outra.conexao(), &outra.conexaoSeg()}) {
            db::Transacao t(*c);
            c->execute(c == &outra.conexao() ? "UPDATE EMPENHO SET VALOR = 999 WHERE FICHA = 2"
                                             : "UPDATE DESORC SET DOTAC = 333 WHERE FICHA = 2");
            t.commit();
        }
    };
    ASSERT_EQ(gera(), GeracaoAnual::Resultado::Gerado);
    ASSERT_GT(salvos, 1);
    EXPECT_EQ(fundeb(), linha + "50.00|50.00|50.00|300.00");
    EXPECT_TRUE(arquivos() == sozinha) << "the run saw a change committed after it began";
    EXPECT_TRUE(outraUi.caixas.empty());

    aoSalvar_ = nullptr;
    ASSERT_EQ(gera(), GeracaoAnual::Resultado::Gerado);
    EXPECT_EQ(fundeb(), linha + "999.00|50.00|50.00|333.00");
}
