// kavi-atraso-tcp: a TCP proxy on loopback that holds every chunk for a fixed delay in
// each direction, order kept, so that a link with a round trip of tens of milliseconds
// can be measured on a machine whose kernel has no netem.
//
//   kavi-atraso-tcp PORTA_LOCAL HOST PORTA_DESTINO ATRASO_MS [ARQUIVO_CONTAGEM]
//
// PORTA_LOCAL 0 takes a free port. The first line on standard output is the port
// listened on ("porta N"). ARQUIVO_CONTAGEM, when given, always holds the totals of
// every connection so far on one line, rewritten after each chunk:
//   conexoes=C pedidos=P respostas=R voltas=V bytes_pedidos=B1 bytes_respostas=B2
// "voltas" counts the client's chunks sent after it received something since its last
// one: the round trips the client waited for. Stops on SIGTERM or SIGINT.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using Relogio = std::chrono::steady_clock;

volatile sig_atomic_t parar = 0;
void aoSinal(int) { parar = 1; }

struct Pedaco {
    Relogio::time_point quando;
    std::string bytes;
    std::size_t enviado = 0;
};

// One direction: what was read from `de`, waiting to be written to `para`.
struct Sentido {
    int de = -1, para = -1;
    std::deque<Pedaco> fila;
    bool fimLeitura = false;  // `de` closed its side
    bool fimEscrita = false;  // the close passed on to `para`
};

struct Ligacao {
    int cliente = -1, servidor = -1;
    Sentido ida, volta;  // client -> server, server -> client
    bool respondido = true;  // the client received something since its last chunk
    ~Ligacao() {
        if (cliente >= 0) close(cliente);
        if (servidor >= 0) close(servidor);
    }
};

struct Totais {
    long conexoes = 0, pedidos = 0, respostas = 0, voltas = 0, bytesPedidos = 0, bytesRespostas = 0;
};

bool numero(const char* s, long& v) {
    const char* fim = s + std::strlen(s);
    auto r = std::from_chars(s, fim, v);
    return r.ec == std::errc() && r.ptr == fim && v >= 0;
}

void semAtraso(int fd) {
    int um = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
}

void naoBloqueia(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

int conecta(const char* host, int porta) {
    addrinfo dica{};
    dica.ai_family = AF_INET;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* r = nullptr;
    if (getaddrinfo(host, std::to_string(porta).c_str(), &dica, &r) != 0) return -1;
    int fd = -1;
    for (addrinfo* a = r; a; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0) continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
        close(fd);
        fd = -1;
    }
    freeaddrinfo(r);
    if (fd >= 0) {
        semAtraso(fd);
        naoBloqueia(fd);
    }
    return fd;
}

