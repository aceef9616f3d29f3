// The "Resumo" window offscreen: the tables in the regional money format with both files
// side by side, the PDF with as many pages as the painter lays out, printing, the
// críticas (count, tab, marked amounts, their pages), and the generation window's button
// and the window after a run.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <optional>

#include "Pdf.h"
#include "Registro.h"
#include "common/InteracaoGravada.h"
#include "datapacket/DataPacket.h"
#include "generation/pacote.h"
#include "ui/RelatorioPintor.h"
#include "ui/ResumoPintor.h"
#include "ui/TfrmResumoGeracao.h"
#include "ui/TratadorErros.h"
#ifdef KAVI_COM_DEMO
#include "db/Tdm.h"
#include "generation/ParametrosSiope.h"
#include "support/Demo.h"
#include "support/TempDir.h"
#include "ui/TfrmGerarAnual.h"
#endif

using namespace kavi;
namespace fs = std::filesystem;

class TfrmResumoGeracaoTest : public QObject {
    Q_OBJECT

    // Revenue in two groups, a not-imported revenue row, and expense rows of many
    // worksheets (enough for more than one page); no not-imported expense file.
    static void pasta(const fs::path& p, int planilhas) {
        // Writes three of the files the summary reads. The not-imported expense file is left out,
        // so its columns come out empty.
        fs::create_directories(p);
        test::grava(p / "IMPORTAR_RECEITA_SIOPE.XML",
                    {Field::text("CODIGO", 20), Field::float64("VALOR1"), Field::float64("VALOR2"), Field::float64("VALOR3"),
                     Field::float64("VALOR4"), Field::float64("VALOR5")},
                    {{{"CODIGO", "41112020000"}, {"VALOR1", 1234567.891}, {"VALOR2", 10.0}},
                     {{"CODIGO", "49000000000"}, {"VALOR1", -1500.0}}});
        test::grava(p / "REC_NAO_CSV_SIOPE.XML",
                    {Field::text("CODIGO", 20), Field::text("GRUPO", 3), Field::float64("VALOR1"), Field::float64("VALOR2"),
                     Field::float64("VALOR3")},
                    {{{"CODIGO", "41999999999"}, {"GRUPO", "1"}, {"VALOR1", 0.125}, {"VALOR2", 0.0}, {"VALOR3", 0.0}}});
        std::vector<test::Linha> despesa;
        // Each worksheet 100 + i gets two rows, subfunctions 361 and 365, each with VALOR1 =
        // 1000.5 × i and VALOR5 = 2. Worksheet 102 therefore has 2001.00 per row and 4002.00 in
        // its band.
        for (int i = 0; i < planilhas; ++i)
            for (const char* sub : {"361", "365"})
                despesa.push_back({{"PLANILHA", std::to_string(100 + i)}, {"SUBFUNCAO", sub}, {"VALOR1", 1000.5 * i}, {"VALOR5", 2.0}});
        test::grava(p / "IMPORTAR_DESPESA_SIOPE.XML",
                    {Field::text("PLANILHA", 6), Field::text("SUBFUNCAO", 3), Field::float64("VALOR1"), Field::float64("VALOR2"),
                     Field::float64("VALOR3"), Field::float64("VALOR4"), Field::float64("VALOR5")},
                    despesa);
    }

    // A folder of generated files with `planilhas` expense worksheets, and the window over
    // it once the case has put in the folder what it needs.
    struct Caso {
        // Members initialise in declaration order, so tmp exists before p takes its path; p
        // declared above tmp would read a folder not yet made.
        QTemporaryDir tmp;
        const fs::path p = tmp.path().toStdString();
        // The recorded interaction this case's window reports to.
        test::InteracaoGravada ui;
        // Empty until abre, so a test can add files to the folder first. emplace reads the folder
        // at that moment, for 2016, with comma decimals.
        std::optional<ui::TfrmResumoGeracao> janela;

        // Writes the base folder with planilhas expense worksheets.
        explicit Caso(int planilhas) { pasta(p, planilhas); }
        ui::TfrmResumoGeracao& abre() {
            return janela.emplace(generation::ResumoGeracao::le(p.string()), 2016, "Prefeitura",
                                  generation::Regional::comDecimal(','), ui);
        }
    };

