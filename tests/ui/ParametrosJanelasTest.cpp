// The two parameter windows offscreen, over a demo database.
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

#include "Registro.h"
#include "common/InteracaoGravada.h"
#include "db/Conexao.h"
#include "ui/TFrmVinculo.h"
#include "ui/TfrmEDInfantil.h"
#include "ui/TratadorErros.h"
#ifdef KAVI_COM_DEMO
#include "support/Demo.h"
#include "support/Isql.h"
#include "support/TempDir.h"
#endif

using namespace kavi;

// Test class for the education-mark window and the group window. With KAVI_COM_DEMO, every test
// gets a fresh temporary folder, demo data and an open connection; without it the class only
// skips.
class ParametrosJanelasTest : public QObject {
    Q_OBJECT
#ifdef KAVI_COM_DEMO
    std::unique_ptr<test::TempDir> dir;
    // Program environment whose pastaPrograma points into the temporary folder, so the connection
    // opens the demo data there.
    config::Ambiente amb;
    // Records message boxes and texts in caixas; the tests check it to see whether a window asked
    // or reported anything.
    test::InteracaoGravada ui;
    // Owned connection, created in init after the demo exists and released in cleanup before the
    // folder is removed.
    std::unique_ptr<db::Conexao> con;

private slots:
    void init() {
        // The folder and demo come first because the connection built below reads
        // amb.pastaPrograma, which only then names an existing installation; the trailing slash is
        // appended to the folder string.
        dir = std::make_unique<test::TempDir>();
        test::makeDemo(dir->path(), 1, 1, true);
        amb.pastaPrograma = dir->str() + "/";
        // Clears the boxes recorded by the previous test, so each ui.caixas.empty() check sees
        // only this test's boxes.
        ui = {};
        con = std::make_unique<db::Conexao>(amb, ui, db::Exercicio::Atual);
        ui::InstalaTratadorErros(ui, {});
    }
    void cleanup() {
        // Teardown runs in reverse order of init: handler, then connection, then the folder the
        // connection's database lives in.
        ui::DesinstalaTratadorErros();
        con.reset();
        dir.reset();
    }

