#pragma once
// The two not-imported reports as data: their texts, the rows in dataset order, the
// groups (a group starts at every change of the group field in that order) with their
// totals, and the pages, laid out from band heights that the renderer measures.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/Dataset.h"

namespace kavi::generation {

struct ColunaValor {
    std::string titulo;  // "Previsão Atualizada 2016" / "Desp. Empenhadas"
    std::string ano;     // the year label under the heading (expense report); empty
};

struct LinhaRelatorio {
    std::string codigo, descricao;
    std::vector<std::optional<double>> valores;  // null: printed empty
};

struct GrupoRelatorio {
    std::string grupo, nomeGrupo;
    std::vector<double> totais;  // one per value column; nulls count 0
    std::size_t primeira = 0, quantidade = 0;  // its rows in linhas
};

class RelatorioNaoImportado {
public:
    enum class Tipo { Receita, Despesa };

    // The report of a loaded and ordered cdsLog (revenue) or cdsDespLog (expense), from
    // its current view; ano is the run's financial year, entidade the entity name label.
    static RelatorioNaoImportado receita(const Dataset& cdsLog, int ano, std::string entidade);
    static RelatorioNaoImportado despesa(const Dataset& cdsDespLog, int ano, std::string entidade);

    Tipo tipo = Tipo::Receita;
    std::string titulo, entidade;
    std::string tituloCodigo, tituloDescricao;
    std::vector<ColunaValor> colunas;
    std::vector<LinhaRelatorio> linhas;
    std::vector<GrupoRelatorio> grupos;

    // Heights in any one unit. The page header and footer are on every page; a group
    // header goes to a new page when the group would fit there whole but not in what is
    // left, and never ends a page without its first row.
    struct Alturas {
        double pagina = 0;  // the printable height (inside the margins)
        double cabecalhoPagina = 0, cabecalhoGrupo = 0, detalhe = 0, rodape = 0;
    };
    struct Item {
        enum class Tipo { CabecalhoGrupo, Detalhe } tipo;
        std::size_t indice;  // into grupos or linhas
        double y;            // top, from the top of the printable area
    };
    using Pagina = std::vector<Item>;
    // At least one page, also without rows.
    std::vector<Pagina> pagina(const Alturas& a) const;
};

}  // namespace kavi::generation
