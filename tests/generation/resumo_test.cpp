// The summary of a run's files: the exact sum, the files read with their change logs,
// the summary file byte for byte (core and kavi-siope-gerar), and the summary of a real
// run against sums read straight from the XML text by this test.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/Errors.h"
#include "datapacket/DataPacket.h"
#include "generation/ResumoGeracao.h"
#include "generation/SomaDecimal.h"
#include "support/Demo.h"
#include "generation/gerador.h"
#include "generation/leitura_independente.h"
#include "generation/pacote.h"
#include "support/Sistema.h"
#include "support/TempDir.h"

using namespace kavi;
using namespace kavi::generation;
using namespace kavi::test;  // the files written and read by these tests
namespace fs = std::filesystem;

namespace {

using test::gerador;

// --- the exact sum

struct CasoSoma {
    std::vector<std::string> numeros;
    // duasCasas is the sum rounded to cents; exata is the full sum without trailing zeros.
    std::string duasCasas, exata;
};

TEST(SomaDecimal, SumsTheNumbersAsWrittenAndRoundsHalvesAwayFromZero) {
    // Texts may carry an exponent, a leading '+' or '.', a trailing '.' and leading or trailing
    // zeros, and are read as exact decimals. Halves round away from zero: 0.005 gives 0.01 and
    // -0.005 gives -0.01. An empty sum is "0" and "0.00".
    const CasoSoma casos[] = {
        {{}, "0.00", "0"},
        {{"100.", "0.", "-0."}, "100.00", "100"},
        {{"0.005"}, "0.01", "0.005"},
        {{"-0.005"}, "-0.01", "-0.005"},
        // In binary floating point 0.015 is just below the half and would round down.
        {{"1.5e-002"}, "0.02", "0.015"},
        {{"-0.004"}, "0.00", "-0.004"},  // never "-0.00"
        {{"0.1", "0.2"}, "0.30", "0.3"},
        {{"1234.5", "-1500"}, "-265.50", "-265.5"},
        {{"5.e-002", "2.5e+016"}, "25000000000000000.05", "25000000000000000.05"},
        {{"1.234567890123457e+015"}, "1234567890123457.00", "1234567890123457"},
        {{"999999999.995"}, "1000000000.00", "999999999.995"},
        // A tie decided by a digit far below the cents.
        {{"-0.005", "1e-30"}, "0.00", "-0.004999999999999999999999999999"},
        {{"0.005", "-1E-30"}, "0.00", "0.004999999999999999999999999999"},
        {{".5", "+1"}, "1.50", "1.5"},
        {{"1.2345678901234567890123456789", "-1.2345678901234567890123456789"}, "0.00", "0"},
        {{"9.999999999999999e+022", "0.01"}, "99999999999999990000000.01", "99999999999999990000000.01"},
        {{"000123.4500"}, "123.45", "123.45"},
    };
    // A new SomaDecimal for each case, so no case's total leaks into the next.
    for (const auto& c : casos) {
        SomaDecimal s;
        for (const auto& n : c.numeros) s.soma(n);
        EXPECT_EQ(s.duasCasas(), c.duasCasas) << ::testing::PrintToString(c.numeros);
        EXPECT_EQ(s.exata(), c.exata) << ::testing::PrintToString(c.numeros);
    }
}

TEST(SomaDecimal, ManySmallAmountsAndSumsOfSumsStayExact) {
    SomaDecimal centavos, partes;
    // 100000 additions of 0.01 must give exactly 1000.00 with no drift.
    for (int i = 0; i < 100000; ++i) centavos.soma("0.01");
    EXPECT_EQ(centavos.duasCasas(), "1000.00");
    // Sums of different scales joined.
    SomaDecimal a, b;
    a.soma("12.5");
    b.soma("-0.125");
    b.soma("3e3");
    // Sums add into sums, and a is added twice: 12.5 + (-0.125 + 3000) + 12.5 = 3024.875, whose
    // half cent rounds away from zero to 3024.88.
    partes.soma(a);
    partes.soma(b);
    partes.soma(a);
    EXPECT_EQ(partes.exata(), "3024.875");
    EXPECT_EQ(partes.duasCasas(), "3024.88");
    // Amounts near 10^36 many times over: far past any machine integer.
    SomaDecimal grandes;
    // Both texts are the same amount, 10^36 - 10^18, written two ways. 100 of them added and 30
    // taken away leave 70 × (10^36 - 10^18) = 7×10^37 - 7×10^19, and the 0.5 keeps a fraction on
    // top.
    for (int i = 0; i < 100; ++i) grandes.soma("999999999999999999e18");
    for (int i = 0; i < 30; ++i) grandes.soma("-9.99999999999999999e35");
    grandes.soma("0.5");
    EXPECT_EQ(grandes.exata(), "69999999999999999930000000000000000000.5");
    EXPECT_EQ(grandes.duasCasas(), "69999999999999999930000000000000000000.50");
}

TEST(SomaDecimal, TextThatIsNotANumberIsRefused) {
    // Empty or sign-only text, a lone point, an exponent without digits, a second point or sign, a
    // comma decimal, a leading space, hex, the words nan and inf, and an exponent too large must
    // all throw ConversionError.
    for (const char* t : {"", "-", "+", ".", "-+1", "abc", "1e", "1e+", "1.2.3", "--1", "nan", "inf", "1,5", " 1", "0x10", "1e99999"}) {
        SomaDecimal s;
        EXPECT_THROW(s.soma(t), ConversionError) << t;
    }
}

// --- the files of a small data folder

std::vector<Field> camposReceita() {
    // Revenue packet: amounts VALOR1 to VALOR5 as doubles; its group comes from CODIGO.
    return {Field::text("PREFIXO", 2), Field::text("EMPRESA", 3),     Field::text("PLANILHA", 6),
            Field::text("CODIGO", 20), Field::text("DESCRICAO", 80), Field::float64("VALOR1"),
            Field::float64("VALOR2"),  Field::float64("VALOR3"),     Field::float64("VALOR4"),
            Field::float64("VALOR5")};
}
// Not-imported revenue stores its own GRUPO and has only VALOR1 to VALOR3, so its summary lines
// end in two empty amounts.
std::vector<Field> camposRecNao() {
    return {Field::text("PREFIXO", 2),     Field::text("EMPRESA", 3),  Field::text("PLANILHA", 6),
            Field::text("CODIGO", 20),     Field::text("DESCRICAO", 80), Field::text("GRUPO", 3),
            Field::text("NOME_GRUPO", 80), Field::float64("VALOR1"),   Field::float64("VALOR2"),
            Field::float64("VALOR3")};
}
// Expense packet: rows are keyed by PLANILHA and SUBFUNCAO, with no group.
std::vector<Field> camposDespesa() {
    return {Field::text("PLANILHA", 6), Field::text("SUBFUNCAO", 3), Field::text("CODIGO", 20),
            Field::float64("VALOR1"),   Field::float64("VALOR2"),    Field::float64("VALOR3"),
            Field::float64("VALOR4"),   Field::float64("VALOR5")};
}

// Revenue: group 1 twice (one row edited: its old amounts must not count), group 9
// negative, a code of no group, a code too short to have one. Not-imported revenue:
// GRUPO as stored, one null. Expense: three worksheets as text order sees them
// ("11" < "129" < "7"), nulls, a tie at half a cent. No not-imported expense file.
void pastaPequena(const fs::path& pasta) {
    fs::create_directories(pasta);
    // Groups come from the code's second character: 41112020000 and 41900000000 are group 1,
    // 49000000000 is group 9, and 43000000000 and "4" have none. The edits leave group 1 at VALOR1
    // 99999 + 0.3 = 99999.30 and VALOR2 1 + 1e9 = 1000000001.00.
    grava(pasta / "IMPORTAR_RECEITA_SIOPE.XML", camposReceita(),
          {{{"CODIGO", "41112020000"}, {"VALOR1", 100.10}, {"VALOR3", 5.0}},
           {{"CODIGO", "41900000000"}, {"VALOR1", 0.2}, {"VALOR2", 1e9}},
           {{"CODIGO", "49000000000"}, {"VALOR1", -1234.5}, {"VALOR2", -0.05}},
           {{"CODIGO", "43000000000"}, {"VALOR1", 7.0}},
           {{"CODIGO", "4"}, {"VALOR3", 1234567890123456.78}}},
          {{0, {{"VALOR1", 99999.0}, {"VALOR2", 1.0}}}, {1, {{"VALOR1", 0.3}}}});
    // The first row has no GRUPO, so it falls under the empty group.
    grava(pasta / "REC_NAO_CSV_SIOPE.XML", camposRecNao(),
          {{{"CODIGO", "43000000000"}, {"VALOR1", 7.0}, {"VALOR2", 0.0}, {"VALOR3", 0.0}},
           {{"CODIGO", "41999999999"}, {"GRUPO", "1"}, {"VALOR1", 0.125}, {"VALOR2", 0.0}, {"VALOR3", -3.0}}});
    // Row 4 (11/365) is edited twice, so only its last VALOR1 of 4 counts. The 0.015 in worksheet
    // 129 rounds up to 0.02.
    grava(pasta / "IMPORTAR_DESPESA_SIOPE.XML", camposDespesa(),
          {{{"PLANILHA", "7"}, {"SUBFUNCAO", "365"}, {"CODIGO", "3319011"}, {"VALOR1", 10.0}, {"VALOR5", 2.0}},
           {{"PLANILHA", "129"}, {"SUBFUNCAO", "361"}, {"CODIGO", "3319011"}, {"VALOR1", 0.015}},
           {{"PLANILHA", "11"}, {"SUBFUNCAO", "361"}, {"CODIGO", "3319011"}, {"VALOR2", -1500.0}},
           {{"PLANILHA", "11"}, {"SUBFUNCAO", "361"}, {"CODIGO", "3339030"}, {"VALOR2", 250.25}, {"VALOR4", 0.005}},
           {{"PLANILHA", "11"}, {"SUBFUNCAO", "365"}, {"CODIGO", "3339030"}, {"VALOR1", 1.0}}},
          {{4, {{"VALOR1", 3.0}}}, {4, {{"VALOR1", 4.0}}}});
}

// Files come in name order and keys in text order: "" < "1" < "9" and "11" < "129" < "7". E.g.
// 11/361 sums VALOR2 -1500 + 250.25 = -1249.75 and rounds VALOR4 0.005 up to 0.01. DEP_NAO is
// absent, so it has no lines.
const std::string kResumoPequeno =
    "ARQUIVO;PLANILHA;SUBFUNCAO;GRUPO;LINHAS;VALOR1;VALOR2;VALOR3;VALOR4;VALOR5\r\n"
    "IMPORTAR_DESPESA_SIOPE.XML;11;361;;2;0.00;-1249.75;0.00;0.01;0.00\r\n"
    "IMPORTAR_DESPESA_SIOPE.XML;11;365;;1;4.00;0.00;0.00;0.00;0.00\r\n"
    "IMPORTAR_DESPESA_SIOPE.XML;129;361;;1;0.02;0.00;0.00;0.00;0.00\r\n"
    "IMPORTAR_DESPESA_SIOPE.XML;7;365;;1;10.00;0.00;0.00;0.00;2.00\r\n"
    "IMPORTAR_RECEITA_SIOPE.XML;;;;2;7.00;0.00;1234567890123457.00;0.00;0.00\r\n"
    "IMPORTAR_RECEITA_SIOPE.XML;;;1;2;99999.30;1000000001.00;5.00;0.00;0.00\r\n"
    "IMPORTAR_RECEITA_SIOPE.XML;;;9;1;-1234.50;-0.05;0.00;0.00;0.00\r\n"
    "REC_NAO_CSV_SIOPE.XML;;;;1;7.00;0.00;0.00;;\r\n"
    "REC_NAO_CSV_SIOPE.XML;;;1;1;0.13;0.00;-3.00;;\r\n";

TEST(ResumoGeracao, SumsTheCurrentRowsOfEachFilePerKey) {
    test::TempDir dir;
    pastaPequena(dir.path());
    // le reads the four known file names from the folder; a missing one is still listed, marked
    // not present.
    const auto r = ResumoGeracao::le(dir.str());

    ASSERT_EQ(r.arquivos.size(), 4u);
    // DEP_NAO_CSV_SIOPE.XML is listed first even though pastaPequena never writes it.
    EXPECT_EQ(r.arquivos[0].nome, "DEP_NAO_CSV_SIOPE.XML");
    EXPECT_FALSE(r.arquivos[0].presente);
    const auto& receita = r.arquivo("IMPORTAR_RECEITA_SIOPE.XML");
    EXPECT_TRUE(receita.presente);
    EXPECT_EQ(receita.total().linhas, 5u);
    // The replaced first versions of the edited rows are not counted.
    EXPECT_EQ(receita.linhas.at({"", "", "1"}).valores[0].exata(), "99999.3");
    EXPECT_EQ(r.arquivo("IMPORTAR_DESPESA_SIOPE.XML").linhas.at({"11", "365", ""}).valores[0].exata(), "4");
    const auto& recNao = r.arquivo("REC_NAO_CSV_SIOPE.XML");
    // temValor tells which VALORn columns the file declares: REC_NAO has VALOR3 but not VALOR4.
    EXPECT_TRUE(recNao.temValor[2]);
    EXPECT_FALSE(recNao.temValor[3]);

    EXPECT_EQ(r.csv(), kResumoPequeno);
}

TEST(ResumoGeracao, TheWindowTablesPutBothFilesSideBySide) {
    test::TempDir dir;
    pastaPequena(dir.path());
    const auto r = ResumoGeracao::le(dir.str());
    // Two tables, revenue and then expense, each putting the imported and not-imported files side
    // by side.
    const auto t = tabelasResumo(r, 2016);
    ASSERT_EQ(t.size(), 2u);

    const auto& receitas = t[0];
    ASSERT_EQ(receitas.colunas.size(), 3u);
    EXPECT_EQ(receitas.colunas[2].ano, "2017");
    ASSERT_EQ(receitas.linhas.size(), 4u);  // "", "1", "9", total
    EXPECT_EQ(receitas.linhas[1].chave, "1");
    EXPECT_EQ(receitas.linhas[1].descricao, "RECEITAS CORRENTES");
    EXPECT_EQ(receitas.linhas[1].importado.linhas, 2u);
    // Not-imported group 1 holds 0.125, shown rounded to 0.13.
    EXPECT_EQ(receitas.linhas[1].naoImportado.valores[0].duasCasas(), "0.13");
    EXPECT_EQ(receitas.linhas[3].tipo, LinhaTabelaResumo::Tipo::Total);
    // The total sums the imported groups: VALOR1 7 + 99999.3 - 1234.5 = 98771.80, and VALOR3
    // 1234567890123457 + 5 = 1234567890123462.00.
    EXPECT_EQ(receitas.linhas[3].importado.valores[0].duasCasas(), "98771.80");
    EXPECT_EQ(receitas.linhas[3].importado.valores[2].duasCasas(), "1234567890123462.00");

    // Expense: a band per worksheet with its totals, above its subfunctions; worksheets in
    // the order of their numbers (the summary file keeps text order).
    const auto& despesas = t[1];
    std::vector<std::string> forma;
    // Each row is written as kind letter, key and description, so the whole order of bands and
    // rows is checked in one comparison.
    for (const auto& l : despesas.linhas)
        forma.push_back((l.tipo == LinhaTabelaResumo::Tipo::Grupo ? "G " : l.tipo == LinhaTabelaResumo::Tipo::Total ? "T " : "D ") +
                        l.chave + "/" + l.descricao);
    EXPECT_EQ(forma, (std::vector<std::string>{"G 7/Planilha 7", "D /365", "G 11/Planilha 11", "D /361", "D /365",
                                               "G 129/Planilha 129", "D /361", "T /Total das Despesas"}));
    // Row 2 is worksheet 11's band: subfunctions 361 and 365 give 3 rows and VALOR2 -1249.75.
    EXPECT_EQ(despesas.linhas[2].importado.valores[1].duasCasas(), "-1249.75");
    EXPECT_EQ(despesas.linhas[2].importado.linhas, 3u);
    // There is no DEP_NAO file, so the expense table's not-imported side is marked absent.
    EXPECT_FALSE(despesas.naoImportado->presente);

    // The second argument replaces the decimal point and the third separates thousands; 123.00
    // needs no separator.
    EXPECT_EQ(formataMilharTexto("-1234567.80", ',', '.'), "-1.234.567,80");
    EXPECT_EQ(formataMilharTexto("123.00", '.', ','), "123.00");
}

TEST(ResumoGeracao, ADamagedFileIsNamedAndAnAmountThatIsNoNumberToo) {
    test::TempDir dir;
    pastaPequena(dir.path());
    {
        // A truncated DATAPACKET header is enough to make the file unreadable.
        std::ofstream(dir / "DEP_NAO_CSV_SIOPE.XML") << "<?xml version=\"1.0\"?><DATAPACKET";
    }
    try {
        ResumoGeracao::le(dir.str());
        FAIL() << "a damaged file was summed";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("DEP_NAO_CSV_SIOPE.XML"), std::string::npos) << e.what();
    }
    // An amount kept as decimal text (BCD) that is not a number.
    fs::remove(dir / "DEP_NAO_CSV_SIOPE.XML");
    // A BCD amount is summed from its decimal text; the row has no SUBFUNCAO, so its key is {"11",
    // "", ""}.
    std::vector<Field> campos{Field::text("PLANILHA", 6), Field::text("SUBFUNCAO", 3), Field::of("VALOR1", FieldType::Bcd)};
    grava(dir / "DEP_NAO_CSV_SIOPE.XML", campos, {{{"PLANILHA", "11"}, {"VALOR1", "12.5"}}});
    EXPECT_EQ(ResumoGeracao::le(dir.str()).arquivo("DEP_NAO_CSV_SIOPE.XML").linhas.at({"11", "", ""}).valores[0].exata(), "12.5");
}

