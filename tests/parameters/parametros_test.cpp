// Linked-resource groups and early-childhood marks over a real demo database.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "common/InteracaoGravada.h"
#include "db/Conexao.h"
#include "parameters/ClassificacaoInfantil.h"
#include "parameters/GruposVinculo.h"
#include "support/Demo.h"
#include "support/Isql.h"
#include "support/TempDir.h"

using namespace kavi;
using namespace kavi::parameters;
using Coluna = ClassificacaoInfantil::Coluna;

namespace {

// Each test gets a fresh demo database built under its own temporary folder and a Conexao to it.
// The helpers sql and valor run isql on that same file, and the shown tests later call salvar or
// abrir on the classes with no explicit reopen.
class Parametros : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeDemo(dir.path(), 1, 1, true);
        // The program folder is given with a trailing separator, as the other tests here build
        // pastaPrograma too.
        amb.pastaPrograma = dir.str() + "/";
        db = test::demoDb(dir.path(), 2016);
        conexao = std::make_unique<db::Conexao>(amb, ui, db::Exercicio::Atual);
    }
    std::string sql(const std::string& s) {
        con().fecha();  // the database is opened by one process at a time
        return test::isql(db, s);
    }
    // Like sql, but it returns the single value the query yields. It closes the connection first
    // for the same reason.
    std::string valor(const std::string& s) {
        con().fecha();
        return test::isqlValue(db, s);
    }

    test::TempDir dir;
    config::Ambiente amb;
    std::filesystem::path db;
    test::InteracaoGravada ui;
    std::unique_ptr<db::Conexao> conexao;
    db::Conexao& con() { return *conexao; }
};

// Two characters per row: the creche mark, then the pre-school mark, with "-" for NULL. For
// example, stored 'S' and NULL give "S-".
std::string marcas(const ClassificacaoInfantil& c, std::size_t linha) {
    auto t = [&](Coluna k) { return c.valor(linha, k).isNull() ? std::string("-") : c.valor(linha, k).asText(); };
    return t(Coluna::Creche) + t(Coluna::PreEscola);
}

}  // namespace

// From unclassified, a click marks the clicked column S and the other N. Clicking the column that
// is already S clears both. Clicking an N column moves the S there, so 'N','S' with Creche clicked
// gives "SN". Every click leaves the row pending.
TEST_F(Parametros, ClickTogglesAsTheMarksRuleSays) {
    // (stored creche, stored pre-school, column clicked, marks after the click)
    const std::vector<std::tuple<const char*, const char*, Coluna, std::string>> casos = {
        {"NULL", "NULL", Coluna::Creche, "SN"}, {"'S'", "'N'", Coluna::Creche, "NN"},
        {"'N'", "'S'", Coluna::Creche, "SN"},   {"NULL", "NULL", Coluna::PreEscola, "NS"},
        {"'N'", "'N'", Coluna::PreEscola, "NS"}, {"'N'", "'S'", Coluna::PreEscola, "NN"},
    };
    ClassificacaoInfantil c(con(), ui, {});
    c.abrir();
    ASSERT_GT(c.linhas(), 0u);
    // The UPDATEs target this ficha, and the test relies on abrir listing the rows in the same
    // order each time, so row 0 stays this ficha.
    const std::string primeira = c.dados().records()[0].values[c.dados().field("FICHA")].asText();
    for (const auto& [creche, pre, coluna, esperado] : casos) {
        sql(std::string("UPDATE DESDIS SET EDCRECHE = ") + creche + ", EDPREESCOLA = " + pre +
            " WHERE FICHA = " + primeira + ";");
        // Reopening reloads row 0 with the marks just stored, so each click starts from that
        // case's values.
        c.abrir();
        ASSERT_GT(c.linhas(), 0u);
        c.alterna(0, coluna);
        EXPECT_EQ(marcas(c, 0), esperado) << creche << " " << pre;
        EXPECT_TRUE(c.pendente(0));
    }
    // Clicking twice from unclassified: classified, in neither column.
    sql("UPDATE DESDIS SET EDCRECHE = NULL, EDPREESCOLA = NULL WHERE FICHA = " + primeira + ";");
    c.abrir();
    EXPECT_TRUE(c.naoClassificada(0));
    // The first click gives "SN". The second click lands on a column that is already S, which
    // clears both to "NN", and that counts as classified.
    c.alterna(0, Coluna::Creche);
    c.alterna(0, Coluna::Creche);
    EXPECT_EQ(marcas(c, 0), "NN");
    EXPECT_FALSE(c.naoClassificada(0));
}

