/*
 * Tests the wait window. The progress bar shows or hides by maximum and tag, while the caption,
 * size and frameless style stay fixed. The wait text is set through InteracaoQt while a save waits
 * for another station. The busy override cursor comes with showing the window and goes when it is
 * hidden or deleted. Each data row builds its own window.
 */
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "Registro.h"
#include "db/Transacao.h"
#include "ui/InteracaoQt.h"
#include "ui/TfrmAguardeVista.h"

using kavi::ui::TfrmAguardeVista;

class TfrmAguardeVistaTest : public QObject {
    Q_OBJECT
private slots:
    // Of the four rows, the bar shows only with maximum 100 and tag 0; tag 99 hides it at either
    // maximum, and maximum 1 hides it at either tag.
    void progresso_data() {
        QTest::addColumn<int>("maximo");
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("visivel");
        QTest::newRow("maximo 1") << 1 << 0 << false;
        QTest::newRow("maximo 100") << 100 << 0 << true;
        QTest::newRow("maximo 100, tag 99") << 100 << 99 << false;
        QTest::newRow("maximo 1, tag 99") << 1 << 99 << false;
    }
    void progresso() {
        QFETCH(int, maximo);
        QFETCH(int, tag);
        QFETCH(bool, visivel);
        TfrmAguardeVista w;
        w.setProperty("tag", tag);
        w.setMaximo(maximo);
        // Caption changed before show; showing puts back the bold "Aguarde...".
        w.lblCaption()->setText(QStringLiteral("outro"));
        w.show();
        QCOMPARE(w.progress()->isVisible(), visivel);
        QCOMPARE(w.lblCaption()->text(), QStringLiteral("Aguarde..."));
        QVERIFY(w.lblCaption()->font().bold());
        QCOMPARE(w.size(), QSize(399, 100));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    }

    // A save waiting for another station says so in the wait window, whole, while it waits.
    void esperaPorOutraEstacao() {
        kavi::ui::InteracaoQt ui;
        ui.mostraAguarde(1);
        // Wait text for a wait of 10, shown in the window opened by mostraAguarde.
        const std::string texto = kavi::db::textoEsperaEstacao(10);
        ui.textoAguarde(texto);
        TfrmAguardeVista* w = ui.aguarde();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->lblCaption()->text(), QString::fromStdString(texto));
        QVERIFY(w->lblCaption()->wordWrap());
        // Word wrap is on, and the wrapped height at the label's width fits within the window, so
        // the whole text stays visible.
        QVERIFY(w->lblCaption()->heightForWidth(w->lblCaption()->width()) <= w->height());
        ui.escondeAguarde();
        ui.textoAguarde(texto);  // no window: nothing to say it in
        QCOMPARE(ui.aguarde(), nullptr);
    }

    void cursor_data() {
        QTest::addColumn<bool>("descarta");
        QTest::newRow("escondida") << false;
        QTest::newRow("descartada visivel") << true;
    }
    // Showing pushes a BusyCursor override. Hiding or deleting while visible removes it, and a
    // second show/hide pushes and pops once more, so the stack ends empty either way.
    void cursor() {
        QFETCH(bool, descarta);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        auto* w = new TfrmAguardeVista;
        w->setMaximo(1);
        w->show();
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        if (descarta) {
            delete w;
        } else {
            w->hide();
            QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
            w->show();  // shown again: the cursor changes again, once
            w->hide();
            delete w;
        }
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
};

KAVI_TESTE_UI(TfrmAguardeVistaTest);
#include "TfrmAguardeVistaTest.moc"
