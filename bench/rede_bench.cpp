// Server mode across a slow link: a whole run of kavi-siope-gerar and the relationship
// editor's page open and save, through kavi-atraso-tcp (a proxy that holds every chunk
// for a delay in each direction) in front of the private Firebird server, with no delay
// and with the delay asked for, in one program run; the ratio is printed, and the round
// trips the client waited for, counted at the proxy.
//
//   build/bench/rede_bench [--escala 30] [--pasta DIR] [--vezes 3] [--atraso 10]
//
// DIR (default /tmp/kavi-rede-<escala>) keeps the demo installation between runs of the
// benchmark: scripts/make-demo makes it once per scale. Every run's files are compared
// byte for byte with a local-mode run on the same databases.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ExecucaoGerador.h"
#include "relationship/EditorRelacionamento.h"

extern char** environ;

using namespace kavi;
using namespace kavi::bench;
namespace fs = std::filesystem;

namespace {

const char* const kArquivos[] = {"ARQ2016/IMPORTAR_RECEITA_SIOPE.XML", "ARQ2016/REC_NAO_CSV_SIOPE.XML",
                                 "ARQ2016/IMPORTAR_DESPESA_SIOPE.XML", "ARQ2016/DEP_NAO_CSV_SIOPE.XML", "bench.csv"};

std::string le(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void grava(const fs::path& p, const std::string& texto) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << texto;
}

int portaLivre() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int porta = 0;
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        porta = ntohs(a.sin_port);
    if (s >= 0) close(s);
    return porta;
}

// The private server, stopped when the benchmark ends.
struct Servidor {
    fs::path pasta;
    int porta = 0;
    bool ativo = false;
    bool inicia() {
        porta = portaLivre();
        const std::string cmd = "'" KAVI_SOURCE_DIR "/scripts/firebird-server' start '" + pasta.string() + "' " +
                                std::to_string(porta);
        ativo = porta != 0 && std::system(cmd.c_str()) == 0;
        return ativo;
    }
    ~Servidor() {
        if (ativo) std::system(("'" KAVI_SOURCE_DIR "/scripts/firebird-server' stop '" + pasta.string() + "'").c_str());
    }
};

// One kavi-atraso-tcp, stopped by its pid when the benchmark ends.
struct Proxy {
    pid_t pid = -1;
    int porta = 0;
    fs::path contagem;

