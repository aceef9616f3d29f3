// The generation window and the entity search offscreen, over a demo installation.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

#include "Registro.h"
#include "common/InteracaoGravada.h"
#include "db/Tdm.h"
#include "generation/ParametrosSiope.h"
#include "generation/TravaGeracao.h"
#include "ui/TFrmPesquisaEmpresa.h"
#include "ui/TfrmGerarAnual.h"
#include "ui/TratadorErros.h"
#ifdef KAVI_COM_DEMO
#include "support/Demo.h"
#include "support/TempDir.h"
#endif

using namespace kavi;
namespace fs = std::filesystem;

// Tests for the annual generation window and the entity search over a fresh demo installation;
// without the demo, one skipped test.
class TfrmGerarAnualTest : public QObject {
    Q_OBJECT
#ifdef KAVI_COM_DEMO
    std::unique_ptr<test::TempDir> dir;
    test::InteracaoGravada ui;
    std::unique_ptr<db::Tdm> dm;

    // Runs f on the modal dialog that opens next.
    static void noProximoDialogo(std::function<void(QWidget*)> f) {
        QTimer::singleShot(0, [f] {
            QWidget* w = QApplication::activeModalWidget();
            QVERIFY(w);
            f(w);
        });
    }

private slots:
    void init() {
        // Fresh folder and demo for every test, then the data module over them, then the error
        // handler bound to the emptied recorder.
        dir = std::make_unique<test::TempDir>();
        test::makeDemo(dir->path());
        config::Ambiente amb;
        amb.pastaPrograma = dir->str() + "/";
        ui = {};
        dm = std::make_unique<db::Tdm>(amb, ui);
        ui::InstalaTratadorErros(ui, {});
    }
    void cleanup() {
        // Teardown in reverse: handler, data module, then the folder.
        ui::DesinstalaTratadorErros();
        dm.reset();
        dir.reset();
    }

