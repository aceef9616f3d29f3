/*
 * Builds small, isolated expense-generation cases. SetUp copies a demo installation into a
 * temporary directory and points the panel at a CSV under "saida". prepara empties the budget,
 * execution and revenue tables of the 2016 and 2017 databases and inserts the SQL that sqlFicha
 * and sqlReceita build from Ficha and Receita rows. gera then runs the annual generation with a
 * fixed date and hooks, and linhas reads back the import file it wrote. Call prepara before gera,
 * because gera reads whatever the two databases hold at that moment.
 */
#pragma once
// Small expense fixtures: a demo installation whose budget, execution and revenue
// records are replaced by a few rows per case, and a run that calls the expense
// section's fillers on it.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/InteracaoGravada.h"
#include "datapacket/DataPacket.h"
#include "db/Tdm.h"
#include "generation/GeracaoAnual.h"
#include "generation/expense/GeracaoDespesa.h"
#include "platform/Plataforma.h"
#include "support/Demo.h"
#include "support/Isql.h"
#include "support/TempDir.h"

namespace kavi::test {

// An expense budget record of both years with its current-year figures.
struct Ficha {
    // Key of the DESDIS and DESORC rows, and also the commitment number and the ID of every
    // execution and change row, so each case needs a different number for each record.
    int ficha = 0;
    std::string catec, subfuncao, tipo;
    std::string vin;                // "GGGCCC", empty: none
    double dotac = -1;              // current-year budget line; negative: none
    double empenho = 0;             // committed (liquidated and paid alike)
    double seguinte = -1;           // next-year budget line; negative: none
    std::string creche = "'N'", pre = "'N'";  // SQL literals of the marks
    double alteracao = 0;
    // Written to both DESDIS and DESORC; the company filter of the statements compares against
    // this value.
    int empresa = 1;
    std::string vinSeguinte = "*";  // the next-year budget line's link; "*": the record's
};

// A revenue record of RECDIS, whose code is also upserted into RECTAB under the name nome.
struct Receita {
    int ficha = 0;
    // vin needs at least three characters, because sqlReceita calls substr(3) on it without
    // checking; unlike Ficha, empty does not mean none here.
    std::string codre, nome, vin;  // vin "GGGCCC"
};

// Empty text becomes SQL NULL; any other text is put between single quotes exactly as given.
inline std::string lit(const std::string& s) { return s.empty() ? "NULL" : "'" + s + "'"; }
inline std::string num(double v) {
    char b[64];
    auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, 2);
    return std::string(b, r.ptr);
}

