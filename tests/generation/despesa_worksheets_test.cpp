// The worksheet fillers on small fixtures: the merge rule, FUNDEB with its completion,
// the own-resources splits, the linked-resource passes, the education-salary
// worksheet, and the section's text lines and not-imported file.
#include <algorithm>

#include "core/Cp1252.h"
#include "generation/Templates.h"
#include "generation/expense/ComandosDespesa.h"
#include "generation/despesa_base.h"

using namespace kavi;
using namespace kavi::generation;
using namespace kavi::generation::despesa;
using kavi::test::Ficha;
using kavi::test::Receita;

namespace {

// Sorts a copy, so row lists compare without depending on output order.
std::vector<std::string> ordenadas(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// "PLANILHA|CODIGO" of every row.
std::vector<std::string> codigos(const std::vector<std::string>& linhas) {
    std::vector<std::string> r;
    for (const auto& l : linhas) {
        // Fields are '|'-separated; keeps the first (worksheet) and third (code) and drops the
        // second, so "32|361|X|FM|..." becomes "32|X". Each line needs at least three separators.
        const auto a = l.find('|'), b = l.find('|', a + 1), c = l.find('|', b + 1);
        r.push_back(l.substr(0, a) + "|" + l.substr(b + 1, c - b - 1));
    }
    return ordenadas(r);
}

// Account codes built by test::conta from dotted text; the tests below compare output rows against
// them.
const std::string X = test::conta("3.1.90.11.00"), Y = test::conta("3.1.90.13.00"), W = test::conta("3.1.90.04.00"),
                  Z = test::conta("3.1.90.16.00");

}  // namespace

// csv starts empty with a change log; res always holds one row, replaced by linhaRes, and pares
// pairs res columns 1 and 2 with csv columns 1 and 2. With no row index mescla adds a row and
// calls identifica; with index 0 it merges into that row without it, which is why identificadas
// ends at 1 after three merges.
TEST(DespesaMescla, SumsIntoTheMatchedRowAndCountsNullsAsZero) {
    Dataset csv({Field::text("CODIGO", 20), Field::float64("VALOR1"), Field::float64("VALOR2")}, "cdsGERAR_CSV");
    csv.setChangeLog(true);
    Dataset res({Field::text("CODIGO", 20), Field::float64("A"), Field::float64("B")});
    auto linhaRes = [&res](Value c, Value a, Value b) {
        res.clearRows();
        res.insert();
        res.set(0, std::move(c));
        res.set(1, std::move(a));
        res.set(2, std::move(b));
        res.post();
    };
    const std::vector<Par> pares{{1, 1}, {2, 2}};
    int identificadas = 0;
    auto identifica = [&](Dataset& d) {
        ++identificadas;
        d.set(0, res.get(0));
    };

    linhaRes("C1", Value(), Value());  // all null: a new row of zeros
    mescla(csv, std::nullopt, res, pares, identifica);
    EXPECT_EQ(csv.get(1), Value(0.0));
    EXPECT_EQ(csv.get(2), Value(0.0));

    // Merging into row 0: 0 + 10.5 + 2.25 = 12.75 in the first value and 0 + null + 4.0 = 4.0 in
    // the second.
    linhaRes("C1", 10.5, Value());
    mescla(csv, std::size_t{0}, res, pares, identifica);
    linhaRes("C1", 2.25, 4.0);
    mescla(csv, std::size_t{0}, res, pares, identifica);
    EXPECT_EQ(identificadas, 1);
    ASSERT_EQ(csv.recordCount(), 1u);
    EXPECT_EQ(csv.get(1), Value(12.75));
    EXPECT_EQ(csv.get(2), Value(4.0));

    // A null import field takes the value as it comes.
    Dataset vazio({Field::text("CODIGO", 20), Field::float64("VALOR1"), Field::float64("VALOR2")});
    // A row whose value fields are still null: the incoming 7.0 is taken as it comes and the
    // incoming null becomes 0.0.
    vazio.insert();
    vazio.set(0, "C2");
    vazio.post();
    linhaRes("C2", 7.0, Value());
    mescla(vazio, std::size_t{0}, res, pares, identifica);
    EXPECT_EQ(vazio.get(1), Value(7.0));
    EXPECT_EQ(vazio.get(2), Value(0.0));
}

// Fixture used as it is; each test fills it with prepara, runs gera with its own calls and reads
// the rows back with linhas.
class DespesaPlanilhas : public test::DespesaBase {};

TEST_F(DespesaPlanilhas, FundebKeepsTypesApartAndCompletesFmRows) {
    const std::string p333 = test::conta("3.3.90.30.00"), p332 = test::conta("3.2.90.21.00"),
                      o333 = test::conta("3.3.90.39.00");
    // Ficha fields as used here: number, account, subfunction, type, linked-resource code, the
    // first amount, the amount repeated in the next three columns, and next year's budget when
    // given. Only subfunction 361 is asked for, so ficha 8 is left out.
    prepara({
        {1, "3.1.90.11.00", "361", "FM", "102001", 1000, 100, 700},
        {2, "3.1.90.11.00", "361", "FO", "102001", 500, 50, 300},
        {3, "3.3.90.30.00", "361", "FM", "102001", 200, 20, 90},  // "333": no current-year amounts
        {4, "3.1.90.13.00", "361", "FO", "102001", 400, 40},      // two FO records, no FM
        {5, "3.1.90.13.00", "361", "FO", "102001", 600, 60, 80},
        {6, "3.2.90.21.00", "361", "FO", "102001", 10, 1},        // "332": no zero row
        {7, "3.3.90.39.00", "361", "FO", "102001", 10, 2},        // "333": no zero row
        {8, "3.1.90.16.00", "362", "FO", "102001", 10, 2},        // another subfunction
    });
    // Fills worksheet 32 for types FM and FO under function 12 and subfunction 361, with no mark
    // column.
    EXPECT_EQ(gera([](GeracaoDespesa& d) { d.PREENCHE_DESPESA("V", "32", std::nullopt, "'FM','FO'", "12", "361", ""); }),
              GeracaoAnual::Resultado::Gerado);

    const auto r = linhas();
    ASSERT_EQ(r.size(), 8u);
    // The code under both types: two rows; the next-year budget of both goes to the first stored.
    const std::string fm = "32|361|" + X + "|FM|1000.00|100.00|100.00|100.00|", fo = "32|361|" + X + "|FO|500.00|50.00|50.00|50.00|";
    EXPECT_TRUE((r[0] == fm + "1000.00" && r[1] == fo + "-") || (r[0] == fo + "1000.00" && r[1] == fm + "-")) << r[0] << "\n" << r[1];
    // Fichas 4 and 5 merge into one FO row for Y (400 + 600, 40 + 60, next year 80). Two zero FM
    // rows for Y follow, while the 332 and 333 FO accounts get none; the 333 FM ficha shows only
    // next year's 90.
    const std::vector<std::string> resto(r.begin() + 2, r.end());
    EXPECT_EQ(resto, (std::vector<std::string>{
                         "32|361|" + Y + "|FO|1000.00|100.00|100.00|100.00|80.00",
                         "32|361|" + p332 + "|FO|10.00|1.00|1.00|1.00|-",
                         "32|361|" + o333 + "|FO|10.00|2.00|2.00|2.00|-",
                         "32|361|" + Y + "|FM|0.00|0.00|0.00|0.00|-",
                         "32|361|" + Y + "|FM|0.00|0.00|0.00|0.00|-",
                         "32|361|" + p333 + "|-|-|-|-|-|90.00",
                     }));
}

// Fields nine and ten are the two marks. Under 367 the type decides: EF lands in 618, EI in 713
// and NV in both; under 365 a ficha with neither mark is dropped and one with both appears twice.
// ED fichas and the ficha without a linked-resource code yield nothing.
TEST_F(DespesaPlanilhas, OwnResourcesSplitByMarksAndTypes) {
    const std::string S = "'S'", N = "'N'";
    Ficha f[] = {
        {10, "3.1.90.11.00", "365", "EI", "101001", 100, 10, -1, S, N},
        {11, "3.1.90.13.00", "365", "EF", "101001", 100, 20, -1, N, S},
        {12, "3.1.90.04.00", "365", "NV", "101001", 100, 30, -1, S, S},  // both marks: both worksheets
        {13, "3.1.90.16.00", "365", "EI", "101001", 100, 40, -1, N, N},  // neither mark: neither
        {14, "3.1.90.11.00", "367", "EF", "101001", 100, 50},
        {15, "3.1.90.13.00", "367", "EI", "101001", 100, 60},
        {16, "3.1.90.04.00", "367", "NV", "101001", 100, 70},  // in both 367 worksheets
        {17, "3.1.90.16.00", "367", "ED", "201001", 100, 80},  // ED: never own resources
        {18, "3.1.90.13.00", "361", "ED", "101001", 100, 90},
        {19, "3.1.90.16.00", "361", "EI", "101001", 100, 90},
        {20, "3.1.90.11.00", "361", "EI", "", 100, 90},         // no linked-resource code: never taken
    };
    prepara(std::vector<Ficha>(std::begin(f), std::end(f)));
    // Runs every own-resources call, each with its worksheet, types, subfunction and mark column.
    gera([](GeracaoDespesa& d) {
        for (const ChamadaPropria& c : CHAMADAS_PROPRIAS)
            d.PREENCHE_DESPESA("V", c.planilha, std::nullopt, c.tipo, "12", c.subfuncao, c.filtro365);
    });
    EXPECT_EQ(codigos(linhas()), ordenadas({"712|" + X, "712|" + W, "11|" + Y, "11|" + W, "618|" + X, "618|" + W,
                                            "713|" + Y, "713|" + W, "7|" + Z}));
}

TEST_F(DespesaPlanilhas, LinkedResourcesFollowTheChosenGroups) {
    // Revenue kinds tie revenue codes to resources; fichas 1 to 3 use resources of group 2, ficha
    // 4 one of group 3 and ficha 5 a FUNDEB type.
    const std::vector<Receita> receitas{
        {1, "1721.35.02.00.00", "Transferencias Diretas do FNDE - PDDE", "201002"},
        {2, "1325.01.05.05.00", "Remuneracao de Depositos - Convenio", "203002"},
        {3, "1722.99.00.00.00", "Outras Transferencias do Estado - Transporte Escolar", "205001"},  // first alternative
        {4, "2421.02.00.00.00", "Transferencias de Convenios do Estado", "301001"},
    };
    const std::vector<Ficha> fichas{
        {1, "3.1.90.11.00", "361", "ED", "201002", 100, 10, 15},
        {2, "3.1.90.13.00", "361", "ED", "203002", 100, 20},
        {3, "3.1.90.04.00", "361", "ED", "205001", 100, 30},
        {4, "3.1.90.16.00", "361", "ED", "301001", 100, 40},
        {5, "3.1.90.11.00", "361", "FO", "201002", 100, 50},  // FUNDEB types never
    };
    // Each case stores a group choice and lists the rows expected. As the cases show, the stored
    // text is taken in whole three-character groups: '201203' picks 201 and 203, the trailing 5 of
    // '2012035' is dropped, and NULL, '' or '20' fall back to every group beginning with 2.
    const struct {
        const char* armazenado;
        std::vector<std::string> esperado;
    } casos[] = {
        {"NULL", {"372|" + X, "372|" + Y, "372|" + W}},  // default: groups beginning with 2
        {"''", {"372|" + X, "372|" + Y, "372|" + W}},
        {"'20'", {"372|" + X, "372|" + Y, "372|" + W}},  // no whole group: the default
        {"'201203'", {"372|" + X, "372|" + Y}},          // 205 not chosen, even through the first alternative
        {"'2012035'", {"372|" + X, "372|" + Y}},
        {"'205'", {"372|" + W}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.armazenado);
        prepara(fichas, receitas, c.armazenado);
        EXPECT_EQ(gera([](GeracaoDespesa& d) {
                      // The stored choice becomes the inclusion SQL for first passes; second
                      // passes use SQL_OUTRAS_RECEITAS and SQL_EXCLUSAO_SEGUNDA instead.
                      const std::string inclusao = sqlInclusao(d.condicaoGruposSeguinte());
                      for (const ChamadaVinculada& v : CHAMADAS_VINCULADAS)
                          d.PREENCHE_DESPESA_VICULADA("V", v.planilha, std::nullopt,
                                                      v.segundaPassagem ? SQL_OUTRAS_RECEITAS : inclusao, v.subfuncao,
                                                      v.segundaPassagem ? SQL_EXCLUSAO_SEGUNDA : "", v.filtro365);
                  }),
                  GeracaoAnual::Resultado::Gerado);
        EXPECT_EQ(codigos(linhas()), ordenadas(c.esperado));
        // Whenever X is chosen its row carries ficha 1's amounts unchanged, including next year's
        // 15.
        for (const auto& l : linhas())
            if (l.find(X) != std::string::npos) {
                EXPECT_EQ(l, "372|361|" + X + "|-|100.00|10.00|10.00|10.00|15.00");
            }
    }
}

// Subfunctions 361 and 362 fold into one 361 row for account A: 100 + 200 = 300, 10 + 20 = 30,
// next year 50 + 60 = 110. Under 365 ficha 24 counts once and ficha 25 twice, so 5 + 7 + 7 = 19,
// with 0.00 first and '-' for next year where both gave -1.
TEST_F(DespesaPlanilhas, EducationSalaryAddsSubfunctionsIntoOneRow) {
    const std::string S = "'S'", N = "'N'", A = test::conta("3.3.90.30.00"), B = test::conta("3.3.90.39.00");
    prepara(
        {
            {20, "3.3.90.30.00", "361", "EF", "201001", 100, 10, 50},
            {21, "3.3.90.30.00", "362", "EI", "201001", 200, 20, 60},
            {22, "3.3.90.30.00", "364", "EF", "201001", 300, 40, 70},  // not an education-salary subfunction
            {23, "3.3.90.30.00", "361", "NV", "201001", 400, 80},      // NV: not taken
            {24, "3.3.90.39.00", "365", "EI", "201001", -1, 5, -1, S, N},
            {25, "3.3.90.39.00", "365", "EI", "201001", -1, 7, -1, S, S},  // both marks: counted twice
            {26, "3.3.90.36.00", "361", "ED", "201002", 100, 9},          // another resource
        },
        {{1, "1721.35.01.00.00", "Transferencia do Salario-Educacao", "201001"}});
    // Every salary call writes PLANILHA_SALARIO with the salary-education SQL, differing only in
    // subfunction and mark column.
    gera([](GeracaoDespesa& d) {
        for (const ChamadaSalario& c : CHAMADAS_SALARIO)
            d.PREENCHE_DESPESA_QSE_OP("V", PLANILHA_SALARIO, std::nullopt, SQL_SALARIO_EDUCACAO, c.subfuncao, c.filtro365);
    });
    EXPECT_EQ(linhas(), (std::vector<std::string>{"218|361|" + A + "|-|300.00|30.00|30.00|30.00|110.00",
                                                  "218|365|" + B + "|-|0.00|19.00|19.00|19.00|-"}));
}

TEST_F(DespesaPlanilhas, SectionWritesOrderedLinesAndTheNotImportedFile) {
    // A template of our own: X an account (under a longer code), Y a title, the rest absent.
    {
        Dataset t({Field::fixedText("TIPO", 30), Field::fixedText("CODIGO", 30), Field::fixedText("DESCRICAO", 255),
                   Field::fixedText("CHAVE", 30), Field::fixedText("TAG", 30)});
        for (const auto& [codigo, chave] : std::vector<std::pair<std::string, Value>>{{X + "01", "#1"}, {Y, "N"}, {"3", Value()}}) {
            t.insert();
            t.set("CODIGO", codigo);
            t.set("CHAVE", chave);
            t.post();
        }
        datapacket::save(t, (dir_ / "QUADREL" / "SIOPE_DESPESA_2016.XML").string());
    }
    const std::string O = test::conta("3.3.90.39.00");
    prepara({
        {30, "3.1.90.11.00", "242", "EI", "101001", 100, 10, -1, "'N'", "'N'", -1334.5},  // VALOR1 -1234.5
        {31, "3.1.90.11.00", "361", "EI", "101001", -1, 1},
        {32, "3.1.90.13.00", "365", "EF", "101001", -1, 2, -1, "'N'", "'S'"},
        {33, "3.1.90.13.00", "367", "FO", "102001", -1, 3},
        {34, "3.3.90.39.00", "361", "EI", "101001", -1, 0, 77},
    });
    // Queues a yes answer for the question the generation asks.
    ui_.respostas = {true};
    EXPECT_EQ(gera(), GeracaoAnual::Resultado::Gerado);

    const std::string texto = lerArquivo(painel_.edCaminho);
    // Expected lines are converted from UTF-8 to CP1252 and end in CRLF, as the file is written.
    auto linha = [](const std::string& s) { return *cp1252::fromUtf8(s) + "\r\n"; };
    // Lines come ordered by worksheet as text, so 11 and 129 precede 664 and 7; amounts use a
    // comma and two decimals, and accounts appear in dotted form.
    EXPECT_EQ(texto, linha("V;1;11;3.31.90.13.00.00;Obrigações Patronais;0,00;2,00;2,00;2,00;0,00") +
                         linha("V;1;129;3.31.90.13.00.00;Obrigações Patronais;0,00;0,00;0,00;0,00;0,00") +
                         linha("V;1;129;3.31.90.13.00.00;Obrigações Patronais;0,00;3,00;3,00;3,00;0,00") +
                         linha("V;1;664;3.31.90.11.00.00;Vencimentos e Vantagens Fixas - Pessoal Civil;1234,50;10,00;10,00;10,00;0,00") +
                         linha("V;1;7;3.31.90.11.00.00;Vencimentos e Vantagens Fixas - Pessoal Civil;0,00;1,00;1,00;1,00;0,00") +
                         linha("V;1;7;3.33.90.39.00.00;Outros Serviços de Terceiros - Pessoa Jurídica;0,00;0,00;0,00;0,00;77,00"));

    // Read here as worksheet, code, subfunction, group caption and amount: the Y rows, a title in
    // the template, and the O row, absent from it, are also written to this file.
    const Dataset nao = datapacket::load(dados("DEP_NAO_CSV_SIOPE.XML").string());
    std::vector<std::string> r;
    for (std::size_t i = 0; i < nao.recordCount(); ++i) {
        const auto& v = nao.records()[nao.viewRecord(i)].values;
        r.push_back(v[2].asText() + "|" + v[4].asText() + "|" + v[6].asText() + "|" + v[7].asText() + "|" + v[12].asText());
    }
    const std::string g = "|DESPESAS PRÓPRIAS CUSTEADAS COM IMPOSTOS E TRANSFERÊNCIA|";
    // Copied as they stand: a null amount stays null.
    EXPECT_EQ(r, (std::vector<std::string>{"11|" + Y + "|365" + g, "129|" + Y + "|367" + g + "", "129|" + Y + "|367" + g + "",
                                           "7|" + O + "|361" + g + "77"}));
    // One not-imported report of the expense kind is raised, holding the same four rows.
    ASSERT_EQ(relatorios_.size(), 1u);
    EXPECT_EQ(relatorios_[0].tipo, RelatorioNaoImportado::Tipo::Despesa);
    EXPECT_EQ(relatorios_[0].linhas.size(), 4u);

    ASSERT_EQ(painel_.linhas.size(), 5u);
    const std::vector<std::pair<std::string, std::string>> passos{
        {"Desp. Próprias Custeadas C/ Impostos e Transf. - Exercício 2016", "4"},
        {"FUNDEB - Exercício 2016 / 2017", "6"},
        {"Despesas Custeadas C/ Recurso Vinculado - Exercício 2016 / 2017", "6"},
        {"Salário Educação - Exercício 2016 / 2017", "6"},
        {"Gerando o Arquivo CVS da Despesa", "6"},
    };
    // Each of the five panel rows shows a step caption, 1, and the listed count, date and 0
    // sub-items.
    for (std::size_t i = 0; i < passos.size(); ++i)
        EXPECT_EQ(painel_.linhas[i], (LinhaStatus{passos[i].first, 1, {passos[i].second, "03/05/2016", "0"}}));
}
