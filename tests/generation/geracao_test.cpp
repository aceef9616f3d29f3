// Generation runs on demo installations: the files and text lines against sums taken
// straight from the fixture's tables, every stop with its message, and the end-of-run
// step after failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "common/InteracaoGravada.h"
#include "core/Errors.h"
#include "datapacket/DataPacket.h"
#include "db/Tdm.h"
#include "generation/GeracaoAnual.h"
#include "generation/ParametrosSiope.h"
#include "generation/expense/GeracaoDespesa.h"
#include "platform/Plataforma.h"
#include "support/Demo.h"
#include "support/Isql.h"
#include "support/TempDir.h"

using namespace kavi;
using namespace kavi::generation;
namespace fs = std::filesystem;

namespace {

// Splits at every separator and keeps empty fields, because it starts with one empty piece: ""
// gives {""}, "a;;b" gives {"a","","b"}, and a trailing ";" adds a final empty field.
std::vector<std::string> partes(const std::string& s, char sep) {
    std::vector<std::string> r(1);
    for (char c : s) {
        if (c == sep) r.emplace_back();
        else r.back() += c;
    }
    return r;
}

// Reads the leading number and ignores the rest; text with no number gives 0, so an unparsable
// amount shows up as a mismatch rather than an error.
double num(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

// A demo installation and a run on it with a scripted person and a panel in memory.
class Geracao : public ::testing::Test {
public:
    // Each test starts on a fresh demo with the output folder already made, so the text path's
    // directory exists; expenses are off so that only the revenue steps run unless a test turns
    // them back on.
    void SetUp() override {
        test::makeDemo(dir_.path());
        fs::create_directories(dir_ / "saida");
        painel_.edCaminho = (dir_ / "saida" / "siope.csv").string();
        painel_.lblNome = "Prefeitura Municipal";
        painel_.chDespesas = false;
    }

    // Builds a Tdm for this run only and points dm_ at it, so panel and hook callbacks can reach
    // its connections; unless the caller passes its own report hook, reports are collected in
    // relatorios_ instead of being shown.
    GeracaoAnual::Resultado gera(GeracaoAnual::Ganchos g = {}, Regional r = Regional::comDecimal(',')) {
        config::Ambiente amb;
        amb.pastaPrograma = dir_.str() + "/";
        db::Tdm dm(amb, ui_);
        dm_ = &dm;
        // Always replaces any caller's date, so every status line carries "03/05/2016" as its date
        // sub-item.
        g.hoje = [] { return Date{2016, 5, 3}; };
        if (!g.mostraRelatorio) g.mostraRelatorio = [this](const RelatorioNaoImportado& rel) { relatorios_.push_back(rel); };
        GeracaoAnual run(dm, ui_, painel_, r, g);
        // The destructor clears dm_ on every way out, including when btnGeraArqClick throws,
        // because dm dies with this frame and dm_ would otherwise point at it.
        struct Fim {
            db::Tdm*& p;
            ~Fim() { p = nullptr; }
        } fim{dm_};
        return run.btnGeraArqClick();
    }

    fs::path db(int ano) const { return test::demoDb(dir_.path(), ano); }
    fs::path dados(const char* nome) const { return dir_ / "ARQ2016" / nome; }
    // Each pass cuts one line at the first CR LF; whatever is left must be empty, so a last line
    // without CR LF, or lone LF endings, fail. Example: "a\r\nb\r\n" gives {"a","b"} and leaves
    // "".
    std::vector<std::string> linhasTexto() const {
        std::vector<std::string> r;
        std::string t = test::leArquivo(plataforma::caminho(painel_.edCaminho));
        for (std::size_t p; (p = t.find("\r\n")) != std::string::npos; t.erase(0, p + 2)) r.push_back(t.substr(0, p));
        EXPECT_EQ(t, "") << "every line ends with CR LF";
        return r;
    }
    // The run ended as every run ends: gauges at 0, label clear, button enabled.
    void fimDeExecucao() const {
        // The gauges, label and button are reset at the end whether the run generated, stopped or
        // found nothing.
        EXPECT_EQ(painel_.partePos, 0);
        EXPECT_EQ(painel_.todosPos, 0);
        EXPECT_EQ(painel_.lblStatus, "");
        EXPECT_TRUE(painel_.botaoHabilitado);
        // Each wait indication that was shown was also hidden, including on the paths that stop or
        // throw.
        EXPECT_EQ(ui_.aguardeMostrado, ui_.aguardeEscondido);
    }

    // Per SIOPE code, the three amounts the revenue file must hold, summed from the
    // tables (postings, forecasts, deductions) without the program's ledger queries.
    struct Valores {
        // Empty means that no query produced the code for that amount. v1 and v3 come from the
        // RECORC and deduction sums of 2016 and 2017, and v2 comes from the 2016 RECEIT postings.
        std::optional<double> v1, v2, v3;
    };
    // With an entity number, every revenue query and the set of deduction accounts are limited to
    // that entity; without one, all entities are summed together.
    std::map<std::string, Valores> esperado(std::optional<int> empresa = std::nullopt) {
        std::map<std::string, Valores> m;
        const std::string filtro = empresa ? " AND R.EMPRESA = " + std::to_string(*empresa) : "";
        const std::string receita = " R.EXTRA = 'N' AND R.CODRE NOT STARTING WITH '9510'" + filtro;
        // Adds sinal times V for each code C into the chosen field through a pointer to member.
        // isql prints "<null>" for an empty SUM, which counts as 0 but still makes the field
        // present.
        auto soma = [&](int ano, const std::string& sql, std::optional<double> Valores::*campo, double sinal) {
            for (const auto& r : test::isqlRows(db(ano), sql)) {
                auto& v = (m[r.at("C")].*campo);
                v = v.value_or(0) + sinal * (r.at("V") == "<null>" ? 0 : num(r.at("V")));
            }
        };
        // Deduction accounts belong to the entity of their records (one each in the demo).
        auto deducoes = [&](int ano) {
            std::set<std::string> r;
            // Groups each deduction account with its lowest and highest entity so that an account
            // can be given to one entity.
            for (const auto& d : test::isqlRows(db(ano), "SELECT D.CONTA_SIOPE AS C, MIN(R.EMPRESA) AS E1, MAX(R.EMPRESA) AS E2 "
                                                         "FROM RECORC_DEDUCOES D JOIN RECDIS R ON R.FICHA = D.FICHA GROUP BY 1;")) {
                // The expected sums assume that each deduction account belongs to one entity; if
                // an account spans two, the filter by entity would be ambiguous.
                EXPECT_EQ(d.at("E1"), d.at("E2")) << d.at("C");
                if (!empresa || d.at("E1") == std::to_string(*empresa)) r.insert(d.at("C"));
            }
            return r;
        };
        // Both databases feed the expectation: 2016 fills v1 and v2, and 2017 fills only v3.
        for (int ano : {2016, 2017}) {
            const std::string y = std::to_string(ano);
            auto valor = ano == 2016 ? &Valores::v1 : &Valores::v3;
            // The zero rows register every revenue code, so a code with no budget rows expects 0
            // rather than an empty VALOR.
            soma(ano, "SELECT R.CONTA_SIOPE AS C, 0 AS V FROM RECDIS R WHERE" + receita + " GROUP BY 1;", valor, 1);
            // For 2016, rows of TIPO 'I' count as well as any rows dated up to the end of 2016;
            // for 2017, only rows of TIPO 'I' count.
            soma(ano, "SELECT R.CONTA_SIOPE AS C, SUM(O.VALOR) AS V FROM RECDIS R JOIN RECORC O ON O.FICHA = R.FICHA WHERE" + receita +
                          (ano == 2016 ? " AND (O.TIPO = 'I' OR O.DATA <= DATE '2016-12-31')" : " AND O.TIPO = 'I'") + " GROUP BY 1;",
                 valor, 1);
            const auto ded = deducoes(ano);
            // Deduction totals are subtracted from the same amount. A code with 1000 budgeted and
            // 200 deducted expects 800, and an account that has only deductions expects -200,
            // through value_or(0).
            for (const auto& r : test::isqlRows(db(ano), "SELECT CONTA_SIOPE AS C, SUM(VALOR) AS V FROM RECORC_DEDUCOES GROUP BY 1;"))
                if (ded.count(r.at("C"))) (m[r.at("C")].*valor) = (m[r.at("C")].*valor).value_or(0) - num(r.at("V"));
            // Only the 2016 database has the postings that make up v2.
            if (ano != 2016) continue;
            soma(ano, "SELECT R.CONTA_SIOPE AS C, 0 AS V FROM RECDIS R WHERE" + receita + " GROUP BY 1;", &Valores::v2, 1);
            // Postings tied to a deduction (FICHADEDUZ set) are left out here and subtracted from
            // their deduction account below.
            soma(ano, "SELECT R.CONTA_SIOPE AS C, SUM(L.VAREC) AS V FROM RECDIS R JOIN RECEIT L ON L.FICHA = R.FICHA WHERE" + receita +
                          " AND L.FICHADEDUZ IS NULL AND L.DTLAN BETWEEN DATE '2016-01-01' AND DATE '2016-12-31' GROUP BY 1;",
                 &Valores::v2, 1);
            // Every deduction account of the entity gets a v2, 0 when it has no postings, so the
            // subtraction that follows can dereference it.
            for (const std::string& c : ded) m[c].v2 = m[c].v2.value_or(0);
            // Postings made in 2016 against a deduction record lower that account's v2; accounts
            // outside the entity's set are skipped.
            for (const auto& r : test::isqlRows(db(ano), "SELECT D.CONTA_SIOPE AS C, SUM(L.VAREC) AS V FROM RECORC_DEDUCOES D JOIN "
                                                         "RECEIT L ON L.FICHADEDUZ = D.FICHA WHERE L.DTLAN BETWEEN DATE "
                                                         "'2016-01-01' AND DATE '2016-12-31' GROUP BY 1;"))
                if (ded.count(r.at("C"))) m[r.at("C")].v2 = *m[r.at("C")].v2 - num(r.at("V"));
        }
        return m;
    }

    // The import file's current rows by code, checked against the expected amounts.
    void confereImportacao(const std::map<std::string, Valores>& esperado, const Dataset& csv) {
        std::set<std::string> vistos;
        // Rows are read in the dataset's view order through viewRecord, so only its current rows
        // are checked.
        for (std::size_t i = 0; i < csv.recordCount(); ++i) {
            const auto& v = csv.records()[csv.viewRecord(i)].values;
            // Column 3 is the SIOPE code, the key into the expected map.
            const std::string codigo = v[3].asText();
            SCOPED_TRACE(codigo);
            // A code seen twice means the file holds two current rows for one code.
            EXPECT_TRUE(vistos.insert(codigo).second) << "one row per code";
            // A code the tables do not produce ends this check at once, because at() on the line
            // that follows would throw.
            ASSERT_TRUE(esperado.count(codigo));
            const Valores& e = esperado.at(codigo);
            // Columns 0 to 2 hold the fixed prefix, company and sheet values "V", "1" and "1" on
            // every row.
            EXPECT_EQ(v[0], Value("V"));
            EXPECT_EQ(v[1], Value("1"));
            EXPECT_EQ(v[2], Value("1"));
            EXPECT_FALSE(v[4].asText().empty());
            // VALOR1 to VALOR3 sit in columns 5 to 7, in the same order as v1, v2 and v3.
            const std::optional<double>* campos[] = {&e.v1, &e.v2, &e.v3};
            for (int k = 0; k < 3; ++k) {
                const Value& f = v[static_cast<std::size_t>(5 + k)];
                // A stored null must match an expected amount that is absent, and a stored number
                // must match one that is present.
                ASSERT_EQ(f.isNull(), !campos[k]->has_value()) << "VALOR" << k + 1;
                if (!f.isNull()) {
                // The tolerance is half a cent, widened in proportion for very large sums: 1e14
                // allows 0.1.
                EXPECT_NEAR(f.real(), **campos[k], std::max(0.005, std::fabs(**campos[k]) * 1e-15)) << "VALOR" << k + 1;
            }
            }
            // VALOR4 and VALOR5 stay null on every row.
            EXPECT_TRUE(v[8].isNull() && v[9].isNull());
        }
        // Together with the check that each code is known, an equal count means the file has
        // exactly the expected codes.
        EXPECT_EQ(vistos.size(), esperado.size());
    }

    // Declared first so that it is destroyed last, after the panel, the interaction and the
    // pointer that refer to its files.
    test::TempDir dir_;
    test::InteracaoGravada ui_;
    PainelMemoria painel_;
    // Set only while a run is in progress; it is null at any other time.
    db::Tdm* dm_ = nullptr;
    std::vector<RelatorioNaoImportado> relatorios_;
};

TEST_F(Geracao, RevenueRunWritesTheFilesAndLinesTheTablesAdd) {
    // Independent sums first: the embedded engine lets one process hold a file.
    const auto esp = esperado();
    // The distinct (entity, code, name) triples of revenue, plus deduction accounts under entity
    // 0, are the expected row count of the 2016 ledger step.
    const std::size_t razoes =
        std::stoul(test::isqlValue(db(2016), "SELECT COUNT(*) FROM (SELECT DISTINCT R.EMPRESA, R.CONTA_SIOPE, T.NOMRE FROM RECDIS R "
                                             "JOIN RECTAB T ON T.CODRE = R.CODRE WHERE R.EXTRA = 'N' AND R.CODRE NOT STARTING WITH "
                                             "'9510' UNION SELECT DISTINCT 0, D.CONTA_SIOPE, T.NOMRE FROM RECORC_DEDUCOES D JOIN RECTAB "
                                             "T ON T.CODRE = D.CODRE);"));
    // One yes for the run's only question, which is whether to show the report of rows that were
    // not imported.
    ui_.respostas = {true};

    EXPECT_EQ(gera(), GeracaoAnual::Resultado::Gerado);
    // The success message is the last box, after the question.
    ASSERT_FALSE(ui_.caixas.empty());
    EXPECT_EQ(ui_.caixas.back().texto, "Arquivos Gerados Com Sucesso!");
    EXPECT_EQ(ui_.caixas.back().titulo, "Atenção");
    fimDeExecucao();

    const Dataset csv = datapacket::load(dados("IMPORTAR_RECEITA_SIOPE.XML").string());
    confereImportacao(esp, csv);
    // Every ledger row is one stored record: an insertion or a new version of a row.
    EXPECT_EQ(csv.log().size(), csv.records().size());
    // The three status lines are the two yearly ledgers and the text step.
    ASSERT_EQ(painel_.linhas.size(), 3u);
    // Icon 1 marks a finished step; its sub-items are the row count, the fixed date and "0".
    EXPECT_EQ(painel_.linhas[0], (LinhaStatus{"Balancete da Receita - Exercicio 2016", 1, {std::to_string(razoes), "03/05/2016", "0"}}));
    EXPECT_EQ(painel_.linhas[1].titulo, "Balancete da Receita - Exercicio 2017");
    // The text step counts one line per expected code.
    EXPECT_EQ(painel_.linhas[2], (LinhaStatus{"Gerando o Arquivo CVS da Receita", 1, {std::to_string(esp.size()), "03/05/2016", "0"}}));
    // The import file stores one record per ledger row of both years, the 2017 count being read
    // from that step's status line.
    EXPECT_EQ(csv.records().size(), razoes + std::stoul(painel_.linhas[1].subItens.at(0)));

    // Text lines: one per code in code order, dotted codes, absolute amounts, comma.
    const auto linhas = linhasTexto();
    ASSERT_EQ(linhas.size(), esp.size());
    auto it = esp.begin();
    for (const std::string& l : linhas) {
        SCOPED_TRACE(l);
        // Each text line has eight fields separated by semicolons.
        const auto c = partes(l, ';');
        ASSERT_EQ(c.size(), 8u);
        EXPECT_EQ(c[0] + c[1] + c[2], "V11");
        std::string codigo = c[3];
        // A code of 16 characters is the dotted form; for example "4.11.12.02.00.00" loses its
        // five dots and becomes 11 digits. The map's order is the order of the lines.
        if (codigo.size() == 16) codigo.erase(std::remove(codigo.begin(), codigo.end(), '.'), codigo.end());
        EXPECT_EQ(codigo, it->first);
        // The description, when present, starts with a non-blank character.
        EXPECT_EQ(c[4], c[4].empty() ? c[4] : c[4].substr(c[4].find_first_not_of(' ')));
        const std::optional<double> vs[] = {it->second.v1, it->second.v2, it->second.v3};
        for (int k = 0; k < 3; ++k) {
            const std::string& t = c[static_cast<std::size_t>(5 + k)];
            // Even a zero amount is written with two decimals, as "0,00".
            ASSERT_GE(t.size(), 4u);
            EXPECT_EQ(t[t.size() - 3], ',');
            // Amounts are absolute and have no thousands separator, so a minus sign or a dot must
            // not appear.
            EXPECT_EQ(t.find_first_of("-."), std::string::npos);
            std::string ponto = t;
            ponto[ponto.size() - 3] = '.';
            // Absent amounts are written as zero. The tolerance is 0.006 because the text is
            // rounded to two places.
            EXPECT_NEAR(num(ponto), std::fabs(vs[k].value_or(0)), std::max(0.006, std::fabs(vs[k].value_or(0)) * 1e-15));
        }
        ++it;
    }
    // The first line must start with the dotted code that sorts first, with its prefix fields.
    EXPECT_EQ(linhas.front().substr(0, 23), "V;1;1;4.11.12.02.00.00;");

    // Not imported: the codes the template lacks, with their group and the same amounts.
    const Dataset modelo = datapacket::load((dir_ / "QUADREL" / "SIOPE_RECEITA_2016.XML").string());
    std::set<std::string> noModelo;
    // Template codes are right-padded, so the trailing blanks are trimmed before the codes are
    // compared.
    for (std::size_t r : modelo.currentRecords()) {
        std::string c = modelo.records()[r].values[static_cast<std::size_t>(modelo.field("CODIGO"))].asText();
        noModelo.insert(c.substr(0, c.find_last_not_of(' ') + 1));
    }
    Dataset nao = datapacket::load(dados("REC_NAO_CSV_SIOPE.XML").string());
    // Sorting by CODIGO lets the rows be walked alongside faltam, which follows the map's order.
    nao.setOrder({"CODIGO"});
    std::vector<std::string> faltam;
    for (const auto& [c, v] : esp)
        if (!noModelo.count(c)) faltam.push_back(c);
    ASSERT_FALSE(faltam.empty()) << "the demo has codes its template lacks";
    ASSERT_EQ(nao.recordCount(), faltam.size());
    // The group is chosen by the code's second character: "41112020000" has '1' and so is RECEITAS
    // CORRENTES. A character not in this map expects a null group and a null name.
    const std::map<char, std::string> grupos{{'1', "RECEITAS CORRENTES"}, {'2', "RECEITA DE CAPITAL"},
                                             {'7', "RECEITAS CORRENTES INTRA-ORÇAMENTÁRIAS"}, {'9', "DEDUÇÕES DA RECEITA CORRENTE"}};
    std::size_t i = 0;
    for (bool ok = nao.first(); ok; ok = nao.next(), ++i) {
        const std::string& c = faltam[i];
        EXPECT_EQ(nao.get("CODIGO").asText(), c);
        EXPECT_EQ(nao.get("GRUPO"), grupos.count(c[1]) ? Value(std::string(1, c[1])) : Value());
        EXPECT_EQ(nao.get("NOME_GRUPO"), grupos.count(c[1]) ? Value(grupos.at(c[1])) : Value());
        // The not-imported rows carry the same amounts, with absent ones stored as 0.
        EXPECT_NEAR(nao.get("VALOR1").real(), esp.at(c).v1.value_or(0), std::max(0.005, std::fabs(esp.at(c).v1.value_or(0)) * 1e-15));
        EXPECT_NEAR(nao.get("VALOR2").real(), esp.at(c).v2.value_or(0), std::max(0.005, std::fabs(esp.at(c).v2.value_or(0)) * 1e-15));
        EXPECT_NEAR(nao.get("VALOR3").real(), esp.at(c).v3.value_or(0), std::max(0.005, std::fabs(esp.at(c).v3.value_or(0)) * 1e-15));
    }
    // Yes to the question: the report of those rows, for the year and the entity.
    ASSERT_EQ(relatorios_.size(), 1u);
    // The report has one line per code that was not imported.
    EXPECT_EQ(relatorios_[0].linhas.size(), faltam.size());
    EXPECT_EQ(relatorios_[0].entidade, "Prefeitura Municipal");
    EXPECT_EQ(relatorios_[0].colunas[2].titulo, "Receitas Orçadas 2017");
    // The run asks exactly one question, and its title starts with a space.
    const auto pergunta = std::find_if(ui_.caixas.begin(), ui_.caixas.end(), [](const auto& c) { return c.pergunta; });
    ASSERT_NE(pergunta, ui_.caixas.end());
    EXPECT_EQ(pergunta->titulo, " Aviso");

    // The choices are kept for the next time the window opens.
    const auto p = ParametrosSiope::ler((dir_ / "ARQ2016").string());
    // The saved parameters are an empty first field, the entity label, the fixed month "12 -
    // Dezembro" and the text path.
    EXPECT_EQ(p, (ParametrosSiope{"", "Prefeitura Municipal", "12 - Dezembro", painel_.edCaminho}));
}

TEST_F(Geracao, EntityFilterKeepsOneEntityAndRefusesAnythingButANumber) {
    // The expected sums are taken before the run, while no process holds the database.
    const auto esp = esperado(3);
    // Blanks around the number are accepted.
    painel_.edEmpresa = " 3 ";
    EXPECT_EQ(gera(), GeracaoAnual::Resultado::Gerado);
    confereImportacao(esp, datapacket::load(dados("IMPORTAR_RECEITA_SIOPE.XML").string()));

    // Injection text, letters, a decimal, a negative number, two numbers and a value too large to
    // fit must each be refused before anything is written.
    for (const char* texto : {"1 OR 1=1", "abc", "1.5", "-3", "1 2", "9999999999"}) {
        SCOPED_TRACE(texto);
        // The earlier run left this file behind; it is removed so that its absence proves the
        // refused run wrote nothing.
        fs::remove(dados("IMPORTAR_RECEITA_SIOPE.XML"));
        ui_.caixas.clear();
        painel_.edEmpresa = texto;
        EXPECT_EQ(gera(), GeracaoAnual::Resultado::Parada);
        ASSERT_EQ(ui_.caixas.size(), 1u);
        EXPECT_NE(ui_.caixas[0].texto.find("\"Entidade Contábil\""), std::string::npos);
        EXPECT_NE(ui_.caixas[0].texto.find(texto), std::string::npos);
        // The refusal puts the focus on the entity field.
        EXPECT_EQ(painel_.focos.back(), Controle::Empresa);
        EXPECT_FALSE(fs::exists(dados("IMPORTAR_RECEITA_SIOPE.XML")));
        fimDeExecucao();
    }
}

// Each count check stops the run with its message when one record breaks it; a first check
// that stops the run comes before the next year's database is looked for.
TEST_F(Geracao, EachCountCheckStopsTheRunWithItsMessage) {
    struct Caso {
        int ano;
        const char* quebra;
        const char* mensagem;
        // When set, the next year's database is removed, to show that a failing check on 2016
        // stops the run before 2017 is looked for.
        bool semSeguinte = false;
    };
    const Caso casos[] = {
        {2016, "UPDATE RECDIS SET CONTA_SIOPE = NULL WHERE FICHA = 1;",
         "Existem Registros sem Relacionamento na Receita Adm Direta do Exercicio Anterior."},
        {2017, "UPDATE RECDIS SET CONTA_SIOPE = NULL WHERE FICHA = 1;",
         "Existem Registros sem Relacionamento na Receita Adm Direta do Exercicio Atual."},
        {2016, "UPDATE TABCATEC SET CONTA_SIOPE = NULL WHERE CATEC = (SELECT FIRST 1 CATEC FROM DESDIS WHERE FUNCAO = '12' AND EXTRA = 'N');",
         "Existem Registros sem Relacionamento na Despesa Adm Direta do Exercicio Anterior."},
        {2017, "UPDATE TABCATEC SET CONTA_SIOPE = NULL WHERE CATEC = (SELECT FIRST 1 CATEC FROM DESDIS WHERE FUNCAO = '12' AND EXTRA = 'N');",
         "Exsistem Registros sem Relacionamento na Despesa Adm Direta do Exercicio Atual."},
        {2016, "UPDATE RECORC_DEDUCOES SET CONTA_SIOPE = NULL;",
         "Exsistem Registros sem Relacionamento na Receita de Dedução Adm Direta do Exercicio Anterior."},
        {2017, "UPDATE RECORC_DEDUCOES SET CONTA_SIOPE = NULL;",
         "Exsistem Registros sem Relacionamento na Receita de Dedução Adm Direta do Exercicio Atual."},
        {2016, "UPDATE DESDIS SET EDCRECHE = NULL, EDPREESCOLA = NULL WHERE CFPRO LIKE '12.365%';",
         "Existe Fichas de Educação Infantil, Informe se são \"Creche\" ou \"Pré-Escola\""},
        {2016, "UPDATE RECDIS SET CONTA_SIOPE = NULL WHERE FICHA = 1;",
         "Existem Registros sem Relacionamento na Receita Adm Direta do Exercicio Anterior.", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        // Each case breaks a fresh demo, so breaks from earlier cases do not carry over.
        test::makeDemo(dir_.path());
        test::isql(db(c.ano), c.quebra);
        if (c.semSeguinte) fs::remove(db(2017));
        ui_.caixas.clear();
        int classificacao = 0;
        GeracaoAnual::Ganchos g;
        // The infant-education window is opened through this hook, and by then the warning must
        // already have been shown.
        g.classificacaoInfantil = [&] {
            ++classificacao;
            ASSERT_EQ(ui_.caixas.size(), 1u) << "the window opens after the message";
        };
        EXPECT_EQ(gera(g), GeracaoAnual::Resultado::Parada);
        ASSERT_EQ(ui_.caixas.size(), 1u);
        EXPECT_EQ(ui_.caixas[0].titulo, "Warning");
        EXPECT_EQ(ui_.caixas[0].icone, Icone::Aviso);
        EXPECT_EQ(ui_.caixas[0].texto, c.mensagem);
        // Only the case that clears EDCRECHE and EDPREESCOLA opens the classification window.
        EXPECT_EQ(classificacao, std::string(c.quebra).find("EDCRECHE") != std::string::npos ? 1 : 0);
        // No status line means that no ledger step started: every check runs before the steps.
        EXPECT_TRUE(painel_.linhas.empty());
        EXPECT_FALSE(fs::exists(plataforma::caminho(painel_.edCaminho))) << "the text file comes after the checks";
        fimDeExecucao();
    }
}

TEST_F(Geracao, StopsBeforeTheChecks) {
    // A year after 2016, a folder that does not exist, a template folder without the year's template.
    struct Caso {
        std::function<void(Geracao&)> prepara;
        std::string mensagem;
    };
    const Caso casos[] = {
        {[](Geracao& t) { test::isql(t.db(2016), "UPDATE CADCLI SET MEXER = '2017';"); },
         "SIOPE Anual ainda não está Disponível para o Exercicio de 2017"},
        {[](Geracao& t) { t.painel_.edCaminho = (t.dir_ / "nao-existe" / "siope.csv").string(); },
         "Escolha um Diretório Válido para Salvar o Arquivo !"},
        {[](Geracao& t) { t.painel_.edCaminho = "siope.csv"; }, "Escolha um Diretório Válido para Salvar o Arquivo !"},
        {[](Geracao& t) { fs::remove(t.dir_ / "QUADREL" / "SIOPE_RECEITA_2016.XML"); },
         "Arquivo de Parametro Não Encontrado!\r\nFaça uma Atualização do Módulo \"Arquivos Auxiliares (Quadrel)\""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        test::makeDemo(dir_.path());
        // Some cases change the path, so it is reset before each one.
        painel_.edCaminho = (dir_ / "saida" / "siope.csv").string();
        c.prepara(*this);
        ui_.caixas.clear();
        EXPECT_EQ(gera(), GeracaoAnual::Resultado::Parada);
        // Each stop shows exactly one message, titled "Atenção".
        ASSERT_EQ(ui_.textos(), std::vector<std::string>{c.mensagem});
        EXPECT_EQ(ui_.caixas[0].titulo, "Atenção");
        EXPECT_FALSE(fs::exists(dados("IMPORTAR_RECEITA_SIOPE.XML")));
        fimDeExecucao();
    }
}

TEST_F(Geracao, BothBoxesClearedGiveAnEmptyTextFileAndNothingToExport) {
    painel_.chReceitas = false;
    const fs::path texto = plataforma::caminho(painel_.edCaminho);
    // Making the path a directory and then removing it leaves its parent folders in place, so the
    // old file can be written there.
    fs::create_directories(texto);
    fs::remove(texto);
    std::ofstream(texto) << "linha antiga\r\n";
    // With both revenue and expenses off, the run reports that there is nothing to export.
    EXPECT_EQ(gera(), GeracaoAnual::Resultado::Nenhum);
    EXPECT_EQ(ui_.textos(), std::vector<std::string>{"Nenhum Arquivo para Ser Exportado....!"});
    EXPECT_TRUE(painel_.linhas.empty());
    // The run truncates the text file even though it produced no lines.
    EXPECT_EQ(fs::file_size(plataforma::caminho(painel_.edCaminho)), 0u) << "an old text file is replaced";
    // The wait indication is never shown when there is nothing to do.
    EXPECT_EQ(ui_.aguardeMostrado, 0);
    fimDeExecucao();
}

TEST_F(Geracao, EmptyLedgersEndEveryRevenueStepWithIcon3) {
    // Marking all revenue as extra and removing the deductions empties both yearly ledgers and the
    // text step.
    for (int ano : {2016, 2017}) test::isql(db(ano), "UPDATE RECDIS SET EXTRA = 'S'; DELETE FROM RECORC_DEDUCOES;");
    EXPECT_EQ(gera(), GeracaoAnual::Resultado::Nenhum);
    // Icon 3 with no sub-items marks a step that found no rows.
    const std::vector<LinhaStatus> linhas{{"Balancete da Receita - Exercicio 2016", 3, {}},
                                          {"Balancete da Receita - Exercicio 2017", 3, {}},
                                          {"Gerando o Arquivo CVS da Receita", 3, {}}};
    EXPECT_EQ(painel_.linhas, linhas);
    EXPECT_EQ(ui_.textos(), std::vector<std::string>{"Nenhum Arquivo para Ser Exportado....!"});
    EXPECT_EQ(test::leArquivo(plataforma::caminho(painel_.edCaminho)), "");
    // Even an empty import file keeps its full field metadata, with an empty ROWDATA.
    EXPECT_EQ(test::leArquivo(dados("IMPORTAR_RECEITA_SIOPE.XML")),
              "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"PREFIXO\" "
              "fieldtype=\"string\" WIDTH=\"2\"/><FIELD attrname=\"EMPRESA\" fieldtype=\"string\" WIDTH=\"3\"/><FIELD "
              "attrname=\"PLANILHA\" fieldtype=\"string\" WIDTH=\"6\"/><FIELD attrname=\"CODIGO\" fieldtype=\"string\" "
              "WIDTH=\"20\"/><FIELD attrname=\"DESCRICAO\" fieldtype=\"string\" WIDTH=\"80\"/><FIELD attrname=\"VALOR1\" "
              "fieldtype=\"r8\"/><FIELD attrname=\"VALOR2\" fieldtype=\"r8\"/><FIELD attrname=\"VALOR3\" fieldtype=\"r8\"/><FIELD "
              "attrname=\"VALOR4\" fieldtype=\"r8\"/><FIELD attrname=\"VALOR5\" fieldtype=\"r8\"/></FIELDS><PARAMS/></METADATA>"
              "<ROWDATA></ROWDATA></DATAPACKET>");
    EXPECT_TRUE(datapacket::load(dados("REC_NAO_CSV_SIOPE.XML").string()).isEmpty());
    // With nothing left out, there is no report and no question.
    EXPECT_TRUE(relatorios_.empty());
    fimDeExecucao();
}

TEST_F(Geracao, ALineThatCannotBeWrittenStopsAndKeepsWhatWasSaved) {
    // A folder under the text file's name: it cannot be deleted nor written to.
    fs::create_directories(plataforma::caminho(painel_.edCaminho) / "ocupado");
    EXPECT_EQ(gera(), GeracaoAnual::Resultado::Parada);
    ASSERT_EQ(ui_.caixas.size(), 1u);
    EXPECT_EQ(ui_.caixas[0].titulo, "Warning");
    EXPECT_EQ(ui_.caixas[0].texto,
              "Não foi possivel inserir registro no arquivo de importação \"SIOPE\".\r\nSe o aplicativo do \"SIOPE\" estiver em "
              "execução feche-o e tente novamente!");
    ASSERT_EQ(painel_.linhas.size(), 3u);
    // Icon 2 is left on a step that was cut short.
    EXPECT_EQ(painel_.linhas[2].icone, 2) << "the text-line step never ended";
    // The import file was saved before the text step began, and it stays.
    EXPECT_FALSE(datapacket::load(dados("IMPORTAR_RECEITA_SIOPE.XML").string()).isEmpty());
    EXPECT_TRUE(datapacket::load(dados("REC_NAO_CSV_SIOPE.XML").string()).isEmpty());
    fimDeExecucao();
}

TEST_F(Geracao, FailuresEndTheRunAndReachTheCaller) {
    // The next-year database vanishes between the checks and its ledger.
    const fs::path seg = db(2017), fora = dir_ / "KAVI2017.FDB.fora";
    // This panel runs a callback whenever a step's status line starts, so the test can act between
    // two steps.
    struct PainelQueSome : PainelMemoria {
        std::function<void(const std::string&)> aoIniciar;
        void novaLinha(const std::string& t, int i) override {
            PainelMemoria::novaLinha(t, i);
            if (aoIniciar) aoIniciar(t);
        }
    } painel;
    painel.edCaminho = painel_.edCaminho;
    painel.chDespesas = false;
    painel.aoIniciar = [&](const std::string& t) {
        if (t != "Balancete da Receita - Exercicio 2017") return;
        // The next-year connection is closed first, so the open database does not block the rename
        // and the next opening fails.
        dm_->conexaoSeg().fecha();
        fs::rename(seg, fora);
    };
    {
        config::Ambiente amb;
        amb.pastaPrograma = dir_.str() + "/";
        db::Tdm dm(amb, ui_);
        dm_ = &dm;
        GeracaoAnual run(dm, ui_, painel, Regional::comDecimal(','));
        // The failure reaches the caller as SilentCancel after the message has been shown.
        EXPECT_THROW(run.btnGeraArqClick(), SilentCancel);
        dm_ = nullptr;
    }
    EXPECT_EQ(painel.partePos, 0);
    EXPECT_EQ(painel.todosPos, 0);
    EXPECT_EQ(painel.lblStatus, "");
    EXPECT_TRUE(painel.botaoHabilitado);
    EXPECT_EQ(ui_.aguardeMostrado, ui_.aguardeEscondido);
    // The message names the next-year database and its year.
    EXPECT_NE(ui_.caixas.back().texto.find("Exercicio Seguinte (2017)"), std::string::npos);
    // What the current-year step saved is whole.
    EXPECT_FALSE(datapacket::load(dados("IMPORTAR_RECEITA_SIOPE.XML").string()).isEmpty());
    // The database is put back so the cases below see a complete installation.
    fs::rename(fora, seg);

    // Files of the data folder that cannot be written: the parameter file, a data packet.
    for (const char* nome : {"SIOPEKAVI.INI", "IMPORTAR_RECEITA_SIOPE.XML"}) {
        SCOPED_TRACE(nome);
        fs::remove_all(dados("SIOPEKAVI.INI"));
        fs::remove_all(dados("IMPORTAR_RECEITA_SIOPE.XML"));
        fs::create_directories(dados(nome) / "ocupado");
        EXPECT_THROW(gera(), FileError);
        fimDeExecucao();
        // A failed save leaves no temporary file of the not-imported data.
        EXPECT_FALSE(fs::exists(dados("REC_NAO_CSV_SIOPE.XML.tmp")));
    }
    fs::remove_all(dados("IMPORTAR_RECEITA_SIOPE.XML"));
}

// A request to end the program (a signal, the end of the session) stops the run at its next
// step or row: before it starts, in the revenue ledger, between two expense worksheets.
TEST_F(Geracao, ARequestToEndStopsTheRunAtItsNextStepWithFilesWhole) {
    struct Caso {
        const char* onde;
        // True once the run has reached the point where the end request should arrive; its
        // argument is the test's state at each check.
        std::function<bool(const Geracao&)> pede;
        std::size_t linhas;  // status lines the run got to
    };
    const std::string receita2016 = "Balancete da Receita - Exercicio 2016";
    const Caso casos[] = {
        {"antes", [](const Geracao&) { return true; }, 0},
        {"na receita", [&](const Geracao& t) { return t.painel_.lblStatus == receita2016 && t.painel_.partePos >= 3; }, 1},
        {"entre planilhas da despesa",
         [](const Geracao& t) { return t.painel_.lblStatus.rfind("Desp. Próprias", 0) == 0 && t.painel_.partePos >= 5; },
         4},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.onde);
        // Earlier cases may have saved data packets, so they are removed before each case.
        for (const fs::directory_entry& e : fs::directory_iterator(dir_ / "ARQ2016"))
            if (e.path().extension() == ".XML") fs::remove(e.path());
        fs::remove(plataforma::caminho(painel_.edCaminho));
        ui_ = {};
        painel_.linhas.clear();
        painel_.chDespesas = true;
        // The end request returns 143 only once the case's condition holds, and 0 before that; the
        // run must throw EndProgram carrying that code.
        ui_.encerramento = [&] { return c.pede(*this) ? 143 : 0; };
        GeracaoAnual::Ganchos g;
        // The real expense section runs, so the request can arrive between its worksheets.
        g.secaoDespesa = despesa::GeracaoDespesa::secao;
        try {
            gera(g);
            ADD_FAILURE() << "the run went on";
        } catch (const EndProgram& e) {
            EXPECT_EQ(e.code(), 143);
        }
        fimDeExecucao();
        EXPECT_EQ(painel_.linhas.size(), c.linhas);
        // No message: only the revenue report's question, asked before the request came.
        for (const auto& caixa : ui_.caixas) EXPECT_TRUE(caixa.pergunta) << caixa.texto;
        // What was saved is whole; no temporary file is left.
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir_.path())) {
            // No file name anywhere in the installation may contain ".tmp".
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
            if (e.path().extension() == ".XML" && e.path().parent_path().filename() == "ARQ2016") {
                // Every data packet left in the data folder still loads in full.
                EXPECT_NO_THROW(datapacket::load(e.path().string())) << e.path();
            }
        }
        // The text file exists only when the run got to at least one step.
        EXPECT_EQ(fs::exists(plataforma::caminho(painel_.edCaminho)), c.linhas > 0);
        // The expense import file was saved only in the case that stopped between expense
        // worksheets.
        EXPECT_EQ(fs::exists(dados("IMPORTAR_DESPESA_SIOPE.XML")), c.linhas == 4);
    }
}

}  // namespace
