/*
 * Starts and stops a private Firebird server through scripts/firebird-server, and writes a
 * KAVI.INI that points a demo installation at it. The constructor acts only when
 * /usr/sbin/firebird exists. It probes a free loopback port and runs the script's start, up to
 * three times until one succeeds. The destructor runs stop only after a successful start.
 */
#include "support/Servidor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace kavi::test {

namespace {

// A port nobody listens on now: several test programs start servers at once.
int portaLivre() {
    // Binding to port 0 lets the system choose an unused port, and getsockname reads which one.
    // The socket closes before returning, so the port is free only at this moment and is not
    // reserved.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int porta = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        porta = ntohs(a.sin_port);
    if (s >= 0) ::close(s);
    return porta;
}

int script(const std::string& acao, const std::filesystem::path& pasta, int porta) {
    // The result is std::system's status, which must be 0 for success; start adds the port, as in
    // firebird-server start '/tmp/x' 40123.
    const std::string cmd = "'" KAVI_SOURCE_DIR "/scripts/firebird-server' " + acao + " '" + pasta.string() + "'" +
                            (acao == "start" ? " " + std::to_string(porta) : "") + " >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

}  // namespace

std::string ServidorFirebird::indisponivel() {
    if (!std::filesystem::exists("/usr/sbin/firebird"))
        return "/usr/sbin/firebird is not installed (Debian package firebird3.0-server)";
    return {};
}

ServidorFirebird::ServidorFirebird(const std::filesystem::path& pasta) : pasta_(pasta) {
    // Without the server binary, iniciado_ stays false and porta_ stays 0.
    if (!indisponivel().empty()) return;
    // A port taken between the probe and the start is tried again with another.
    for (int tentativa = 0; tentativa < 3 && !iniciado_; ++tentativa) {
        porta_ = portaLivre();
        // A probe that returns 0 counts as a failed try, and the script is not run for it.
        iniciado_ = porta_ != 0 && script("start", pasta_, porta_) == 0;
    }
}

ServidorFirebird::~ServidorFirebird() {
    if (iniciado_) script("stop", pasta_, porta_);
}

void ServidorFirebird::modoServidor(const std::filesystem::path& demo) const {
    // Appending an empty element adds the final separator: /tmp/demo becomes /tmp/demo/. The same
    // path is used both as the server's database path and as the station's data folder.
    const std::string raiz = (std::filesystem::absolute(demo) / "").string();
    std::ofstream ini(demo / "KAVI.INI", std::ios::binary | std::ios::trunc);
    ini << "[KAVI]\r\nAno=2016\r\nServidor=127.0.0.1/" << porta_ << "\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=" << raiz
        << "\r\nDiretorio_Servidor=" << raiz << "\r\nDLL=\r\n";
}

}  // namespace kavi::test
