/*
 * Starts a Qt application with no screen for the command-line generator and hands report writing
 * to the desktop renderer, converting the file name to a QString.
 */
#include "RelatorioPdf.h"

#include <QGuiApplication>

#include "ui/RelatorioPintor.h"

namespace kavi::cli {

namespace {
// File-scope storage: Qt keeps references to argc and argv for the application's whole life, so
// they must outlive it.
int argc = 1;
char nome[] = "kavi-siope-gerar";
char* argv[] = {nome, nullptr};
}  // namespace

SessaoGrafica::SessaoGrafica() {
    // Offscreen is only a default: a platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QGuiApplication>(argc, argv);
}

SessaoGrafica::~SessaoGrafica() = default;

void gravaRelatorioPdf(const generation::RelatorioNaoImportado& r, const generation::Regional& regional,
                       const std::string& arquivo) {
    ui::gravaRelatorioPdf(r, regional, QString::fromStdString(arquivo));
}

}  // namespace kavi::cli