// With seguinte false this returns the 2016 script (record, budget line and execution); with
// seguinte true it returns the 2017 script (record and next-year budget line only).
inline std::string sqlFicha(const Ficha& f, bool seguinte) {
    // The link is split into group and code, so "201001" becomes '201' and '001', and an empty
    // link becomes NULL in both columns.
    const std::string g = f.vin.empty() ? "" : f.vin.substr(0, 3), c = f.vin.empty() ? "" : f.vin.substr(3);
    const std::string id = std::to_string(f.ficha);
    // FUNCAO is always '12' and EXTRA always 'N'. creche and pre are pasted in raw, so they must
    // already be SQL literals such as "'S'".
    std::string s = "INSERT INTO DESDIS (FICHA, EMPRESA, CATEC, FUNCAO, SUBFUNCAO, TIPO, EXTRA, VINGRUPO, VINCODIGO, "
                    "EDCRECHE, EDPREESCOLA) VALUES (" + id + ", " + std::to_string(f.empresa) + ", '" + f.catec +
                    "', '12', '" + f.subfuncao + "', '" + f.tipo + "', 'N', " + lit(g) + ", " + lit(c) + ", " + f.creche +
                    ", " + f.pre + ");\n";
    // vinSeguinte "*" keeps the record's own link. Any other value, even empty, changes only the
    // next-year DESORC row: with vin "201001" and vinSeguinte "", DESDIS keeps 201/001 and DESORC
    // gets NULL/NULL.
    const double dot = seguinte ? f.seguinte : f.dotac;
    const std::string vo = seguinte && f.vinSeguinte != "*" ? f.vinSeguinte : f.vin;
    // A negative value leaves the record without a budget line in that year.
    if (dot >= 0)
        s += "INSERT INTO DESORC (FICHA, CATEC, FUNCAO, SUBFUNCAO, TIPO, EMPRESA, VINGRUPO, VINCODIGO, DOTAC) VALUES (" + id +
             ", '" + f.catec + "', '12', '" + f.subfuncao + "', '" + f.tipo + "', " + std::to_string(f.empresa) + ", " +
             lit(vo.empty() ? "" : vo.substr(0, 3)) + ", " + lit(vo.empty() ? "" : vo.substr(3)) + ", " + num(dot) + ");\n";
    // The next year gets no execution or change rows.
    if (seguinte) return s;
    // The same amount is committed, liquidated and paid on consecutive June 2016 days, so the
    // three totals of a record are always equal.
    if (f.empenho != 0) {
        s += "INSERT INTO EMPENHO (NUMEMP, FICHA, DATA, VALOR) VALUES (" + id + ", " + id + ", '2016-06-01', " + num(f.empenho) + ");\n";
        s += "INSERT INTO LIQUIDACAO (ID, NUMEMP, DATA, VALOR) VALUES (" + id + ", " + id + ", '2016-06-02', " + num(f.empenho) + ");\n";
        s += "INSERT INTO PAGAMENTO (ID, NUMEMP, DATA, VALOR) VALUES (" + id + ", " + id + ", '2016-06-03', " + num(f.empenho) + ");\n";
    }
    // One DESALT change of type 'S', dated March 2016, on the current year only.
    if (f.alteracao != 0)
        s += "INSERT INTO DESALT (ID, FICHA, DATA, TIPO, VALOR) VALUES (" + id + ", " + id + ", '2016-03-01', 'S', " +
             num(f.alteracao) + ");\n";
    return s;
}

// UPDATE OR INSERT ... MATCHING lets two revenues share a CODRE without a duplicate key.
// CONTA_SIOPE is "4" followed by the record number, so record 7 gets '47'. The company is always
// 1.
inline std::string sqlReceita(const Receita& r) {
    return "UPDATE OR INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('" + r.codre + "', '" + r.nome + "') MATCHING (CODRE);\n"
           "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, EXTRA, CONTA_SIOPE, VINGRUPO, VINCODIGO) VALUES (" +
           std::to_string(r.ficha) + ", 1, '" + r.codre + "', 'N', '4" + std::to_string(r.ficha) + "', " +
           lit(r.vin.substr(0, 3)) + ", " + lit(r.vin.substr(3)) + ");\n";
}

// The SIOPE code of an economic category in the demo: "3", its digits, "00".
inline std::string conta(const std::string& catec) {
    std::string d = "3";
    for (char c : catec)
        if (c != '.') d += c;
    return d + "00";
}

class DespesaBase : public ::testing::Test {
public:
    void SetUp() override {
        makeDemo(dir_.path());
        // The output folder must exist before the run writes the CSV path set on the next line.
        std::filesystem::create_directories(dir_ / "saida");
        painel_.edCaminho = (dir_ / "saida" / "siope.csv").string();
        painel_.lblNome = "Prefeitura Municipal";
        painel_.chReceitas = false;
    }

    // The demo database of year ano; prepara uses 2016 as the current year and 2017 as the next.
    std::filesystem::path db(int ano) const { return demoDb(dir_.path(), ano); }
    std::filesystem::path dados(const char* nome) const { return dir_ / "ARQ2016" / nome; }

    // Both years hold only these records (and the demo's categories and revenue codes).
    void prepara(const std::vector<Ficha>& fichas, const std::vector<Receita>& receitas = {},
                 const std::string& siopeVinculo = "'201203'") {
        // The first pass writes the 2016 database and the second writes the 2017 database; each
        // runs its own delete and insert script.
        for (bool seguinte : {false, true}) {
            // Empties every table the inserts fill, together with DESPES, RECEIT, RECORC and
            // RECORC_DEDUCOES, so no demo expense or revenue rows stay behind.
            std::string s = "DELETE FROM PAGAMENTO; DELETE FROM LIQUIDACAO; DELETE FROM EMPENHO; DELETE FROM DESALT; "
                            "DELETE FROM DESPES; DELETE FROM DESORC; DELETE FROM DESDIS; DELETE FROM RECEIT; "
                            "DELETE FROM RECORC_DEDUCOES; DELETE FROM RECORC; DELETE FROM RECDIS;\n";
            for (const Ficha& f : fichas) s += sqlFicha(f, seguinte);
            for (const Receita& r : receitas) s += sqlReceita(r);
            // siopeVinculo is pasted in raw as an SQL literal and goes only into the 2017
            // database. The default '201203' holds the groups 201 and 203.
            if (seguinte) s += "UPDATE CADCLI SET SIOPE_VINCULO = " + siopeVinculo + ";\n";
            isql(db(seguinte ? 2017 : 2016), s);
        }
    }