class Contagem {
public:
    explicit Contagem(const char* arquivo) : fd_(arquivo ? open(arquivo, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1) {}
    ~Contagem() {
        if (fd_ >= 0) close(fd_);
    }
    void grava(const Totais& t) {
        if (fd_ < 0) return;
        char linha[256];
        // Fixed width, so that a reader never sees the tail of a longer earlier line.
        int n = std::snprintf(linha, sizeof linha,
                              "conexoes=%-8ld pedidos=%-10ld respostas=%-10ld voltas=%-10ld bytes_pedidos=%-14ld "
                              "bytes_respostas=%-14ld\n",
                              t.conexoes, t.pedidos, t.respostas, t.voltas, t.bytesPedidos, t.bytesRespostas);
        if (n > 0 && pwrite(fd_, linha, static_cast<std::size_t>(n), 0) < 0) std::perror("contagem");
    }

private:
    int fd_;
};

// Reads what `s.de` has; false when the link must be dropped.
bool le(Sentido& s, Relogio::duration atraso, long& pedacos, long& bytes) {
    char buf[65536];
    for (;;) {
        ssize_t n = read(s.de, buf, sizeof buf);
        if (n > 0) {
            s.fila.push_back({Relogio::now() + atraso, std::string(buf, static_cast<std::size_t>(n))});
            ++pedacos;
            bytes += n;
            return true;
        }
        if (n == 0) {
            s.fimLeitura = true;
            return true;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
        return false;
    }
}

// Writes every chunk whose time has come; false when the link must be dropped.
bool escreve(Sentido& s, Relogio::time_point agora) {
    while (!s.fila.empty() && s.fila.front().quando <= agora) {
        Pedaco& p = s.fila.front();
        ssize_t n = write(s.para, p.bytes.data() + p.enviado, p.bytes.size() - p.enviado);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        p.enviado += static_cast<std::size_t>(n);
        if (p.enviado < p.bytes.size()) return true;
        s.fila.pop_front();
    }
    if (s.fila.empty() && s.fimLeitura && !s.fimEscrita) {
        shutdown(s.para, SHUT_WR);
        s.fimEscrita = true;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    long portaLocal = 0, portaDestino = 0, atrasoMs = 0;
    if (argc < 5 || !numero(argv[1], portaLocal) || !numero(argv[3], portaDestino) || !numero(argv[4], atrasoMs) ||
        portaLocal > 65535 || portaDestino < 1 || portaDestino > 65535) {
        std::fprintf(stderr, "uso: %s PORTA_LOCAL HOST PORTA_DESTINO ATRASO_MS [ARQUIVO_CONTAGEM]\n", argv[0]);
        return 2;
    }
    const char* host = argv[2];
    const auto atraso = std::chrono::milliseconds(atrasoMs);
    Contagem contagem(argc > 5 ? argv[5] : nullptr);
    signal(SIGPIPE, SIG_IGN);
    struct sigaction sa{};
    sa.sa_handler = aoSinal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    int escuta = socket(AF_INET, SOCK_STREAM, 0);
    int um = 1;
    setsockopt(escuta, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(portaLocal));
    socklen_t tam = sizeof a;
    if (escuta < 0 || bind(escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(escuta, 64) != 0 ||
        getsockname(escuta, reinterpret_cast<sockaddr*>(&a), &tam) != 0) {
        std::perror("kavi-atraso-tcp: porta local");
        return 1;
    }
    naoBloqueia(escuta);
    std::printf("porta %d\n", ntohs(a.sin_port));
    std::fflush(stdout);

    Totais totais;
    contagem.grava(totais);
    std::vector<std::unique_ptr<Ligacao>> ligacoes;
    while (!parar) {
        // Wait for input, for room to write what is due, or for the next chunk's time.
        std::vector<pollfd> fds{{escuta, POLLIN, 0}};
        auto agora = Relogio::now();
        auto proximo = Relogio::time_point::max();
        for (auto& l : ligacoes) {
            for (Sentido* s : {&l->ida, &l->volta}) {
                if (!s->fila.empty()) {
                    if (s->fila.front().quando <= agora) fds.push_back({s->para, POLLOUT, 0});
                    else proximo = std::min(proximo, s->fila.front().quando);
                }
                if (!s->fimLeitura) fds.push_back({s->de, POLLIN, 0});
            }
        }
        int espera = -1;
        if (proximo != Relogio::time_point::max()) {
            auto us = std::chrono::duration_cast<std::chrono::microseconds>(proximo - agora).count();
            espera = static_cast<int>((us + 999) / 1000);
        }
        if (poll(fds.data(), fds.size(), espera) < 0 && errno != EINTR) {
            std::perror("poll");
            return 1;
        }

        for (;;) {
            int c = accept(escuta, nullptr, nullptr);
            if (c < 0) break;
            auto l = std::make_unique<Ligacao>();
            l->cliente = c;
            semAtraso(c);
            naoBloqueia(c);
            l->servidor = conecta(host, static_cast<int>(portaDestino));
            if (l->servidor < 0) {
                std::fprintf(stderr, "kavi-atraso-tcp: sem conexão com %s:%ld\n", host, portaDestino);
                continue;
            }
            l->ida.de = l->volta.para = l->cliente;
            l->ida.para = l->volta.de = l->servidor;
            ++totais.conexoes;
            ligacoes.push_back(std::move(l));
        }

        agora = Relogio::now();
        for (auto it = ligacoes.begin(); it != ligacoes.end();) {
            Ligacao& l = **it;
            const long pedidosAntes = totais.pedidos, respostasAntes = totais.respostas;
            bool ok = (l.ida.fimLeitura || le(l.ida, atraso, totais.pedidos, totais.bytesPedidos)) &&
                      (l.volta.fimLeitura || le(l.volta, atraso, totais.respostas, totais.bytesRespostas));
            if (totais.pedidos > pedidosAntes) {
                if (l.respondido) ++totais.voltas;
                l.respondido = false;
            }
            if (totais.respostas > respostasAntes) l.respondido = true;
            agora = Relogio::now();
            ok = ok && escreve(l.ida, agora) && escreve(l.volta, agora);
            if (totais.pedidos != pedidosAntes || totais.respostas != respostasAntes) contagem.grava(totais);
            const bool fim = l.ida.fimEscrita && l.volta.fimEscrita;
            if (!ok || fim) it = ligacoes.erase(it);
            else ++it;
        }
    }
    return 0;
}
