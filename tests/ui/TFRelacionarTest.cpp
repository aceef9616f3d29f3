// The relationship editor's and the lookup list's windows, offscreen, over a demo installation.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "Registro.h"
#include "common/InteracaoGravada.h"
#include "datapacket/DataPacket.h"
#include "db/Tdm.h"
#include "relationship/Pintura.h"
#include "ui/ModelosRelacionamento.h"
#include "ui/TFLista.h"
#include "ui/TFRelacionar.h"
#include "ui/TratadorErros.h"
#ifdef KAVI_COM_DEMO
#include "support/Demo.h"
#endif

using kavi::relationship::Modo;
using kavi::ui::TFLista;
using kavi::ui::TFRelacionar;

namespace {

// Account selector that always sets the list's code to codigo and reports that a choice was made,
// so F2 needs no dialog.
struct SeletorFixo : kavi::relationship::SeletorConta {
    std::string codigo;
    bool escolhe(kavi::relationship::ListaCodigos& lista) override {
        lista.defineCodigo(codigo);
        return true;
    }
};

// Colour of a cell's background brush, used to check how the models paint rows.
QColor fundo(const QModelIndex& i) { return i.data(Qt::BackgroundRole).value<QBrush>().color(); }

}  // namespace

// Tests for the code list window and the relationship editor; the list test always runs, the
// editor tests only with KAVI_COM_DEMO.
class TFRelacionarTest : public QObject {
    Q_OBJECT
    kavi::test::InteracaoGravada ui_;
#ifdef KAVI_COM_DEMO
    // One temporary folder for the test object's whole life; init calls makeDemo into that same
    // folder before every test.
    QTemporaryDir dir_;
    kavi::config::Ambiente amb_;
    std::unique_ptr<kavi::db::Tdm> dm_;
#endif

private slots:
    // Each test starts with empty recorded boxes and an installed error handler; only demo builds
    // open a data module.
    void init() {
        ui_ = {};
        kavi::ui::InstalaTratadorErros(ui_, {});
#ifdef KAVI_COM_DEMO
        kavi::test::makeDemo(dir_.path().toStdString());
        amb_.pastaPrograma = dir_.path().toStdString() + "/";
        dm_ = std::make_unique<kavi::db::Tdm>(amb_, ui_);
#endif
    }
    void cleanup() {
#ifdef KAVI_COM_DEMO
        // The data module is released before the handler is uninstalled, the reverse of init.
        dm_.reset();
#endif
        kavi::ui::DesinstalaTratadorErros();
    }

    void listaFiltraEPinta() {
        // Three rows from an in-memory DATAPACKET: a row with code "49" and CHAVE "N", then two
        // rows with keys "#1" and "#2".
        kavi::Dataset modelo = kavi::datapacket::read(
            "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
            "<FIELD attrname=\"TIPO\" fieldtype=\"string\" WIDTH=\"30\"/><FIELD attrname=\"CODIGO\" "
            "fieldtype=\"string\" WIDTH=\"30\"/><FIELD attrname=\"DESCRICAO\" fieldtype=\"string\" WIDTH=\"255\"/>"
            "<FIELD attrname=\"CHAVE\" fieldtype=\"string\" WIDTH=\"30\"/><FIELD attrname=\"TAG\" "
            "fieldtype=\"string\" WIDTH=\"30\"/></FIELDS><PARAMS/></METADATA><ROWDATA>"
            "<ROW CODIGO=\"49\" DESCRICAO=\"DEDU\xC7\xD5" "ES\" CHAVE=\"N\"/>"
            "<ROW CODIGO=\"49721010200\" DESCRICAO=\"Dedu\xE7\xE3o FPM\" CHAVE=\"#1\"/>"
            "<ROW CODIGO=\"41112010000\" DESCRICAO=\"Imposto\" CHAVE=\"#2\"/>"
            "</ROWDATA></DATAPACKET>",
            "t.xml");
        kavi::relationship::ListaCodigos lista(modelo);
        lista.titulo = "Lista de Códigos da Receita do SIOPE";
        // With code "49" set before the window opens, two of the three rows are listed, and row 0
        // is painted in the title colour.
        lista.defineCodigo("49");
        TFLista w(lista, ui_);
        // The tester checks the model's consistency on every change and reports violations as
        // QtTest failures.
        QAbstractItemModelTester tester(w.modelo(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("LISTA"));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("pNome"))->text(),
                 QStringLiteral("Lista de Códigos da Receita do SIOPE"));
        QCOMPARE(w.modelo()->rowCount(), 2);
        QCOMPARE(fundo(w.modelo()->index(0, 0)), QColor(0x6A, 0xB5, 0xB5));  // title
        QCOMPARE(fundo(w.modelo()->index(1, 0)), QColor(0xF9, 0xF9, 0xF7));

