// The text line's formats, the regional separators, and the not-imported report model.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "generation/ArquivoTexto.h"
#include "generation/Regional.h"
#include "generation/RelatorioNaoImportado.h"
#include "support/Locale.h"
#include "support/Sistema.h"

using namespace kavi;
using namespace kavi::generation;

TEST(LinhaTexto, CodesAmountsAndSeparators) {
    // Only an eleven-digit code is split 1-2-2-2-2-2 with dots; the nine- and twelve-digit codes
    // come back unchanged.
    EXPECT_EQ(codigoPontuado("41112020000"), "4.11.12.02.00.00");
    EXPECT_EQ(codigoPontuado("411120200"), "411120200");
    EXPECT_EQ(codigoPontuado("411120200001"), "411120200001");

    const Regional virgula = Regional::comDecimal(','), ponto = Regional::comDecimal('.');
    // The expected strings fix the rounding to two places: 0.125 becomes 0,13, 999.995 carries
    // into 1000,00, and -0.001 prints as 0,00 with no sign.
    const std::tuple<double, const char*, const char*, const char*> casos[] = {
        // value, "#0.00" comma, "#0.00" point, "#,0.00;-#,0.00" comma
        {-1234.5, "1234,50", "1234.50", "-1.234,50"},
        {0, "0,00", "0.00", "0,00"},
        {0.05, "0,05", "0.05", "0,05"},
        {0.125, "0,13", "0.13", "0,13"},
        {1234567.891, "1234567,89", "1234567.89", "1.234.567,89"},
        {-0.001, "0,00", "0.00", "0,00"},
        {999.995, "1000,00", "1000.00", "1.000,00"},
    };
    for (auto [v, abs, absPonto, milhar] : casos) {
        SCOPED_TRACE(v);
        // formataAbsoluto drops the sign (-1234.5 gives 1234,50) and never groups thousands;
        // formataMilhar keeps the sign and groups by threes with the regional thousands mark.
        EXPECT_EQ(formataAbsoluto(v, virgula), abs);
        EXPECT_EQ(formataAbsoluto(v, ponto), absPonto);
        EXPECT_EQ(formataMilhar(v, virgula), milhar);
    }
    // With a point as decimal mark, the thousands mark becomes a comma.
    EXPECT_EQ(formataMilhar(-1234567.5, ponto), "-1,234,567.50");

    CamposLinha c{"V", "1", "1", "49721010000", " \tDedução FUNDEB \r", {-12.5, 0, 3}};
    // Fields are joined by semicolons, the code is dotted, blanks, tab and carriage return are
    // trimmed from the description, and each value goes through formataAbsoluto, so -12.5 becomes
    // 12,50.
    EXPECT_EQ(linhaTexto(c, virgula), "V;1;1;4.97.21.01.00.00;Dedução FUNDEB;12,50;0,00;3,00");
}

TEST(LinhaTexto, RegionalSettingsComeFromTheLocale) {
    // Skipped, with the helper's reason, where POSIX locales cannot be used here.
    if (const auto motivo = test::semLocalesPosix()) GTEST_SKIP() << *motivo;
    const char* antigos[] = {"LOCPATH", "LC_ALL", "LC_NUMERIC", "LANG"};
    std::vector<std::pair<std::string, std::optional<std::string>>> guardados;
    // Records each variable or its absence, so that the loop at the end restores the environment
    // for later tests.
    for (const char* n : antigos) guardados.emplace_back(n, std::getenv(n) ? std::optional<std::string>(std::getenv(n)) : std::nullopt);

    // With LC_ALL and LC_NUMERIC unset, LANG decides; the C locale gives a point decimal and comma
    // thousands.
    test::defineVariavel("LC_ALL", std::nullopt);
    test::defineVariavel("LC_NUMERIC", std::nullopt);
    test::defineVariavel("LANG", "C");
    EXPECT_EQ(Regional::doSistema().decimal, '.');
    EXPECT_EQ(Regional::doSistema().milhar, ',');
    // pt_BR comes from a folder that the helper provides through LOCPATH, so the case does not
    // depend on the locales installed on the machine.
    if (const auto locais = test::pastaLocalePtBr()) {
        test::defineVariavel("LOCPATH", locais->string());
        test::defineVariavel("LC_NUMERIC", "pt_BR.UTF-8");
        const Regional r = Regional::doSistema();
        EXPECT_EQ(r.decimal, ',');
        EXPECT_EQ(r.milhar, '.');
        test::defineVariavel("LC_ALL", "C");  // LC_ALL wins over LC_NUMERIC
        EXPECT_EQ(Regional::doSistema().decimal, '.');
    } else {
        ADD_FAILURE() << "localedef cannot build pt_BR here";
    }
    // The program's own locale stays as it was.
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "C");
    for (const auto& [n, v] : guardados) test::defineVariavel(n, v);
}

