/*
 * Frameless, fixed-size wait window with a caption and a percentage bar over a painted gradient
 * background. Showing it pushes one busy override cursor and centres it on its screen. It also
 * resets the caption and decides, from its "tag" property and the bar's maximum, whether the bar
 * is visible. Hiding or destroying it pops that cursor. cursorTrocado_ keeps the push and the pop
 * paired.
 */
#include "ui/TfrmAguardeVista.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/Figuras.h"

namespace kavi::ui {

TfrmAguardeVista::TfrmAguardeVista(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmAguardeVista"));
    setFixedSize(399, 100);
    // paintEvent fills every pixel itself, so Qt's own background fill is off.
    setAutoFillBackground(false);

    figura_ = new QLabel(this);
    figura_->setPixmap(figuraAmpulheta());
    figura_->setFixedSize(56, 56);
    figura_->setAlignment(Qt::AlignCenter);

    lblCaption_ = new QLabel(QStringLiteral("Aguarde..."), this);
    lblCaption_->setObjectName(QStringLiteral("lblCaption"));
    QFont f = lblCaption_->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    lblCaption_->setFont(f);
    lblCaption_->setAlignment(Qt::AlignCenter);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("PROGRESS"));
    progress_->setTextVisible(true);
    progress_->setFormat(QStringLiteral("%p%"));
    progress_->setRange(0, 100);

    auto* direita = new QVBoxLayout;
    direita->addStretch();
    direita->addWidget(lblCaption_);
    direita->addWidget(progress_);
    direita->addStretch();
    auto* linha = new QHBoxLayout(this);
    linha->setContentsMargins(14, 8, 18, 8);
    linha->addWidget(figura_);
    linha->addLayout(direita, 1);
}

// Destruction while still shown may not pass through hideEvent, so the cursor is popped here too;
// the flag makes a second pop a no-op.
TfrmAguardeVista::~TfrmAguardeVista() { restauraCursor(); }

void TfrmAguardeVista::setMaximo(int maximo) { progress_->setMaximum(maximo); }

void TfrmAguardeVista::setPosicao(int posicao) { progress_->setValue(posicao); }

// The caption takes the window's own font in bold, not the enlarged one from the constructor, and
// wraps. showEvent resets the caption, so text set before showing is replaced.
void TfrmAguardeVista::setTexto(const QString& texto) {
    QFont f = font();
    f.setBold(true);
    lblCaption_->setFont(f);
    lblCaption_->setWordWrap(true);
    lblCaption_->setText(texto);
}

void TfrmAguardeVista::showEvent(QShowEvent* e) {
    // Application override cursors stack; the flag lets only one push be pending, so one
    // restoreOverrideCursor undoes it.
    if (!cursorTrocado_) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        cursorTrocado_ = true;
    }
    // A "tag" property of 99 always hides the bar. Otherwise a maximum of 1 hides it: setMaximo(1)
    // gives no bar, setMaximo(50) shows one.
    if (property("tag").toInt() == 99)
        progress_->hide();
    else
        progress_->setVisible(progress_->maximum() != 1);
    lblCaption_->setText(QStringLiteral("Aguarde..."));
    // Centres on the available area of the screen the window is on; with no screen the position is
    // left alone.
    if (QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
    QWidget::showEvent(e);
}

void TfrmAguardeVista::hideEvent(QHideEvent* e) {
    restauraCursor();
    QWidget::hideEvent(e);
}

void TfrmAguardeVista::restauraCursor() {
    if (cursorTrocado_) {
        QGuiApplication::restoreOverrideCursor();
        cursorTrocado_ = false;
    }
}

void TfrmAguardeVista::paintEvent(QPaintEvent*) {
    // The background picture: light green with a soft band and a thin teal frame.
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0.0, QColor(0xE6, 0xFF, 0xE6));
    g.setColorAt(1.0, QColor(0xC4, 0xF0, 0xC4));
    p.fillRect(rect(), g);
    p.setPen(QPen(QColor(0x00, 0x80, 0x80), 2));
    // The 2-pixel pen is centred on the path, so the rectangle is pulled in by one pixel to keep
    // the whole frame inside the widget.
    p.drawRect(rect().adjusted(1, 1, -1, -1));
}

}  // namespace kavi::ui
