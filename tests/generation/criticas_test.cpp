// The críticas of a run's files: the rules on each side of their boundaries, compared
// exactly; the current rows of the four files in the file's order, the CSV byte for byte
// (core and kavi-siope-gerar, its exit codes and its guard); and a run's críticas against
// an independent reading of the XML text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/Errors.h"
#include "datapacket/DataPacket.h"
#include "generation/CriticasGeracao.h"
#include "generation/ResumoGeracao.h"
#include "generation/gerador.h"
#include "generation/leitura_independente.h"
#include "generation/pacote.h"
#include "platform/Plataforma.h"
#include "support/Demo.h"
#include "support/TempDir.h"

using namespace kavi;
using namespace kavi::generation;
using namespace kavi::test;  // the files written and read by these tests
namespace fs = std::filesystem;

namespace {

using test::gerador;
// Turns a path into the string passed as a command-line argument to the generator.
std::string texto(const fs::path& p) { return plataforma::texto(p); }

// --- the rules

struct CasoRegra {
    // despesa selects the expense rules over all five amounts. Otherwise the revenue rules apply
    // to VALOR1..VALOR3, and deducao marks the row as a deduction.
    bool despesa, deducao;
    std::array<const char*, 5> valores;  // nullptr: null
    std::string esperado;                // "D2:12 D3:23": rule and the amounts it marks (1-based)
};

// Null pointers stay empty optionals. Each Quebra is written as its rule code, a colon and the
// 1-based positions whose destaque is set, joined by spaces: D2 marking amounts 1 and 2 gives
// "D2:12".
std::string quebras(const CasoRegra& c) {
    std::array<std::optional<std::string_view>, 5> v{};
    for (std::size_t k = 0; k < 5; ++k)
        if (c.valores[k]) v[k] = c.valores[k];
    std::string s;
    for (const Quebra& q : regrasQuebradas(c.despesa, c.deducao, v)) {
        if (!s.empty()) s += ' ';
        s += std::string(codigoRegra(q.regra)) + ':';
        for (std::size_t k = 0; k < 5; ++k)
            if (q.destaque[k]) s += static_cast<char>('1' + k);
    }
    return s;
}

// In the expense rules, D1 is any negative amount, and D2..D4 is a stage above the one before it,
// with both amounts marked. Amounts are compared as exact decimals, so "0.30000000000000001"
// breaks D2 against "0.3", "-0." is not negative, and "3.e-001" equals "0.3". In the revenue
// rules, R1 is a negative amount outside a deduction and R2 a positive one inside it. VALOR4 and
// VALOR5 are ignored for revenue.
TEST(CriticasGeracao, EachRuleBreaksOneCentOverItsBoundaryAndNotOnIt) {
    const CasoRegra casos[] = {
        // Expense: equal stages break nothing; one cent over does.
        {true, false, {"100.", "100.", "100.", "100.", "0."}, ""},
        {true, false, {"100.", "100.01", "100.01", "100.01", nullptr}, "D2:12"},
        {true, false, {"200.", "150.", "150.01", "150.", nullptr}, "D3:23"},
        {true, false, {"200.", "150.", "100.", "100.01", nullptr}, "D4:34"},
        {true, false, {nullptr, nullptr, nullptr, nullptr, "-0.01"}, "D1:5"},
        {true, false, {"-0.", "0.", "0.", "0.", "0."}, ""},  // minus zero is not below zero
        {true, false, {"-10.", "5.", "6.", "7.", "8."}, "D1:1 D2:12 D3:23 D4:34"},
        // A null compares with nothing: committed without an appropriation, paid with nothing liquidated.
        {true, false, {nullptr, "500.", nullptr, "300.", nullptr}, ""},
        // Exact: a double would hold both sides as the same number.
        {true, false, {"0.3", "0.30000000000000001", nullptr, nullptr, nullptr}, "D2:12"},
        {true, false, {"3.e-001", "0.3", "30e-2", "0.30", nullptr}, ""},
        {true, false, {"1.e+016", "10000000000000000.01", nullptr, nullptr, "-5.e-003"}, "D1:5 D2:12"},
        // Revenue: VALOR1..VALOR3 only; a deduction (group 9) may not be positive.
        {false, false, {"0.", "0.", "0.", nullptr, nullptr}, ""},
        {false, false, {"-0.01", "5.", nullptr, nullptr, nullptr}, "R1:1"},
        {false, false, {"1.", "2.", "3.", "-4.", "-5."}, ""},
        {false, true, {"-1234.5", "-0.05", "0.", nullptr, nullptr}, ""},
        {false, true, {nullptr, "0.01", "1.e-030", nullptr, nullptr}, "R2:23"},
        {false, true, {nullptr, nullptr, nullptr, nullptr, nullptr}, ""},
    };
    for (const auto& c : casos) {
        std::string v;
        // Collects the case's amounts, with "null" for missing ones, into the failure message.
        for (const char* x : c.valores) v += std::string(x ? x : "null") + " ";
        EXPECT_EQ(quebras(c), c.esperado) << (c.despesa ? "despesa " : c.deducao ? "dedução " : "receita ") << v;
    }
    // Only the first amount is set; a comma as the decimal separator is rejected with
    // ConversionError rather than read as a number.
    std::array<std::optional<std::string_view>, 5> invalido{std::string_view("12,5")};
    EXPECT_THROW(regrasQuebradas(true, false, invalido), ConversionError);
}

// --- a small data folder

std::vector<Field> camposDespesa() {
    // Expense rows carry five amounts. The revenue layouts start with PREFIXO and EMPRESA, and the
    // REC_NAO layout adds GRUPO and NOME_GRUPO with only three amounts.
    return {Field::text("PLANILHA", 6),   Field::text("SUBFUNCAO", 3), Field::text("CODIGO", 20),
            Field::text("DESCRICAO", 80), Field::float64("VALOR1"),    Field::float64("VALOR2"),
            Field::float64("VALOR3"),     Field::float64("VALOR4"),    Field::float64("VALOR5")};
}
std::vector<Field> camposReceita() {
    return {Field::text("PREFIXO", 2), Field::text("EMPRESA", 3),     Field::text("PLANILHA", 6),
            Field::text("CODIGO", 20), Field::text("DESCRICAO", 80), Field::float64("VALOR1"),
            Field::float64("VALOR2"),  Field::float64("VALOR3"),     Field::float64("VALOR4"),
            Field::float64("VALOR5")};
}
std::vector<Field> camposRecNao() {
    return {Field::text("PREFIXO", 2),     Field::text("EMPRESA", 3),  Field::text("PLANILHA", 6),
            Field::text("CODIGO", 20),     Field::text("DESCRICAO", 80), Field::text("GRUPO", 3),
            Field::text("NOME_GRUPO", 80), Field::float64("VALOR1"),   Field::float64("VALOR2"),
            Field::float64("VALOR3")};
}

// An amount's text in the file replaced by one that no double holds exactly.
void trocaTexto(const fs::path& arquivo, const std::string& de, const std::string& para) {
    // Replaces only the first occurrence and rewrites the file in binary. A failed ASSERT here
    // returns from this function only, not from the calling test.
    std::string bytes = test::leArquivo(arquivo);
    const auto p = bytes.find(de);
    ASSERT_NE(p, std::string::npos) << de;
    bytes.replace(p, de.size(), para);
    std::ofstream(arquivo, std::ios::binary) << bytes;
}

// A row for each rule on each side of its boundary, nulls, an edited row that breaks a
// rule only after the edit (it keeps its place) and one that broke it only before, a
// deleted row that breaks one, deductions, and groups as each revenue file gives them.
void pastaCriticas(const fs::path& pasta) {
    fs::create_directories(pasta);
    // Amounts left unset are absent from the Linha, so the row holds a null there.
    auto d = [](const char* p, const char* s, const char* c, const char* desc, std::array<std::optional<double>, 5> v) {
        Linha l{{"PLANILHA", p}, {"SUBFUNCAO", s}, {"CODIGO", c}, {"DESCRICAO", desc}};
        for (std::size_t k = 0; k < 5; ++k)
            if (v[k]) l["VALOR" + std::to_string(k + 1)] = *v[k];
        return l;
    };
    const auto n = std::nullopt;
    // Edit 2 sets Liquidação's VALOR3 to 150.01, so that row breaks D3 only after the edit. Edit 7
    // lowers Corrigida's VALOR2 to 1, so it no longer breaks D2. The deleted row "Apagada" would
    // break D1 but is not current, so neither it nor Corrigida appears in kCriticas.
    grava(pasta / "IMPORTAR_DESPESA_SIOPE.XML", camposDespesa(),
          {d("11", "361", "3319011", "Iguais", {100.0, 100.0, 100.0, 100.0, 0.0}),
           d("11", "361", "3319012", "Empenho", {100.0, 100.01, 100.01, 100.01, n}),
           d("11", "365", "3319013", "Liquidação", {200.0, 150.0, 150.0, n, n}),
           d("12", "361", "3319014", "Pagamento", {200.0, 150.0, 100.0, 100.01, n}),
           d("12", "361", "3319015", "Orçado", {n, n, n, n, -0.01}),
           d("12", "361", "3319016", "Nulos", {n, 500.0, n, 300.0, n}),
           d("13", "361", "3319017", "Todas", {-10.0, 5.0, 6.0, 7.0, 8.0}),
           d("13", "361", "3319018", "Corrigida", {1.0, 999.0, n, n, n})},
          {{2, {{"VALOR3", 150.01}}}, {7, {{"VALOR2", 1.0}}}},
          d("13", "361", "3319019", "Apagada", {-1.0, n, n, n, n}));
    // Planilha 189 with a negative appropriation breaks D1.
    grava(pasta / "DEP_NAO_CSV_SIOPE.XML", camposDespesa(),
          {d("189", "362", "3319011", "Dotação negativa", {-1234.5, n, n, n, n}),
           d("11", "361", "3339030", "Além do double", {0.3, 0.123, n, n, 0.7})});
    // The search text includes the attribute name and its quotes. After the swap, VALOR2 is above
    // VALOR1 (D2) and VALOR5 is negative (D1). The CSV shows the two cents-rounded values, "0.30"
    // and "-0.01".
    trocaTexto(pasta / "DEP_NAO_CSV_SIOPE.XML", "VALOR2=\"0.123\"", "VALOR2=\"0.30000000000000001\"");
    trocaTexto(pasta / "DEP_NAO_CSV_SIOPE.XML", "VALOR5=\"0.7\"", "VALOR5=\"-5.e-003\"");

    // Every revenue row gets the same PREFIXO, EMPRESA and PLANILHA; only the code, the
    // description and three amounts vary.
    auto r = [](const char* c, const char* desc, std::array<std::optional<double>, 3> v) {
        Linha l{{"PREFIXO", "V"}, {"EMPRESA", "1"}, {"PLANILHA", "1"}, {"CODIGO", c}, {"DESCRICAO", desc}};
        for (std::size_t k = 0; k < 3; ++k)
            if (v[k]) l["VALOR" + std::to_string(k + 1)] = *v[k];
        return l;
    };
    // In this file the group comes from the code's second digit. So "41112020001" falls in group 1
    // and breaks R1, "49000000001" falls in group 9 and its positive 0.01 breaks R2, and
    // "43000000000" has no group and breaks R1.
    grava(pasta / "IMPORTAR_RECEITA_SIOPE.XML", camposReceita(),
          {r("41112020000", "Zeros", {0.0, 0.0, 0.0}), r("41112020001", "Negativa", {-0.01, 5.0, n}),
           r("49000000000", "Dedução", {-1234.5, -0.05, 0.0}), r("49000000001", "Dedução positiva", {n, 0.01, n}),
           r("43000000000", "Sem grupo", {-5.0, n, n}), r("41112020002", "Nula", {n, n, n})});
    // In REC_NAO the group comes from the GRUPO column, not from the code. So nao1 is a deduction
    // with a positive 5 (R2), while nao2 has no GRUPO and its -1 breaks R1.
    Linha nao1 = r("41999999999", "Grupo do arquivo", {5.0, n, n}), nao2 = r("49999999999", "Sem grupo no arquivo", {n, n, -1.0});
    nao1["GRUPO"] = "9";
    grava(pasta / "REC_NAO_CSV_SIOPE.XML", camposRecNao(), {nao1, nao2});
}

// Windows-1252: "ç" E7, "ã" E3, "é" E9.
const std::string kCriticas =
    "ARQUIVO;PLANILHA;SUBFUNCAO;GRUPO;CODIGO;DESCRICAO;REGRA;VALOR1;VALOR2;VALOR3;VALOR4;VALOR5\r\n"
    "DEP_NAO_CSV_SIOPE.XML;189;362;;3319011;Dota\xE7\xE3o negativa;D1;-1234.50;;;;\r\n"
    "DEP_NAO_CSV_SIOPE.XML;11;361;;3339030;Al\xE9m do double;D1;0.30;0.30;;;-0.01\r\n"
    "DEP_NAO_CSV_SIOPE.XML;11;361;;3339030;Al\xE9m do double;D2;0.30;0.30;;;-0.01\r\n"
    "IMPORTAR_DESPESA_SIOPE.XML;11;361;;3319012;Empenho;D2;100.00;100.01;100.01;100.01;\r\n"
    "IMPORTAR_DESPESA_SIOPE.XML;11;365;;3319013;Liquida\xE7\xE3o;D3;200.00;150.00;150.01;;\r\n"
    "IMPORTAR_DESPESA_SIOPE.XML;12;361;;3319014;Pagamento;D4;200.00;150.00;100.00;100.01;\r\n"
    "IMPORTAR_DESPESA_SIOPE.XML;12;361;;3319015;Or\xE7" "ado;D1;;;;;-0.01\r\n"
    "IMPORTAR_DESPESA_SIOPE.XML;13;361;;3319017;Todas;D1;-10.00;5.00;6.00;7.00;8.00\r\n"
    "IMPORTAR_DESPESA_SIOPE.XML;13;361;;3319017;Todas;D2;-10.00;5.00;6.00;7.00;8.00\r\n"
    "IMPORTAR_DESPESA_SIOPE.XML;13;361;;3319017;Todas;D3;-10.00;5.00;6.00;7.00;8.00\r\n"
    "IMPORTAR_DESPESA_SIOPE.XML;13;361;;3319017;Todas;D4;-10.00;5.00;6.00;7.00;8.00\r\n"
    "IMPORTAR_RECEITA_SIOPE.XML;;;1;41112020001;Negativa;R1;-0.01;5.00;;;\r\n"
    "IMPORTAR_RECEITA_SIOPE.XML;;;9;49000000001;Dedu\xE7\xE3o positiva;R2;;0.01;;;\r\n"
    "IMPORTAR_RECEITA_SIOPE.XML;;;;43000000000;Sem grupo;R1;-5.00;;;;\r\n"
    "REC_NAO_CSV_SIOPE.XML;;;9;41999999999;Grupo do arquivo;R2;5.00;;;;\r\n"
    "REC_NAO_CSV_SIOPE.XML;;;;49999999999;Sem grupo no arquivo;R1;;;-1.00;;\r\n";

// The CSV has 16 data rows, but "Todas" adds three extra rule rows and "Além do double" one more,
// leaving 12 rows criticized.
TEST(CriticasGeracao, ListsTheCurrentRowsOfTheFourFilesInTheirOrderByteForByte) {
    test::TempDir dir;
    pastaCriticas(dir.path());
    const auto r = ResumoGeracao::le(dir.str());
    EXPECT_EQ(csvCriticas(r.criticas()), kCriticas);
    // "Todas" breaks four rules: one row.
    EXPECT_EQ(linhasCriticadas(r.criticas()), 12u);
    const auto& despesa = r.arquivo("IMPORTAR_DESPESA_SIOPE.XML");
    // Nine rows are written and one is deleted, leaving 8 current rows. Eight rule rows come from
    // Empenho, Liquidação, Pagamento, Orçado and four from Todas. Index 1 is Liquidação after its
    // edit, with amounts 2 and 3 marked.
    EXPECT_EQ(despesa.total().linhas, 8u);
    ASSERT_EQ(despesa.criticas.size(), 8u);
    EXPECT_EQ(despesa.criticas[1].valores[2], std::optional<std::string>("150.01"));
    EXPECT_EQ(despesa.criticas[1].quebra.destaque, (std::array<bool, 5>{false, true, true, false, false}));
    // Amounts as written, not as the nearest double.
    EXPECT_EQ(r.arquivo("DEP_NAO_CSV_SIOPE.XML").criticas[1].valores[1], std::optional<std::string>("0.30000000000000001"));

    // The expense table comes first, with 11 rows: 3 from DEP_NAO and 8 from IMPORTAR_DESPESA. The
    // column for VALOR5 is labelled with the year after the one passed, so 2016 gives 2017.
    const auto t = tabelasCriticas(r.criticas(), 2016);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_TRUE(t[0].despesa);
    EXPECT_EQ(t[0].linhas.size(), 11u);
    EXPECT_EQ(t[0].colunas[4], (std::pair<std::string, std::string>{"Orçado", "2017"}));
    EXPECT_EQ(t[1].linhas.size(), 5u);
    EXPECT_EQ(t[1].colunas.size(), 3u);
}

class CriticasGerador : public ::testing::Test {
public:
    // Writes the demo data first and then puts the small folder in ARQ2016, so the críticas are
    // exactly kCriticas. saida keeps the outputs apart from the run's files.
    void SetUp() override {
        test::makeDemo(dir_.path());
        pastaCriticas(dir_ / "ARQ2016");
        fs::create_directories(dir_ / "saida");
    }

protected:
    // Puts "--pasta" and the root folder ahead of the given arguments.
    std::vector<std::string> pasta(std::vector<std::string> resto) const {
        resto.insert(resto.begin(), {"--pasta", texto(dir_.path())});
        return resto;
    }
    test::TempDir dir_;
};

TEST_F(CriticasGerador, WritesTheFileAloneOrWithTheSummaryFromOneReadingAndSaysSoInItsExitCode) {
    const auto antes = test::conteudo(dir_ / "ARQ2016");
    const fs::path criticas = dir_ / "saida" / "criticas.csv", resumo = dir_ / "saida" / "resumo.csv";
    // Exit 4 means the run found críticas. The input folder must be unchanged afterwards, and the
    // log must state the row count.
    ASSERT_EQ(gerador(pasta({"--criticas", texto(criticas)}), dir_ / "log.txt"), 4)
        << test::leArquivo(dir_ / "log.txt");
    EXPECT_EQ(test::leArquivo(criticas), kCriticas);
    EXPECT_EQ(test::conteudo(dir_ / "ARQ2016"), antes);
    EXPECT_NE(test::leArquivo(dir_ / "log.txt").find("12 linha(s)"), std::string::npos) << test::leArquivo(dir_ / "log.txt");

    fs::remove(criticas);
    // Both outputs come from one reading. The summary file must equal ResumoGeracao's own CSV for
    // the same folder.
    ASSERT_EQ(gerador(pasta({"--resumo", texto(resumo), "--criticas", texto(criticas)}), dir_ / "log.txt"), 4);
    EXPECT_EQ(test::leArquivo(criticas), kCriticas);
    EXPECT_EQ(test::leArquivo(resumo), ResumoGeracao::le((dir_ / "ARQ2016").string()).csv());

    // Only clean rows: 0, the header alone.
    for (const char* n : {"DEP_NAO_CSV_SIOPE.XML", "IMPORTAR_DESPESA_SIOPE.XML", "REC_NAO_CSV_SIOPE.XML"})
        fs::remove(dir_ / "ARQ2016" / n);
    grava(dir_ / "ARQ2016" / "IMPORTAR_RECEITA_SIOPE.XML", camposReceita(),
          {{{"CODIGO", "41112020000"}, {"VALOR1", 10.0}}, {{"CODIGO", "49000000000"}, {"VALOR1", -10.0}}});
    // Only clean rows remain, so the exit code is 0 and the output holds the header line alone, up
    // to and including the first "\r\n". The log names each file it did not find.
    EXPECT_EQ(gerador(pasta({"--criticas", texto(criticas)}), dir_ / "log.txt"), 0);
    EXPECT_EQ(test::leArquivo(criticas), kCriticas.substr(0, kCriticas.find("\r\n") + 2));
    EXPECT_NE(test::leArquivo(dir_ / "log.txt").find("DEP_NAO_CSV_SIOPE.XML não encontrado"), std::string::npos);

    // None of the four files: the header alone and the exit of "nothing to export".
    fs::remove(dir_ / "ARQ2016" / "IMPORTAR_RECEITA_SIOPE.XML");
    EXPECT_EQ(gerador(pasta({"--criticas", texto(criticas)}), dir_ / "log.txt"), 3);
    EXPECT_EQ(test::leArquivo(criticas), kCriticas.substr(0, kCriticas.find("\r\n") + 2));
}

TEST_F(CriticasGerador, RefusesToWriteOverAFileOfTheRunOrTheSummaryAndReportsADamagedFile) {
    const fs::path receita = dir_ / "ARQ2016" / "IMPORTAR_RECEITA_SIOPE.XML";
    const std::string bytes = test::leArquivo(receita);
    // Exit 2 when the críticas path is one of the run's input files; that file's bytes stay
    // untouched.
    EXPECT_EQ(gerador(pasta({"--criticas", texto(receita)}), dir_ / "log.txt"), 2);
    EXPECT_EQ(test::leArquivo(receita), bytes);
    const fs::path mesmo = dir_ / "saida" / "mesmo.csv";
    // Exit 2 as well when the summary and the críticas share one path, and nothing is created.
    EXPECT_EQ(gerador(pasta({"--resumo", texto(mesmo), "--criticas", texto(mesmo)}), dir_ / "log.txt"), 2);
    EXPECT_FALSE(fs::exists(mesmo));

    { std::ofstream(dir_ / "ARQ2016" / "DEP_NAO_CSV_SIOPE.XML") << "nada"; }
    const fs::path criticas = dir_ / "saida" / "criticas.csv";
    // A file holding no valid XML gives exit 1, no output file, and the file's name in the log.
    EXPECT_EQ(gerador(pasta({"--criticas", texto(criticas)}), dir_ / "log.txt"), 1);
    EXPECT_FALSE(fs::exists(criticas));
    EXPECT_NE(test::leArquivo(dir_ / "log.txt").find("DEP_NAO_CSV_SIOPE.XML"), std::string::npos);
}

// --- an independent reading: the ROW elements of the XML text, current when their
// RowState has none of the bits 1, 2, 32, in the place of the record their change-log
// entry replaces; amounts compared as integers of 10^-18.

std::vector<Atributos> linhasAtuaisEmOrdem(const std::string& xml) {
    // origem starts as each row's own index and later holds the position each row takes in the
    // output.
    std::vector<Atributos> todas = linhasDoXml(xml);
    std::vector<std::size_t> origem(todas.size());
    for (std::size_t i = 0; i < origem.size(); ++i) origem[i] = i;
    // The change log is read as triples of 1-based record numbers. A record that replaces another
    // takes that record's origin, chained through origem, so an edited row keeps its first
    // position. The offset 12 is the length of the opening text CHANGE_LOG=".
    const auto log = xml.find("CHANGE_LOG=\"");
    if (log != std::string::npos) {
        std::istringstream in(xml.substr(log + 12, xml.find('"', log + 12) - log - 12));
        std::size_t registro, substitui, tipo;
        while (in >> registro >> substitui >> tipo)
            if (substitui) origem[registro - 1] = origem[substitui - 1];
    }
    std::vector<std::size_t> ordem;
    for (std::size_t i = 0; i < todas.size(); ++i)
        if (atual(todas[i])) ordem.push_back(i);
    // A stable sort keeps the file order among rows that share an origin.
    std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) { return origem[a] < origem[b]; });
    std::vector<Atributos> linhas;
    for (std::size_t i : ordem) linhas.push_back(todas[i]);
    return linhas;
}

