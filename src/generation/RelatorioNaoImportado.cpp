/*
 * Builds a not-imported report from a dataset's current view and lays it out in pages. monta walks
 * the view once, copying code, description and VALORn amounts into rows and opening a group at
 * each change of the key fields, so each group's rows are contiguous in linhas from primeira.
 * receita and despesa call it and then fill in the titles and column headings. pagina only reads
 * grupos and the band heights, placing group headers and rows from top to bottom and starting a
 * page as each one fills.
 */
#include "generation/RelatorioNaoImportado.h"

#include <algorithm>

namespace kavi::generation {

namespace {

std::string texto(const Dataset& ds, int campo, std::size_t rec) {
    const Value& v = ds.records()[rec].values[static_cast<std::size_t>(campo)];
    // A null field gives empty text, so a missing code, description or name prints blank.
    return v.isNull() ? std::string() : v.asText();
}

RelatorioNaoImportado monta(const Dataset& ds, int valores, const std::vector<std::string>& chaves) {
    RelatorioNaoImportado r;
    const int codigo = ds.field("CODIGO"), descricao = ds.field("DESCRICAO");
    const int grupo = ds.field("GRUPO"), nome = ds.field("NOME_GRUPO");
    std::vector<int> campos, chave;
    for (int i = 1; i <= valores; ++i) campos.push_back(ds.field("VALOR" + std::to_string(i)));
    for (const auto& c : chaves) chave.push_back(ds.field(c));

    std::vector<Value> anterior;
    for (std::size_t i = 0; i < ds.recordCount(); ++i) {
        const std::size_t rec = ds.viewRecord(i);
        const auto& vs = ds.records()[rec].values;
        std::vector<Value> atual;
        for (int c : chave) atual.push_back(vs[static_cast<std::size_t>(c)]);
        // The first row opens a group. After that the whole key is compared, so in the expense
        // report a change of NOME_GRUPO alone also opens one. The group's grupo and nomeGrupo come
        // from its first row.
        if (r.grupos.empty() || atual != anterior) {
            GrupoRelatorio g;
            g.grupo = texto(ds, grupo, rec);
            g.nomeGrupo = texto(ds, nome, rec);
            g.totais.assign(campos.size(), 0.0);
            g.primeira = r.linhas.size();
            r.grupos.push_back(std::move(g));
            anterior = std::move(atual);
        }
        LinhaRelatorio l;
        l.codigo = texto(ds, codigo, rec);
        l.descricao = texto(ds, descricao, rec);
        GrupoRelatorio& g = r.grupos.back();
        for (std::size_t k = 0; k < campos.size(); ++k) {
            const Value& v = vs[static_cast<std::size_t>(campos[k])];
            // A null amount stays an empty optional in the row and adds nothing to the total, so a
            // column of nulls totals 0.
            if (v.isNull()) {
                l.valores.emplace_back();
            } else {
                l.valores.emplace_back(v.asDouble());
                g.totais[k] += v.asDouble();
            }
        }
        ++g.quantidade;
        r.linhas.push_back(std::move(l));
    }
    return r;
}

}  // namespace

RelatorioNaoImportado RelatorioNaoImportado::receita(const Dataset& cdsLog, int ano, std::string entidade) {
    RelatorioNaoImportado r = monta(cdsLog, 3, {"GRUPO"});
    r.tipo = Tipo::Receita;
    r.titulo = "Lista das Receitas que Não Foram Importadas para o SIOPE";
    r.entidade = std::move(entidade);
    r.tituloCodigo = "Código da Receita";
    r.tituloDescricao = "Descrição da Receita";
    const std::string y = std::to_string(ano), y1 = std::to_string(ano + 1);
    r.colunas = {{"Previsão Atualizada " + y, {}}, {"Receitas Realizadas " + y, {}}, {"Receitas Orçadas " + y1, {}}};
    return r;
}

RelatorioNaoImportado RelatorioNaoImportado::despesa(const Dataset& cdsDespLog, int ano, std::string entidade) {
    // The outer group (NOME_GRUPO) has no bands; its breaks also start a new inner group.
    RelatorioNaoImportado r = monta(cdsDespLog, 5, {"NOME_GRUPO", "GRUPO"});
    r.tipo = Tipo::Despesa;
    r.titulo = "Lista das Despesas que Não Foram Importadas para o SIOPE";
    r.entidade = std::move(entidade);
    r.tituloCodigo = "Código da Despesa";
    r.tituloDescricao = "Descrição da Receita";
    const std::string y = std::to_string(ano), y1 = std::to_string(ano + 1);
    r.colunas = {{"Dotacação Atualizada", y}, {"Desp. Empenhadas", y}, {"Desp. Liquidadas", y},
                 {"Desp. Pagas", y},          {"Despesa Orçadas", y1}};
    return r;
}

std::vector<RelatorioNaoImportado::Pagina> RelatorioNaoImportado::pagina(const Alturas& a) const {
    std::vector<Pagina> paginas(1);
    const double topo = a.cabecalhoPagina;
    // fim is the lowest y a band may reach; max keeps it at least topo when the footer is taller
    // than the page.
    const double fim = std::max(topo, a.pagina - a.rodape);
    double y = topo;
    auto novaPagina = [&] {
        paginas.emplace_back();
        y = topo;
    };
    // The 1e-9 lets a band that ends exactly on fim fit despite rounding in the summed heights.
    auto cabe = [&](double h) { return y + h <= fim + 1e-9; };
    for (std::size_t gi = 0; gi < grupos.size(); ++gi) {
        const GrupoRelatorio& g = grupos[gi];
        const double inteiro = a.cabecalhoGrupo + static_cast<double>(g.quantidade) * a.detalhe;
        const double minimo = a.cabecalhoGrupo + (g.quantidade ? a.detalhe : 0.0);
        const bool paginaVazia = paginas.back().empty();
        // An empty page always takes the group. Otherwise a new page starts when the whole group
        // would fit on an empty page but not here, or when not even the header and first row fit.
        // Example: pagina 100, page header and footer 10, group header 5, detail 4, y 60. A 10-row
        // group (45 high) moves. A 25-row group (105, more than the 80 usable) stays, since 69 <=
        // 90.
        if (!paginaVazia && ((!cabe(inteiro) && inteiro <= fim - topo) || !cabe(minimo))) novaPagina();
        paginas.back().push_back({Item::Tipo::CabecalhoGrupo, gi, y});
        y += a.cabecalhoGrupo;
        for (std::size_t k = 0; k < g.quantidade; ++k) {
            // A row goes to a new page when it does not fit, except right under its group header.
            // The header is never left alone at the foot of a page, so that one row may overrun
            // fim. In the example, the 25-row group puts 6 rows at y 65 to 85 before breaking.
            if (!cabe(a.detalhe) && !paginas.back().empty() &&
                paginas.back().back().tipo != Item::Tipo::CabecalhoGrupo)
                novaPagina();
            paginas.back().push_back({Item::Tipo::Detalhe, g.primeira + k, y});
            y += a.detalhe;
        }
    }
    return paginas;
}

}  // namespace kavi::generation
