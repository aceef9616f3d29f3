// kavi-siope [--pasta DIR] [--captura FILE.png] [USUARIO]
#include <cstdio>
#include <memory>

#include "config/Config.h"
#include "ui/ColoreFoco.h"
#include "ui/GanchosPrograma.h"
#include "ui/Inicio.h"
#include "ui/ModuloDados.h"
#include "ui/TratadorErros.h"

// Runs the desktop program: command-line options are read after the application object and the Qt
// translation are set up.
int main(int argc, char** argv) {
    kavi::ui::recebePedidosEncerramento();
    kavi::ui::AplicacaoSiope app(argc, argv);
    kavi::ui::carregaTraducaoQt();
    QString erro;
    const auto op = kavi::ui::leOpcoes(app.arguments(), &erro);
    // A command line that cannot be read prints its reason and the usage line on standard error
    // and exits with 2, before any window.
    if (!op) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(erro), qPrintable(kavi::ui::usoLinha()));
        return 2;
    }
    kavi::ui::aplicaAparencia(app);
    kavi::ui::preparaAmbiente(*op);
    // Read only after preparaAmbiente has run, so it sees what the options prepared.
    const kavi::config::Ambiente amb = kavi::config::Ambiente::doProcesso();
    // The factory captures amb by reference; amb lives until main returns, which is after
    // executaPrograma ends.
    return kavi::ui::executaPrograma(
        *op, [&amb](kavi::Interacao& ui) { return std::make_unique<kavi::ui::ModuloDadosTdm>(amb, ui); },
        kavi::ui::ganchosPrograma);
}
