// The expense section on the demo data: the import file against sums taken straight
// from the fixture's tables, and the file kept in memory against the file reloaded by
// every call, save by save.
#include <cmath>
#include <map>

#include "generation/expense/ComandosDespesa.h"
#include "generation/despesa_base.h"

using namespace kavi;
using namespace kavi::generation;
using namespace kavi::generation::despesa;

namespace {

// Demo-data fixture: after the base setup it sets painel_.chReceitas, so a run also writes the
// revenue lines that the first test's line count adds in before the expense rows.
class DespesaDemo : public test::DespesaBase {
public:
    void SetUp() override {
        DespesaBase::SetUp();
        painel_.chReceitas = true;
    }
};

// The demo's linked-resource codes that the linked revenue kinds use (from its revenue
// catalogue): own-resources and FUNDEB worksheets leave them out.
const char* const kVinculados = "'201002','201004','203001','203002','205001'";

}  // namespace

TEST_F(DespesaDemo, ImportFileHoldsTheTablesSums) {
    // Per worksheet and code: committed in the year and next year's budget, summed from
    // the postings and budget lines, without the procedure or the program's statements.
    std::string atual, seguinte;
    // Joins query parts with UNION ALL, putting the separator only between parts, so the first
    // part goes in bare and the text stays one compound query.
    auto uniao = [](std::string& s, const std::string& parte) { s += (s.empty() ? "" : " UNION ALL ") + parte; };
    // Builds the WHERE tail with a leading space: function 12, the subfunction, the type list, the
    // mark column equal to 'S' only when a mark is named, and the resource test vin applied to
    // VINGRUPO || VINCODIGO, such as NOT IN (...) or = '201001'.
    auto filtro = [](const std::string& sub, const std::string& tipos, const std::string& marca, const std::string& vin) {
        return " D.FUNCAO = '12' AND D.SUBFUNCAO = '" + sub + "' AND D.TIPO IN (" + tipos + ")" +
               (marca.empty() ? "" : " AND D." + marca + " = 'S'") + " AND (D.VINGRUPO || D.VINCODIGO) " + vin;
    };
    // Adds one part per worksheet to each query: committed amounts from EMPENHO for fichas with
    // EXTRA = 'N', and next year's DOTAC from DESORC with EXTRA <> 'S'. FUNDEB leaves out
    // current-year FM rows whose account starts with 333. For next year only the first D.FUNCAO,
    // eight characters, becomes O.FUNCAO; the other filter columns stay on the ficha.
    auto soma = [&](const std::string& planilha, const std::string& f, bool fundeb) {
        uniao(atual, "SELECT '" + planilha + "' AS P, T.CONTA_SIOPE AS C, E.VALOR AS V FROM DESDIS D JOIN TABCATEC T ON "
                     "T.CATEC = D.CATEC JOIN EMPENHO E ON E.FICHA = D.FICHA WHERE D.EXTRA = 'N' AND" + f +
                     (fundeb ? " AND NOT (D.TIPO = 'FM' AND T.CONTA_SIOPE STARTING WITH '333')" : ""));
        uniao(seguinte, "SELECT '" + planilha + "' AS P, T.CONTA_SIOPE AS C, O.DOTAC AS V FROM DESORC O JOIN DESDIS D ON "
                        "D.FICHA = O.FICHA JOIN TABCATEC T ON T.CATEC = O.CATEC WHERE D.EXTRA <> 'S' AND" +
                        std::string(f).replace(f.find("D.FUNCAO"), 8, "O.FUNCAO"));
    };
    const std::string fora = "NOT IN (" + std::string(kVinculados) + ")";
    for (const auto& c : CHAMADAS_PROPRIAS) soma(c.planilha, filtro(c.subfuncao, c.tipo, c.filtro365, fora), false);
    for (const auto& c : CHAMADAS_FUNDEB) soma(c.planilha, filtro(c.subfuncao, TIPOS_FUNDEB, c.filtro365, fora), true);
    // Salary rows all go under worksheet 218. The current year takes only fichas linked to 201001,
    // while next year takes any ficha with a link and requires 201001 on the budget line.
    for (const auto& c : CHAMADAS_SALARIO) {
        uniao(atual, "SELECT '218' AS P, T.CONTA_SIOPE AS C, E.VALOR AS V FROM DESDIS D JOIN TABCATEC T ON T.CATEC = "
                     "D.CATEC JOIN EMPENHO E ON E.FICHA = D.FICHA WHERE D.EXTRA = 'N' AND" +
                     filtro(c.subfuncao, "'EF','EI','ED'", c.filtro365, "= '201001'"));
        // Next year: the budget line's own link decides.
        std::string f = filtro(c.subfuncao, "'EF','EI','ED'", c.filtro365, "IS NOT NULL");
        uniao(seguinte, "SELECT '218' AS P, T.CONTA_SIOPE AS C, O.DOTAC AS V FROM DESORC O JOIN DESDIS D ON D.FICHA = "
                        "O.FICHA JOIN TABCATEC T ON T.CATEC = O.CATEC WHERE D.EXTRA <> 'S' AND (O.VINGRUPO || O.VINCODIGO) "
                        "= '201001' AND" + f);
    }
    // Keyed by worksheet and code: first is the current-year sum from the 2016 database, second
    // next year's from the 2017 one; a key met by only one query keeps 0.0 on the other side.
    std::map<std::pair<std::string, std::string>, std::pair<double, double>> esperado;
    for (const auto& r : test::isqlRows(db(2016), "SELECT P, C, SUM(V) AS V FROM (" + atual + ") GROUP BY 1, 2;"))
        esperado[{r.at("P"), r.at("C")}].first = std::strtod(r.at("V").c_str(), nullptr);
    for (const auto& r : test::isqlRows(db(2017), "SELECT P, C, SUM(V) AS V FROM (" + seguinte + ") GROUP BY 1, 2;"))
        esperado[{r.at("P"), r.at("C")}].second = std::strtod(r.at("V").c_str(), nullptr);
    // Keeps the comparisons below from passing on an almost empty result.
    ASSERT_GT(esperado.size(), 40u);

    EXPECT_EQ(gera(), GeracaoAnual::Resultado::Gerado);
    EXPECT_EQ(ui_.caixas.back().texto, "Arquivos Gerados Com Sucesso!");

    const Dataset csv = datapacket::load(dados("IMPORTAR_DESPESA_SIOPE.XML").string());
    std::map<std::pair<std::string, std::string>, std::pair<double, double>> lido;
    std::size_t vinculadas = 0;
    // Columns 2, 4, 8 and 11 are read as worksheet, code, current-year and next-year amounts; rows
    // of the six listed worksheets have no counterpart in the queries above, so they are only
    // counted.
    for (std::size_t i = 0; i < csv.recordCount(); ++i) {
        const auto& v = csv.records()[csv.viewRecord(i)].values;
        const std::string p = v[2].asText();
        if (p == "372" || p == "383" || p == "394" || p == "685" || p == "747" || p == "416") {
            ++vinculadas;
            continue;
        }
        auto& s = lido[{p, v[4].asText()}];
        s.first += v[8].asDouble();
        s.second += v[11].asDouble();
    }
    EXPECT_GT(vinculadas, 0u);
    for (const auto& [chave, valores] : lido) {
        SCOPED_TRACE(chave.first + " " + chave.second);
        // A code the queries never produced is compared with zeros; the loop after this one checks
        // the other direction, so both key sets must match within half a cent.
        const auto e = esperado.count(chave) ? esperado.at(chave) : std::pair<double, double>{};
        EXPECT_NEAR(valores.first, e.first, 0.005);
        EXPECT_NEAR(valores.second, e.second, 0.005);
    }
    for (const auto& [chave, valores] : esperado) EXPECT_TRUE(lido.count(chave)) << chave.first << " " << chave.second;

    // One text line per import row, after the revenue lines.
    const std::string texto = lerArquivo(painel_.edCaminho);
    std::size_t linhas = 0;
    // Counts CRLF-terminated lines: the revenue count shown in the panel's third row plus one line
    // per import record.
    for (std::size_t p = 0; (p = texto.find("\r\n", p)) != std::string::npos; p += 2) ++linhas;
    EXPECT_EQ(linhas, std::stoul(painel_.linhas[2].subItens.at(0)) + csv.recordCount());
    EXPECT_EQ(painel_.linhas.back().subItens.at(0), std::to_string(csv.recordCount()));
    EXPECT_EQ(painel_.todosPos, 0);
    EXPECT_EQ(ui_.aguardeMostrado, ui_.aguardeEscondido);
}