namespace {
// VALOR2 is the negation of VALOR1 and VALOR3 is always 1, so group totals can be worked by hand;
// a null group leaves GRUPO null, and rows are sorted by CODIGO.
Dataset naoImportados(const std::vector<std::tuple<const char*, const char*, Value, double>>& linhas) {
    Dataset ds({Field::text("CODIGO", 20), Field::text("DESCRICAO", 80), Field::text("GRUPO", 3), Field::text("NOME_GRUPO", 80),
                Field::float64("VALOR1"), Field::float64("VALOR2"), Field::float64("VALOR3")});
    for (const auto& [codigo, grupo, nome, v] : linhas) {
        ds.insert();
        ds.set("CODIGO", codigo);
        ds.set("DESCRICAO", std::string("Receita ") + codigo);
        ds.set("GRUPO", grupo ? Value(grupo) : Value());
        ds.set("NOME_GRUPO", nome);
        ds.set("VALOR1", v);
        ds.set("VALOR2", -v);
        ds.set("VALOR3", 1.0);
        ds.post();
    }
    ds.setOrder({"CODIGO"});
    return ds;
}
}  // namespace

TEST(RelatorioModelo, GroupsStartAtEveryChangeInCodeOrder) {
    // A deduction code sorts between two current-revenue codes; a code without group.
    const Dataset ds = naoImportados({{"41100000000", "1", "RECEITAS CORRENTES", 10},
                                      {"41150000000", "9", "DEDUÇÕES DA RECEITA CORRENTE", -4},
                                      {"41200000000", "1", "RECEITAS CORRENTES", 2.5},
                                      {"41300000000", "1", "RECEITAS CORRENTES", 0.25},
                                      {"43000000000", nullptr, Value(), 7}});
    const auto r = RelatorioNaoImportado::receita(ds, 2016, "Prefeitura");
    // The first two revenue columns carry the given year and the third carries the next year.
    EXPECT_EQ(r.colunas[0].titulo, "Previsão Atualizada 2016");
    EXPECT_EQ(r.colunas[1].titulo, "Receitas Realizadas 2016");
    EXPECT_EQ(r.colunas[2].titulo, "Receitas Orçadas 2017");
    // Groups break at each change of GRUPO in code order, not once per distinct GRUPO: 41150000000
    // (group 9) sorts between group-1 codes, so group 1 appears twice and there are four groups.
    ASSERT_EQ(r.grupos.size(), 4u);
    struct G {
        std::string grupo;
        std::size_t primeira, quantidade;
        double t1, t2, t3;
    };
    // Third group: rows 2 and 3, totals 2.5+0.25=2.75, -2.75 and 1+1=2; the null GRUPO becomes the
    // empty group name.
    const G esperado[] = {{"1", 0, 1, 10, -10, 1}, {"9", 1, 1, -4, 4, 1}, {"1", 2, 2, 2.75, -2.75, 2}, {"", 4, 1, 7, -7, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.grupos[i].grupo, esperado[i].grupo);
        EXPECT_EQ(r.grupos[i].primeira, esperado[i].primeira);
        EXPECT_EQ(r.grupos[i].quantidade, esperado[i].quantidade);
        EXPECT_EQ(r.grupos[i].totais, (std::vector<double>{esperado[i].t1, esperado[i].t2, esperado[i].t3}));
    }
    EXPECT_EQ(r.grupos[3].nomeGrupo, "");
    EXPECT_EQ(r.linhas[2].codigo, "41200000000");  // code order
}