// Recomputes the rules without the generation code, comparing amounts as 128-bit integers from
// escalado. Files are taken in the same fixed order as kCriticas, and a name holding DESPESA or
// starting with DEP_ counts as expense.
std::string criticasIndependentes(const fs::path& pasta) {
    std::string out = "ARQUIVO;PLANILHA;SUBFUNCAO;GRUPO;CODIGO;DESCRICAO;REGRA;VALOR1;VALOR2;VALOR3;VALOR4;VALOR5\r\n";
    for (const std::string n : {"DEP_NAO_CSV_SIOPE.XML", "IMPORTAR_DESPESA_SIOPE.XML", "IMPORTAR_RECEITA_SIOPE.XML",
                                "REC_NAO_CSV_SIOPE.XML"}) {
        if (!fs::exists(pasta / n)) continue;
        const bool despesa = n.find("DESPESA") != std::string::npos || n.find("DEP_") == 0;
        for (auto& l : linhasAtuaisEmOrdem(test::leArquivo(pasta / n))) {
            std::array<std::optional<__int128>, 5> v;
            for (int k = 0; k < (despesa ? 5 : 3); ++k)
                if (l.count("VALOR" + std::to_string(k + 1))) v[k] = escalado(l["VALOR" + std::to_string(k + 1)]);
            std::string grupo;
            // REC_NAO takes its group from GRUPO. IMPORTAR_RECEITA takes the code's second
            // character when it is 1, 2, 7 or 9, so "49000000001" gives "9" and "43000000000"
            // gives none.
            if (!despesa && n[0] == 'R') grupo = l["GRUPO"];
            if (!despesa && n[0] == 'I' && l["CODIGO"].size() > 1 && std::string("1279").find(l["CODIGO"][1]) != std::string::npos)
                grupo = l["CODIGO"].substr(1, 1);
            std::vector<std::string> regras;
            bool d1 = false, r1 = false, r2 = false;
            // D1, R1 and R2 are emitted once per row however many amounts break them. D2..D4
            // compare adjacent stages and need both amounts present. The emission order D1,
            // D2..D4, R1, R2 matches kCriticas.
            for (int k = 0; k < 5; ++k) {
                if (!v[k]) continue;
                d1 |= despesa && *v[k] < 0;
                r1 |= !despesa && grupo != "9" && *v[k] < 0;
                r2 |= !despesa && grupo == "9" && *v[k] > 0;
            }
            if (d1) regras.push_back("D1");
            for (int k = 1; despesa && k < 4; ++k)
                if (v[k] && v[k - 1] && *v[k] > *v[k - 1]) regras.push_back("D" + std::to_string(k + 1));
            if (r1) regras.push_back("R1");
            if (r2) regras.push_back("R2");
            for (const auto& regra : regras) {
                // Expense rows fill PLANILHA and SUBFUNCAO and leave GRUPO empty; revenue rows do
                // the reverse. A missing amount becomes an empty field.
                out += n + ";" + (despesa ? l["PLANILHA"] + ";" + l["SUBFUNCAO"] + ";;" : ";;" + grupo + ";") + l["CODIGO"] +
                       ";" + l["DESCRICAO"] + ";" + regra;
                for (int k = 0; k < 5; ++k) out += ";" + (v[k] ? centavos(*v[k]) : std::string());
                out += "\r\n";
            }
        }
    }
    return out;
}