// kavi-siope-gerar --resumo alone, on an installation whose data folder holds the small files.
class ResumoGerador : public ::testing::Test {
public:
    void SetUp() override {
        // A demo installation, with the small files written into its 2016 data folder and an
        // output folder made outside it.
        test::makeDemo(dir_.path());
        pastaPequena(dir_ / "ARQ2016");
        fs::create_directories(dir_ / "saida");
    }

protected:
    test::TempDir dir_;
};

TEST_F(ResumoGerador, WritesTheSummaryFileByteForByteWithoutARunAndWithoutWritingIntoTheDataFolder) {
    // Names, sizes and write times taken before the call must be unchanged after it.
    const auto antes = test::conteudo(dir_ / "ARQ2016");
    const fs::path saida = dir_ / "saida" / "resumo.csv";
    ASSERT_EQ(gerador({"--pasta", dir_.str(), "--resumo", saida.string()}, dir_ / "log.txt"), 0)
        << test::leArquivo(dir_ / "log.txt");
    EXPECT_EQ(test::leArquivo(saida), kResumoPequeno);
    EXPECT_EQ(test::conteudo(dir_ / "ARQ2016"), antes);
    const std::string log = test::leArquivo(dir_ / "log.txt");
    // The absent file is reported in the log without failing the call.
    EXPECT_NE(log.find("DEP_NAO_CSV_SIOPE.XML não encontrado"), std::string::npos) << log;
    EXPECT_EQ(log.find("Arquivos Gerados"), std::string::npos) << log;  // no run
}