TEST(RelatorioModelo, ExpenseYearsAndOuterGroupBreaks) {
    Dataset ds({Field::text("CODIGO", 20), Field::text("DESCRICAO", 80), Field::text("GRUPO", 3), Field::text("NOME_GRUPO", 80),
                Field::float64("VALOR1"), Field::float64("VALOR2"), Field::float64("VALOR3"), Field::float64("VALOR4"),
                Field::float64("VALOR5")});
    // GRUPO stays 361 throughout, yet NOME_GRUPO changes from A to B, and that change alone starts
    // a second group.
    for (auto [g, n] : {std::pair{"361", "A"}, {"361", "B"}, {"361", "B"}}) {
        ds.insert();
        ds.set("GRUPO", g);
        ds.set("NOME_GRUPO", n);
        ds.set("VALOR5", 2.0);
        ds.post();
    }
    const auto r = RelatorioNaoImportado::despesa(ds, 2016, "");
    std::vector<std::string> anos;
    for (const auto& c : r.colunas) anos.push_back(c.ano);
    // An expense report has five columns: four in the given year and the fifth in the next.
    EXPECT_EQ(anos, (std::vector<std::string>{"2016", "2016", "2016", "2016", "2017"}));
    ASSERT_EQ(r.grupos.size(), 2u);
    // The second group holds both B rows, so VALOR5 totals 2+2=4; unset values count as 0 in
    // totals but stay empty on the row itself.
    EXPECT_EQ(r.grupos[1].totais, (std::vector<double>{0, 0, 0, 0, 4}));
    EXPECT_FALSE(r.linhas[0].valores[0].has_value());
}

TEST(RelatorioModelo, PagesKeepAGroupWithItsRowsWhenItFits) {
    // Page: header 10, footer 10, 100 high: 80 for bands. Group header 10, row 10.
    std::vector<std::tuple<const char*, const char*, Value, double>> linhas;
    const char* codigos[] = {"a1", "a2", "a3", "a4", "a5", "b1", "b2", "b3", "c01", "c02", "c03", "c04", "c05", "c06", "c07",
                             "c08", "c09", "c10"};
    for (const char* c : codigos) linhas.emplace_back(c, c[0] == 'a' ? "1" : c[0] == 'b' ? "2" : "7", Value("x"), 1.0);
    const auto r = RelatorioNaoImportado::receita(naoImportados(linhas), 2016, "");
    RelatorioNaoImportado::Alturas a{100, 10, 10, 10, 10};
    const auto p = r.pagina(a);
    // a: 6 bands on page 1; b (4 bands) does not fit the 2 left and goes whole to page 2;
    // c (11 bands) never fits one page: it starts under b and runs on.
    ASSERT_EQ(p.size(), 3u);
    // Group a is a header plus 5 rows, 6 bands using 60 of the 80 units; b's 4 bands need 40 of
    // the 20 left, so page 1 ends there.
    EXPECT_EQ(p[0].size(), 6u);
    EXPECT_EQ(p[1].front().tipo, RelatorioNaoImportado::Item::Tipo::CabecalhoGrupo);
    // Page 2: b's 4 bands (40) then c's header and 3 rows (40), filling 80; the first band sits at
    // y 10, just under the page header.
    EXPECT_EQ(p[1].size(), 8u);
    EXPECT_DOUBLE_EQ(p[1].front().y, 10);
    // The 7 rows left of c, with no repeated group header: c's 11 bands are 1 header plus 10 rows,
    // and 3 rows went to page 2.
    EXPECT_EQ(p[2].size(), 7u);
    // No band ends below 90, where the footer begins.
    for (const auto& pg : p) EXPECT_LE(pg.back().y + 10, 90.0);
    // A report without rows still produces one page.
    EXPECT_EQ(RelatorioNaoImportado::receita(naoImportados({}), 2016, "").pagina(a).size(), 1u);
}