    // The pages the painter lays the window's report out in, measured on a PDF page.
    static std::vector<ui::ResumoPintor::Pagina> paginasDe(const ui::TfrmResumoGeracao& janela) {
        // The measuring PDF goes to a separate temporary folder, so the case's folder holds only
        // what the tests expect there.
        QTemporaryDir outra;
        QPdfWriter medida(outra.filePath(QStringLiteral("m.pdf")));
        medida.setPageLayout(ui::RelatorioPintor::layoutPagina());
        // Pages come from the window's summary tables and críticas, with the same entity and
        // regional format the window uses, so they match the layout btnPdf drew.
        return ui::ResumoPintor(janela.tabelasResumo(), janela.criticas(), "Prefeitura",
                                generation::Regional::comDecimal(','))
            .paginas(medida);
    }

    // The text of a cell, or empty when no item was set there, as in the missing not-imported
    // expense columns.
    static QString celula(QTableWidget* t, int r, int c) { return t->item(r, c) ? t->item(r, c)->text() : QString(); }

private slots:
    void tablesShowBothFilesSideBySideInTheMoneyFormat() {
        Caso caso(3);
        auto& janela = caso.abre();
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));

        QTableWidget* receitas = janela.tabela(0);
        // Grupo, Descrição, then imported (Linhas + 3) and not imported (Linhas + 3).
        QCOMPARE(receitas->columnCount(), 10);
        QCOMPARE(receitas->horizontalHeaderItem(3)->text(), QStringLiteral("Previsão Atualizada\n2016"));
        QVERIFY(receitas->horizontalHeaderItem(6)->text().startsWith(QStringLiteral("Não importados")));
        QVERIFY(receitas->horizontalHeaderItem(7)->toolTip().startsWith(QStringLiteral("Não importados: Previsão Atualizada")));
        QCOMPARE(receitas->rowCount(), 3);  // groups 1 and 9, total
        QCOMPARE(celula(receitas, 0, 0), QStringLiteral("1"));
        QCOMPARE(celula(receitas, 0, 1), QStringLiteral("RECEITAS CORRENTES"));
        QCOMPARE(celula(receitas, 0, 2), QStringLiteral("1"));
        // 1234567.891 becomes 1.234.567,89: dots group the thousands, and a comma comes before two
        // decimals.
        QCOMPARE(celula(receitas, 0, 3), QStringLiteral("1.234.567,89"));
        // 0.125 from the not-imported file rounds to 0,13.
        QCOMPARE(celula(receitas, 0, 7), QStringLiteral("0,13"));
        QCOMPARE(celula(receitas, 1, 3), QStringLiteral("-1.500,00"));
        QCOMPARE(celula(receitas, 1, 6), QStringLiteral("0"));  // the group is not in the not-imported file
        QCOMPARE(celula(receitas, 2, 0), QStringLiteral("Total das Receitas"));
        QCOMPARE(receitas->columnSpan(2, 0), 2);
        // The total is 1234567.891 − 1500 = 1233067.891, shown as 1.233.067,89, with its label
        // spread over the first two columns.
        QCOMPARE(celula(receitas, 2, 3), QStringLiteral("1.233.067,89"));

        QTableWidget* despesas = janela.tabela(1);
        // Each of the 3 worksheets has a band row and one row per subfunction, plus one total row:
        // 3 × 3 + 1 rows.
        QCOMPARE(despesas->columnCount(), 14);
        QCOMPARE(despesas->rowCount(), 3 * 3 + 1);
        QCOMPARE(celula(despesas, 0, 0), QStringLiteral("Planilha 100"));
        QCOMPARE(celula(despesas, 1, 1), QStringLiteral("361"));
        QCOMPARE(celula(despesas, 7, 3), QStringLiteral("2.001,00"));  // worksheet 102, subfunction 361
        QCOMPARE(celula(despesas, 6, 3), QStringLiteral("4.002,00"));  // worksheet 102's band
        QCOMPARE(celula(despesas, 3, 7), QStringLiteral("4,00"));      // worksheet 101's band: VALOR5 of both rows
        QCOMPARE(celula(despesas, 1, 9), QString());                  // no not-imported expense file: empty
        QVERIFY(janela.lblArquivos()->text().contains(QStringLiteral("DEP_NAO_CSV_SIOPE.XML: não encontrado")));
        // Six lines: two per worksheet.
        QVERIFY(janela.lblArquivos()->text().contains(QStringLiteral("IMPORTAR_DESPESA_SIOPE.XML: 6 linhas")));
    }

    void savesThePdfWhereTheUserSaysAndPrints() {
        // Forty worksheets push the expense table over more than one page.
        Caso caso(40);
        const fs::path& p = caso.p;
        std::vector<std::string> antes;
        // The names in the folder before, used later to show that only the PDF was added.
        for (const auto& e : fs::directory_iterator(p)) antes.push_back(e.path().filename().string());

        auto& ui = caso.ui;
        // The handler is installed over this case's ui, so saving reports its message there.
        ui::InstalaTratadorErros(ui, {});
        auto& janela = caso.abre();
        janela.show();
        const QString pdf = caso.tmp.filePath(QStringLiteral("RESUMO.PDF"));
        // The first file dialog is answered with the PDF path and the second with none, which
        // cancels.
        ui.arquivos = {pdf.toStdString(), std::nullopt};
        QTest::mouseClick(janela.btnPdf(), Qt::LeftButton);
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(ui.aguardeMostrado, 1);  // the PDF is drawn under the wait window
        QCOMPARE(ui.aguardeEscondido, 1);
        QCOMPARE(ui.caixas.size(), std::size_t(1));
        QVERIFY(ui.caixas[0].texto.find("Resumo gravado em") == 0);

        // The layout is done again on a PDF page to compare with the file. Pages start with the
        // revenue table, the expense pages together carry every expense line, and the page count
        // matches the PDF's.
        const auto paginas = paginasDe(janela);
        QVERIFY(paginas.size() >= 4);  // revenue, expense over at least two pages, "no críticas"
        QVERIFY(paginas.back().criticas && paginas.back().linhas.empty());
        QVERIFY(!paginas[paginas.size() - 2].criticas);
        QCOMPARE(paginas[0].tabela, std::size_t(0));
        QCOMPARE(paginas[1].tabela, std::size_t(1));
        std::size_t linhasDespesa = 0;
        for (const auto& pg : paginas)
            if (pg.tabela == 1 && !pg.criticas) linhasDespesa += pg.linhas.size();
        QCOMPARE(linhasDespesa, janela.tabelasResumo()[1].linhas.size());
        QCOMPARE(paginasDoPdf(pdf), static_cast<int>(paginas.size()));

        // Cancelled: nothing written, nothing said.
        QTest::mouseClick(janela.btnPdf(), Qt::LeftButton);
        QCOMPARE(ui.caixas.size(), std::size_t(1));
        // Only the PDF the user asked for was added to the folder.
        std::vector<std::string> depois;
        for (const auto& e : fs::directory_iterator(p)) depois.push_back(e.path().filename().string());
        antes.push_back("RESUMO.PDF");
        std::sort(antes.begin(), antes.end());
        std::sort(depois.begin(), depois.end());
        QCOMPARE(depois, antes);

        bool previa = false;
        // Posted before the click, this runs once the print preview's modal loop is running. It
        // records whether the active modal widget is a preview and rejects it, so the click
        // returns.
        QTimer::singleShot(0, [&previa] {
            auto* d = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            previa = d != nullptr;
            if (d) d->reject();
        });
        QTest::mouseClick(janela.btnImprimir(), Qt::LeftButton);
        QVERIFY(previa);
        ui::DesinstalaTratadorErros();
    }

    // Rows that break the rules: counted at the top, listed on their tab with the
    // compared amounts marked, and printed after the summary over as many pages as needed.
    void criticasAreCountedListedWithTheComparedAmountsMarkedAndPrinted() {
        // One worksheet; the not-imported expense file is added before the window reads the
        // folder.
        Caso caso(1);
        const fs::path& p = caso.p;
        const std::vector<Field> campos{Field::text("PLANILHA", 6), Field::text("SUBFUNCAO", 3), Field::text("CODIGO", 20),
                                        Field::text("DESCRICAO", 80), Field::float64("VALOR1"), Field::float64("VALOR2"),
                                        Field::float64("VALOR3"), Field::float64("VALOR4"), Field::float64("VALOR5")};
        // "Iguais" breaks no rule. "Empenho" breaks two: VALOR2 1000.01 is over VALOR1 1000, and
        // VALOR5 −0.004 is below zero. Each of the 60 rows added below breaks one, VALOR3 10.5
        // over VALOR2 10. That makes 61 lines and 62 críticas.
        std::vector<test::Linha> linhas{
            {{"PLANILHA", "11"}, {"SUBFUNCAO", "361"}, {"CODIGO", "3319011"}, {"DESCRICAO", "Iguais"}, {"VALOR1", 100.0},
             {"VALOR2", 100.0}},
            {{"PLANILHA", "11"}, {"SUBFUNCAO", "361"}, {"CODIGO", "3319012"}, {"DESCRICAO", "Empenho"}, {"VALOR1", 1000.0},
             {"VALOR2", 1000.01}, {"VALOR5", -0.004}}};
        for (int i = 0; i < 60; ++i)  // enough for more than one page of críticas
            linhas.push_back({{"PLANILHA", "12"}, {"SUBFUNCAO", "365"}, {"CODIGO", std::to_string(3319100 + i)},
                              {"VALOR2", 10.0}, {"VALOR3", 10.5}});
        test::grava(p / "DEP_NAO_CSV_SIOPE.XML", campos, linhas);

        auto& ui = caso.ui;
        ui::InstalaTratadorErros(ui, {});
        auto& janela = caso.abre();
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QVERIFY(janela.lblCriticas()->isVisible());
        QCOMPARE(janela.lblCriticas()->text(),
                 QStringLiteral("Críticas: 61 linha(s) dos arquivos quebram as regras (62 crítica(s)) — veja a aba \"Críticas\"."));
        QCOMPARE(janela.abas()->tabText(1), QStringLiteral("Críticas (62)"));
        janela.abas()->setCurrentIndex(1);

        QTableWidget* despesas = janela.tabelaCriticas(0);
        // One row per crítica, so a line breaking two rules takes two rows; rows 0 and 1 both come
        // from code 3319012.
        QCOMPARE(despesas->rowCount(), 62);
        // Arquivo, Planilha, Subfunção, Código, Descrição, Regra, then the five amounts.
        QCOMPARE(despesas->columnCount(), 11);
        QCOMPARE(despesas->horizontalHeaderItem(7)->text(), QStringLiteral("Empenhado\n2016"));
        QCOMPARE(celula(despesas, 0, 0), QStringLiteral("Não importado"));
        QCOMPARE(celula(despesas, 0, 3), QStringLiteral("3319012"));
        QCOMPARE(celula(despesas, 0, 5), QStringLiteral("Valor negativo"));
        QCOMPARE(celula(despesas, 0, 10), QStringLiteral("0,00"));  // -0.004: below zero, shown rounded
        // The tooltip keeps the value as it was read from the file.
        QCOMPARE(despesas->item(0, 10)->toolTip(), QStringLiteral("No arquivo: -4.e-003"));
        QCOMPARE(celula(despesas, 1, 5), QStringLiteral("Empenhado maior que a dotação atualizada"));
        QCOMPARE(celula(despesas, 1, 6), QStringLiteral("1.000,00"));
        QCOMPARE(celula(despesas, 1, 7), QStringLiteral("1.000,01"));
        QCOMPARE(celula(despesas, 1, 8), QString());
        QCOMPARE(celula(despesas, 2, 5), QStringLiteral("Liquidado maior que o empenhado"));
        // The two amounts compared are marked, and only they.
        auto marcada = [](QTableWidget* t, int r, int c) { return t->item(r, c)->background().color() == ui::kFundoCritica; };
        QVERIFY(marcada(despesas, 0, 10));
        QVERIFY(!marcada(despesas, 0, 6));
        QVERIFY(marcada(despesas, 1, 6) && marcada(despesas, 1, 7));
        QVERIFY(!marcada(despesas, 1, 8) && !marcada(despesas, 1, 10));
        QVERIFY(marcada(despesas, 2, 7) && marcada(despesas, 2, 8) && !marcada(despesas, 2, 6));
        // All 62 críticas come from the expense file; the other critique table is empty.
        QCOMPARE(janela.tabelaCriticas(1)->rowCount(), 0);

        // Printed after the summary, all rows, each page numbered over the whole report.
        const QString pdf = caso.tmp.filePath(QStringLiteral("RESUMO.PDF"));
        // One answer: the PDF path.
        ui.arquivos = {pdf.toStdString()};
        QTest::mouseClick(janela.btnPdf(), Qt::LeftButton);
        const auto paginas = paginasDe(janela);
        std::size_t paginasCriticas = 0, linhasCriticas = 0;
        for (const auto& pg : paginas) {
            // Only críticas pages are counted. All of them belong to table 0, and together they
            // hold the 62 rows over two or more pages.
            if (!pg.criticas) continue;
            ++paginasCriticas;
            QCOMPARE(pg.tabela, std::size_t(0));
            linhasCriticas += pg.linhas.size();
        }
        QVERIFY(paginasCriticas >= 2);
        QCOMPARE(linhasCriticas, std::size_t(62));
        QCOMPARE(paginasDoPdf(pdf), static_cast<int>(paginas.size()));
        ui::DesinstalaTratadorErros();
    }

    void noCriticasIsSaid() {
        Caso caso(2);
        auto& janela = caso.abre();
        // Two worksheets and no not-imported expense file give no críticas; the labels are already
        // set without showing the window.
        QCOMPARE(janela.lblCriticas()->text(), QStringLiteral("Críticas: nenhuma linha dos arquivos quebra as regras."));
        QCOMPARE(janela.abas()->tabText(1), QStringLiteral("Críticas (0)"));
        QCOMPARE(janela.tabelaCriticas(0)->rowCount(), 0);
        QCOMPARE(janela.tabelaCriticas(1)->rowCount(), 0);
    }

