#pragma once
// The generator's answer Yes to a report question: the report as a PDF file, drawn
// offscreen by the desktop program's renderer.
#include <memory>
#include <string>

#include "generation/Regional.h"
#include "generation/RelatorioNaoImportado.h"

class QGuiApplication;

namespace kavi::cli {

// The application object that fonts need, on no screen; lives while the run does.
class SessaoGrafica {
public:
    SessaoGrafica();
    ~SessaoGrafica();

private:
    std::unique_ptr<QGuiApplication> app_;
};

void gravaRelatorioPdf(const generation::RelatorioNaoImportado& r, const generation::Regional& regional,
                       const std::string& arquivo);

}  // namespace kavi::cli
