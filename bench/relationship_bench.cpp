// The relationship editor on a large installation: opening a grid, painting every code
// cell, one F2 over the largest prefix, the automatic relationship, and a save of 10,000
// changed rows next to the same 10,000 UPDATEs run alone in one transaction.
//
//   scripts/make-demo DIR --scale 300
//   KAVI_BENCH_DEMO=DIR relationship_bench
//
// The first run grows DIR: revenue records up to 40,000 (one of them, code "19", the
// prefix of 39,000 others) and year templates of more than 5,000 accounts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "datapacket/DataPacket.h"
#include "db/Tdm.h"
#include "db/Transacao.h"
#include "relationship/EditorRelacionamento.h"

using namespace kavi;
using namespace kavi::relationship;
namespace fs = std::filesystem;

namespace {

constexpr int kRegistrosReceita = 40000;
// Rows changed by each editor save, and the number of UPDATE statements run in the standalone
// comparison.
constexpr int kSalvos = 10000;

// Shows no message and answers every question with false, so the editor's dialogs never wait for a
// person during a run.
class Silenciosa : public Interacao {
public:
    void mensagem(const std::string&, const std::string&, Icone) override {}
    bool pergunta(const std::string&, const std::string&, Icone) override { return false; }
};

// Stands in for the user's pick during F2: it writes the preset code into the list and reports
// that a choice was made.
struct SeletorPrimeiro : SeletorConta {
    std::string codigo;
    bool escolhe(ListaCodigos& lista) override {
        lista.defineCodigo(codigo);
        return true;
    }
};

struct Ambiente {
    config::Ambiente amb;
    Silenciosa ui;
    std::unique_ptr<db::Tdm> dm;
};

// Built once per process. It exits with status 2 when the folder variable is unset, and the
// trailing slash lets other paths be appended straight onto the folder.
Ambiente& ambiente() {
    static Ambiente a = [] {
        Ambiente r;
        const char* dir = std::getenv("KAVI_BENCH_DEMO");
        if (!dir) {
            std::fprintf(stderr, "KAVI_BENCH_DEMO=<folder made by scripts/make-demo> is required\n");
            std::exit(2);
        }
        r.amb.pastaPrograma = std::string(dir) + "/";
        return r;
    }();
    // Created after the static exists, so it is given the static's own amb and ui rather than
    // those of the temporary r that the lambda returns.
    if (!a.dm) a.dm = std::make_unique<db::Tdm>(a.amb, a.ui);
    return a;
}

// A template grown to more than 5,000 accounts beneath titles, the original rows kept.
void aumentaModelo(const fs::path& arquivo, const std::string& raiz) {
    Dataset t = datapacket::load(arquivo.string());
    // A template that already holds more than 5,000 records is left alone, so later runs do not
    // grow it again.
    if (t.records().size() > 5000) return;
    t.setChangeLog(false);
    // This adds 6,000 analytic accounts plus one synthetic title per group of ten, 6,600 rows in
    // all. For example, root "4999" and i=123 give title "4999012" and account "499901200123".
    for (int i = 0; i < 6000; ++i) {
        char codigo[32], titulo[32];
        std::snprintf(titulo, sizeof titulo, "%s%03d", raiz.c_str(), i / 10);
        std::snprintf(codigo, sizeof codigo, "%s%03d%05d", raiz.c_str(), i / 10, i);
        t.insert();
        t.set("TIPO", "ANALITICA");
        t.set("CODIGO", std::string(codigo));
        t.set("DESCRICAO", "Conta sintética de teste de desempenho número " + std::to_string(i));
        t.set("CHAVE", "#" + std::string(codigo));
        t.set("TAG", "R");
        t.post();
        if (i % 10 == 0) {
            t.insert();
            t.set("TIPO", "SINTETICA");
            t.set("CODIGO", std::string(titulo));
            t.set("DESCRICAO", "TÍTULO DE TESTE");
            t.set("CHAVE", "N");
            t.post();
        }
    }
    datapacket::save(t, arquivo.string());
}

// The flag is set before any work, so preparation runs at most once per process, even if a step
// fails partway.
void preparaUmaVez() {
    static bool feito = false;
    if (feito) return;
    feito = true;
    Ambiente& a = ambiente();
    const fs::path quadrel = fs::path(a.amb.pastaPrograma) / "QUADREL";
    aumentaModelo(quadrel / "SIOPE_RECEITA_2016.XML", "4999");
    aumentaModelo(quadrel / "SIOPE_DESPESA_2016.XML", "3999");

    db::Conexao& con = a.dm->conexao();
    // Existing RECDIS rows are counted so that rows are only added up to kRegistrosReceita. Once
    // that count is reached, the '19' rows are not inserted again.
    Dataset n = con.query("SELECT COUNT(*) AS N FROM RECDIS");
    n.first();
    const long existentes = static_cast<long>(n.get("N").asInt());
    if (existentes >= kRegistrosReceita) return;
    db::Transacao t(con);
    con.execute("INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('19', 'Receitas de teste')");
    con.execute("INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, EXTRA) VALUES (800000, 1, '19', 'N')");
    // The cross join of the system table with itself supplies enough rows, and ROW_NUMBER gives I
    // = 0..n-1. The -1 leaves room for the '19' row, so 1,000 existing rows give n = 38,999 and a
    // total of 40,000.
    const std::string numeros = "(SELECT FIRST " + std::to_string(kRegistrosReceita - existentes - 1) +
                                " ROW_NUMBER() OVER () - 1 AS I FROM RDB$RELATION_FIELDS A CROSS JOIN "
                                "RDB$RELATION_FIELDS B) X";
    // Every generated code starts with '19'. For example, I=1234 gives '190012.34', and its FICHA
    // becomes 800001+1234, after the parent's 800000.
    const std::string codigo = "'19' || LPAD(X.I / 100, 4, '0') || '.' || LPAD(MOD(X.I, 100), 2, '0')";
    con.execute("INSERT INTO RECTAB (CODRE, NOMRE) SELECT " + codigo + ", 'Receita de teste ' || X.I FROM " + numeros);
    con.execute("INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, EXTRA) SELECT 800001 + X.I, 1, " + codigo +
                ", 'N' FROM " + numeros);
    t.commit();
}

// The editor is opened with empty update queries, and FormShow fills its grid. Each benchmark that
// calls this times both the construction and the load.
std::unique_ptr<EditorRelacionamento> abre(Modo modo) {
    Ambiente& a = ambiente();
    auto e = std::make_unique<EditorRelacionamento>(*a.dm, a.ui, modo, errors::ConsultasAtualizacao{});
    e->FormShow();
    return e;
}

// range(0) is a Modo value. A fresh editor is opened in every iteration, and its destruction at
// the end of the loop body is timed as well.
void BM_AbreGrade(benchmark::State& s) {
    preparaUmaVez();
    const Modo modo = static_cast<Modo>(s.range(0));
    std::size_t linhas = 0;
    for (auto _ : s) {
        auto e = abre(modo);
        linhas = e->grade().linhas();
    }
    s.counters["rows"] = static_cast<double>(linhas);
    s.SetLabel(modo == Modo::Receita ? "revenue, FormShow" : "expense, FormShow");
}
BENCHMARK(BM_AbreGrade)->Arg(int(Modo::Receita))->Arg(int(Modo::Despesa))->Unit(benchmark::kMillisecond);

// The database's part of the two actions above and below: the queries alone, fetched whole.
void BM_SoConsulta(benchmark::State& s) {
    preparaUmaVez();
    db::Conexao& con = ambiente().dm->conexao();
    const int qual = static_cast<int>(s.range(0));
    std::size_t linhas = 0;
    for (auto _ : s) {
        Dataset d;
        switch (qual) {
            case 0: d = con.query(sql::RECEITA); break;
            case 1:
                d = con.query(sql::DESPESA,
                              db::Parametros().set("DATAINI", Date{2016, 1, 1}).set("DATAFIM", Date{2016, 12, 31}));
                break;
            case 2: d = con.query(sql::candidatosReceita(2016, false)); break;
            default: d = con.query(sql::candidatosDespesa(2016)); break;
        }
        linhas = d.records().size();
    }
    // Indexed by the same range as the switch, so the order of these labels must match the order
    // of its cases.
    static const char* const nomes[] = {"sqlRECEITA", "sqlDESPESA", "revenue candidates", "expense candidates"};
    s.SetLabel(nomes[qual]);
    s.counters["rows"] = static_cast<double>(linhas);
}
BENCHMARK(BM_SoConsulta)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The program's part of opening a page: the fetched rows into the grid with its indexes.
void BM_CarregaGrade(benchmark::State& s) {
    preparaUmaVez();
    const Dataset d = ambiente().dm->conexao().query(sql::RECEITA);
    GradeRelacionamento g(Modo::Receita, kPaginaAtual);
    for (auto _ : s) g.carrega(d);
    s.counters["rows"] = static_cast<double>(g.linhas());
}
BENCHMARK(BM_CarregaGrade)->Unit(benchmark::kMillisecond);

void BM_PintaCodigos(benchmark::State& s) {
    preparaUmaVez();
    auto e = abre(static_cast<Modo>(s.range(0)));
    const std::size_t n = e->grade().linhas();
    for (auto _ : s) {
        std::uint32_t soma = 0;
        // Column 0 is painted for every row, with the last argument true only for row 0. Summing
        // the backgrounds and passing the sum to DoNotOptimize keeps the calls from being
        // optimized away.
        for (std::size_t l = 0; l < n; ++l) soma += e->pinta(l, 0, l == 0).fundo;
        benchmark::DoNotOptimize(soma);
    }
    s.counters["rows"] = static_cast<double>(n);
    s.SetItemsProcessed(static_cast<long>(s.iterations() * n));
}
BENCHMARK(BM_PintaCodigos)->Arg(int(Modo::Receita))->Arg(int(Modo::Despesa))->Unit(benchmark::kMillisecond);

void BM_F2MaiorPrefixo(benchmark::State& s) {
    preparaUmaVez();
    auto e = abre(Modo::Receita);
    auto& g = e->grade();
    std::size_t melhor = 0, cobertas = 0;
    // Among codes of at most two characters, this keeps the row whose prefix covers the most rows.
    // That is where a single F2 changes the largest number of rows.
    for (std::size_t l = 0; l < g.linhas(); ++l)
        if (g.codigo(l).size() <= 2) {
            const std::size_t c = g.comPrefixo(g.codigo(l)).size();
            if (c > cobertas) cobertas = c, melhor = l;
        }
    SeletorPrimeiro seletor;
    int vez = 0;
    for (auto _ : s) {
        // Alternating between two codes means every F2 writes a value that differs from what the
        // previous iteration left in those rows.
        seletor.codigo = (++vez % 2) ? "41112010000" : "41112020000";
        // The cursor is put back on the chosen row before each key press.
        g.atual = melhor;
        e->teclaF2(seletor);
    }
    s.counters["rows_changed"] = static_cast<double>(cobertas);
    s.SetLabel("F2 on code " + g.codigo(melhor) + ", template loaded and listed each time");
}
BENCHMARK(BM_F2MaiorPrefixo)->Unit(benchmark::kMillisecond);

void BM_Automatico(benchmark::State& s) {
    preparaUmaVez();
    const Modo modo = static_cast<Modo>(s.range(0));
    auto e = abre(modo);
    auto& g = e->grade();
    for (auto _ : s) {
        // Clearing every account is untimed, so each automatic pass starts from empty rows and the
        // timing covers only the matching.
        s.PauseTiming();
        for (std::size_t l = 0; l < g.linhas(); ++l) g.defineConta(l, "");
        s.ResumeTiming();
        e->relacionamentoAutomatico();
    }
    std::size_t preenchidas = 0;
    // This counts the rows the last automatic pass was able to fill.
    for (std::size_t l = 0; l < g.linhas(); ++l) preenchidas += !g.semConta(l);
    s.counters["rows"] = static_cast<double>(g.linhas());
    s.counters["rows_filled"] = static_cast<double>(preenchidas);
}
BENCHMARK(BM_Automatico)->Arg(int(Modo::Receita))->Arg(int(Modo::Despesa))->Unit(benchmark::kMillisecond);

// Every iteration changes the same 10,000 rows to the other of two codes.
void BM_Salva10000(benchmark::State& s) {
    preparaUmaVez();
    auto e = abre(Modo::Receita);
    auto& g = e->grade();
    int vez = 0;
    for (auto _ : s) {
        s.PauseTiming();
        // Alternating the code makes each save carry 10,000 real changes instead of rewriting
        // identical values.
        const std::string conta = (++vez % 2) ? "41990990001" : "41990990002";
        for (std::size_t l = 0; l < kSalvos; ++l) g.defineConta(l, conta);
        s.ResumeTiming();
        // A failed save marks the benchmark as errored instead of reporting its timing.
        if (!e->salvar()) s.SkipWithError("save failed");
    }
    s.SetItemsProcessed(s.iterations() * kSalvos);
    s.SetLabel("editor save: one transaction, 10,000 UPDATEs");
}
BENCHMARK(BM_Salva10000)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_Updates10000Sozinhos(benchmark::State& s) {
    preparaUmaVez();
    auto e = abre(Modo::Receita);
    std::vector<Value> fichas;
    // Column 1 is read from the first kSalvos rows of a freshly opened editor, the rows that
    // BM_Salva10000 changes. These values become the WHERE keys of the UPDATE statements.
    for (std::size_t l = 0; l < kSalvos; ++l) fichas.push_back(e->grade().valor(l, 1));
    db::Conexao& con = ambiente().dm->conexao();
    int vez = 0;
    for (auto _ : s) {
        // These codes differ from the two used by the editor save, and alternating them again
        // gives each iteration 10,000 real changes.
        const std::string conta = (++vez % 2) ? "41990990003" : "41990990004";
        // All 10,000 parameterized UPDATE statements run inside one transaction per iteration, the
        // same shape as the editor's save.
        db::Transacao t(con);
        for (const Value& f : fichas)
            con.execute("UPDATE RECDIS SET CONTA_SIOPE = ? WHERE FICHA = ?", db::Parametros{Value(conta), f});
        t.commit();
    }
    s.SetItemsProcessed(s.iterations() * kSalvos);
    s.SetLabel("the same UPDATEs alone through the same client");
}
BENCHMARK(BM_Updates10000Sozinhos)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