// Checking the independent reading against the hand-written CSV makes it a trusted reference for
// the run over generated data below.
TEST(CriticasGeracao, TheIndependentReadingAgreesOnTheSmallFolder) {
    test::TempDir dir;
    pastaCriticas(dir.path());
    EXPECT_EQ(criticasIndependentes(dir.path()), kCriticas);
}

TEST(CriticasGeracao, ARunWithTheCriticasAgreesWithTheFilesItWrote) {
    test::TempDir dir;
    test::makeDemo(dir.path(), 30);
    fs::create_directories(dir / "saida");
    const fs::path criticas = dir / "saida" / "criticas.csv", arquivo = dir / "saida" / "siope.csv";
    // An empty --empresa is passed together with --arquivo, so the run both generates and writes
    // the críticas.
    const int saida = gerador({"--pasta", texto(dir.path()), "--arquivo", texto(arquivo), "--empresa", "", "--criticas",
                               texto(criticas)},
                              dir / "log.txt");
    const std::string esperado = criticasIndependentes(dir / "ARQ2016");
    EXPECT_EQ(test::leArquivo(criticas), esperado);
    // The run generated, and some row breaks a rule (a negative appropriation among them).
    EXPECT_EQ(saida, 4) << test::leArquivo(dir / "log.txt");
    EXPECT_NE(esperado.find("DEP_NAO_CSV_SIOPE.XML;189;362;;"), std::string::npos) << esperado;
}

}  // namespace
