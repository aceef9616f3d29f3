#pragma once
// The choice of linked-resource groups that count as linked resources in the expense
// file. Stored in CADCLI.SIOPE_VINCULO of the current-year database as the group codes,
// three characters each, one after the other.
#include <string>
#include <vector>

#include "core/Interacao.h"
#include "db/Conexao.h"

namespace kavi::parameters {

struct ItemGrupo {
    std::string texto;  // VINGRUPO + " - " + VINGRUPONOME
    bool marcado = false;
    // The group code: the item's first three characters.
    std::string codigo() const { return texto.substr(0, 3); }
};

class GruposVinculo {
public:
    GruposVinculo(db::Conexao& conexao, Interacao& ui);

    // Lists the groups used by revenue records and checks the stored ones.
    void carregar();
    const std::vector<ItemGrupo>& itens() const { return itens_; }
    void marca(std::size_t item, bool marcado);

    // Stores the checked groups; with none checked the stored value stays as it was.
    // Tells the user it was saved. False, after a message naming the conflict, when
    // another station changed or holds the entity's row (waited for up to
    // Tempo_Espera_Bloqueio seconds); any other failure throws, rolled back.
    bool salvar();
    // Erases the stored choice (back to the default) and unchecks every item; false as
    // salvar, the items then staying as they are.
    bool apagar();

    // A stored value in pieces of three characters; a shorter tail is ignored.
    static std::vector<std::string> pedacos(const std::string& valor);

    static const char* const SQL_GRUPOS;
    static const char* const SQL_ESCOLHA;

private:
    bool grava(const Value& valor, const char* botao);

    db::Conexao& con_;
    Interacao& ui_;
    std::vector<ItemGrupo> itens_;
};

}  // namespace kavi::parameters
