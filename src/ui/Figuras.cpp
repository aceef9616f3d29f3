/*
 * Each function paints one picture with QPainter on a new pixmap of fixed pixel size and returns
 * it by value. They share only the two teal colours and keep no state, so they can be called in
 * any order. The banner starts black; the others start transparent, so the button or window behind
 * them shows through.
 */
#include "ui/Figuras.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kavi::ui {

namespace {
const QColor kTeal(0x00, 0x80, 0x80);
const QColor kTealClaro(0x3F, 0xD0, 0xC8);
}  // namespace

QPixmap figuraBanner() {
    QPixmap px(360, 71);
    px.fill(Qt::black);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);

    // A stack of three sheets: the files the program writes.
    for (int i = 0; i < 3; ++i) {
        // Each sheet shifts 7 right and 5 down. Sheet i=0 sits at (14,12) and i=2 at (28,22), so
        // the teal sheet is drawn last and lies on top, ending at (58,60) inside the 71-pixel
        // height.
        const QRectF folha(14 + i * 7, 12 + i * 5, 30, 38);
        p.setPen(QPen(Qt::white, 1.2));
        p.setBrush(i == 2 ? kTeal : QColor(0x20, 0x20, 0x20));
        p.drawRoundedRect(folha, 3, 3);
    }
    p.setPen(QPen(Qt::white, 2));
    // Three lines from x 34 to 52, at y 33, 40 and 47, fall on the top sheet (x 28 to 58, y 22 to
    // 60).
    for (int l = 0; l < 3; ++l) p.drawLine(QPointF(34, 33 + l * 7), QPointF(52, 33 + l * 7));

    QFont grande(QStringLiteral("Sans Serif"));
    grande.setPixelSize(34);
    grande.setBold(true);
    p.setFont(grande);
    p.setPen(Qt::white);
    // Both text boxes start at x 76 or later, clear of the sheets, which end at 58.
    p.drawText(QRect(76, 2, 280, 42), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("SIOPE"));

    QFont pequena(QStringLiteral("Sans Serif"));
    pequena.setPixelSize(15);
    pequena.setBold(true);
    p.setFont(pequena);
    p.setPen(kTealClaro);
    p.drawText(QRect(78, 42, 280, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("Gerador de Arquivos"));

    p.setPen(QPen(kTeal, 3));
    // The rule is drawn last, so at y 44 it lies over the title box's lower edge (y 2 to 44) and
    // the subtitle box's top (from y 42).
    p.drawLine(QPointF(76, 44), QPointF(240, 44));
    return px;
}

QPixmap figuraAmpulheta() {
    QPixmap px(48, 48);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 5), QPointF(38, 5));
    p.drawLine(QPointF(10, 43), QPointF(38, 43));

    QPainterPath vidro;
    // One closed outline of six points: 22 pixels wide at the top and bottom (x 13 to 35), pinched
    // to 3 pixels (x 22.5 to 25.5) at y 24.
    vidro.moveTo(13, 6);
    vidro.lineTo(35, 6);
    vidro.lineTo(25.5, 24);
    vidro.lineTo(35, 42);
    vidro.lineTo(13, 42);
    vidro.lineTo(22.5, 24);
    vidro.closeSubpath();
    p.setPen(QPen(kTeal, 2));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawPath(vidro);

    // Two closed triangles in one path: one pointing down to y 23, and a heap from y 30 to 41.
    QPainterPath areia;
    areia.moveTo(17, 12);
    areia.lineTo(31, 12);
    areia.lineTo(24, 23);
    areia.closeSubpath();
    areia.moveTo(24, 30);
    areia.lineTo(32, 41);
    areia.lineTo(16, 41);
    areia.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD8, 0xA0, 0x30));
    p.drawPath(areia);
    return px;
}

QPixmap figuraGerar() {
    QPixmap px(32, 32);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(QColor(0xF4, 0xF4, 0xF4));
    QPainterPath folha;
    // The outline skips the corner from (20,2) to (26,8), so the page's top-right corner is cut.
    folha.moveTo(6, 2);
    folha.lineTo(20, 2);
    folha.lineTo(26, 8);
    folha.lineTo(26, 30);
    folha.lineTo(6, 30);
    folha.closeSubpath();
    p.drawPath(folha);
    p.setPen(QPen(kTeal, 2));
    // Lines at y 12, 16.5, 21 and 25.5. The text box drawn next (y 21 to 30) lies over the lower
    // two.
    for (int l = 0; l < 4; ++l) p.drawLine(QPointF(10, 12 + l * 4.5), QPointF(22, 12 + l * 4.5));
    QFont f(QStringLiteral("Sans Serif"));
    f.setPixelSize(7);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x00, 0x60, 0x60));
    p.drawText(QRect(6, 21, 20, 9), Qt::AlignCenter, QStringLiteral("CSV"));
    return px;
}

QPixmap figuraSair() {
    QPixmap px(20, 20);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // An open door and an arrow leaving through it.
    p.drawPolyline(QPolygonF({QPointF(11, 5), QPointF(11, 2), QPointF(2, 2), QPointF(2, 18), QPointF(11, 18),
                              QPointF(11, 15)}));
    p.drawLine(QPointF(7, 10), QPointF(18, 10));
    p.drawPolyline(QPolygonF({QPointF(14, 6), QPointF(18, 10), QPointF(14, 14)}));
    return px;
}

}  // namespace kavi::ui