TEST_F(ResumoGerador, RefusesToWriteOverAFileOfTheRunAndReportsADamagedFile) {
    const fs::path receita = dir_ / "ARQ2016" / "IMPORTAR_RECEITA_SIOPE.XML";
    const std::string bytes = test::leArquivo(receita);
    // Exit 2 when the summary target is one of the run's own files, and the file keeps its bytes.
    EXPECT_EQ(gerador({"--pasta", dir_.str(), "--resumo", receita.string()}, dir_ / "log.txt"), 2);
    EXPECT_EQ(test::leArquivo(receita), bytes);
    const fs::path texto = dir_ / "saida" / "siope.csv";
    { std::ofstream(texto) << "linhas"; }
    // The same refusal, exit 2, when the summary would overwrite the --arquivo text.
    EXPECT_EQ(gerador({"--pasta", dir_.str(), "--arquivo", texto.string(), "--resumo", texto.string()}, dir_ / "log.txt"),
              2);
    EXPECT_EQ(test::leArquivo(texto), "linhas");

    { std::ofstream(dir_ / "ARQ2016" / "DEP_NAO_CSV_SIOPE.XML") << "nada"; }
    const fs::path saida = dir_ / "saida" / "resumo.csv";
    // A damaged file gives exit 1 and is named in the log, and no summary file is left behind.
    EXPECT_EQ(gerador({"--pasta", dir_.str(), "--resumo", saida.string()}, dir_ / "log.txt"), 1);
    EXPECT_FALSE(fs::exists(saida));
    EXPECT_NE(test::leArquivo(dir_ / "log.txt").find("DEP_NAO_CSV_SIOPE.XML"), std::string::npos);

    // No file at all: the header alone, and the exit of "nothing to export".
    for (const char* n : {"DEP_NAO_CSV_SIOPE.XML", "IMPORTAR_DESPESA_SIOPE.XML", "IMPORTAR_RECEITA_SIOPE.XML",
                          "REC_NAO_CSV_SIOPE.XML"})
        fs::remove(dir_ / "ARQ2016" / n);
    // With all four files gone the program exits 3 and writes only the header.
    EXPECT_EQ(gerador({"--pasta", dir_.str(), "--resumo", saida.string()}, dir_ / "log.txt"), 3);
    EXPECT_EQ(test::leArquivo(saida), "ARQUIVO;PLANILHA;SUBFUNCAO;GRUPO;LINHAS;VALOR1;VALOR2;VALOR3;VALOR4;VALOR5\r\n");
}

