#pragma once
// Start-up of the desktop program: command line, data module, main window, event loop.
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <functional>
#include <memory>
#include <optional>

#include "core/Dataset.h"
#include "core/Interacao.h"
#include "ui/ModuloDados.h"
#include "ui/TfrmPrincipalSIOPE2016.h"

namespace kavi::ui {

// kavi-siope [--pasta DIR] [--captura FILE.png] [USUARIO] [anything the launcher adds]
struct OpcoesLinha {
    QString pasta;    // program folder holding KAVI.INI; empty: the executable's folder
    QString captura;  // picture of the main window to save before quitting
    QString usuario;  // current user, shown in the status bar; may be empty
};
std::optional<OpcoesLinha> leOpcoes(const QStringList& argumentos, QString* erro);
QString usoLinha();

// Qt's own texts (standard buttons "Sim"/"Não", file dialogs, print preview) in Brazilian
// Portuguese: Qt's translation from Qt's folder or, where Qt brings none (the Windows
// package), from translations/ beside the program. Null when neither has it: English stays.
// The translator belongs to the application.
QTranslator* carregaTraducaoQt();

// Points the configuration lookup at --pasta (KAVI_PASTA_PROGRAMA) before it runs.
void preparaAmbiente(const OpcoesLinha& op);
// The folder where the program's files are looked for.
QString pastaPrograma(const OpcoesLinha& op);

using CriaModuloDados = std::function<std::unique_ptr<ModuloDados>(Interacao& ui)>;
// The windows behind the main window's entries, made once dm exists (dm.tdm() gives the
// connections).
using CriaGanchos = std::function<TfrmPrincipalSIOPE2016::Ganchos(ModuloDados& dm)>;

// Takes over the system's requests to end the program (SIGTERM, SIGINT, SIGHUP; a
// console's Ctrl+C): the program then ends as "Sair" ends it, after the step under way.
// First thing in main(), before the application object and its threads exist.
void recebePedidosEncerramento();
// Ends the program at a request from outside with its exit code: the event loops stop,
// every modal window closes, a run stops at its next step; then dm closes both
// connections.
void encerraPorPedido(int codigo);

// Data module first (a missing current-year database ends here with its code), then the
// maximised main window, then the event loop; returns the program's exit code. The end of
// the window session ends it as a request from outside does.
int executaPrograma(const OpcoesLinha& op, const CriaModuloDados& criaDm, const CriaGanchos& criaGanchos = {});

}  // namespace kavi::ui