    // A run whose expense section is `secao` (the whole section when empty).
    generation::GeracaoAnual::Resultado gera(std::function<void(generation::despesa::GeracaoDespesa&)> secao = {},
                                             generation::despesa::ModoArquivo modo = generation::despesa::ModoArquivo::Memoria) {
        config::Ambiente amb;
        amb.pastaPrograma = dir_.str() + "/";
        db::Tdm dm(amb, ui_);
        generation::GeracaoAnual::Ganchos g;
        g.hoje = [] { return Date{2016, 5, 3}; };
        g.mostraRelatorio = [this](const generation::RelatorioNaoImportado& r) { relatorios_.push_back(r); };
        // secao and modo are captured by reference; that is valid because the hook runs inside
        // btnGeraArqClick, while gera's locals still exist. With an empty secao the whole section
        // runs through executa. Otherwise the XML is created first, so the filler writes into an
        // existing document.
        g.secaoDespesa = [&](generation::GeracaoAnual& run) {
            generation::despesa::GeracaoDespesa d(run, modo);
            // aoSalvar_ is handed on only when a test has set it, which leaves GeracaoDespesa's
            // own default in place otherwise.
            if (aoSalvar_) d.aoSalvar = aoSalvar_;
            if (!secao) return d.executa();
            d.CRIA_XML_DESPESA();
            secao(d);
        };
        // The decimal comma follows the run's Regional setting; num in linhas always uses '.'.
        generation::GeracaoAnual run(dm, ui_, painel_, generation::Regional::comDecimal(','), g);
        return run.btnGeraArqClick();
    }

    // The import file's current rows as "PLANILHA|SUBFUNCAO|CODIGO|TIPO|V1|V2|V3|V4|V5"
    // in stored order; null shows "-".
    std::vector<std::string> linhas(const std::string& planilha = {}) const {
        // Reads the import file from ARQ2016 as it stands after gera. Calling this before a run
        // that writes the file gives whatever the demo holds.
        const Dataset csv = datapacket::load(dados("IMPORTAR_DESPESA_SIOPE.XML").string());
        std::vector<std::string> r;
        for (std::size_t i = 0; i < csv.recordCount(); ++i) {
            const auto& v = csv.records()[csv.viewRecord(i)].values;
            // Column 2 holds the worksheet; an empty filter keeps every row.
            if (!planilha.empty() && v[2].asText() != planilha) continue;
            // Column 5 is skipped; column 6 is the type, shown as "-" when null.
            std::string s = v[2].asText() + "|" + v[3].asText() + "|" + v[4].asText() + "|" + (v[6].isNull() ? "-" : v[6].asText());
            // Columns 7 to 11 are the five values, each formatted by num, so 1500 shows as
            // "1500.00".
            for (std::size_t k = 7; k < 12; ++k) s += "|" + (v[k].isNull() ? std::string("-") : num(v[k].asDouble()));
            r.push_back(s);
        }
        return r;
    }

    static std::string lerArquivo(const std::filesystem::path& p) { return test::leArquivo(p); }
    // A path the program was given as UTF-8 text.
    static std::string lerArquivo(const std::string& utf8) { return test::leArquivo(plataforma::caminho(utf8)); }

    TempDir dir_;
    InteracaoGravada ui_;
    generation::PainelMemoria painel_;
    // Collects every report the run shows through mostraRelatorio; it is never cleared, so several
    // gera calls in one test add up.
    std::vector<generation::RelatorioNaoImportado> relatorios_;
    // When set before gera, this replaces the section's save callback.
    std::function<void()> aoSalvar_;
};

}  // namespace kavi::test
