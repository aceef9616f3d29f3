#include "ui/Versao.h"

namespace kavi::ui {

QString versaoPrograma() { return QStringLiteral(KAVI_VERSION_4); }

}  // namespace kavi::ui
