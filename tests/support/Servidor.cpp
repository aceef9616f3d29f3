#include "support/Servidor.h"

#include <fstream>

#include "core/Cp1252.h"
#include "platform/Plataforma.h"
#include "support/Sistema.h"
#include "support/Unix.h"

namespace kavi::test {

namespace fs = std::filesystem;

namespace {

// The server is a Linux program: under Wine it starts on the Unix side, through the bridge.
int script(const std::string& acao, const fs::path& pasta, int porta) {
    const std::string cmd = aspasShell(KAVI_SOURCE_DIR "/scripts/firebird-server") + " " + acao + " " +
                            aspasShell(caminhoUnix(fs::absolute(pasta))) +
                            (acao == "start" ? " " + std::to_string(porta) : "") + " >/dev/null 2>&1";
    int status = 0;
    executaUnix(cmd, status);
    return status;
}

}  // namespace

std::string ServidorFirebird::indisponivel() {
    int status = 0;
    executaUnix("test -x /usr/sbin/firebird", status);
    if (status != 0) return "/usr/sbin/firebird is not installed (Debian package firebird3.0-server)";
    return {};
}

ServidorFirebird::ServidorFirebird(const fs::path& pasta) : pasta_(pasta) {
    if (!indisponivel().empty()) return;
    // A port taken between the probe and the start is tried again with another.
    for (int tentativa = 0; tentativa < 3 && !iniciado_; ++tentativa) {
        porta_ = portaLivre();
        iniciado_ = porta_ != 0 && script("start", pasta_, porta_) == 0;
    }
}

ServidorFirebird::~ServidorFirebird() {
    if (iniciado_) script("stop", pasta_, porta_);
}

void ServidorFirebird::modoServidor(const fs::path& demo) const {
    // The databases as the (Linux) server names them; the data folders as this station
    // reaches them, the share a Windows station maps.
    const std::string noServidor = caminhoUnix(fs::absolute(demo)) + "/";
    const std::string naEstacao = plataforma::texto((fs::absolute(demo) / "").make_preferred());
    std::ofstream ini(demo / "KAVI.INI", std::ios::binary | std::ios::trunc);
    ini << cp1252::fromUtf8Lossy("[KAVI]\r\nAno=2016\r\nServidor=127.0.0.1/" + std::to_string(porta_) +
                                 "\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=" + noServidor +
                                 "\r\nDiretorio_Servidor=" + naEstacao + "\r\nDLL=" + bibliotecaCliente() + "\r\n");
}

}  // namespace kavi::test
