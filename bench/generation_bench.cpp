// A whole revenue run of kavi-siope-gerar on a demo installation, against the time of
// its two ledger queries alone through the same client, in one program run.
//
//   scripts/make-demo /tmp/siope-bench --scale 1000
//   build/bench/generation_bench /tmp/siope-bench [path/to/kavi-siope-gerar] [repetitions]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Interacao.h"
#include "db/Tdm.h"
#include "generation/GeracaoAnual.h"

namespace {

double agora() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Silenciosa : kavi::Interacao {
    void mensagem(const std::string& t, const std::string& x, kavi::Icone) override { std::fprintf(stderr, "[%s] %s\n", t.c_str(), x.c_str()); }
    bool pergunta(const std::string&, const std::string&, kavi::Icone) override { return false; }
};

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: %s PASTA_DEMO [kavi-siope-gerar] [repeticoes]\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path pasta = fs::absolute(argv[1]);
    const fs::path gerador = argc > 2 ? fs::path(argv[2])
                                      : fs::canonical("/proc/self/exe").parent_path().parent_path() / "src/cli/kavi-siope-gerar";
    const int vezes = argc > 3 ? std::atoi(argv[3]) : 3;
    const std::string csv = (pasta / "bench.csv").string();
    const std::string cmd = "'" + gerador.string() + "' --pasta '" + pasta.string() + "' --arquivo '" + csv +
                            "' --sem-despesas --relatorios nao --separador , --tempos 2>'" + (pasta / "bench.log").string() + "'";

    std::vector<double> execucoes, consultas, verificacoes;
    std::size_t linhasAtu = 0, linhasSeg = 0;
    for (int i = 0; i < vezes; ++i) {
        const double t0 = agora();
        const int rc = std::system(cmd.c_str());
        execucoes.push_back(agora() - t0);
        if (rc != 0) {
            std::fprintf(stderr, "kavi-siope-gerar terminou com %d; veja %s\n", rc, (pasta / "bench.log").c_str());
            return 1;
        }
        // The same two statements through the same client, connected first.
        kavi::config::Ambiente amb;
        amb.pastaPrograma = pasta.string() + "/";
        Silenciosa ui;
        kavi::db::Tdm dm(amb, ui);
        dm.conexao().abre();
        dm.conexaoSeg().abre();
        const double t1 = agora();
        linhasAtu = dm.cdsRECEITAS_ATU({2016, 1, 1}, {2016, 12, 31}).recordCount();
        linhasSeg = dm.cdsRECEITAS_SEG({2017, 1, 1}, {2017, 12, 31}).recordCount();
        consultas.push_back(agora() - t1);
        // The seven count checks that every run makes before the ledgers.
        using G = kavi::generation::GeracaoAnual;
        const double t2 = agora();
        for (const char* q : {G::Q1, G::Q2, G::Q3}) {
            dm.qrAux_Atu(q);
            dm.qrAux_Seg(q);
        }
        dm.qrAux_Atu(G::Q4);
        verificacoes.push_back(agora() - t2);
    }
    const double e = mediana(execucoes), c = mediana(consultas), v = mediana(verificacoes);
    std::printf("linhas dos balancetes: %zu (2016) + %zu (2017)\n", linhasAtu, linhasSeg);
    std::printf("execução inteira de receita (mediana de %d): %.3f s\n", vezes, e);
    std::printf("duas consultas dos balancetes sozinhas:      %.3f s\n", c);
    std::printf("sete verificações sozinhas:                  %.3f s\n", v);
    std::printf("razão execução / balancetes:                 %.3f\n", e / c);
    std::printf("razão execução / (balancetes + verificações): %.3f\n", e / (c + v));
    std::printf("passos da última execução (de --tempos):\n");
    std::fflush(stdout);
    std::system(("grep '^tempo' '" + (pasta / "bench.log").string() + "'").c_str());
    return 0;
}