// --- an independent reading: the ROW elements of the XML text, current when their
// RowState has none of the bits 1, 2, 32; amounts summed as integers of 10^-18.

std::vector<Atributos> linhasAtuais(const std::string& xml, std::set<std::string>& campos) {
    // Every FIELD's attrname goes into campos, so a VALORn column counts as declared even when no
    // row holds a value for it.
    for (std::size_t p = xml.find("<FIELD "); p != std::string::npos; p = xml.find("<FIELD ", p + 1)) {
        const std::size_t a = xml.find("attrname=\"", p) + 10;
        campos.insert(xml.substr(a, xml.find('"', a) - a));
    }
    std::vector<Atributos> linhas = linhasDoXml(xml);
    // Rows atual rejects are dropped, so the old versions of edited rows add nothing, as le must
    // also ensure.
    std::erase_if(linhas, [](const Atributos& at) { return !atual(at); });
    return linhas;
}

std::string grupoDoCodigo(const std::string& codigo) {
    // The group is the code's second character when it is 1, 2, 7 or 9, and empty otherwise:
    // 41112020000 gives "1", 43000000000 gives "", and "4" is too short and gives "".
    const char c = codigo.size() > 1 ? codigo[1] : 0;
    return c == '1' || c == '2' || c == '7' || c == '9' ? std::string(1, c) : std::string();
}

