/*
 * Fills the main window's hooks from the data module. Each window hook opens a fresh modal window
 * on the stack, built from the module's connection and interaction, and the window lives until
 * exec returns.
 */
#include "ui/GanchosPrograma.h"

#include "db/ConsultasAvulsas.h"
#include "db/Tdm.h"
#include "ui/TFRelacionar.h"
#include "ui/TFrmVinculo.h"
#include "ui/TfrmGerarAnual.h"
#include "ui/TfrmPendencias.h"
#include "ui/TfrmEDInfantil.h"

namespace kavi::ui {

TfrmPrincipalSIOPE2016::Ganchos ganchosPrograma(ModuloDados& dm) {
    TfrmPrincipalSIOPE2016::Ganchos g;
    ligaRelacionamento(g, dm);
    db::Tdm* tdm = dm.tdm();
    Interacao* ui = dm.interacao();
    if (!tdm || !ui) return g;

    g.abreVinculos = [tdm, ui](QWidget* dono) {
        TFrmVinculo janela(tdm->conexao(), *ui, dono);
        janela.exec();
    };
    g.abreEdInfantil = [tdm, ui](QWidget* dono) {
        TfrmEDInfantil janela(tdm->conexao(), *ui, db::consultasAtualizacao(tdm->ambiente()), dono);
        janela.exec();
    };
    g.abrePendencias = [tdm](QWidget* dono) { TfrmPendencias::abre(dono, *tdm); };
    // The generation's check 7 opens the same classification window.
    g.criaGeracao = fabricaGeracao(dm, *ui, g.abreEdInfantil);
    return g;
}

}  // namespace kavi::ui
