/*
 * Turns a cell's column, position, code and selection into its background and boldness.
 */
#include "relationship/Pintura.h"

#include "generation/Templates.h"

namespace kavi::relationship {

PinturaCelula pintaCelulaGrade(int coluna, std::size_t recNo, std::string_view conta, bool modeloExiste,
                               const generation::TemplateIndex* indice, bool selecionada) {
    PinturaCelula p;
    p.fundo = recNo % 2 == 1 ? cor::kListraImpar : cor::kListraPar;
    if (coluna == 0) {
        // Without the template file or an index, only an empty code is invalid; in this column the
        // invalid colour wins over selection.
        const bool invalida = conta.empty() || (modeloExiste && indice && !indice->hasExpenseAccount(conta));
        if (invalida) p.fundo = cor::kContaInvalida;
    } else if (selecionada) {
        p.fundo = cor::kSelecionada;
    }
    p.negrito = selecionada;
    return p;
}

PinturaCelula pintaCelulaLista(std::size_t recNo, bool titulo, bool selecionada) {
    PinturaCelula p;
    p.fundo = titulo ? cor::kListaTitulo : (recNo % 2 == 1 ? cor::kListaImpar : cor::kListraPar);
    if (selecionada) {
        p.fundo = cor::kListaSelecionada;
        // A selected title row turns bold; other selected rows do not.
        p.negrito = titulo;
    }
    return p;
}

}  // namespace kavi::relationship
