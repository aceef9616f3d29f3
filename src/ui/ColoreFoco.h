#pragma once
// Paints the focused input control of every window light green; controls whose "tag"
// property is 99 are left alone.
#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace kavi::ui {

class ColoreFoco : public QObject {
    Q_OBJECT
public:
    static QColor cor() { return QColor(0xCC, 0xFF, 0xCC); }
    explicit ColoreFoco(QObject* parent = nullptr) : QObject(parent) {}

    // Whether the widget is an input control that takes the colour.
    static bool colore(const QWidget* w);

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    QPointer<QWidget> focado_;
    QPalette original_;
};

// The program's look: the focus colouring and flat teal and white buttons and menus.
void aplicaAparencia(QApplication& app);

}  // namespace kavi::ui
