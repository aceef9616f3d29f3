/*
 * Highlights the input widget that has keyboard focus. One event filter on the whole application
 * watches focus events, paints the Base colour of the focused editable control with cor() and
 * restores that widget's own palette when focus leaves. aplicaAparencia installs the filter and
 * the application style sheet.
 */
#include "ui/ColoreFoco.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kavi::ui {

bool ColoreFoco::colore(const QWidget* w) {
    // A widget whose tag property is 99 opts out; a combo box is coloured only when editable.
    if (!w || w->property("tag").toInt() == 99) return false;
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->isEditable();
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

bool ColoreFoco::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        auto* w = qobject_cast<QWidget*>(obj);
        // A spin box's inner line edit reports focus too; the outer control is coloured.
        if (w && colore(w) && !(qobject_cast<QLineEdit*>(w) && qobject_cast<QAbstractSpinBox*>(w->parentWidget()))) {
            // The palette saved is the one the widget had before colouring. A new focus first
            // restores the previous widget, in case its FocusOut was not seen here.
            if (e->type() == QEvent::FocusIn && focado_ != w) {
                if (focado_) focado_->setPalette(original_);
                focado_ = w;
                original_ = w->palette();
                QPalette p = original_;
                p.setColor(QPalette::Base, cor());
                w->setPalette(p);
            } else if (e->type() == QEvent::FocusOut && focado_ == w) {
                w->setPalette(original_);
                focado_ = nullptr;
            }
        }
    }
    // The event is never consumed, so the widget still handles its own focus change.
    return QObject::eventFilter(obj, e);
}

void aplicaAparencia(QApplication& app) {
    // The filter is parented to the application, which owns and deletes it.
    app.installEventFilter(new ColoreFoco(&app));
    app.setStyleSheet(QStringLiteral(
        "QPushButton, QToolButton { background: #008080; color: white; border: 1px solid #006666;"
        " border-radius: 2px; padding: 4px 12px; }"
        "QPushButton:hover, QToolButton:hover { background: #00A0A0; }"
        "QPushButton:pressed, QToolButton:pressed { background: #005F5F; }"
        "QPushButton:default { border: 1px solid #003C3C; }"
        "QPushButton:disabled, QToolButton:disabled { background: #8FBDBD; color: #E8F0F0; }"
        "QMenuBar { background: white; }"
        "QMenuBar::item { padding: 3px 10px; background: transparent; }"
        "QMenuBar::item:selected { background: #008080; color: white; }"
        "QMenu { background: white; border: 1px solid #008080; }"
        "QMenu::item { padding: 4px 24px 4px 18px; }"
        "QMenu::item:selected { background: #008080; color: white; }"
        "QMenu::item:disabled { color: #A0A0A0; }"
        "QMenu::separator { height: 1px; background: #9CC; margin: 3px 6px; }"));
}

}  // namespace kavi::ui
