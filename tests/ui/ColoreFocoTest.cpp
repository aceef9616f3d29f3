/*
 * Checks that `ColoreFoco`, installed as an application-wide event filter, paints a widget's
 * `Base` palette role with `ColoreFoco::cor()` on focus-in and puts back the earlier colour on
 * focus-out. The data rows vary the widget kind and its `tag` property. A second test moves focus
 * between two line edits without ever sending a focus-out. Focus events are sent directly, so no
 * window has to be shown.
 */
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "Registro.h"
#include "ui/ColoreFoco.h"

using kavi::ui::ColoreFoco;

namespace {
// `sendEvent` delivers synchronously, and it still passes through the filters installed on `qApp`,
// so `ColoreFoco` sees the event.
void foco(QWidget* w, QEvent::Type tipo) {
    QFocusEvent e(tipo, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}
}  // namespace

class ColoreFocoTest : public QObject {
    Q_OBJECT
private slots:
    // A line edit, a spin box and an editable combo box are coloured. A line edit with tag 99 is
    // not, and neither is a push button.
    void colore_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("colorido");
        QTest::newRow("edit") << QStringLiteral("edit") << 0 << true;
        QTest::newRow("edit tag 99") << QStringLiteral("edit") << 99 << false;
        QTest::newRow("spin") << QStringLiteral("spin") << 0 << true;
        QTest::newRow("combo editavel") << QStringLiteral("combo") << 0 << true;
        QTest::newRow("botao") << QStringLiteral("botao") << 0 << false;
    }
    void colore() {
        QFETCH(QString, tipo);
        QFETCH(int, tag);
        QFETCH(bool, colorido);
        ColoreFoco filtro;
        qApp->installEventFilter(&filtro);
        QWidget janela;
        QWidget* w = nullptr;
        if (tipo == QStringLiteral("edit")) w = new QLineEdit(&janela);
        if (tipo == QStringLiteral("spin")) w = new QSpinBox(&janela);
        if (tipo == QStringLiteral("botao")) w = new QPushButton(&janela);
        if (tipo == QStringLiteral("combo")) {
            auto* c = new QComboBox(&janela);
            c->setEditable(true);
            w = c;
        }
        // The tag is set on every row, including the value 0.
        w->setProperty("tag", tag);
        const QColor antes = w->palette().color(QPalette::Base);
        // The default colour must differ from the focus colour; otherwise the comparison that
        // follows could not tell a coloured widget from an uncoloured one.
        QVERIFY(antes != ColoreFoco::cor());

        foco(w, QEvent::FocusIn);
        QCOMPARE(w->palette().color(QPalette::Base) == ColoreFoco::cor(), colorido);
        foco(w, QEvent::FocusOut);
        // The earlier colour is expected back on every row, including rows that were never
        // coloured.
        QCOMPARE(w->palette().color(QPalette::Base), antes);
        qApp->removeEventFilter(&filtro);
    }

    // `a` gains focus and then `b` does, with no focus-out for `a`. `a` must still end with its
    // original colour while `b` takes the focus colour.
    void focoPassaDeUmParaOutro() {
        ColoreFoco filtro;
        qApp->installEventFilter(&filtro);
        QWidget janela;
        auto* a = new QLineEdit(&janela);
        auto* b = new QLineEdit(&janela);
        const QColor antes = a->palette().color(QPalette::Base);
        foco(a, QEvent::FocusIn);
        foco(b, QEvent::FocusIn);  // a's focus-out can arrive late or not at all
        QCOMPARE(a->palette().color(QPalette::Base), antes);
        QCOMPARE(b->palette().color(QPalette::Base), ColoreFoco::cor());
        qApp->removeEventFilter(&filtro);
    }
};

KAVI_TESTE_UI(ColoreFocoTest);
#include "ColoreFocoTest.moc"