// The expected table is every row as it was, with only rows 0 and 2 replaced by their in-memory
// marks. Comparing the whole table proves no other row was written.
TEST_F(Parametros, SaveWritesExactlyThePendingMarksThenReads) {
    ClassificacaoInfantil c(con(), ui, {});
    c.abrir();
    ASSERT_GE(c.linhas(), 3u);
    const std::string todas = "SELECT FICHA, EDCRECHE, EDPREESCOLA FROM DESDIS ORDER BY FICHA;";
    // isql needs the database to itself, so the connection is closed before reading the rows.
    con().fecha();
    auto esperado = test::isqlRows(db, todas);
    c.alterna(0, Coluna::PreEscola);
    c.alterna(2, Coluna::Creche);
    for (std::size_t linha : {0u, 2u}) {
        const std::string ficha = c.dados().records()[linha].values[c.dados().field("FICHA")].asText();
        for (auto& r : esperado)
            if (r["FICHA"] == ficha) {
                r["EDCRECHE"] = c.valor(linha, Coluna::Creche).asText();
                r["EDPREESCOLA"] = c.valor(linha, Coluna::PreEscola).asText();
            }
    }
    const std::string m0 = marcas(c, 0);
    ASSERT_TRUE(c.salvar());
    EXPECT_EQ(c.pendentes(), 0u);
    EXPECT_TRUE(ui.caixas.empty());
    // m0 is taken before salvar. After the commit the rows are read again and must show the same
    // marks.
    EXPECT_EQ(marcas(c, 0), m0);  // read afresh after the commit
    con().fecha();
    EXPECT_EQ(test::isqlRows(db, todas), esperado);
}

// The trigger refuses any update of row 1's ficha. The save must fail as a whole: the table equals
// its earlier state, one error box is shown, and both rows stay pending with their marks.
TEST_F(Parametros, ARefusedRowRollsBackEverythingAndKeepsThePendingRows) {
    ClassificacaoInfantil c(con(), ui, {});
    c.abrir();
    ASSERT_GE(c.linhas(), 2u);
    const auto ficha1 = c.dados().records()[1].values[c.dados().field("FICHA")].asText();
    // SET TERM is needed because the trigger body itself contains ';'.
    sql("CREATE EXCEPTION E_RECUSA 'Ficha recusada pelo teste';\n"
        "SET TERM ^ ;\nCREATE TRIGGER T_RECUSA FOR DESDIS BEFORE UPDATE AS BEGIN IF (NEW.FICHA = " + ficha1 +
        ") THEN EXCEPTION E_RECUSA; END^\nSET TERM ; ^\n");
    const std::string todas = "SELECT FICHA, EDCRECHE, EDPREESCOLA FROM DESDIS ORDER BY FICHA;";
    const auto antes = test::isqlRows(db, todas);
    c.abrir();
    c.alterna(0, Coluna::Creche);
    c.alterna(1, Coluna::PreEscola);
    EXPECT_FALSE(c.salvar());
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].titulo, "Erro");
    // rfind with position 0 matches only at the start, so this checks a prefix.
    EXPECT_EQ(ui.caixas[0].texto.rfind("Ocorreram Problemas...\r", 0), 0u);
    EXPECT_NE(ui.caixas[0].texto.find("Ficha recusada pelo teste"), std::string::npos);
    EXPECT_EQ(c.pendentes(), 2u);
    const std::string m0 = marcas(c, 0), m1 = marcas(c, 1);
    con().fecha();
    EXPECT_EQ(test::isqlRows(db, todas), antes);

    // Once the database accepts the row, pressing save again writes both.
    sql("DROP TRIGGER T_RECUSA;");
    // There is no abrir here, so this second save writes the marks still pending from the failed
    // one.
    ASSERT_TRUE(c.salvar());
    EXPECT_EQ(marcas(c, 0), m0);
    EXPECT_EQ(marcas(c, 1), m1);
}

