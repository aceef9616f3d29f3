// The relationship editor over real demo databases: F2, clearing, saving, pages.
#include <algorithm>
#include <filesystem>
#include <map>

#include "BaseRelacionamento.h"
#include "core/Errors.h"

using namespace kavi;
using namespace kavi::relationship;

namespace {

// Fixture with direct database reads and searches over the texts that the scripted interaction
// showed.
class Editor : public test::BaseRelacionamento {
protected:
    // FICHA -> CONTA_SIOPE of every revenue record, as the database holds them.
    std::map<std::string, std::string> contasReceita() {
        std::map<std::string, std::string> r;
        // The editor's main connection is closed first, because isql needs the database file to
        // itself.
        dm->conexao().fecha();
        for (auto& row : test::isqlRows(base(), "SELECT FICHA, CONTA_SIOPE FROM RECDIS;"))
            r[row["FICHA"]] = row["CONTA_SIOPE"];
        return r;
    }
    // True when some shown text equals `texto` exactly.
    bool mostrou(const std::string& texto) const {
        auto t = ui.textos();
        return std::find(t.begin(), t.end(), texto) != t.end();
    }
    // Substring search, for messages that embed a count or the database's own error text.
    bool algumContem(const std::string& trecho) const {
        for (const auto& t : ui.textos())
            if (t.find(trecho) != std::string::npos) return true;
        return false;
    }
};

// For each mode, the status must report the row count of the matching query: the same filters the
// editor applies, counted in the 2016 database.
TEST_F(Editor, OpensEachModeWithItsRowsCountAndNextYearPage) {
    const std::vector<std::pair<Modo, std::string>> casos = {
        {Modo::Receita,
         "SELECT COUNT(*) FROM RECDIS R JOIN RECTAB T ON T.CODRE = R.CODRE WHERE R.EXTRA = 'N' AND "
         "SUBSTRING(R.CODRE FROM 1 FOR 4) <> '9510';"},
        {Modo::Deducao,
         "SELECT COUNT(*) FROM RECORC_DEDUCOES D JOIN RECDIS R ON R.FICHA = D.FICHA JOIN RECTAB T ON T.CODRE = "
         "D.CODRE WHERE R.EXTRA = 'N' AND SUBSTRING(D.CODRE_REF FROM 1 FOR 4) = '9510';"},
        {Modo::Despesa,
         "SELECT COUNT(*) FROM (SELECT DISTINCT T.CONTA_SIOPE, D.FICHA, T.CATEC, T.NOME FROM TABCATEC T "
         "JOIN DESDIS D ON D.CATEC = T.CATEC WHERE NOT D.EXTRA = 'S' AND D.FUNCAO LIKE '12%');"},
    };
    for (const auto& [modo, contagem] : casos) {
        // The count is taken before the editor opens, because valor closes the connections.
        const std::string esperado = valor(contagem);
        auto& e = abre(modo);
        EXPECT_EQ(e.ano(), 2016);
        EXPECT_TRUE(e.seguinteDisponivel());
        EXPECT_TRUE(e.modeloExiste());
        EXPECT_EQ(e.status(), esperado + " Registro Encontrados...");
        EXPECT_GT(e.grade().linhas(), 0u);
        EXPECT_EQ(e.grade().pendentes(), 0u);
    }
    EXPECT_TRUE(ui.caixas.empty());
    // Both years and the template are read under the wait window.
    EXPECT_GE(ui.aguardeMostrado, 3);
    EXPECT_EQ(ui.aguardeMostrado, ui.aguardeEscondido);
}

// The next-year page is offered when the database after CADCLI's year opens (in the folder
// of the year after KAVI.INI's); KAVI.INI's year (2016 here) is CADCLI's but for a mistake,
// and must not decide which file is probed.
TEST_F(Editor, TheNextYearPageFollowsTheDatabaseAfterTheYearCadcliNames) {
    struct Caso {
        const char* mexer;
        int ano;
        bool comSeguinte;  // KAVI2017.FDB in place
        bool oferecida;
    };
    // For "2015", the file probed is ARQ2017/KAVI2016.FDB, which does not exist. The page is
    // therefore not offered even though KAVI2017.FDB is in place.
    const Caso casos[] = {
        {"2016", 2016, false, false},
        {"2015", 2015, true, false},  // ARQ2017/KAVI2016.FDB
        {"2017", 2017, true, false},  // ARQ2017/KAVI2018.FDB
    };
    // Hiding the 2017 database means renaming it aside and then renaming it back after the case,
    // so later cases find it again.
    const std::filesystem::path seguinte = base(2017);
    std::filesystem::path guardada = seguinte;
    guardada += ".guardada";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mexer);
        sql(std::string("UPDATE CADCLI SET MEXER = '") + c.mexer + "';");
        if (!c.comSeguinte) std::filesystem::rename(seguinte, guardada);
        EXPECT_EQ(abre(Modo::Receita).seguinteDisponivel(), c.oferecida);
        EXPECT_EQ(editor->ano(), c.ano);
        // The editor is destroyed before the file is put back, so each case opens afresh.
        editor.reset();
        if (!c.comSeguinte) std::filesystem::rename(guardada, seguinte);
    }
}

