#pragma once
#include <QString>

namespace kavi::ui {

// The four-part program version (major.minor.patch.build) fixed by the build.
QString versaoPrograma();

}  // namespace kavi::ui