    bool inicia(const fs::path& programa, int destino, int atrasoMs, const fs::path& arquivoContagem) {
        contagem = arquivoContagem;
        int tubo[2];
        if (pipe(tubo) != 0) return false;
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_adddup2(&acoes, tubo[1], 1);
        posix_spawn_file_actions_addclose(&acoes, tubo[0]);
        const std::string d = std::to_string(destino), a = std::to_string(atrasoMs);
        std::vector<std::string> args{programa.string(), "0", "127.0.0.1", d, a, contagem.string()};
        std::vector<char*> argv;
        for (auto& s : args) argv.push_back(s.data());
        argv.push_back(nullptr);
        const int r = posix_spawn(&pid, programa.c_str(), &acoes, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&acoes);
        close(tubo[1]);
        if (r != 0) {
            close(tubo[0]);
            pid = -1;
            return false;
        }
        char linha[64] = {};
        std::size_t n = 0;
        while (n + 1 < sizeof linha && read(tubo[0], linha + n, 1) == 1 && linha[n] != '\n') ++n;
        close(tubo[0]);
        return std::sscanf(linha, "porta %d", &porta) == 1;
    }
    // The round trips the client waited for, all connections together, so far.
    long voltas() const {
        const std::string t = le(contagem);
        const auto p = t.find("voltas=");
        long v = 0;
        if (p != std::string::npos) std::from_chars(t.data() + p + 7, t.data() + t.size(), v);
        return v;
    }
    ~Proxy() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

struct Medida {
    std::vector<double> s;
    std::vector<long> voltas;
    double mediana() const { return bench::mediana(s); }
    long voltasMediana() const {
        std::vector<long> v = voltas;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
};

struct Resultado {
    Medida execucao, abreReceita, abreDespesa, abreNova, salva;
    bool identicos = true;
    std::string diferente;
};

// Only what needs attention reaches the terminal: a save's "saved" message does not.
struct Quieta : Silenciosa {
    void mensagem(const std::string& t, const std::string& x, Icone i) override {
        if (i == Icone::Erro || i == Icone::Aviso) Silenciosa::mensagem(t, x, i);
    }
};

void iniServidor(const fs::path& pasta, int porta) {
    grava(pasta / "KAVI.INI", "[KAVI]\r\nAno=2016\r\nServidor=127.0.0.1/" + std::to_string(porta) +
                                  "\r\nCaminho_Base_Dados=" + pasta.string() + "/\r\nDiretorio_Servidor=" + pasta.string() +
                                  "/\r\nSO_Servidor=LINUX\r\nDLL=\r\n");
}

// The editor's window opening as in the program, whose data module is connected from its
// start (each window a new editor on it), then with a data module of its own that has to
// connect (the first window after the connection was lost or KAVI.INI changed); and the
// save of `linhas` changed rows, then of the same rows put back.
void mede(Resultado& r, const fs::path& pasta, const Proxy& proxy, int vezes, std::size_t linhasSalvas) {
    config::Ambiente amb;
    amb.pastaPrograma = pasta.string() + "/";
    Quieta ui;
    db::Tdm programa(amb, ui);
    programa.qrCliente();
    auto abre = [&](db::Tdm& dm, relationship::Modo modo, Medida& m) {
        const long v0 = proxy.voltas();
        const double t0 = agora();
        auto e = std::make_unique<relationship::EditorRelacionamento>(dm, ui, modo, errors::ConsultasAtualizacao{});
        e->FormShow();
        m.s.push_back(agora() - t0);
        m.voltas.push_back(proxy.voltas() - v0);
        return e;
    };
    for (int i = 0; i < vezes; ++i) {
        abre(programa, relationship::Modo::Despesa, r.abreDespesa);
        {
            db::Tdm dm(amb, ui);
            abre(dm, relationship::Modo::Receita, r.abreNova);
        }
        auto e = abre(programa, relationship::Modo::Receita, r.abreReceita);
        auto& g = e->grade();
        const std::size_t n = std::min(linhasSalvas, g.linhas());
        std::vector<std::string> originais;
        for (std::size_t l = 0; l < n; ++l) originais.push_back(g.conta(l));
        for (int volta = 0; volta < 2; ++volta) {
            for (std::size_t l = 0; l < n; ++l) g.defineConta(l, volta == 0 ? "41990990001" : originais[l]);
            const long s0 = proxy.voltas();
            const double t1 = agora();
            if (!e->salvar()) std::fprintf(stderr, "a gravação falhou\n");
            r.salva.s.push_back(agora() - t1);
            r.salva.voltas.push_back(proxy.voltas() - s0);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    int escala = 30, vezes = 3, atraso = 10;
    fs::path pasta;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string o = argv[i], v = argv[i + 1];
        if (o == "--escala") escala = std::atoi(v.c_str());
        else if (o == "--vezes") vezes = std::atoi(v.c_str());
        else if (o == "--atraso") atraso = std::atoi(v.c_str());
        else if (o == "--pasta") pasta = v;
        else {
            std::fprintf(stderr, "uso: %s [--escala 30] [--pasta DIR] [--vezes 3] [--atraso 10]\n", argv[0]);
            return 2;
        }
    }
    if (pasta.empty()) pasta = "/tmp/kavi-rede-" + std::to_string(escala);
    pasta = fs::absolute(pasta);
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const fs::path gerador = bin.parent_path() / "src/cli/kavi-siope-gerar", proxyPrograma = bin / "kavi-atraso-tcp";

    // The demo, once per scale; a local run's files are the reference.
    const fs::path marca = pasta / ".escala";
    if (le(marca) != std::to_string(escala)) {
        std::printf("criando a demonstração na escala %d em %s...\n", escala, pasta.c_str());
        std::fflush(stdout);
        const std::string cmd = "'" KAVI_SOURCE_DIR "/scripts/make-demo' '" + pasta.string() + "' --scale " +
                                std::to_string(escala);
        if (std::system(cmd.c_str()) != 0) return 1;
        grava(marca, std::to_string(escala));
    }
    grava(pasta / "KAVI.INI", "[KAVI]\r\nAno=2016\r\nCaminho_Base_Dados=" + pasta.string() +
                                  "/\r\nSO_Servidor=LINUX\r\nDLL=\r\n");
    ExecucaoGerador exec{pasta, gerador, vezes};
    const auto tLocal = exec.executa("");
    if (!tLocal) return 1;
    std::map<std::string, std::string> referencia;
    for (const char* a : kArquivos) referencia[a] = le(pasta / a);

    // The server is started after the local run: the two never hold a file at once.
    Servidor servidor{pasta / "servidor"};
    if (!servidor.inicia()) {
        std::fprintf(stderr, "o servidor Firebird particular não iniciou\n");
        return 1;
    }
    const int atrasos[] = {0, atraso};
    Proxy proxies[2];
    for (int k = 0; k < 2; ++k)
        if (!proxies[k].inicia(proxyPrograma, servidor.porta, atrasos[k], pasta / ("contagem-" + std::to_string(k)))) {
            std::fprintf(stderr, "o proxy %s não iniciou\n", proxyPrograma.c_str());
            return 1;
        }

    Resultado res[2];
    for (int k = 0; k < 2; ++k) {
        iniServidor(pasta, proxies[k].porta);
        for (int i = 0; i < vezes; ++i) {
            const long v0 = proxies[k].voltas();
            const auto t = exec.executa("");
            if (!t) return 1;
            res[k].execucao.s.push_back(*t);
            res[k].execucao.voltas.push_back(proxies[k].voltas() - v0);
            for (const char* a : kArquivos)
                if (le(pasta / a) != referencia[a]) {
                    res[k].identicos = false;
                    res[k].diferente = a;
                }
        }
        mede(res[k], pasta, proxies[k], vezes, 20);
    }
    grava(pasta / "KAVI.INI", "[KAVI]\r\nAno=2016\r\nCaminho_Base_Dados=" + pasta.string() +
                                  "/\r\nSO_Servidor=LINUX\r\nDLL=\r\n");

    std::printf("escala %d, %d vez(es) cada, mediana; modo local: execução %.2f s\n", escala, vezes, *tLocal);
    std::printf("%-40s %12s %8s %12s %8s %8s\n", "", "0 ms", "voltas", std::to_string(atraso).append(" ms").c_str(),
                "voltas", "razão");
    auto linha = [&](const char* nome, const Medida Resultado::*m) {
        const Medida &a = res[0].*m, &b = res[1].*m;
        std::printf("%-40s %10.3f s %8ld %10.3f s %8ld %8.2f\n", nome, a.mediana(), a.voltasMediana(), b.mediana(),
                    b.voltasMediana(), b.mediana() / a.mediana());
    };
    linha("execução inteira (kavi-siope-gerar)", &Resultado::execucao);
    linha("editor: abrir (receita)", &Resultado::abreReceita);
    linha("editor: abrir (despesa)", &Resultado::abreDespesa);
    linha("editor: abrir (receita), conexão nova", &Resultado::abreNova);
    linha("editor: salvar 20 linhas", &Resultado::salva);
    for (int k = 0; k < 2; ++k)
        std::printf("arquivos a %d ms iguais aos do modo local: %s\n", atrasos[k],
                    res[k].identicos ? "sim, byte a byte" : ("NÃO (" + res[k].diferente + ")").c_str());
    return res[0].identicos && res[1].identicos ? 0 : 1;
}