#ifdef KAVI_COM_DEMO
    void theGenerationWindowShowsTheSummaryOnAskingAndAfterARun() {
        test::TempDir dir;
        test::makeDemo(dir.path());
        config::Ambiente amb;
        amb.pastaPrograma = dir.str() + "/";
        test::InteracaoGravada ui;
        // The module over the demo folder, released at the end after the handler is removed.
        auto dm = std::make_unique<db::Tdm>(amb, ui);
        ui::InstalaTratadorErros(ui, {});
        const fs::path csv = dir.path() / "siope.csv";
        // Parameters written to ARQ2016 so the run can go ahead.
        generation::ParametrosSiope{"", "Prefeitura Municipal", "12 - Dezembro", csv.string()}.gravar((dir.path() / "ARQ2016").string());

        std::vector<std::pair<std::string, int>> pedidos;
        ui::TfrmGerarAnual janela(*dm, ui, generation::Regional::comDecimal(','));
        // The summary hook only records the folder and year it is asked to show.
        janela.defineMostraResumo([&pedidos](const std::string& pasta, int ano) { pedidos.emplace_back(pasta, ano); });
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));

        // Asking for the summary passes the year's ARQ2016 folder and 2016.
        QTest::mouseClick(janela.btnResumo(), Qt::LeftButton);
        QCOMPARE(pedidos.size(), std::size_t(1));
        QVERIFY(pedidos[0].first.find("ARQ2016") != std::string::npos);
        QCOMPARE(pedidos[0].second, 2016);

        // Two "no" answers are queued for the questions asked while generating; the run still ends
        // by asking for the summary once.
        ui.respostas = {false, false};
        QTest::mouseClick(janela.btnGeraArq(), Qt::LeftButton);
        QCOMPARE(pedidos.size(), std::size_t(2));
        QCOMPARE(pedidos[1].second, 2016);

        // The window itself, as the button opens it, on the run's files (read under the wait
        // window).
        const int aguardes = ui.aguardeMostrado;
        // The static abre opens the real window over the run's folder, owned by the generation
        // window.
        auto* resumo = ui::TfrmResumoGeracao::abre(pedidos[1].first, 2016, "Prefeitura Municipal",
                                                   generation::Regional::comDecimal(','), ui, &janela);
        QVERIFY(resumo->isVisible());
        QCOMPARE(ui.aguardeMostrado, aguardes + 1);
        QCOMPARE(ui.aguardeEscondido, ui.aguardeMostrado);
        QVERIFY(resumo->tabela(0)->rowCount() > 1);
        QVERIFY(resumo->tabela(1)->rowCount() > 1);
        // Closed before the handler is removed and the module is released.
        resumo->close();
        ui::DesinstalaTratadorErros();
        dm.reset();
    }
#endif
};

KAVI_TESTE_UI(TfrmResumoGeracaoTest);
#include "TfrmResumoGeracaoTest.moc"
