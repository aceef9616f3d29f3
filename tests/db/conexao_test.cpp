// Connections of the data module on real embedded databases.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "common/InteracaoGravada.h"
#include "core/Errors.h"
#include "db/BaseTeste.h"
#include "db/ConsultasAvulsas.h"
#include "db/Tdm.h"
#include "db/TestaBaseDados.h"
#include "platform/Plataforma.h"
#include "support/Sistema.h"
#include "support/TempDir.h"
#include "support/Unix.h"

using namespace kavi;
using namespace kavi::db;
using kavi::dbteste::Instalacao;
namespace fs = std::filesystem;

namespace {

// MEXER carries the year, so tests can tell which year's database answered; the setting's value is
// padded with blanks, which leConfigKavi trims.
std::string cadcli(const std::string& nome, const std::string& ano) {
    return "CREATE TABLE CADCLI (CLNT1 VARCHAR(80), MEXER VARCHAR(4), BLOQBANCO CHAR(1), BLOQNOME VARCHAR(40), "
           "BLOQMSG VARCHAR(200));\n"
           "INSERT INTO CADCLI VALUES ('" + nome + "', '" + ano + "', 'S', 'ANA', 'Fechamento');\n"
           "CREATE TABLE CONFIG_KAVI (MODULO VARCHAR(30), PARAMETRO VARCHAR(60), VALOR VARCHAR(200));\n"
           "INSERT INTO CONFIG_KAVI VALUES ('CONTAS', 'RECEITA_DETALHE', '  N  ');\n";
}

// The installation's year is 2016, so the missing next year named in the warning is 2017.
const std::string kAvisoSeguinte =
    "Não foi encontrado a Base de dados do Exercicio Seguinte (2017)\r\n\r\n"
    "Para gerar os Arquivos do SIOPE Anual será necessário o acesso ao Exercicio Seguinte \r\n"
    "Afim de encontrar os valores do Orçamento!\r\n\r\nOperação Cancelada!";

}  // namespace

TEST(ConexaoTest, OpensOnFirstUseAndPreparesAgainOnEveryConnection) {
    Instalacao inst;
    inst.criaAno(2016, cadcli("PREFEITURA A", "2016"));
    inst.criaAno(2017, cadcli("PREFEITURA B", "2017"));
    test::InteracaoGravada ui;
    Tdm dm(inst.amb, ui);
    // Tdm connects lazily: both connections stay closed until a query needs one.
    EXPECT_FALSE(dm.conexao().conectada());
    EXPECT_FALSE(dm.conexaoSeg().conectada());

    Dataset c = dm.qrCliente();
    ASSERT_TRUE(c.first());
    EXPECT_EQ(c.get("CLNT1").asText(), "PREFEITURA A");
    // qrCliente opens only the current-year connection, on base(2016).
    EXPECT_TRUE(dm.conexao().conectada());
    EXPECT_FALSE(dm.conexaoSeg().conectada());
    EXPECT_EQ(dm.conexao().local(), inst.base(2016).string());

    // An open connection keeps its database; the next connection reads KAVI.INI again.
    inst.ini("Ano=2017\r\n");
    c = dm.qrCliente();
    ASSERT_TRUE(c.first());
    EXPECT_EQ(c.get("MEXER").asText(), "2016");
    // Closing forces the next query to reconnect, which reads the rewritten KAVI.INI and reaches
    // 2017.
    dm.conexao().fecha();
    EXPECT_FALSE(dm.conexao().conectada());
    c = dm.qrCliente();
    ASSERT_TRUE(c.first());
    EXPECT_EQ(c.get("MEXER").asText(), "2017");
    EXPECT_TRUE(ui.caixas.empty());
}

