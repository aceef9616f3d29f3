#pragma once
// A private Firebird server on a free loopback port (scripts/firebird-server), for the
// tests of server mode, stopped with the object. The server runs on the Unix side, also
// for the Windows build under Wine.
#include <filesystem>
#include <string>

namespace kavi::test {

class ServidorFirebird {
public:
    // Starts it with its files in `pasta`; iniciado() says whether it answers.
    explicit ServidorFirebird(const std::filesystem::path& pasta);
    ~ServidorFirebird();
    ServidorFirebird(const ServidorFirebird&) = delete;
    ServidorFirebird& operator=(const ServidorFirebird&) = delete;

    bool iniciado() const { return iniciado_; }
    int porta() const { return porta_; }

    // Turns the demo installation `demo` (makeDemo) into one in server mode on this
    // server: the databases and the data folders where they are, reached through it.
    void modoServidor(const std::filesystem::path& demo) const;

    // Why a server test cannot run here; empty when it can.
    static std::string indisponivel();

private:
    std::filesystem::path pasta_;
    int porta_ = 0;
    bool iniciado_ = false;
};

}  // namespace kavi::test
