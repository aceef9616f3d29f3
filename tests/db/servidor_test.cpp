// Server mode against a private Firebird server on loopback (scripts/firebird-server).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/InteracaoGravada.h"
#include "core/Errors.h"
#include "db/BaseTeste.h"
#include "db/ConsultasAvulsas.h"
#include "db/Tdm.h"
#include "db/TestaBaseDados.h"

using namespace kavi;
using namespace kavi::db;
using kavi::dbteste::Instalacao;

namespace {

int portaLivre() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t n = sizeof a;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        if (s >= 0) close(s);
        return 0;
    }
    close(s);
    return ntohs(a.sin_port);
}

class ServidorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists("/usr/sbin/firebird"))
            GTEST_SKIP() << "/usr/sbin/firebird is not installed (Debian package firebird3.0-server)";
        const std::string cadcli = "CREATE TABLE CADCLI (CLNT1 VARCHAR(80), MEXER VARCHAR(4));\n";
        // Made embedded before the server starts: the two must never hold a file at once.
        inst.criaAno(2016, cadcli + "INSERT INTO CADCLI VALUES ('PREFEITURA', '2016');");
        inst.criaAno(2017, cadcli + "INSERT INTO CADCLI VALUES ('PREFEITURA', '2017');");
        porta = portaLivre();
        ASSERT_NE(porta, 0);
        pastaServidor = (inst.pasta / "servidor").string();
        iniServidor("");
        ASSERT_EQ(servidor("start"), 0) << "firebird-server start failed";
        iniciado = true;
    }
    void TearDown() override {
        if (iniciado) servidor("stop");
    }
    int servidor(const std::string& acao) {
        std::string cmd = "KAVI_DB_PASSWORD=tevo '" KAVI_SOURCE_DIR "/scripts/firebird-server' " + acao + " '" +
                          pastaServidor + "'" + (acao == "start" ? " " + std::to_string(porta) : "");
        return std::system(cmd.c_str());
    }
    void iniServidor(const std::string& extra) {
        inst.ini("Ano=2016\r\nServidor=127.0.0.1/" + std::to_string(porta) +
                     "\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=" + inst.dados().string() + "/\r\n" + extra,
                 false);
    }

    Instalacao inst;
    int porta = 0;
    std::string pastaServidor;
    bool iniciado = false;
};

}  // namespace

TEST_F(ServidorTest, ConnectsRefusesAWrongPasswordAndReconnectsAfterALostServer) {
    test::InteracaoGravada ui;
    Tdm dm(inst.amb, ui);
    Dataset c = dm.qrCliente();
    ASSERT_TRUE(c.first());
    EXPECT_EQ(c.get("MEXER").asText(), "2016");
    const std::string prefixo = "127.0.0.1/" + std::to_string(porta) + ":";
    EXPECT_EQ(dm.conexao().local(), prefixo + inst.base(2016).string());
    Dataset s = dm.qrAux_Seg("SELECT MEXER FROM CADCLI");
    ASSERT_TRUE(s.first());
    EXPECT_EQ(s.get("MEXER").asText(), "2017");
    EXPECT_EQ(dm.conexaoSeg().local(), prefixo + inst.base(2017).string());

    // A refused login: the probe says no, a direct connection says why.
    iniServidor("Senha_Base_Dados=errada\r\n");
    EXPECT_FALSE(TestaBaseDados(inst.amb, "KAVI2016.FDB", "D"));
    try {
        leBloqueioBanco(inst.amb);
        ADD_FAILURE() << "login accepted";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Your user name and password are not defined"), std::string::npos)
            << e.what();
        EXPECT_EQ(std::string(e.what()).find("errada"), std::string::npos);
    }
    iniServidor("");
    EXPECT_TRUE(TestaBaseDados(inst.amb, "KAVI2016.FDB", "D"));

    // The server goes away between two statements.
    ASSERT_EQ(servidor("stop"), 0);
    try {
        dm.qrCliente();
        ADD_FAILURE() << "no error with the server stopped";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Unable to complete network request to host \"127.0.0.1\"", 0), 0u)
            << e.what();
    }
    EXPECT_THROW(dm.reconectar(), EndProgram);  // the probe finds no server
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].titulo, "Erro na Base de Dados");

    ASSERT_EQ(servidor("start"), 0);
    dm.reconectar();
    EXPECT_TRUE(dm.conexao().conectada());
    c = dm.qrCliente();
    ASSERT_TRUE(c.first());
    EXPECT_EQ(c.get("CLNT1").asText(), "PREFEITURA");
}

// The editor's window keeps the open attachment (Conexao::confere) where it used to connect
// anew: a server restarted meanwhile must not show, on that first read only.
TEST_F(ServidorTest, AKeptAttachmentWhoseServerRestartedIsReplacedOnItsFirstRead) {
    test::InteracaoGravada ui;
    Tdm dm(inst.amb, ui);
    ASSERT_TRUE(dm.qrCliente().first());
    ASSERT_EQ(servidor("stop"), 0);
    ASSERT_EQ(servidor("start"), 0);
    dm.conexao().confere();
    Dataset c = dm.qrCliente();
    ASSERT_TRUE(c.first());
    EXPECT_EQ(c.get("CLNT1").asText(), "PREFEITURA");
    EXPECT_TRUE(ui.caixas.empty());

    ASSERT_EQ(servidor("stop"), 0);
    ASSERT_EQ(servidor("start"), 0);
    EXPECT_THROW(dm.qrCliente(), DatabaseError);  // a link lost at any other time is reported
}

