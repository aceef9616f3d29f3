// A whole generation (revenue and expense) of kavi-siope-gerar on a demo installation,
// against the same SQL statements alone through the same client, in one program run;
// with the generator's peak memory and the size of the expense import file.
//
//   scripts/make-demo /tmp/siope-bench --scale 100
//   build/bench/despesa_generation_bench /tmp/siope-bench [path/to/kavi-siope-gerar] [repetitions]
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ExecucaoGerador.h"
#include "generation/expense/ComandosDespesa.h"

namespace {

using namespace kavi::bench;
using namespace kavi::generation::despesa;

// Every statement of a run, in the run's order, as the run builds them (all entities).
void consultas(kavi::db::Tdm& dm, int ano) {
    // Same order as a run: the seven count checks, then the two ledgers, current year and
    // following year.
    verificacoes(dm);
    dm.cdsRECEITAS_ATU({ano, 1, 1}, {ano, 12, 31});
    dm.cdsRECEITAS_SEG({ano + 1, 1, 1}, {ano + 1, 12, 31});

    // Runs a query on the current-year base (or the following-year base when seguinte) and quotes
    // the first column of every row into one list, which later statements take as input.
    auto lista = [&dm](const std::string& sql, bool seguinte) {
        kavi::Dataset r = seguinte ? dm.qrAux_Seg(sql) : dm.qrAux_Atu(sql);
        std::vector<std::string> v;
        for (bool ha = r.first(); ha; ha = r.next()) v.push_back(r.get(0).asText());
        return listaEntreAspas(v);
    };
    // Each call repeats SQL_RECEITA_VINCULADA on both bases, as the run builds it per call. The
    // FUNDEB type adds two more current-year statements, for "FO" and "FM".
    auto propria = [&](const std::string& tipo, const char* sub, const char* f365) {
        const std::string marca = condicaoMarca(f365);
        const std::string a = lista(SQL_RECEITA_VINCULADA, false), s = lista(SQL_RECEITA_VINCULADA, true);
        dm.qrAux_Atu(sqlDespesaAtual(ano, tipo, "12", sub, "", marca, a));
        if (tipo == TIPOS_FUNDEB) {
            dm.qrAux_Atu(sqlFundeb(ano, "FO", "12", sub, "", marca));
            dm.qrAux_Atu(sqlFundeb(ano, "FM", "12", sub, "", marca));
        }
        dm.qrAux_Seg(sqlDespesaSeguinte(tipo, "12", sub, s, "", marca));
    };
    for (const auto& c : CHAMADAS_PROPRIAS) propria(c.tipo, c.subfuncao, c.filtro365);
    for (const auto& c : CHAMADAS_FUNDEB) propria(TIPOS_FUNDEB, c.subfuncao, c.filtro365);
    kavi::Dataset g = dm.qrAux_Seg(SQL_SIOPE_VINCULO);
    // The group condition comes from the first column of the first row of SQL_SIOPE_VINCULO; it is
    // empty text when that query returns no rows.
    const std::string inclusao = sqlInclusao(condicaoGrupos(g.first() ? g.get(0).asText() : std::string()));
    for (const auto& c : CHAMADAS_VINCULADAS) {
        // Second-pass calls list SQL_OUTRAS_RECEITAS and add exclusions from SQL_EXCLUSAO_SEGUNDA;
        // the others use inclusao, and ea and es stay empty.
        const std::string vinc = c.segundaPassagem ? SQL_OUTRAS_RECEITAS : inclusao;
        std::string ea, es;
        if (c.segundaPassagem) {
            ea = exclusaoVinculada(lista(SQL_EXCLUSAO_SEGUNDA, false));
            es = exclusaoVinculada(lista(SQL_EXCLUSAO_SEGUNDA, true));
        }
        const std::string marca = condicaoMarca(c.filtro365);
        dm.qrAux_Atu(sqlVinculadaAtual(ano, c.subfuncao, lista(vinc, false), ea, "", marca));
        dm.qrAux_Seg(sqlVinculadaSeguinte(c.subfuncao, lista(vinc, true), es, "", marca));
    }
    for (const auto& c : CHAMADAS_SALARIO) {
        const std::string marca = condicaoMarca(c.filtro365);
        dm.qrAux_Atu(sqlSalarioAtual(ano, c.subfuncao, "", marca, lista(SQL_SALARIO_EDUCACAO, false)));
        dm.qrAux_Seg(sqlSalarioSeguinte(lista(SQL_SALARIO_EDUCACAO, true), "", c.subfuncao, marca));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto exec = ExecucaoGerador::deArgumentos(argc, argv);
    if (!exec) return 2;
    const int vezes = exec->vezes;

    std::vector<double> execucoes, sql;
    for (int i = 0; i < vezes; ++i) {
        const auto t = exec->executa("");
        if (!t) return 1;
        execucoes.push_back(*t);
        // The same statements through the same client, connected first.
        Silenciosa ui;
        // A fresh data module each repetition, released at the end of the loop body.
        auto dm = exec->conecta(ui);
        const double t1 = agora();
        // The year is fixed at 2016, matching the ARQ2016 file whose size is printed below.
        consultas(*dm, 2016);
        sql.push_back(agora() - t1);
    }
    rusage uso{};
    // With RUSAGE_CHILDREN, ru_maxrss is the largest peak among the children waited for, which are
    // the system() runs of the generator. It is in kilobytes, hence the division by 1024.
    getrusage(RUSAGE_CHILDREN, &uso);
    // mediana takes the upper middle element for an even count: with 4 runs it is the third
    // smallest.
    const double e = mediana(execucoes), s = mediana(sql);
    const auto tamanho = std::filesystem::file_size(exec->pasta / "ARQ2016" / "IMPORTAR_DESPESA_SIOPE.XML");
    std::printf("execução inteira, receita e despesa (mediana de %d): %.3f s\n", vezes, e);
    std::printf("as mesmas instruções SQL sozinhas:                   %.3f s\n", s);
    std::printf("razão execução / instruções:                         %.3f\n", e / s);
    std::printf("pico de memória do gerador:                          %.1f MB\n", static_cast<double>(uso.ru_maxrss) / 1024.0);
    std::printf("IMPORTAR_DESPESA_SIOPE.XML:                          %ju bytes\n", static_cast<std::uintmax_t>(tamanho));
    return 0;
}
