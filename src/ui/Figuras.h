#pragma once
// The program's pictures, drawn in code so that no image file has to travel with it.
#include <QPixmap>

namespace kavi::ui {

QPixmap figuraBanner();      // the top band's banner, 71 pixels high
QPixmap figuraAmpulheta();   // the wait window's small picture
QPixmap figuraGerar();       // the "GERAR SIOPE" button's picture
QPixmap figuraSair();        // the "Sair" button's picture, white on the teal button

}  // namespace kavi::ui