TEST_F(Editor, MissingTemplateIsReportedAndNoListOpens) {
    std::filesystem::remove(dir / "QUADREL" / "SIOPE_RECEITA_2016.XML");
    auto& e = abre(Modo::Receita);
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].texto, texto::kModeloAusente);
    EXPECT_FALSE(e.modeloExiste());
    // Only empty codes are marked while there is no template.
    const std::size_t l = linha("1112.02.00.00.00");
    e.grade().defineConta(l, "12345");
    EXPECT_NE(e.pinta(l, 0, false).fundo, cor::kContaInvalida);
    e.grade().defineConta(l, "");
    EXPECT_EQ(e.pinta(l, 0, false).fundo, cor::kContaInvalida);
    e.grade().defineConta(l, "41112020000");
    seletor.escolha = "41112010000";
    // With no template, F2 opens no list, shows another box instead, and leaves nothing pending.
    e.teclaF2(seletor);
    EXPECT_EQ(seletor.abertas, 0);
    EXPECT_EQ(ui.caixas.size(), 2u);
    EXPECT_EQ(e.grade().pendentes(), 0u);
}

TEST_F(Editor, F2RelatesEveryRowBeginningWithTheCodeTakenLiterally) {
    // The inserted codes are 1112, 1112.01 and 1112.02.00, which already holds another account,
    // plus 11_2. In a LIKE pattern, the underscore of 11_2 would match any character, so 1112
    // would match it.
    sql("INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('1112', 'Impostos');"
        "INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('1112.01', 'Sub 1');"
        "INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('1112.02.00', 'Sub 2');"
        "INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('11_2', 'Sublinhado');"
        "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, EXTRA, CONTA_SIOPE) VALUES (9001, 1, '1112', 'N', NULL);"
        "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, EXTRA, CONTA_SIOPE) VALUES (9002, 1, '1112.01', 'N', NULL);"
        "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, EXTRA, CONTA_SIOPE) VALUES (9003, 1, '1112.02.00', 'N', "
        "'41113050000');"
        "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, EXTRA, CONTA_SIOPE) VALUES (9004, 1, '11_2', 'N', NULL);");
    auto& e = abre(Modo::Receita);
    auto& g = e.grade();
    const std::string antes1113 = conta("1113.05.00.00.00");

    // "11_2" is text, not a pattern: the 1112 rows stay as they are.
    g.atual = linha("11_2");
    seletor.escolha = "41990990001";
    e.teclaF2(seletor);
    // The list's filter is "4" followed by the row's code, so 11_2 gives "411_2".
    EXPECT_EQ(seletor.filtro, "411_2");
    EXPECT_EQ(conta("11_2"), "41990990001");
    // The 1112 row stays empty, which proves the underscore was taken literally.
    EXPECT_EQ(conta("1112"), "");
    EXPECT_EQ(g.pendentes(), 1u);

    g.atual = linha("1112.01");
    // F2 acts on the current row, so the selection ends on 1112.
    g.atual = linha("1112");
    seletor.escolha = "41112010000";
    e.teclaF2(seletor);
    EXPECT_EQ(seletor.titulo, "Lista de Códigos da Receita do SIOPE");
    EXPECT_EQ(seletor.filtro, "41112");
    EXPECT_EQ(seletor.status, "1112 - Impostos");
    for (std::size_t l = 0; l < g.linhas(); ++l) {
        if (g.codigo(l).rfind("1112", 0) == 0) {
            EXPECT_EQ(g.conta(l), "41112010000") << g.codigo(l);  // the earlier code replaced too
        }
    }
    EXPECT_EQ(conta("1113.05.00.00.00"), antes1113);
    EXPECT_EQ(g.atual, linha("1112"));
    // 1112.02.00 held 41113050000 and now holds the new account, so it is pending as a change.
    EXPECT_TRUE(g.pendente(linha("1112.02.00")));

    // Cancelling the list changes nothing.
    const std::size_t pendentes = g.pendentes();
    // With no choice, the recorded selector cancels the list.
    seletor.escolha.reset();
    e.teclaF2(seletor);
    EXPECT_EQ(g.pendentes(), pendentes);
    EXPECT_TRUE(ui.caixas.empty());
}

