#pragma once
// What the whole-run benchmarks share: running kavi-siope-gerar on a demo installation
// a number of times, and a data module on the same installation to time its statements.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Interacao.h"
#include "db/Tdm.h"
#include "generation/GeracaoAnual.h"

namespace kavi::bench {

inline double agora() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Silenciosa : Interacao {
    void mensagem(const std::string& t, const std::string& x, Icone) override {
        std::fprintf(stderr, "[%s] %s\n", t.c_str(), x.c_str());
    }
    bool pergunta(const std::string&, const std::string&, Icone) override { return false; }
};

// PASTA_DEMO [kavi-siope-gerar] [repeticoes] from the command line.
struct ExecucaoGerador {
    std::filesystem::path pasta, gerador;
    int vezes = 3;

    static std::optional<ExecucaoGerador> deArgumentos(int argc, char** argv) {
        if (argc < 2) {
            std::fprintf(stderr, "uso: %s PASTA_DEMO [kavi-siope-gerar] [repeticoes]\n", argv[0]);
            return std::nullopt;
        }
        namespace fs = std::filesystem;
        ExecucaoGerador e;
        e.pasta = fs::absolute(argv[1]);
        e.gerador = argc > 2 ? fs::path(argv[2])
                             : fs::canonical("/proc/self/exe").parent_path().parent_path() / "src/cli/kavi-siope-gerar";
        if (argc > 3) e.vezes = std::atoi(argv[3]);
        return e;
    }

    std::filesystem::path log() const { return pasta / "bench.log"; }

    // Seconds of one run of the generator with the extra options; nullopt when it failed.
    std::optional<double> executa(const std::string& opcoes) const {
        const std::string cmd = "'" + gerador.string() + "' --pasta '" + pasta.string() + "' --arquivo '" +
                                (pasta / "bench.csv").string() + "' --relatorios nao --separador , " + opcoes +
                                " 2>'" + log().string() + "'";
        const double t0 = agora();
        const int rc = std::system(cmd.c_str());
        const double t = agora() - t0;
        if (rc != 0) {
            std::fprintf(stderr, "kavi-siope-gerar terminou com %d; veja %s\n", rc, log().c_str());
            return std::nullopt;
        }
        return t;
    }

    // The data module on the installation, both connections already open, so that
    // the statements timed next carry no connection cost.
    std::unique_ptr<db::Tdm> conecta(Interacao& ui) const {
        config::Ambiente amb;
        amb.pastaPrograma = pasta.string() + "/";
        auto dm = std::make_unique<db::Tdm>(amb, ui);
        dm->conexao().abre();
        dm->conexaoSeg().abre();
        return dm;
    }
};

// The seven count checks that every run makes before the ledgers.
inline void verificacoes(db::Tdm& dm) {
    using G = generation::GeracaoAnual;
    for (const char* q : {G::Q1, G::Q2, G::Q3}) {
        dm.qrAux_Atu(q);
        dm.qrAux_Seg(q);
    }
    dm.qrAux_Atu(G::Q4);
}

}  // namespace kavi::bench
