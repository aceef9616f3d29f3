// The automatic relationship: empty relations of the visible grid filled with codes
// derived from the accounting codes, when the year template holds them.
#include "core/Errors.h"
#include "generation/Templates.h"
#include "relationship/Aguarde.h"
#include "relationship/EditorRelacionamento.h"

namespace kavi::relationship {

void EditorRelacionamento::relacionamentoAutomatico() {
    if (modo_ == Modo::Deducao) return;
    ano_ = leAno();
    carregaModelo();

    {
        Aguarde aguarde(ui_);
        preencheAutomatico();
    }
    ui_.mensagem(texto::kAtencao, texto::kAutomaticoConcluido, Icone::Informacao);
}

void EditorRelacionamento::preencheAutomatico() {
    const bool seguinte = pagina_ == kPaginaSeguinte;
    const int ano = ano_ + (seguinte ? 1 : 0);
    const Dataset candidatos = conexaoDa(pagina_).query(
        modo_ == Modo::Receita ? sql::candidatosReceita(ano, seguinte) : sql::candidatosDespesa(ano));
    const int codigo = candidatos.field("CODIGO");
    const int siope = candidatos.field("SIOPE");

    GradeRelacionamento& g = grade();
    g.atual = 0;
    for (std::size_t r : candidatos.currentRecords()) {
        if (!indice_) throw DatasetError("cdsXML: Cannot perform this operation on a closed dataset");
        const auto& v = candidatos.records()[r].values;
        const std::string conta = v[static_cast<std::size_t>(siope)].asText();
        if (!indice_->hasExpenseAccount(conta)) continue;
        // Earlier candidates win: a row once filled is never replaced.
        for (std::size_t l : g.comPrefixo(v[static_cast<std::size_t>(codigo)].asText()))
            if (g.semConta(l)) g.defineConta(l, conta);
    }
    g.atual = 0;
}

}  // namespace kavi::relationship