TEST_F(Editor, F2RefusesTitlesAndNonDeductionAccounts) {
    struct Caso {
        Modo modo;
        const char* escolha;
        const char* mensagem;  // nullptr: accepted
    };
    // "41112" is refused because its CHAVE is missing. "5" lists nothing and is refused as a
    // title. A revenue account is refused in deduction mode.
    const std::vector<Caso> casos = {
        {Modo::Receita, "4", texto::kContaTitulo},
        {Modo::Receita, "41112", texto::kContaTitulo},  // CHAVE missing
        {Modo::Deducao, "497", texto::kContaTitulo},
        {Modo::Deducao, "41112010000", texto::kContaNaoDeducao},
        {Modo::Deducao, "49721010300", nullptr},
        {Modo::Despesa, "33390930000", texto::kContaTitulo},
        {Modo::Receita, "5", texto::kContaTitulo},  // nothing listed
    };
    for (const auto& c : casos) {
        ui.caixas.clear();
        auto& e = abre(c.modo);
        auto& g = e.grade();
        // Each case opens a fresh editor and acts on row 1.
        g.atual = 1;
        const std::string antes = g.conta(1);
        seletor.escolha = c.escolha;
        e.teclaF2(seletor);
        if (c.mensagem) {
            ASSERT_EQ(ui.caixas.size(), 1u) << c.escolha;
            EXPECT_EQ(ui.caixas[0].texto, c.mensagem);
            EXPECT_EQ(ui.caixas[0].titulo, "Atenção");
            EXPECT_EQ(g.pendentes(), 0u);
            EXPECT_EQ(g.conta(1), antes);
        } else {
            EXPECT_TRUE(ui.caixas.empty());
            // The accepted deduction case opens the list filtered to "49".
            EXPECT_EQ(seletor.filtro, "49");
            EXPECT_EQ(g.conta(1), c.escolha);
            EXPECT_EQ(g.pendentes(), antes == c.escolha ? 0u : 1u);  // the current row only
        }
    }
}

TEST_F(Editor, ExpenseRowsOfOneCategoryShareOneCodeAndOneUpdate) {
    auto& e = abre(Modo::Despesa);
    auto& g = e.grade();
    const auto linhas = g.comCodigo("3.1.90.04.00");
    ASSERT_GE(linhas.size(), 2u);
    g.atual = linhas[1];
    seletor.escolha = "33190110000";
    e.teclaF2(seletor);
    // This is the filter the list opens with for category 3.1.90.04.00, even though the current
    // row is the second row of that category.
    EXPECT_EQ(seletor.filtro, "3319004");
    for (std::size_t l : linhas) EXPECT_EQ(g.conta(l), "33190110000");
    // The pending count is per grid row. The updates are per database row, so all rows of the
    // category share a single update keyed by CATEC.
    EXPECT_EQ(g.pendentes(), linhas.size());
    auto ups = g.atualizacoes();
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].sql, "UPDATE TABCATEC SET CONTA_SIOPE = ? WHERE CATEC = ?");
    EXPECT_EQ(ups[0].linhas.size(), linhas.size());

    // Clearing one row clears its category: the rows never disagree.
    g.atual = linhas[0];
    // Clearing one row of the category clears all of them. Saving stores NULL for the category,
    // while other categories keep what they had.
    e.limpaCampo();
    for (std::size_t l : linhas) EXPECT_EQ(g.conta(l), "");
    EXPECT_TRUE(e.salvar());
    EXPECT_EQ(valor("SELECT COALESCE(CONTA_SIOPE, '<null>') FROM TABCATEC WHERE CATEC = '3.1.90.04.00';"), "<null>");
    EXPECT_EQ(valor("SELECT CONTA_SIOPE FROM TABCATEC WHERE CATEC = '3.1.90.11.00';"), "33190110000");
}

