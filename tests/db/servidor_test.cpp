// Server mode against a private Firebird server on loopback (scripts/firebird-server), a
// Linux server as many municipalities run: the Windows build reaches it from Wine.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/InteracaoGravada.h"
#include "core/Errors.h"
#include "db/BaseTeste.h"
#include "db/ConsultasAvulsas.h"
#include "db/Tdm.h"
#include "db/TestaBaseDados.h"
#include "support/Sistema.h"
#include "support/Unix.h"

using namespace kavi;
using namespace kavi::db;
using kavi::dbteste::Instalacao;

namespace {

class ServidorTest : public ::testing::Test {
protected:
    void SetUp() override {
        int rc = 0;
        if (test::executaUnix("test -x /usr/sbin/firebird", rc), rc != 0)
            GTEST_SKIP() << "/usr/sbin/firebird is not installed (Debian package firebird3.0-server)";
        const std::string cadcli = "CREATE TABLE CADCLI (CLNT1 VARCHAR(80), MEXER VARCHAR(4));\n";
        // Made embedded before the server starts: the two must never hold a file at once.
        inst.criaAno(2016, cadcli + "INSERT INTO CADCLI VALUES ('PREFEITURA', '2016');");
        inst.criaAno(2017, cadcli + "INSERT INTO CADCLI VALUES ('PREFEITURA', '2017');");
        porta = test::portaLivre();
        ASSERT_NE(porta, 0);
        pastaServidor = test::caminhoUnix(inst.pasta / "servidor");
        iniServidor("");
        ASSERT_EQ(servidor("start"), 0) << "firebird-server start failed";
        iniciado = true;
    }
    void TearDown() override {
        if (iniciado) servidor("stop");
    }
    // The server runs on the Unix side; its output joins the test's on failure.
    int servidor(const std::string& acao) {
        const std::string cmd = "KAVI_DB_PASSWORD=tevo " + test::aspasShell(KAVI_SOURCE_DIR "/scripts/firebird-server") +
                                " " + acao + " " + test::aspasShell(pastaServidor) +
                                (acao == "start" ? " " + std::to_string(porta) : "") + " 2>&1";
        int rc = 0;
        const std::string saida = test::executaUnix(cmd, rc);
        if (rc != 0) ADD_FAILURE() << saida;
        return rc;
    }
    // The data folder as the server names it.
    std::string noServidor(const std::filesystem::path& p) const { return test::caminhoUnix(p); }
    void iniServidor(const std::string& extra) {
        inst.ini("Ano=2016\r\nServidor=127.0.0.1/" + std::to_string(porta) +
                     "\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=" + noServidor(inst.dados()) + "/\r\n" + extra,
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
    EXPECT_EQ(dm.conexao().local(), prefixo + noServidor(inst.base(2016)));
    Dataset s = dm.qrAux_Seg("SELECT MEXER FROM CADCLI");
    ASSERT_TRUE(s.first());
    EXPECT_EQ(s.get("MEXER").asText(), "2017");
    EXPECT_EQ(dm.conexaoSeg().local(), prefixo + noServidor(inst.base(2017)));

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

