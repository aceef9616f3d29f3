// The automatic relationship and the relationship file, over real demo databases.
#include <filesystem>
#include <fstream>

#include "BaseRelacionamento.h"
#include "core/Errors.h"
#include "datapacket/DataPacket.h"
#include "platform/Plataforma.h"

using namespace kavi;
using namespace kavi::relationship;

namespace {

// Fixture that adds one helper to the demo-installation base. Each test opens the editor through
// abre before it calls contas, because contas dereferences `editor`.
class Automatico : public test::BaseRelacionamento {
protected:
    // Account of every grid row in row order. Tests compare two of these snapshots to show that an
    // operation changed nothing, or changed exactly what was expected.
    std::vector<std::string> contas() {
        std::vector<std::string> r;
        for (std::size_t l = 0; l < editor->grade().linhas(); ++l) r.push_back(editor->grade().conta(l));
        return r;
    }
};

// The automatic pass runs twice. The first fills only rows without an account whose derived code
// the template holds. The second must leave every account and the pending count as they were.
TEST_F(Automatico, RevenueFillsOnlyEmptyRowsWithCodesTheTemplateHolds) {
    // 1999.01: derived 419990100, no account beneath it. 1112.04.31 keeps the code it has.
    sql("UPDATE RECDIS SET CONTA_SIOPE = NULL;"
        "UPDATE RECDIS SET CONTA_SIOPE = '41990990000' WHERE CODRE = '1112.04.31.00.00';"
        "INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('1999.01.00.00.00', 'Sem conta');"
        "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, EXTRA) VALUES (9101, 1, '1999.01.00.00.00', 'N');"
        "INSERT INTO RECEIT (LANC, FICHA, DTLAN, VAREC) VALUES (990001, 9101, '2016-03-10', 10);");
    // The editor opens after sql, which closed the connections so isql could have the file. The
    // grid therefore loads the rows that were just inserted and cleared.
    auto& e = abre(Modo::Receita);
    e.relacionamentoAutomatico();
    EXPECT_EQ(ui.textos().back(), texto::kAutomaticoConcluido);
    // Each wait window shown during the pass was hidden again.
    EXPECT_EQ(ui.aguardeMostrado, ui.aguardeEscondido);
    EXPECT_EQ(conta("1112.02.00.00.00"), "411120200");  // "4" + 1.1.1.2.02.00 without dots
    EXPECT_EQ(conta("1112.04.31.00.00"), "41990990000");
    EXPECT_EQ(conta("1999.01.00.00.00"), "");
    // Snapshot of the first pass's result, kept for the second pass to match.
    const auto primeira = contas();
    // The accounts filled are only pending in the grid. The automatic pass does not save them.
    EXPECT_GT(e.grade().pendentes(), 0u);

    const std::size_t pendentes = e.grade().pendentes();
    // A second pass finds nothing new to fill: every row it could fill already has an account.
    e.relacionamentoAutomatico();
    EXPECT_EQ(contas(), primeira);
    EXPECT_EQ(e.grade().pendentes(), pendentes);
    EXPECT_EQ(ui.textos().back(), texto::kAutomaticoConcluido);
}

TEST_F(Automatico, ExpenseSkipsTitlesAndAbsentCodes) {
    // Every category loses its account, so each expense row is a candidate for the pass.
    sql("UPDATE TABCATEC SET CONTA_SIOPE = NULL;");
    auto& e = abre(Modo::Despesa);
    e.relacionamentoAutomatico();
    EXPECT_EQ(conta("3.1.90.11.00"), "33190110000");
    EXPECT_EQ(conta("3.3.90.93.00"), "");  // 33390930000 is a title with nothing beneath
    EXPECT_EQ(conta("3.3.90.92.00"), "");  // not in the template
    // Every grid row of the category receives the same account, not only the first row found by
    // conta().
    for (std::size_t l : e.grade().comCodigo("3.1.90.11.00")) EXPECT_EQ(e.grade().conta(l), "33190110000");
}

TEST_F(Automatico, ATemplateMissingFromTheStartStopsBeforeAnyChange) {
    sql("UPDATE TABCATEC SET CONTA_SIOPE = NULL;");
    // The 2016 expense template is deleted before the editor opens. The pass then throws, and zero
    // pending rows show that it changed nothing before it stopped.
    std::filesystem::remove(dir / "QUADREL" / "SIOPE_DESPESA_2016.XML");
    auto& e = abre(Modo::Despesa);
    EXPECT_THROW(e.relacionamentoAutomatico(), DatasetError);
    EXPECT_EQ(e.grade().pendentes(), 0u);
    EXPECT_EQ(ui.aguardeMostrado, ui.aguardeEscondido);
}

// Each mode exports its grid and imports it back. A later import then differs by mode: revenue
// replaces a row's account, while expense fills only empty rows.
TEST_F(Automatico, ExportThenImportRoundTripsAndRevenueDiffersFromExpense) {
    // The name has no extension. The check below shows that export writes it with ".xml" added.
    const std::string arquivo = (dir / "relacao").string();
    for (Modo modo : {Modo::Receita, Modo::Despesa}) {
        auto& e = abre(modo);
        auto& g = e.grade();
        const auto original = contas();
        // ui.arquivos holds the scripted answer that the file dialog gives to exportar.
        ui.arquivos = {arquivo};
        e.exportar();
        ASSERT_TRUE(std::filesystem::exists(plataforma::caminho(arquivo + ".xml")));
        EXPECT_EQ(ui.textos().back(), texto::kExportado);
        // The exported packet is read back to check its layout: two fields, CONTA_SIOPE first, the
        // second 30 wide.
        Dataset lido = datapacket::load(arquivo + ".xml");
        ASSERT_EQ(lido.fields().size(), 2u);
        EXPECT_EQ(lido.fields()[0].name, "CONTA_SIOPE");
        EXPECT_EQ(lido.fields()[1].width, 30);

        // Round trip into the same, unchanged grid: nothing differs.
        ui.arquivos = {arquivo + ".xml"};
        e.importar();
        EXPECT_EQ(ui.textos().back(), texto::kImportado);
        EXPECT_EQ(contas(), original);
        EXPECT_EQ(g.pendentes(), 0u);

        // A row with another code, and an empty one.
        const std::size_t outra = 0, vazia = g.linhas() - 1;
        const std::string deOutra = g.conta(outra), deVazia = g.conta(vazia);
        g.defineConta(outra, "12345");
        g.defineConta(vazia, "");
        ui.arquivos = {arquivo + ".xml"};
        e.importar();
        EXPECT_EQ(g.conta(vazia), deVazia) << "empty rows are filled in both modes";
        if (modo == Modo::Receita) {
            EXPECT_EQ(g.conta(outra), deOutra) << "revenue replaces";
        } else {
            EXPECT_EQ(g.conta(outra), "12345") << "expense keeps a row's code";
        }
        EXPECT_EQ(ui.aguardeMostrado, ui.aguardeEscondido);
    }
}

// A packet is built by hand from pairs of (account, code). Expense applies a pair to every row
// whose category begins with the code and has no account. Revenue applies a pair only to a row
// whose code matches it whole.
TEST_F(Automatico, ExpenseImportFillsByPrefixAndRevenueByWholeCode) {
    const std::string arquivo = (dir / "prefixo.xml").string();
    Dataset d({Field::text("CONTA_SIOPE", 30), Field::text("CODIGO", 30)});
    for (auto [c, k] : {std::pair{"33190110000", "3.1.90"}, {"41112020000", "1112"}, {"", "3.3"}}) {
        d.insert();
        d.set(0, c);
        d.set(1, k);
        d.post();
    }
    datapacket::save(d, arquivo);
    // All 3.1.90 categories are cleared except 3.1.90.13.00, which keeps its account. That row
    // shows that the import fills only empty rows.
    sql("UPDATE TABCATEC SET CONTA_SIOPE = NULL WHERE CATEC STARTING WITH '3.1.90';"
        "UPDATE TABCATEC SET CONTA_SIOPE = '33190130000' WHERE CATEC = '3.1.90.13.00';"
        "UPDATE RECDIS SET CONTA_SIOPE = NULL;");
    auto& e = abre(Modo::Despesa);
    ui.arquivos = {arquivo};
    e.importar();
    for (std::size_t l = 0; l < e.grade().linhas(); ++l) {
        const std::string& k = e.grade().codigo(l);
        if (k == "3.1.90.13.00") {
            EXPECT_EQ(e.grade().conta(l), "33190130000");
        } else if (k.rfind("3.1.90", 0) == 0) {
            EXPECT_EQ(e.grade().conta(l), "33190110000") << k;
        }
    }
    // Revenue: only a row whose code is exactly 1112; the demo has none.
    auto& r = abre(Modo::Receita);
    ui.arquivos = {arquivo};
    r.importar();
    EXPECT_EQ(r.grade().pendentes(), 0u);
}

TEST_F(Automatico, RevenueImportRelatesEveryRowOfTheCode) {
    auto& e = abre(Modo::Receita);
    // At least two revenue rows share this code, so the test can show that all of them are
    // related, not just one.
    const auto linhas = e.grade().comCodigo("1325.01.01.00.00");
    ASSERT_GE(linhas.size(), 2u);
    const std::string arquivo = (dir / "rel.xml").string();
    ui.arquivos = {arquivo};
    e.exportar();
    // The rows are emptied after the export, so only the import can give them back the exported
    // account.
    for (std::size_t l : linhas) e.grade().defineConta(l, "");
    ui.arquivos = {arquivo};
    e.importar();
    for (std::size_t l : linhas) EXPECT_EQ(e.grade().conta(l), "41325010100");
}

// Files that are not relationship packets are refused, and the error names the file. A valid
// packet with no rows gets a notice. A cancelled or missing file is ignored without a message.
TEST_F(Automatico, AForeignFileIsRefusedNamingItAndChangesNothing) {
    auto& e = abre(Modo::Receita);
    const auto original = contas();
    // The three files are: a packet with CODRE where CODIGO belongs, a plain text file, and a
    // correct packet that has no rows.
    const std::string semCodigo = (dir / "sem_codigo.xml").string(), texto = (dir / "texto.xml").string(),
                      vazio = (dir / "vazio.xml").string();
    datapacket::save(Dataset({Field::text("CONTA_SIOPE", 30), Field::text("CODRE", 30)}), semCodigo);
    { Dataset d({Field::text("CONTA_SIOPE", 30), Field::text("CODIGO", 30)}); datapacket::save(d, vazio); }
    std::ofstream(dir / "texto.xml") << "CONTA_SIOPE;CODIGO\n41112020000;1112.02.00.00.00\n";

    // For the text file `falta` is empty, and find("") returns 0. The second check therefore
    // passes for any message, and only the file name is really checked.
    for (const auto& [arq, falta] : {std::pair{semCodigo, std::string("CODIGO")}, {texto, std::string()}}) {
        ui.arquivos = {arq};
        try {
            e.importar();
            // This line is reached only if importar accepted the file instead of throwing.
            ADD_FAILURE() << arq;
        } catch (const FileError& erro) {
            EXPECT_NE(std::string(erro.what()).find(arq), std::string::npos) << erro.what();
            EXPECT_NE(std::string(erro.what()).find(falta), std::string::npos) << erro.what();
        }
        // The grid is unchanged after each refused file.
        EXPECT_EQ(contas(), original);
    }
    // Boxes are cleared so that the next check sees only the message from the empty packet.
    ui.caixas.clear();
    ui.arquivos = {vazio};
    e.importar();
    EXPECT_EQ(ui.textos(), std::vector<std::string>{texto::kArquivoSemContas});
    // Cancelled or missing: silently nothing.
    ui.arquivos = {std::nullopt, (dir / "nao_existe.xml").string()};
    e.importar();
    e.importar();
    // Only the box from the empty packet remains, so neither of the two calls above showed a
    // message.
    EXPECT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(contas(), original);
}

}  // namespace