        // Description typed while the code holds text: the code still rules.
        w.edPesquisa()->setText(QStringLiteral("imposto"));
        // While the code field still holds "49", Return in the search field keeps the two rows:
        // the code filter wins over the description.
        QTest::keyClick(w.edPesquisa(), Qt::Key_Return);
        QCOMPARE(w.modelo()->rowCount(), 2);
        w.edCodigo()->clear();
        QTest::keyClick(w.edPesquisa(), Qt::Key_Return);
        // With the code cleared, "imposto" finds the single "Imposto" row, so case is not
        // significant.
        QCOMPARE(w.modelo()->rowCount(), 1);
        w.edPesquisa()->setText(QStringLiteral("deduç"));
        // The search button's handler, called directly, applies the description filter just as
        // Return does.
        w.BitPesquisarClick();
        QCOMPARE(w.modelo()->rowCount(), 2);

        // A double-click on a title is refused; Enter in the grid is OK.
        w.DBGrid1()->setCurrentIndex(w.modelo()->index(0, 0));
        // A double-click on the title row is refused with one box, and the window stays open.
        emit w.DBGrid1()->doubleClicked(w.modelo()->index(0, 0));
        QCOMPARE(ui_.caixas.size(), std::size_t(1));
        QVERIFY(w.isVisible());
        QTest::keyClick(w.edCodigo(), Qt::Key_Down);
        // Return in the grid accepts the dialog; the list's current code is then "49".
        QTest::keyClick(w.DBGrid1(), Qt::Key_Return);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(lista.codigoAtual(), std::string("49"));
    }