// Runs generation once per file mode, with aoSalvar_ copying the import file after every save into
// that mode's list, so both runs must save equally often with the same content each time and end
// with the same text file.
TEST_F(DespesaDemo, FileInMemoryEqualsTheFileReloadedByEveryCall) {
    std::vector<std::string> salvos[2];
    std::string textos[2];
    const ModoArquivo modos[] = {ModoArquivo::Recarrega, ModoArquivo::Memoria};
    for (int m = 0; m < 2; ++m) {
        aoSalvar_ = [&, m] { salvos[m].push_back(lerArquivo(dados("IMPORTAR_DESPESA_SIOPE.XML"))); };
        EXPECT_EQ(gera({}, modos[m]), GeracaoAnual::Resultado::Gerado);
        textos[m] = lerArquivo(painel_.edCaminho);
    }
    ASSERT_GT(salvos[0].size(), 50u);
    ASSERT_EQ(salvos[0].size(), salvos[1].size());
    for (std::size_t i = 0; i < salvos[0].size(); ++i) ASSERT_EQ(salvos[0][i], salvos[1][i]) << "save " << i;
    // The last save must still carry a CHANGE_LOG attribute beginning with the checked text.
    EXPECT_NE(salvos[0].back().find("CHANGE_LOG=\"1 0 4 "), std::string::npos);
    EXPECT_EQ(textos[0], textos[1]);
}