TEST_F(Parametros, GroupChoiceRoundTripStaleGroupsAndErase) {
    GruposVinculo g(con(), ui);
    g.carregar();
    ASSERT_GE(g.itens().size(), 2u);
    for (const auto& item : g.itens()) {
        EXPECT_FALSE(item.marcado);
        // Each item reads as a three-character code, then " - ", then the group's name.
        EXPECT_EQ(item.texto.substr(3, 3), " - ");
    }
    // Nothing checked: the stored value stays (none here) and the user is still told.
    g.salvar();
    // COALESCE turns NULL into a visible text, so "no value stored" can be compared.
    EXPECT_EQ(valor("SELECT COALESCE(SIOPE_VINCULO, '<nulo>') FROM CADCLI;"), "<nulo>");
    ASSERT_EQ(ui.textos(), std::vector<std::string>{"Parâmetros Salvos Com Sucesso!"});

    const std::string a = g.itens()[0].codigo(), b = g.itens()[1].codigo();
    // A stale group, a valid one, and a seventh character that is ignored.
    sql("UPDATE CADCLI SET SIOPE_VINCULO = '999" + b + "7';");
    g.carregar();
    EXPECT_FALSE(g.itens()[0].marcado);
    EXPECT_TRUE(g.itens()[1].marcado);
    g.marca(0, true);
    g.salvar();
    // Codes are written in item order, so a comes before b.
    EXPECT_EQ(valor("SELECT SIOPE_VINCULO FROM CADCLI;"), a + b);  // the stale 999 is dropped

    g.apagar();
    for (const auto& item : g.itens()) EXPECT_FALSE(item.marcado);
    EXPECT_EQ(valor("SELECT COALESCE(SIOPE_VINCULO, '<nulo>') FROM CADCLI;"), "<nulo>");
    // Two boxes came from the two salvar calls; apagar adds none.
    EXPECT_EQ(ui.caixas.size(), 2u);  // erasing says nothing
}

TEST_F(Parametros, AGroupCodeWithAQuoteIsStoredAsData) {
    // The quote is doubled only for SQL. The code itself is 9'9.
    sql("INSERT INTO VINGRUPO (VINGRUPO, VINGRUPONOME) VALUES ('9''9', 'Grupo D''Ávila');\n"
        "UPDATE RECDIS SET VINGRUPO = '9''9' WHERE FICHA = (SELECT MIN(FICHA) FROM RECDIS);");
    GruposVinculo g(con(), ui);
    g.carregar();
    std::size_t i = 0;
    while (i < g.itens().size() && g.itens()[i].codigo() != "9'9") ++i;
    ASSERT_LT(i, g.itens().size());
    EXPECT_EQ(g.itens()[i].texto, "9'9 - Grupo D'Ávila");
    g.marca(i, true);
    g.salvar();
    EXPECT_EQ(valor("SELECT SIOPE_VINCULO FROM CADCLI;"), "9'9");
    // pedacos cuts three-character pieces and drops an incomplete tail: "1234567" gives 123 and
    // 456.
    EXPECT_EQ(GruposVinculo::pedacos("1234567"), (std::vector<std::string>{"123", "456"}));
}
