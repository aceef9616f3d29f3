// Building the summary and the críticas of a run's four files (one reading) against loading
// the same four files alone.
//
//   scripts/make-demo /tmp/siope-bench --scale 1000
//   build/bench/resumo_bench /tmp/siope-bench [path/to/kavi-siope-gerar] [repetitions]
//
// The files come from a whole run of the generator, made first when the data folder
// does not hold them yet.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "ExecucaoGerador.h"
#include "config/Config.h"
#include "datapacket/DataPacket.h"
#include "generation/ResumoGeracao.h"

using namespace kavi;
using namespace kavi::bench;

namespace {
// Processor time of this process: the machine is shared, and wall time would count the
// time other programs took.
double cpu() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
}  // namespace
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    auto exec = ExecucaoGerador::deArgumentos(argc, argv);
    if (!exec) return 2;
    if (argc <= 3) exec->vezes = 9;
    config::Ambiente amb;
    amb.pastaPrograma = exec->pasta.string() + "/";
    const std::string pasta = config::MontaCaminho(amb, "D");
    const char* nomes[] = {"DEP_NAO_CSV_SIOPE.XML", "IMPORTAR_DESPESA_SIOPE.XML", "IMPORTAR_RECEITA_SIOPE.XML",
                           "REC_NAO_CSV_SIOPE.XML"};
    if (!fs::exists(fs::path(pasta) / "IMPORTAR_DESPESA_SIOPE.XML")) {
        std::printf("gerando os arquivos (uma execução inteira)...\n");
        std::fflush(stdout);
        if (!exec->executa("")) return 1;
    }
    std::uintmax_t bytes = 0;
    std::size_t registros = 0;
    for (const char* n : nomes) {
        const fs::path p = fs::path(pasta) / n;
        bytes += fs::file_size(p);
        registros += datapacket::load(p.string()).records().size();
        std::printf("%-28s %10ju bytes\n", n, static_cast<std::uintmax_t>(fs::file_size(p)));
    }

    std::vector<double> cargas, resumos, textos;
    std::size_t linhas = 0, criticas = 0;
    for (int i = 0; i < exec->vezes; ++i) {
        // Alternated, so that neither side always runs on a warmer cache.
        const double t0 = cpu();
        for (const char* n : nomes) {
            const Dataset ds = datapacket::load((fs::path(pasta) / n).string());
            if (ds.records().empty() && ds.fields().empty()) return 1;
        }
        const double t1 = cpu();
        const auto r = generation::ResumoGeracao::le(pasta);
        const std::string csv = generation::csvCriticas(r.criticas());
        const double t2 = cpu();
        if (csv.empty()) return 1;
        for (const char* n : nomes) {
            std::size_t textos = 0;
            const Dataset ds = datapacket::loadNumbersApart((fs::path(pasta) / n).string(),
                                                            [&textos](std::size_t, int, std::string_view t) { textos += t.size(); });
            if (ds.records().empty() && ds.fields().empty() && textos == 0) return 1;
        }
        textos.push_back(cpu() - t2);
        linhas = 0;
        criticas = 0;
        for (const auto& a : r.arquivos) linhas += a.linhas.size(), criticas += a.criticas.size();
        cargas.push_back(t1 - t0);
        resumos.push_back(t2 - t1);
    }
    const double c = mediana(cargas), r = mediana(resumos);
    std::printf("quatro arquivos: %.1f MB, %zu registros; resumo de %zu linhas; %zu críticas\n",
                static_cast<double>(bytes) / 1e6, registros, linhas, criticas);
    std::printf("carga dos quatro arquivos sozinha (CPU, mediana de %d): %.4f s (%.0f MB/s)\n", exec->vezes, c,
                static_cast<double>(bytes) / 1e6 / c);
    std::printf("resumo e críticas (carga + somas + regras + CSV): %.4f s\n", r);
    std::printf("  dos quais a carga com os números à parte:      %.4f s\n", mediana(textos));
    std::printf("razão resumo e críticas / cargas:                %.3f\n", r / c);
    return 0;
}
