#include "parameters/GruposVinculo.h"

namespace kavi::parameters {

const char* const GruposVinculo::SQL_GRUPOS =
    "SELECT DISTINCT RECDIS.VINGRUPO, VINGRUPO.VINGRUPONOME FROM RECDIS INNER JOIN VINGRUPO ON "
    "VINGRUPO.VINGRUPO = RECDIS.VINGRUPO ORDER BY RECDIS.VINGRUPO";
const char* const GruposVinculo::SQL_ESCOLHA =
    "SELECT COALESCE(CADCLI.SIOPE_VINCULO,'') AS SIOPE_VINCULO FROM CADCLI";

GruposVinculo::GruposVinculo(db::Conexao& conexao, Interacao& ui) : con_(conexao), ui_(ui) {}

std::vector<std::string> GruposVinculo::pedacos(const std::string& valor) {
    std::vector<std::string> p;
    for (std::size_t i = 0; i + 3 <= valor.size(); i += 3) p.push_back(valor.substr(i, 3));
    return p;
}

void GruposVinculo::carregar() {
    itens_.clear();
    Dataset grupos = con_.query(SQL_GRUPOS);
    for (bool ok = grupos.first(); ok; ok = grupos.next())
        itens_.push_back({grupos.get("VINGRUPO").asText() + " - " + grupos.get("VINGRUPONOME").asText(), false});

    Dataset escolha = con_.query(SQL_ESCOLHA);
    if (!escolha.first()) return;
    const std::string valor = escolha.get("SIOPE_VINCULO").asText();
    for (const std::string& g : pedacos(valor))
        for (ItemGrupo& item : itens_)
            if (item.codigo() == g) item.marcado = true;
}

void GruposVinculo::marca(std::size_t item, bool marcado) { itens_.at(item).marcado = marcado; }

void GruposVinculo::salvar() {
    std::string valor;
    for (const ItemGrupo& item : itens_)
        if (item.marcado) valor += item.codigo();
    // Bound, never pasted into the statement: a group name read from the database
    // cannot change what the UPDATE does.
    if (!valor.empty()) con_.execute("UPDATE CADCLI SET SIOPE_VINCULO = ?", {Value(valor)});
    ui_.mensagem("Atenção", "Parâmetros Salvos Com Sucesso!", Icone::Informacao);
}

void GruposVinculo::apagar() {
    con_.execute("UPDATE CADCLI SET SIOPE_VINCULO = NULL");
    for (ItemGrupo& item : itens_) item.marcado = false;
}

}  // namespace kavi::parameters
