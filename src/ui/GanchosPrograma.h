#pragma once
// What the main window's buttons and menu entries open in the program.
#include "ui/ModuloDados.h"
#include "ui/TfrmPrincipalSIOPE2016.h"

namespace kavi::ui {

TfrmPrincipalSIOPE2016::Ganchos ganchosPrograma(ModuloDados& dm);

}  // namespace kavi::ui
