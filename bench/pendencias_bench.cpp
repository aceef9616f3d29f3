// Listing the pending records of all seven checks of both years, against the seven
// listing statements alone through the same client, alternating, in one program run.
// Also the --pendencias file built from the list, and kavi-siope-gerar --pendencias whole.
//
//   scripts/make-demo /tmp/pend-bench --scale 1000 --incompleto
//   build/bench/pendencias_bench /tmp/pend-bench [path/to/kavi-siope-gerar] [repetitions]
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ExecucaoGerador.h"
#include "generation/Pendencias.h"

using namespace kavi;
using namespace kavi::bench;
namespace pd = kavi::generation::pendencias;

int main(int argc, char** argv) {
    auto exec = ExecucaoGerador::deArgumentos(argc, argv);
    if (!exec) return 2;
    // At least five repetitions: an argument of 3 still gives 5.
    const int vezes = exec->vezes < 5 ? 5 : exec->vezes;

    Silenciosa ui;
    // One data module, connected once and shared by every repetition, so none of the timings below
    // include connecting.
    auto dm = exec->conecta(ui);
    std::vector<double> listagens, consultas, arquivos, contagens;
    std::size_t linhas = 0, linhasConsultas = 0, bytes = 0;
    for (int i = 0; i < vezes; ++i) {
        double t = agora();
        std::size_t n = 0;
        // Check v runs on the following-year base when pd::seguinte(v) is true, otherwise on the
        // current one; the row counts of all checks are summed.
        for (int v = 1; v <= pd::kVerificacoes; ++v)
            n += (pd::seguinte(v) ? dm->qrAux_Seg(pd::consulta(v)) : dm->qrAux_Atu(pd::consulta(v))).records().size();
        consultas.push_back(agora() - t);
        linhasConsultas = n;

        t = agora();
        // The full listing is timed separately from the raw statements above, and the file is then
        // built from this list on its own.
        const auto lista = pd::lista(*dm);
        listagens.push_back(agora() - t);
        linhas = lista.size();

        t = agora();
        bytes = pd::arquivo(lista).size();
        arquivos.push_back(agora() - t);

        t = agora();
        verificacoes(*dm);
        contagens.push_back(agora() - t);
    }
    // The data module is released before the three generator runs.
    dm.reset();
    std::vector<double> gerador;
    for (int i = 0; i < 3; ++i) {
        const std::string cmd = "'" + exec->gerador.string() + "' --pasta '" + exec->pasta.string() +
                                "' --pendencias '" + (exec->pasta / "pendencias.csv").string() + "' 2>/dev/null";
        const double t = agora();
        const int rc = std::system(cmd.c_str());
        gerador.push_back(agora() - t);
        // Only exit codes 0 and 4 are accepted; any other code, or an end by a signal, stops the
        // benchmark.
        if (!WIFEXITED(rc) || (WEXITSTATUS(rc) != 0 && WEXITSTATUS(rc) != 4)) {
            std::fprintf(stderr, "kavi-siope-gerar --pendencias terminou com %d\n", rc);
            return 1;
        }
    }

    // Each figure printed is the median of its own repetitions.
    const double l = mediana(listagens), c = mediana(consultas);
    std::printf("registros pendentes: %zu (as consultas sozinhas: %zu linhas)\n", linhas, linhasConsultas);
    std::printf("listagem das sete verificações, dois exercícios (mediana de %d): %.3f s\n", vezes, l);
    std::printf("as sete consultas de listagem sozinhas:                         %.3f s\n", c);
    std::printf("razão listagem / consultas:                                     %.3f\n", l / c);
    std::printf("arquivo --pendencias montado da lista (%zu bytes):          %.4f s\n", bytes, mediana(arquivos));
    std::printf("as sete consultas de contagem da geração, para comparar:       %.3f s\n", mediana(contagens));
    std::printf("kavi-siope-gerar --pendencias inteiro (mediana de 3):           %.3f s\n", mediana(gerador));
    return 0;
}