TEST_F(Editor, SaveWritesExactlyThePendingRows) {
    // The snapshot is taken before the editor opens, because contasReceita closes the main
    // connection.
    const auto antes = contasReceita();
    auto& e = abre(Modo::Receita);
    auto& g = e.grade();
    const std::size_t limpa = linha("1113.05.00.00.00"), muda = linha("1121.25.00.00.00");
    const std::string fichaLimpa = g.valor(limpa, 1).asText(), fichaMuda = g.valor(muda, 1).asText();
    g.atual = limpa;
    e.limpaCampo();
    g.atual = muda;
    seletor.escolha = "41121250000";  // the same code it had: not a change
    e.teclaF2(seletor);
    // Only the cleared row is pending, because choosing the same code the row had is not a change.
    EXPECT_EQ(g.pendentes(), 1u);
    seletor.escolha = "41990990005";
    // A different code makes the second row pending.
    e.teclaF2(seletor);
    EXPECT_EQ(g.pendentes(), 2u);

    EXPECT_TRUE(e.salvar());
    EXPECT_EQ(ui.textos(), std::vector<std::string>{texto::kSalvoAtual});
    EXPECT_EQ(ui.aguardeMostrado, ui.aguardeEscondido);
    EXPECT_EQ(g.pendentes(), 0u);
    auto esperado = antes;
    esperado[fichaLimpa] = "<null>";  // NULL, never an empty text
    esperado[fichaMuda] = "41990990005";
    EXPECT_EQ(contasReceita(), esperado);

    // Nothing pending: still a success, nothing written.
    ui.caixas.clear();
    // A second save with nothing pending still reports success and leaves the database as it was.
    EXPECT_TRUE(e.salvar());
    EXPECT_EQ(ui.textos(), std::vector<std::string>{texto::kSalvoAtual});
    EXPECT_EQ(contasReceita(), esperado);
}

TEST_F(Editor, SaveWithAFailedRowRollsBackAndKeepsEverythingPending) {
    // The trigger refuses any update of FICHA 4. Together with FICHA 5, deleted below, this makes
    // two of the three pending rows fail.
    sql("CREATE EXCEPTION E_TESTE 'Registro bloqueado pelo teste';"
        "SET TERM ^ ;"
        "CREATE TRIGGER T_TESTE FOR RECDIS BEFORE UPDATE AS BEGIN "
        "IF (NEW.FICHA = 4) THEN EXCEPTION E_TESTE; END^"
        "SET TERM ; ^");
    auto& e = abre(Modo::Receita);
    auto& g = e.grade();
    for (const char* codigo : {"1112.02.00.00.00", "1113.05.00.00.00", "1121.25.00.00.00"}) {
        g.atual = linha(codigo);
        e.limpaCampo();
    }
    // A record deleted by someone else since loading fails too.
    sql("DELETE FROM RECDIS WHERE FICHA = 5;");
    const auto semFicha5 = contasReceita();
    ASSERT_EQ(g.pendentes(), 3u);

    EXPECT_FALSE(e.salvar());
    EXPECT_EQ(g.pendentes(), 3u);
    // The save is all or nothing: even the row that could be written is not.
    EXPECT_EQ(contasReceita(), semFicha5);
    EXPECT_FALSE(mostrou(texto::kSalvoAtual));
    ASSERT_FALSE(ui.caixas.empty());
    // The count of 2 comes from the row the trigger refused and the row that was deleted.
    EXPECT_NE(ui.caixas[0].texto.find("2 Registros Não Puderam Ser Gravados"), std::string::npos) << ui.caixas[0].texto;
    EXPECT_GE(ui.caixas.size(), 2u);  // then why, through the refused-update explanations
    EXPECT_EQ(ui.aguardeMostrado, ui.aguardeEscondido);
    EXPECT_EQ(g.conta(linha("1112.02.00.00.00")), "");

    // Once the cause is gone the same pending rows save, the missing one excepted.
    EXPECT_TRUE(algumContem("Registro bloqueado pelo teste"));
    // After the trigger is dropped, only the deleted row fails. The save is still rolled back as a
    // whole, so the database matches semFicha5 again.
    sql("DROP TRIGGER T_TESTE;");
    ui.caixas.clear();
    EXPECT_FALSE(e.salvar());
    EXPECT_TRUE(algumContem("1 Registro Não Pôde Ser Gravado"));
    EXPECT_EQ(contasReceita(), semFicha5);
}