// The editor's window keeps the open attachment while KAVI.INI, read afresh, still names it
// (a session variable tells the same attachment from a new one), and connects anew otherwise.
TEST(ConexaoTest, CheckingAgainstKaviIniKeepsTheAttachmentOnlyWhileItStillNamesIt) {
    Instalacao inst;
    inst.criaAno(2016, cadcli("PREFEITURA A", "2016"));
    inst.criaAno(2017, cadcli("PREFEITURA B", "2017"));
    // The same client under another name than the installation's.
    const test::NomesBiblioteca n = test::nomesBiblioteca();
    // The installation's own DLL value is replaced by the other name of the same library, so only
    // the DLL key text changes.
    const std::string outra = test::bibliotecaCliente() == n.porCaminho ? n.porNome : n.porCaminho;
    struct Caso {
        const char* nome;
        std::string ini;
        bool leituraUnica;
        bool mantida;
        const char* mexer;
    };
    const Caso casos[] = {
        {"unchanged", "Ano=2016\r\n", false, true, "2016"},
        {"another year", "Ano=2017\r\n", false, false, "2017"},
        {"another client library", "Ano=2016\r\nDLL=" + outra + "\r\n", false, false, "2016"},
        {"a single read under way", "Ano=2016\r\n", true, false, "2016"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        inst.ini("Ano=2016\r\n");
        test::InteracaoGravada ui;
        Tdm dm(inst.amb, ui);
        // The session variable lives only in this attachment; a null MARCA later proves confere
        // connected again.
        dm.qrAux_Atu("SELECT RDB$SET_CONTEXT('USER_SESSION', 'MARCA', 'A') FROM RDB$DATABASE");
        // With a single read under way, confere reconnects even though KAVI.INI is unchanged.
        dm.conexao().leituraUnica(c.leituraUnica);
        inst.ini(c.ini);
        dm.conexao().confere();
        EXPECT_EQ(dm.conexao().conectada(), c.mantida);
        // The single read is turned off before the checking query.
        dm.conexao().leituraUnica(false);
        Dataset d = dm.qrAux_Atu("SELECT RDB$GET_CONTEXT('USER_SESSION', 'MARCA') AS MARCA, MEXER FROM CADCLI");
        ASSERT_TRUE(d.first());
        EXPECT_EQ(d.get("MARCA").isNull(), !c.mantida);
        EXPECT_EQ(d.get("MEXER").asText(), c.mexer);
        EXPECT_TRUE(ui.caixas.empty());
    }
}

// Caminho_Base_Dados as users write it: with its final separator, without it, and (on
// Windows) in the long-path form \\?\C:\...; the installation's folder holds accents and blanks there.
TEST(ConexaoTest, EveryFormOfTheDataFolderReachesBothYears) {
    for (const auto forma : {test::FormaCaminho::ComSeparador, test::FormaCaminho::SemSeparador, test::FormaCaminho::Longo}) {
        SCOPED_TRACE(test::chavesLocais("dados", forma));
        Instalacao inst;
        inst.criaAno(2016, cadcli("PREFEITURA A", "2016"));
        inst.criaAno(2017, cadcli("PREFEITURA B", "2017"));
        // forma is set before ini because ini writes the data-folder keys in that form; the
        // database paths do not depend on it.
        inst.forma = forma;
        inst.ini("Ano=2016\r\n");
        EXPECT_TRUE(TestaBaseDados(inst.amb, "KAVI2016.FDB", "D"));
        test::InteracaoGravada ui;
        Tdm dm(inst.amb, ui);
        Dataset c = dm.qrCliente();
        ASSERT_TRUE(c.first());
        EXPECT_EQ(c.get("MEXER").asText(), "2016");
        // qrAux_Seg goes through the next-year connection, which must find 2017 in the same
        // folder.
        Dataset s = dm.qrAux_Seg("SELECT MEXER FROM CADCLI");
        ASSERT_TRUE(s.first());
        EXPECT_EQ(s.get("MEXER").asText(), "2017");
        EXPECT_TRUE(ui.caixas.empty());
    }
}

// Another program holding the database the way a second embedded copy of this one does:
// isql-fb attached in a process of its own (on the Unix side, where the engine runs), until
// destroyed.
class OutroProcesso {
public:
    // The output file sits beside the database; the query's answer is checked there to know when
    // isql-fb holds the attachment.
    explicit OutroProcesso(const fs::path& base) : saida_(base.parent_path() / "isql-segura.txt") {
        // The script text holds 'ABER' || 'TA', never "ABERTA", so that word in the output appears
        // only once the query has run; sleep keeps isql-fb's input open so it stays attached.
        const std::string isql = "{ echo \"SELECT 'ABER' || 'TA' FROM RDB\\$DATABASE;\"; sleep 600; } | isql-fb -q -user "
                                 "TVKKAVI8 " + test::aspasShell(test::caminhoUnix(base)) + " > " +
                                 test::aspasShell(test::caminhoUnix(saida_)) + " 2>&1";
        int rc = 0;
        // setsid runs the holder in a session of its own, and echo $! returns its pid, kept as the
        // group to kill.
        const std::string pid =
            test::executaUnix("setsid sh -c " + test::aspasShell(isql) + " </dev/null >/dev/null 2>&1 & echo $!", rc);
        grupo_ = std::atol(pid.c_str());
        // Polls at most 600 times every 50 ms (30 s), stopping early when ABERTA appears or when
        // no pid was read.
        for (int i = 0; i < 600 && grupo_ > 0 && !aberta(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~OutroProcesso() {
        if (grupo_ <= 0) return;
        int rc = 0;
        // Kills the whole group (negative pid) and waits until no member remains, so the database
        // is released before the next case.
        test::executaUnix("kill -- -" + std::to_string(grupo_) + " 2>/dev/null; while kill -0 -- -" +
                              std::to_string(grupo_) + " 2>/dev/null; do sleep 0.05; done",
                          rc);
    }
    bool aberta() const { return test::leArquivo(saida_).find("ABERTA") != std::string::npos; }

private:
    fs::path saida_;
    long grupo_ = 0;
};

// A file mode set on the Unix side, where the engine opens the file.
void modo(const fs::path& arquivo, const char* bits) {
    int rc = 0;
    // ASSERT_EQ inside a void helper ends only this helper on failure; the calling test keeps
    // running.
    test::executaUnix(std::string("chmod ") + bits + " " + test::aspasShell(test::caminhoUnix(arquivo)), rc);
    ASSERT_EQ(rc, 0) << arquivo;
}

// The message the product gives stays, and a line of its own says why the database did
// not open, from what the client reported: the file exists in most of these cases.
TEST(ConexaoTest, ACurrentYearThatDoesNotOpenEndsTheProgramWithTheMessageAndItsCause) {
    const std::string kPrimeira = "Base de Dados do Sistema não encontrada !!! O Sistema será finalizado.";
    enum class Caso { Ausente, EmUsoPorOutroProcesso, SemPermissao, SemBibliotecaCliente };
    struct Linha {
        Caso caso;
        const char* nome;
        std::string causa;  // the cause line begins so
    };
    const Linha linhas[] = {
        {Caso::Ausente, "missing file", "Causa: o arquivo \""},
        {Caso::EmUsoPorOutroProcesso, "held by another process", "Causa: o arquivo \""},
        {Caso::SemPermissao, "unreadable file", "Causa: acesso negado ao arquivo \""},
        {Caso::SemBibliotecaCliente, "missing client library",
         "Causa: Não foi possível carregar a biblioteca cliente do Firebird \"" + test::nomesBiblioteca().ausente +
             "\": o arquivo não foi encontrado"},
    };
    for (const Linha& l : linhas) {
        SCOPED_TRACE(l.nome);
        Instalacao inst;
        if (l.caso != Caso::Ausente) inst.criaAno(2016, cadcli("A", "2016"));
        if (l.caso == Caso::SemBibliotecaCliente) inst.ini("Ano=2016\r\nDLL=" + test::nomesBiblioteca().ausente + "\r\n");
        if (l.caso == Caso::SemPermissao) modo(inst.base(2016), "000");
        std::unique_ptr<OutroProcesso> outro;
        if (l.caso == Caso::EmUsoPorOutroProcesso) {
            outro = std::make_unique<OutroProcesso>(inst.base(2016));
            ASSERT_TRUE(outro->aberta()) << "isql-fb did not open the database";
        }
        test::InteracaoGravada ui;
        Tdm dm(inst.amb, ui);
        EXPECT_THROW(dm.qrCliente(), EndProgram);
        ASSERT_EQ(ui.caixas.size(), 1u);
        EXPECT_EQ(ui.caixas[0].titulo, "Erro na Base de Dados");
        EXPECT_EQ(ui.caixas[0].icone, Icone::Erro);
        const std::string& t = ui.caixas[0].texto;
        // The text must start with the product message followed by two CRs.
        ASSERT_EQ(t.rfind(kPrimeira + "\r\r", 0), 0u) << t;
        // The cause is whatever follows the message and its two CRs.
        const std::string causa = t.substr(kPrimeira.size() + 2);
        EXPECT_EQ(causa.find('\r'), std::string::npos) << "one line: " << causa;
        EXPECT_EQ(causa.rfind(l.causa, 0), 0u) << causa;
        const std::string arquivo = plataforma::texto(inst.base(2016)) + "\"";
        switch (l.caso) {
            case Caso::Ausente: EXPECT_NE(causa.find(arquivo + " não existe."), std::string::npos) << causa; break;
            case Caso::EmUsoPorOutroProcesso:
                EXPECT_NE(causa.find(arquivo + " está em uso por outro programa"), std::string::npos) << causa;
                break;
            case Caso::SemPermissao: EXPECT_NE(causa.find(arquivo), std::string::npos) << causa; break;
            case Caso::SemBibliotecaCliente: EXPECT_NE(causa.find("chave DLL"), std::string::npos) << causa; break;
        }
        EXPECT_FALSE(dm.conexao().conectada());
        if (l.caso == Caso::Ausente) {
            // Reconnecting with the file still missing ends the program again.
            EXPECT_THROW(dm.reconectar(), EndProgram);
        }
        // The holder is released and the file mode restored before the next case builds its own
        // installation.
        outro.reset();
        if (l.caso == Caso::SemPermissao) modo(inst.base(2016), "600");
    }
}

TEST(ConexaoTest, MissingNextYearWarnsCancelsAndConnectsOnceTheFileExists) {
    Instalacao inst;
    inst.criaAno(2016, cadcli("A", "2016"));
    test::InteracaoGravada ui;
    Tdm dm(inst.amb, ui);
    // Without the 2017 database the query shows one warning and throws SilentCancel, without
    // ending the program.
    EXPECT_THROW(dm.qrAux_Seg("SELECT MEXER FROM CADCLI"), SilentCancel);
    ASSERT_EQ(ui.caixas.size(), 1u);
    // The product's warning, then why the probe failed.
    EXPECT_EQ(ui.caixas[0].texto, kAvisoSeguinte + "\r\n\r\nCausa: o arquivo \"" + inst.base(2017).string() +
                                      "\" não existe. Verifique as chaves Ano e Caminho_Base_Dados do KAVI.INI.");
    EXPECT_EQ(ui.caixas[0].icone, Icone::Aviso);
    EXPECT_FALSE(dm.conexaoSeg().conectada());

    inst.criaAno(2017, cadcli("A", "2017"));
    Dataset d = dm.qrAux_Seg("SELECT MEXER FROM CADCLI");
    ASSERT_TRUE(d.first());
    EXPECT_EQ(d.get("MEXER").asText(), "2017");
    EXPECT_EQ(dm.conexaoSeg().local(), inst.base(2017).string());
    // Once 2017 exists the next call connects and shows no further message.
    EXPECT_EQ(ui.caixas.size(), 1u);
}

TEST(ConexaoTest, NonNumericYearIsAConversionErrorForTheNextYear) {
    Instalacao inst;
    inst.ini("Ano=2O16\r\n");
    test::InteracaoGravada ui;
    Tdm dm(inst.amb, ui);
    // "2O16" holds the letter O, so computing the next year fails with ConversionError and shows
    // no box.
    EXPECT_THROW(dm.conexaoSeg().abre(), ConversionError);
    EXPECT_TRUE(ui.caixas.empty());
    EXPECT_THROW(dm.conexao().abre(), EndProgram);  // KAVI2O16.FDB is not there
}

TEST(ConexaoTest, ClientLibraryComesFromTheDllKey) {
    Instalacao inst;
    inst.criaAno(2016, cadcli("A", "2016"));
    struct Caso {
        std::string dll;
        bool abre;
    };
    const test::NomesBiblioteca n = test::nomesBiblioteca();
    const Caso casos[] = {
        {"", true},
        {n.porNome, true},
        {n.porCaminho, true},
        {n.ausente, false},
        {n.naoCliente, false},  // loads, but is no Firebird client
    };
    for (const auto& c : casos) {
        // The empty DLL value is tried only where the default library can be reached.
        if (c.dll.empty() && !n.padraoAlcanca) continue;
        SCOPED_TRACE(c.dll);
        inst.ini("Ano=2016\r\nDLL=" + c.dll + "\r\n");
        // The probe must agree with whether Tdm can open the database.
        EXPECT_EQ(TestaBaseDados(inst.amb, "KAVI2016.FDB", "D"), c.abre);
        test::InteracaoGravada ui;
        Tdm dm(inst.amb, ui);
        if (c.abre) {
            EXPECT_NO_THROW(dm.qrCliente());
            continue;
        }
        EXPECT_THROW(dm.qrCliente(), EndProgram);
        try {
            leBloqueioBanco(inst.amb);
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError& e) {
            // The database error quotes the DLL value that failed.
            EXPECT_NE(std::string(e.what()).find("\"" + c.dll + "\""), std::string::npos) << e.what();
        }
    }
}

TEST(ConexaoTest, ProbeReplacesTheFirstDOfTheKind) {
    Instalacao inst;
    inst.criaAno(2017, "CREATE TABLE T (N INTEGER);");
    // Only 2017 exists: the probe finds KAVI2017.FDB with kind "DS", fails with "D", and fails for
    // 2018 even with "DS".
    EXPECT_TRUE(TestaBaseDados(inst.amb, "KAVI2017.FDB", "DS"));
    EXPECT_FALSE(TestaBaseDados(inst.amb, "KAVI2017.FDB", "D"));
    EXPECT_FALSE(TestaBaseDados(inst.amb, "KAVI2018.FDB", "DS"));
}

TEST(ConexaoTest, FirebirdErrorsCarryTheServerText) {
    Instalacao inst;
    inst.criaAno(2016, cadcli("A", "2016"));
    test::InteracaoGravada ui;
    Tdm dm(inst.amb, ui);
    try {
        dm.qrAux_Atu("SELECT * FROM TABLE_X");
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        // Each line of the server's message is kept, joined by \n.
        EXPECT_STREQ(e.what(), "Dynamic SQL Error\nSQL error code = -204\nTable unknown\nTABLE_X\nAt line 1, column 15");
        EXPECT_EQ(e.sqlCode(), -204);
        EXPECT_EQ(e.gdsCode(), 335544569L);  // isc_dsql_error
    }
    // The connection survives a failed statement.
    EXPECT_NO_THROW(dm.qrCliente());
}

TEST(ConsultasAvulsasTest, ReadSettingAndLockThroughTheirOwnConnection) {
    Instalacao inst;
    inst.criaAno(2016, cadcli("A", "2016"));
    // The stored "  N  " is read back trimmed; an absent parameter gives an empty string.
    EXPECT_EQ(leConfigKavi(inst.amb, "CONTAS", "RECEITA_DETALHE"), "N");
    EXPECT_EQ(leConfigKavi(inst.amb, "CONTAS", "CTA_PAG_DESCO"), "");
    // A parameter holding a quote is refused with AppError rather than placed in the query.
    EXPECT_THROW(leConfigKavi(inst.amb, "CONTAS", "X' OR '1'='1"), AppError);
    BloqueioBanco b = leBloqueioBanco(inst.amb);
    EXPECT_EQ(b.bloqBanco, "S");
    EXPECT_EQ(b.bloqNome, "ANA");
    EXPECT_EQ(b.bloqMsg, "Fechamento");
}

TEST(ConsultasAvulsasTest, RefusedUpdateOnALockedDatabaseNamesWhoLockedIt) {
    Instalacao inst;
    inst.criaAno(2016, cadcli("A", "2016"));
    test::InteracaoGravada ui;
    TrataErroAtualizacao("Operação não permitida, banco de dados bloqueado!", ui, consultasAtualizacao(inst.amb));
    ASSERT_EQ(ui.caixas.size(), 1u);
    // The lock's user and message come from BLOQNOME and BLOQMSG of CADCLI, joined by a CR.
    EXPECT_NE(ui.caixas[0].texto.find("Usuário responsável pelo bloqueio: ANA\rMensagem do usuário: Fechamento"),
              std::string::npos)
        << ui.caixas[0].texto;
}

TEST(ConexaoTest, StatementsRunAheadGiveTheAnswersOfTheSnapshotWhateverIsAskedNext) {
    Instalacao inst;
    inst.criaAno(2016, cadcli("PREFEITURA A", "2016") + "CREATE TABLE T (N INTEGER);\n"
                       "INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (2);\n");
    test::InteracaoGravada ui;
    // outra is a second attachment to the same database, used to commit rows that c may or may not
    // see.
    Tdm dm(inst.amb, ui), outra(inst.amb, ui);
    Conexao& c = dm.conexao();
    auto n = [](const Dataset& d) { return static_cast<int>(d.recordCount()); };

    // Without a snapshot nothing runs ahead: a commit of another attachment is seen.
    c.antecipa({"SELECT N FROM T"});
    outra.conexao().execute("INSERT INTO T VALUES (3)");
    // The other attachment's commit is seen: rows 1, 2 and 3.
    EXPECT_EQ(n(c.query("SELECT N FROM T")), 3);

    c.leituraUnica(true);
    const std::string um = "SELECT N FROM T WHERE N = 1", todos = "SELECT N FROM T",
                      errado = "SELECT NADA FROM T";
    c.antecipa({todos, um, errado, todos});
    outra.conexao().execute("INSERT INTO T VALUES (4)");
    EXPECT_EQ(n(c.query(todos)), 3);  // the snapshot, taken before the insert
    EXPECT_EQ(n(c.query(um)), 1);
    // The failed statement throws where it is asked for, not before.
    EXPECT_THROW(c.query(errado), DatabaseError);
    EXPECT_EQ(n(c.query(todos)), 3);  // after the error: asked again, same snapshot

    // Asked out of the expected order: the answer is still its own.
    c.antecipa({um, todos});
    EXPECT_EQ(n(c.query(todos)), 3);
    EXPECT_EQ(n(c.query(um)), 1);

    // A save in between drops what was not taken; its statement runs outside the snapshot.
    c.antecipa({todos, todos});
    EXPECT_EQ(n(c.query(todos)), 3);
    {
        // Inside the transaction the query sees both rows 4 and 5, five in all; after commit the
        // snapshot again gives 3.
        Transacao t(c);
        c.execute("INSERT INTO T VALUES (5)");
        EXPECT_EQ(n(c.query(todos)), 5);
        t.commit();
    }
    EXPECT_EQ(n(c.query(todos)), 3);
    c.leituraUnica(false);
    // Leaving the single read shows every committed row, 1 to 5.
    EXPECT_EQ(n(c.query(todos)), 5);
    EXPECT_TRUE(ui.caixas.empty());
}