// The summary file's lines for a folder, from the independent reading.
std::string resumoIndependente(const fs::path& pasta) {
    std::string out = "ARQUIVO;PLANILHA;SUBFUNCAO;GRUPO;LINHAS;VALOR1;VALOR2;VALOR3;VALOR4;VALOR5\r\n";
    for (const char* nome : {"DEP_NAO_CSV_SIOPE.XML", "IMPORTAR_DESPESA_SIOPE.XML", "IMPORTAR_RECEITA_SIOPE.XML",
                             "REC_NAO_CSV_SIOPE.XML"}) {
        if (!fs::exists(pasta / nome)) continue;
        const std::string n = nome;
        // Both the expense file and DEP_NAO (the not-imported expense) are keyed as expense.
        const bool despesa = n.find("DESPESA") != std::string::npos || n.find("DEP_") == 0;
        std::set<std::string> campos;
        // For each key: a row count and five amounts as 128-bit integers. std::map orders the keys
        // as text, like the summary file.
        std::map<std::array<std::string, 3>, std::pair<int, std::array<__int128, 5>>> somas;
        for (auto& l : linhasAtuais(test::leArquivo(pasta / nome), campos)) {
            const std::array<std::string, 3> chave =
                despesa ? std::array<std::string, 3>{l["PLANILHA"], l["SUBFUNCAO"], ""}
                        : std::array<std::string, 3>{"", "", n == "REC_NAO_CSV_SIOPE.XML" ? l["GRUPO"] : grupoDoCodigo(l["CODIGO"])};
            auto& s = somas[chave];
            ++s.first;
            for (int k = 0; k < 5; ++k) {
                const auto v = l.find("VALOR" + std::to_string(k + 1));
                // A row without that amount adds nothing to it.
                if (v != l.end()) s.second[k] += escalado(v->second);
            }
        }
        for (const auto& [chave, s] : somas) {
            out += n + ";" + chave[0] + ";" + chave[1] + ";" + chave[2] + ";" + std::to_string(s.first);
            // A column the file does not declare prints as an empty field, not 0.00, as REC_NAO's
            // VALOR4 and VALOR5 do.
            for (int k = 0; k < 5; ++k) out += ";" + (campos.count("VALOR" + std::to_string(k + 1)) ? centavos(s.second[k]) : "");
            out += "\r\n";
        }
    }
    return out;
}

