// A whole revenue run of kavi-siope-gerar on a demo installation, against the time of
// its two ledger queries alone through the same client, in one program run.
//
//   scripts/make-demo /tmp/siope-bench --scale 1000
//   build/bench/generation_bench /tmp/siope-bench [path/to/kavi-siope-gerar] [repetitions]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ExecucaoGerador.h"

using namespace kavi::bench;

int main(int argc, char** argv) {
    const auto exec = ExecucaoGerador::deArgumentos(argc, argv);
    if (!exec) return 2;
    const int vezes = exec->vezes;

    std::vector<double> execucoes, consultas, verificacoesSo;
    std::size_t linhasAtu = 0, linhasSeg = 0;
    for (int i = 0; i < vezes; ++i) {
        const auto t = exec->executa("--sem-despesas --tempos");
        if (!t) return 1;
        execucoes.push_back(*t);
        // The same two statements through the same client, connected first.
        Silenciosa ui;
        auto dm = exec->conecta(ui);
        const double t1 = agora();
        linhasAtu = dm->cdsRECEITAS_ATU({2016, 1, 1}, {2016, 12, 31}).recordCount();
        linhasSeg = dm->cdsRECEITAS_SEG({2017, 1, 1}, {2017, 12, 31}).recordCount();
        consultas.push_back(agora() - t1);
        const double t2 = agora();
        verificacoes(*dm);
        verificacoesSo.push_back(agora() - t2);
    }
    const double e = mediana(execucoes), c = mediana(consultas), v = mediana(verificacoesSo);
    std::printf("linhas dos balancetes: %zu (2016) + %zu (2017)\n", linhasAtu, linhasSeg);
    std::printf("execução inteira de receita (mediana de %d): %.3f s\n", vezes, e);
    std::printf("duas consultas dos balancetes sozinhas:      %.3f s\n", c);
    std::printf("sete verificações sozinhas:                  %.3f s\n", v);
    std::printf("razão execução / balancetes:                 %.3f\n", e / c);
    std::printf("razão execução / (balancetes + verificações): %.3f\n", e / (c + v));
    std::printf("passos da última execução (de --tempos):\n");
    std::fflush(stdout);
    std::system(("grep '^tempo' '" + exec->log().string() + "'").c_str());
    return 0;
}