TEST_F(Editor, LeavingAPageAsksAndSavesOnYes) {
    auto& e = abre(Modo::Receita);
    const std::size_t l = linha("1113.05.00.00.00");
    const std::string ficha = e.grade().valor(l, 1).asText();
    e.grade().atual = l;
    e.limpaCampo();

    // No: the next-year page opens, the change stays pending on the page left...
    ui.respostas = {false};
    EXPECT_TRUE(e.mudaPagina(kPaginaSeguinte));
    EXPECT_EQ(e.pagina(), kPaginaSeguinte);
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_TRUE(ui.caixas[0].pergunta);
    EXPECT_EQ(ui.caixas[0].texto, texto::kDadosSemGravar);
    EXPECT_EQ(e.grade(kPaginaAtual).pendentes(), 1u);
    // The status now counts the revenue rows of the 2017 database.
    EXPECT_EQ(e.status(), valor("SELECT COUNT(*) FROM RECDIS R JOIN RECTAB T ON T.CODRE = R.CODRE WHERE "
                                "R.EXTRA = 'N' AND SUBSTRING(R.CODRE FROM 1 FOR 4) <> '9510';", 2017) +
                              " Registro Encontrados...");
    // ...until that page is loaded again.
    EXPECT_TRUE(e.mudaPagina(kPaginaAtual));
    EXPECT_EQ(ui.caixas.size(), 1u);  // nothing pending on the next-year page: no question
    EXPECT_EQ(e.grade().pendentes(), 0u);
    // Reloading the page drops the unsaved clear, so the stored account comes back.
    EXPECT_NE(conta("1113.05.00.00.00"), "");

    // Yes: saved without the success message, then the page changes.
    e.grade().atual = l;
    e.limpaCampo();
    ui.caixas.clear();
    // Yes saves before the page changes. The only box is the question, with no success message,
    // and the database then holds NULL.
    ui.respostas = {true};
    EXPECT_TRUE(e.mudaPagina(kPaginaSeguinte));
    EXPECT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(valor("SELECT COALESCE(CONTA_SIOPE, '<null>') FROM RECDIS WHERE FICHA = " + ficha + ";"), "<null>");
    EXPECT_EQ(ui.aguardeMostrado, ui.aguardeEscondido);
}

TEST_F(Editor, ClosingAsksAndStaysOpenWhenTheSaveFails) {
    // Every TABCATEC update fails, so any save in expense mode is refused.
    sql("CREATE EXCEPTION E_TESTE 'bloqueado';"
        "SET TERM ^ ;"
        "CREATE TRIGGER T_TESTE FOR TABCATEC BEFORE UPDATE AS BEGIN EXCEPTION E_TESTE; END^"
        "SET TERM ; ^");
    auto& e = abre(Modo::Despesa);
    EXPECT_TRUE(e.fechar());  // nothing pending: no question
    EXPECT_TRUE(ui.caixas.empty());
    e.limpaCampo();
    ui.respostas = {false};
    // Answering No closes the editor without saving.
    EXPECT_TRUE(e.fechar());
    ui.respostas = {true};
    // Answering Yes tries to save. The save fails, so fechar returns false and the change stays
    // pending.
    EXPECT_FALSE(e.fechar());
    EXPECT_GT(e.grade().pendentes(), 0u);
}

TEST_F(Editor, ClearingOnAnEmptyGridChangesNothing) {
    // With no deduction rows, the grid opens empty.
    sql("DELETE FROM RECORC_DEDUCOES;");
    auto& e = abre(Modo::Deducao);
    EXPECT_EQ(e.status(), "0 Registro Encontrados...");
    e.limpaCampo();
    seletor.escolha = "49721010300";
    // F2 still opens the list once, but clearing and choosing on an empty grid make nothing
    // pending and show no box.
    e.teclaF2(seletor);
    EXPECT_EQ(seletor.abertas, 1);
    EXPECT_EQ(e.grade().pendentes(), 0u);
    EXPECT_TRUE(ui.caixas.empty());
}

}  // namespace