    void aClickOnGerarArquivosWritesTheFilesAndTheStatusLines() {
        const fs::path csv = dir->path() / "siope.csv";
        // Parameters saved into ARQ2016 set the CSV path and the name the window shows when it
        // opens.
        generation::ParametrosSiope{"", "Prefeitura Municipal", "12 - Dezembro", csv.string()}.gravar((dir->path() / "ARQ2016").string());
        // Answers No to the question asked during the run; that question is the box just before
        // the final success message.
        ui.respostas = {false};
        bool botaoDesligado = false;
        std::vector<generation::RelatorioNaoImportado> relatorios;
        ui::TfrmGerarAnual janela(*dm, ui, generation::Regional::comDecimal(','),
                                  {{}, [&](generation::GeracaoAnual&) { botaoDesligado = !janela.btnGeraArq()->isEnabled(); }, {}});
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QCOMPARE(janela.edCaminho()->text(), QString::fromStdString(csv.string()));  // restored on show
        QCOMPARE(janela.lblNome()->text(), QStringLiteral("Prefeitura Municipal"));

        QTest::mouseClick(janela.btnGeraArq(), Qt::LeftButton);

        // Disabled during the run, enabled again afterwards.
        QVERIFY(botaoDesligado);
        QVERIFY(janela.btnGeraArq()->isEnabled());
        QVERIFY(fs::file_size(csv) > 0);
        QVERIFY(fs::exists(dir->path() / "ARQ2016" / "IMPORTAR_RECEITA_SIOPE.XML"));
        QVERIFY(fs::exists(dir->path() / "ARQ2016" / "REC_NAO_CSV_SIOPE.XML"));
        QTreeWidget* lista = janela.lstStatus();
        // Three status lines, each with UserRole 1, a count above zero in column 1 and "0" in
        // column 3.
        QCOMPARE(lista->topLevelItemCount(), 3);
        QCOMPARE(lista->topLevelItem(0)->text(0), QStringLiteral("Balancete da Receita - Exercicio 2016"));
        QCOMPARE(lista->topLevelItem(2)->text(0), QStringLiteral("Gerando o Arquivo CVS da Receita"));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(lista->topLevelItem(i)->data(0, Qt::UserRole).toInt(), 1);
            QVERIFY(lista->topLevelItem(i)->text(1).toInt() > 0);
            QCOMPARE(lista->topLevelItem(i)->text(3), QStringLiteral("0"));
        }
        QCOMPARE(lista->headerItem()->text(1), QStringLiteral("Ocorrência"));
        QCOMPARE(lista->columnWidth(0), 440);
        // Both progress bars and the status label are reset once the run ends.
        QCOMPARE(janela.GParte()->value(), 0);
        QCOMPARE(janela.GTodos()->value(), 0);
        QCOMPARE(janela.lblStatus()->text(), QString());
        QCOMPARE(QString::fromStdString(ui.caixas.back().texto), QStringLiteral("Arquivos Gerados Com Sucesso!"));
        QVERIFY(ui.caixas[ui.caixas.size() - 2].pergunta);
    }

    void whileAnotherRunHoldsTheDataFolderGerarAndResumoAreRefusedTouchingNothing() {
        const fs::path dados = dir->path() / "ARQ2016";
        const fs::path csv = dir->path() / "siope.csv";
        generation::ParametrosSiope{"", "Prefeitura Municipal", "12 - Dezembro", csv.string()}.gravar(dados.string());
        // Raw parameter file kept, so it can be shown afterwards to be byte-identical.
        const std::string parametros = test::leArquivo(dados / "SIOPEKAVI.INI");
        std::vector<std::string> resumos;
        ui::TfrmGerarAnual janela(*dm, ui, generation::Regional::comDecimal(','));
        janela.defineMostraResumo([&resumos](const std::string& pasta, int) { resumos.push_back(pasta); });
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        janela.edEmpresa()->setText(QStringLiteral("7"));
        auto ultima = [this] { return QString::fromStdString(ui.caixas.back().texto); };
        {
            // While another holder keeps the data folder's lock in this scope, generation is
            // refused with a message naming the holder. The button stays enabled, and no file is
            // created or changed.
            generation::TravaGeracao outra(dados.string(), "maria", "kavi-siope");
            janela.btnGeraArq()->click();
            QVERIFY2(ultima().startsWith(QStringLiteral("Outra geração do SIOPE está em andamento na pasta de dados")),
                     qPrintable(ultima()));
            QVERIFY(ultima().contains(QStringLiteral("Iniciada por maria na estação ")));
            QVERIFY(janela.btnGeraArq()->isEnabled());
            QVERIFY(!fs::exists(csv));
            QVERIFY(!fs::exists(dados / "IMPORTAR_RECEITA_SIOPE.XML"));
            QCOMPARE(test::leArquivo(dados / "SIOPEKAVI.INI"), parametros);

            // The summary is refused too, and its callback is never called.
            janela.btnResumo()->click();
            QVERIFY(resumos.empty());
            QVERIFY2(ultima().contains(QStringLiteral("O resumo não foi lido, para não mostrar arquivos gerados pela metade")),
                     qPrintable(ultima()));
        }
        // With the lock released at the end of the scope, the summary runs once.
        janela.btnResumo()->click();
        QCOMPARE(resumos.size(), std::size_t(1));
    }

    void aMissingFolderStopsWithFocusOnThePath() {
        ui::TfrmGerarAnual janela(*dm, ui, generation::Regional::comDecimal(','));
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // A path whose folder does not exist stops generation with one message, keeps the button
        // enabled and puts focus on the path field.
        janela.edCaminho()->setText(QString::fromStdString((dir->path() / "nada" / "x.csv").string()));
        janela.btnGeraArq()->click();
        QCOMPARE(QString::fromStdString(ui.caixas.back().texto), QStringLiteral("Escolha um Diretório Válido para Salvar o Arquivo !"));
        QVERIFY(janela.btnGeraArq()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(janela.edCaminho()));
    }

    void entitySearchFillsTheFieldsOnOkAndLeavesThemOnCancel() {
        ui::TfrmGerarAnual janela(*dm, ui, generation::Regional::comDecimal(','));
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        janela.edEmpresa()->setText(QStringLiteral("77"));
        QString nomes;
        // First dialog: rows are sorted by name in column 1. Row 1's name is kept, and Cancel must
        // leave the code "77" and focus on it.
        noProximoDialogo([&nomes](QWidget* w) {
            auto* d = qobject_cast<ui::TFrmPesquisaEmpresa*>(w);
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("Pesquisa de Empresas"));
            QAbstractItemModel* m = d->gridpesquisa()->model();
            QVERIFY(m->rowCount() > 1);
            for (int r = 1; r < m->rowCount(); ++r)
                QVERIFY(m->index(r - 1, 1).data().toString() <= m->index(r, 1).data().toString());  // by name
            nomes = m->index(1, 1).data().toString();
            d->gridpesquisa()->selectRow(1);
            d->btnCancela()->click();
        });
        janela.btnEntidade()->click();
        QCOMPARE(janela.edEmpresa()->text(), QStringLiteral("77"));
        QCOMPARE(janela.focusWidget(), static_cast<QWidget*>(janela.edEmpresa()));

        QString codigo;
        // Second dialog: OK copies row 1's code into the code field, and the name captured from
        // the first dialog into lblNome, which relies on the same sort order both times.
        noProximoDialogo([&codigo](QWidget* w) {
            auto* d = qobject_cast<ui::TFrmPesquisaEmpresa*>(w);
            QVERIFY(d);
            d->gridpesquisa()->selectRow(1);
            codigo = d->gridpesquisa()->model()->index(1, 0).data().toString();
            // Rows by record number: odd #EFEFE6, even #F7F7EF.
            QAbstractItemModel* m = d->gridpesquisa()->model();
            // Colours follow record number: row 0 is record 1, odd, so #EFEFE6; row 1 is even, so
            // #F7F7EF.
            QCOMPARE(m->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xEFEFE6));
            QCOMPARE(m->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF7F7EF));
            d->btnOk()->click();
        });
        janela.btnEntidade()->click();
        QVERIFY(!codigo.isEmpty());
        QCOMPARE(janela.edEmpresa()->text(), codigo);
        QCOMPARE(janela.lblNome()->text(), nomes);
    }
#else
private slots:
    // Builds without the demo database register one skipped test.
    void geracaoComBaseDemo() { QSKIP("precisa de uma base Firebird de demonstração, e não há cliente Firebird nesta compilação (Windows)"); }
#endif
};

// Registers the class by name for main.
KAVI_TESTE_UI(TfrmGerarAnualTest);
#include "TfrmGerarAnualTest.moc"