TEST(ResumoGeracao, TheIndependentReadingAgreesOnTheSmallFolder) {
    test::TempDir dir;
    pastaPequena(dir.path());
    // Agreement on the hand-built folder makes this reading the reference for the real run below.
    EXPECT_EQ(resumoIndependente(dir.path()), kResumoPequeno);
}

TEST(ResumoGeracao, ARunWithTheSummaryAgreesWithTheFilesItWrote) {
    test::TempDir dir;
    test::makeDemo(dir.path());
    fs::create_directories(dir / "saida");
    const fs::path resumo = dir / "saida" / "resumo.csv", texto = dir / "saida" / "siope.csv";
    // A full run on the demo that also asks for the summary; it must exit 0, and the log is
    // printed if it does not.
    ASSERT_EQ(gerador({"--pasta", dir.str(), "--arquivo", texto.string(), "--empresa", "", "--resumo", resumo.string()},
                      dir / "log.txt"),
              0)
        << test::leArquivo(dir / "log.txt");
    // The reference is computed from the XML files the run actually left in ARQ2016.
    const std::string esperado = resumoIndependente(dir / "ARQ2016");
    EXPECT_EQ(test::leArquivo(resumo), esperado);
    // The run's revenue file holds replaced versions (each ledger row adds one), so the
    // change log was in play.
    EXPECT_NE(test::leArquivo(dir / "ARQ2016" / "IMPORTAR_RECEITA_SIOPE.XML").find("RowState=\"5\""), std::string::npos);
    // More than ten lines including the header, so the match covers a real spread of keys and not
    // a near-empty file.
    EXPECT_GT(std::count(esperado.begin(), esperado.end(), '\n'), 10);
}

}  // namespace
