#pragma once
// Reads and answers the modal message box that a call is about to open.
#include <QApplication>
#include <QPushButton>
#include <QMessageBox>
#include <QTimer>
#include <functional>

namespace kavi::test {

struct CaixaVista {
    QString titulo, texto;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QMessageBox::StandardButtons botoes;
    QMessageBox::StandardButton padrao = QMessageBox::NoButton;
    Qt::TextFormat formato = Qt::AutoText;
    QWidget* dono = nullptr;
    bool vista = false;
};

// Arms a poll that records the next message box and presses `responde` on it.
inline void respondeProximaCaixa(CaixaVista& vista, QMessageBox::StandardButton responde) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, &vista, responde] {
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!caixa) return;
        vista.titulo = caixa->windowTitle();
        vista.texto = caixa->text();
        vista.icone = caixa->icon();
        vista.botoes = caixa->standardButtons();
        vista.padrao = caixa->standardButton(caixa->defaultButton());
        vista.formato = caixa->textFormat();
        vista.dono = caixa->parentWidget();
        vista.vista = true;
        caixa->button(responde)->click();
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

}  // namespace kavi::test