#ifdef KAVI_COM_DEMO
    // Three modes, each with its caption; only Deducao hides the relate, export and import
    // buttons.
    void modos_data() {
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<bool>("botoes");
        QTest::newRow("receita") << int(Modo::Receita) << QStringLiteral("Relacionamento dos Códigos SIOPE [RECEITA]")
                                 << true;
        QTest::newRow("deducao") << int(Modo::Deducao)
                                 << QStringLiteral("Relacionamento dos Códigos SIOPE [RECEITA DEDUÇÃO]") << false;
        QTest::newRow("despesa") << int(Modo::Despesa) << QStringLiteral("Relacionamento dos Códigos SIOPE [DESPESA]")
                                 << true;
    }
    void modos() {
        QFETCH(int, modo);
        QFETCH(QString, titulo);
        QFETCH(bool, botoes);
        SeletorFixo seletor;
        // Built over the demo data module with the recording interaction and the fixed selector.
        TFRelacionar w(*dm_, Modo(modo), nullptr, &ui_, &seletor);
        QAbstractItemModelTester t0(w.modelo(0), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester t1(w.modelo(1), QAbstractItemModelTester::FailureReportingMode::QtTest);
        w.show();
        // On failure, the message is the text of the first unexpected box.
        QVERIFY2(ui_.caixas.empty(), ui_.caixas.empty() ? "" : ui_.caixas.front().texto.c_str());
        QCOMPARE(w.windowTitle(), QStringLiteral("(KAVI - SIOPE)"));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("lblTitulo"))->text(), titulo);
        for (const char* b : {"BitRelacionar", "BntExportar", "BntImportar"})
            QCOMPARE(w.findChild<QPushButton*>(QString::fromLatin1(b))->isVisible(), botoes);
        // The mode's integer value is the index of the page shown; the tab bar stays hidden, so
        // the constructor alone picks the page.
        QCOMPARE(w.paginasModo()->currentIndex(), modo);
        QVERIFY(!w.paginasModo()->tabBar()->isVisible());
        // Tab 0 shows the current year, 2016, and tab 1 the following year, 2017.
        QCOMPARE(w.paginasAno()->tabText(0), QStringLiteral("Bimestral/Anual - Exercicio Atual - 2016"));
        QCOMPARE(w.paginasAno()->tabText(1), QStringLiteral("Anual - Exercicio Seguinte (Valores Orçados) - 2017"));
        QVERIFY(w.paginasAno()->isTabVisible(1));
        QVERIFY(w.modelo(0)->rowCount() > 0);
        QCOMPARE(w.status()->text(), QString::number(w.modelo(0)->rowCount()) + QStringLiteral(" Registro Encontrados..."));
        QCOMPARE(w.modelo(0)->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código SIOPE [F2]"));

        // Clearing from the pop-up menu marks the code cell; the next-year page then loads.
        QTableView* g = w.grade(0);
        g->setCurrentIndex(w.modelo(0)->index(1, 0));
        // The grid's first action clears the code in row 1; the emptied cell turns #FF8080 to mark
        // the unsaved change.
        g->actions().front()->trigger();
        QCOMPARE(fundo(w.modelo(0)->index(1, 0)), QColor(0xFF, 0x80, 0x80));
        QCOMPARE(w.modelo(0)->index(1, 0).data().toString(), QString());
        // Preloads "No" for the next question: switching to the next-year page asks about unsaved
        // data, and the page still loads after the refusal.
        ui_.respostas = {false};
        w.paginasAno()->setCurrentIndex(1);
        QCOMPARE(w.editor().pagina(), 1);
        QVERIFY(w.modelo(1)->rowCount() > 0);
        QCOMPARE(w.status()->text(), QString::number(w.modelo(1)->rowCount()) + QStringLiteral(" Registro Encontrados..."));
        QCOMPARE(ui_.caixas.back().texto, std::string("Existem Dados Sem Gravar, Deseja Gravar Antes de Fechar?"));
    }

    // F2 runs the selector into the current cell: row 2 gets 41990990003, the cursor stays on row
    // 2, and the change is left pending.
    void f2SalvaEFechaComEsc() {
        SeletorFixo seletor;
        seletor.codigo = "41990990003";
        TFRelacionar w(*dm_, Modo::Receita, nullptr, &ui_, &seletor);
        QAbstractItemModelTester t0(w.modelo(0), QAbstractItemModelTester::FailureReportingMode::QtTest);
        w.show();
        QTableView* g = w.grade(0);
        g->setCurrentIndex(w.modelo(0)->index(2, 0));
        QTest::keyClick(g, Qt::Key_F2);
        QCOMPARE(w.modelo(0)->index(2, 0).data().toString(), QStringLiteral("41990990003"));
        QCOMPARE(g->currentIndex().row(), 2);
        QVERIFY(w.editor().grade().pendentes() > 0);

        // The close box asks too; Esc with Yes saves and closes.
        ui_.respostas = {false};
        // Closing with pending changes asks too; answered No, the window still hides.
        w.close();
        QVERIFY(!w.isVisible());
        w.show();
        ui_.caixas.clear();
        ui_.respostas = {true};
        // Escape answered Yes saves and accepts: exactly one box, the question, and nothing left
        // pending.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(ui_.caixas.size(), std::size_t(1));  // the question; no success message
        QCOMPARE(w.editor().grade().pendentes(), std::size_t(0));
    }
#else
    // Builds without the demo database keep one skipped test for the editor.
    void modosComBaseDemo() { QSKIP("precisa de uma base Firebird de demonstração, e não há cliente Firebird nesta compilação (Windows)"); }
#endif
};

// Registers the class by name for main.
KAVI_TESTE_UI(TFRelacionarTest);
#include "TFRelacionarTest.moc"