    void clickOnAMarkCellThenConfirmStoresIt() {
        // Before the window opens, a direct isql update clears both marks on the lowest FICHA
        // among TIPO FM/FO rows whose CFPRO starts with 12.365, so the window has at least one
        // unmarked row to find.
        test::isql(test::demoDb(dir->path(), 2016),
                   "UPDATE DESDIS SET EDCRECHE = NULL, EDPREESCOLA = NULL WHERE FICHA = (SELECT MIN(FICHA) FROM DESDIS "
                   "WHERE CFPRO LIKE '12.365%' AND TIPO IN ('FM', 'FO'));");
        ui::TfrmEDInfantil janela(*con, ui, {});
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QTableView* grade = janela.DBGrid1();
        QVERIFY(grade->model()->rowCount() > 0);
        int linha = 0;
        // Scans for the first row whose Creche cell has UserRole+1 true; after the click below
        // that flag turns false, so it marks a row still awaiting a choice.
        while (linha < grade->model()->rowCount() &&
               !grade->model()->index(linha, ui::ModeloEdInfantil::Creche).data(Qt::UserRole + 1).toBool())
            ++linha;
        QVERIFY(linha < grade->model()->rowCount());
        const QString ficha = grade->model()->index(linha, ui::ModeloEdInfantil::Ficha).data().toString();

        // A click elsewhere changes nothing; on "Creche" the row becomes S/N.
        const QModelIndex tipo = grade->model()->index(linha, ui::ModeloEdInfantil::Tipo);
        // A click on the Tipo column must leave the pending count of the classification at zero.
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(tipo).center());
        QCOMPARE(janela.classificacao().pendentes(), std::size_t(0));
        const QModelIndex creche = grade->model()->index(linha, ui::ModeloEdInfantil::Creche);
        // Scrolls first: an off-screen cell's visualRect does not lie inside the viewport, so the
        // click would miss it.
        grade->scrollTo(creche);
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(creche).center());
        // One click on Creche sets both columns at once: "S" for Creche and "N" for PreEscola,
        // held in UserRole.
        QCOMPARE(creche.data(Qt::UserRole).toString(), QStringLiteral("S"));
        QCOMPARE(grade->model()->index(linha, ui::ModeloEdInfantil::PreEscola).data(Qt::UserRole).toString(),
                 QStringLiteral("N"));
        QVERIFY(!creche.data(Qt::UserRole + 1).toBool());

        // OK writes the pending change without any box, leaving nothing pending.
        QTest::mouseClick(janela.BtnOk(), Qt::LeftButton);
        QCOMPARE(janela.classificacao().pendentes(), std::size_t(0));
        QVERIFY(ui.caixas.empty());
        // The connection is closed before the separate isql client reads the database file.
        con->fecha();
        // EDCRECHE || EDPREESCOLA concatenates the two marks, so "SN" means Creche S, PreEscola N.
        QCOMPARE(QString::fromStdString(test::isqlValue(
                     test::demoDb(dir->path(), 2016),
                     "SELECT EDCRECHE || EDPREESCOLA FROM DESDIS WHERE FICHA = " + ficha.toStdString() + ";")),
                 QStringLiteral("SN"));
    }

    // A click on row 0's PreEscola, then Escape: the window closes and the change is written
    // without a question, giving "NS".
    void leavingSavesWithoutAsking() {
        auto janela = std::make_unique<ui::TfrmEDInfantil>(*con, ui, errors::ConsultasAtualizacao{});
        janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(janela.get()));
        QTableView* grade = janela->DBGrid1();
        const QString ficha = grade->model()->index(0, ui::ModeloEdInfantil::Ficha).data().toString();
        const QModelIndex pre = grade->model()->index(0, ui::ModeloEdInfantil::PreEscola);
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(pre).center());
        QTest::keyClick(janela.get(), Qt::Key_Escape);
        QVERIFY(!janela->isVisible());
        QVERIFY(ui.caixas.empty());
        // The window is destroyed before fecha, since it was built over the open connection.
        janela.reset();
        con->fecha();
        QCOMPARE(QString::fromStdString(test::isqlValue(
                     test::demoDb(dir->path(), 2016),
                     "SELECT EDCRECHE || EDPREESCOLA FROM DESDIS WHERE FICHA = " + ficha.toStdString() + ";")),
                 QStringLiteral("NS"));
    }

    // Button1 unchecks every item and keeps the window open without a box. OK then stores the
    // checked item's first three characters in CADCLI.SIOPE_VINCULO and reports one success text.
    void groupWindowSavesTheCheckedGroups() {
        ui::TFrmVinculo janela(*con, ui);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QListWidget* lista = janela.CheckVINCULO();
        QVERIFY(lista->count() >= 2);
        // Erase: back to the default, every item unchecked, the window stays open.
        lista->item(0)->setCheckState(Qt::Checked);
        QTest::mouseClick(janela.Button1(), Qt::LeftButton);
        QVERIFY(janela.isVisible());
        for (int i = 0; i < lista->count(); ++i) QCOMPARE(lista->item(i)->checkState(), Qt::Unchecked);
        QVERIFY(ui.caixas.empty());

        lista->item(1)->setCheckState(Qt::Checked);
        // The stored value is the item text's first three characters, e.g. an item "123 - ..."
        // stores "123".
        const std::string grupo = lista->item(1)->text().left(3).toStdString();
        QTest::mouseClick(janela.btnOk(), Qt::LeftButton);
        QCOMPARE(janela.result(), int(QDialog::Accepted));
        QVERIFY(!janela.isVisible());
        QCOMPARE(ui.textos(), std::vector<std::string>{"Parâmetros Salvos Com Sucesso!"});
        con->fecha();
        QCOMPARE(test::isqlValue(test::demoDb(dir->path(), 2016), "SELECT SIOPE_VINCULO FROM CADCLI;"), grupo);
    }
#else
private slots:
    // Builds without the demo database still register the class, with one test that skips.
    void janelasDeParametros() { QSKIP("precisa de uma base Firebird de demonstração, e não há cliente Firebird nesta compilação (Windows)"); }
#endif
};

// Registers the class under its own name, so main can run it when that name is given on the
// command line.
KAVI_TESTE_UI(ParametrosJanelasTest);
#include "ParametrosJanelasTest.moc"
