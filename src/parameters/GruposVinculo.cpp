/*
 * Lists the linked-resource groups from the revenue records and checks those whose three-character
 * code appears in CADCLI.SIOPE_VINCULO. salvar writes the checked codes back as one concatenated
 * value; apagar writes null. carregar must run first, because it builds the item list that marca
 * and salvar use. Both writes go through grava, which turns a conflict with another station into a
 * message and a false result.
 */
#include "parameters/GruposVinculo.h"

#include "core/Errors.h"
#include "db/Transacao.h"
#include "errors/TrataErroAtualizacao.h"

namespace kavi::parameters {

const char* const GruposVinculo::SQL_GRUPOS =
    "SELECT DISTINCT RECDIS.VINGRUPO, VINGRUPO.VINGRUPONOME FROM RECDIS INNER JOIN VINGRUPO ON "
    "VINGRUPO.VINGRUPO = RECDIS.VINGRUPO ORDER BY RECDIS.VINGRUPO";
// COALESCE turns a null stored value into empty text, so pedacos yields nothing and no item is
// checked.
const char* const GruposVinculo::SQL_ESCOLHA =
    "SELECT COALESCE(CADCLI.SIOPE_VINCULO,'') AS SIOPE_VINCULO FROM CADCLI";

GruposVinculo::GruposVinculo(db::Conexao& conexao, Interacao& ui) : con_(conexao), ui_(ui) {}

std::vector<std::string> GruposVinculo::pedacos(const std::string& valor) {
    std::vector<std::string> p;
    // "001002" gives "001" and "002"; "00100" gives "001" and drops "00"; a value shorter than
    // three characters gives no pieces.
    for (std::size_t i = 0; i + 3 <= valor.size(); i += 3) p.push_back(valor.substr(i, 3));
    return p;
}

void GruposVinculo::carregar() {
    itens_.clear();
    Dataset grupos = con_.query(SQL_GRUPOS);
    for (bool ok = grupos.first(); ok; ok = grupos.next())
        itens_.push_back({grupos.get("VINGRUPO").asText() + " - " + grupos.get("VINGRUPONOME").asText(), false});

    Dataset escolha = con_.query(SQL_ESCOLHA);
    // With no CADCLI row the groups are listed but none is checked.
    if (!escolha.first()) return;
    const std::string valor = escolha.get("SIOPE_VINCULO").asText();
    // A stored code that matches no listed group is ignored.
    for (const std::string& g : pedacos(valor))
        for (ItemGrupo& item : itens_)
            if (item.codigo() == g) item.marcado = true;
}

void GruposVinculo::marca(std::size_t item, bool marcado) { itens_.at(item).marcado = marcado; }

namespace {

// The choice is one value of the entity's row: another station saving or erasing it at
// the same time is an everyday event, told in Portuguese, not the server's text.
std::string mensagemConflito(const char* botao) {
    return std::string("Outra estação alterou ao mesmo tempo a escolha dos grupos de vínculos da entidade (tabela "
                       "CADCLI), e a gravação foi recusada.\r\r"
                       "Nada foi gravado; os itens continuam marcados como estão na janela.\r\r"
                       "Se a outra estação ainda estiver gravando, espere que ela termine.\r"
                       "Para gravar a escolha desta estação por cima da outra, clique em \"") +
           botao + "\" novamente.\rPara ver o que a outra estação gravou, feche e abra a janela.";
}

}  // namespace

bool GruposVinculo::grava(const Value& valor, const char* botao) {
    bool conflito = false;
    db::gravaComEspera(con_, ui_, [&](db::Transacao& transacao) {
        conflito = false;
        try {
            // The statement has no WHERE, so every CADCLI row receives the value.
            con_.execute("UPDATE CADCLI SET SIOPE_VINCULO = ?", {valor});
            transacao.commit();
        } catch (const DatabaseError& e) {
            // Any error that is not a conflict between stations leaves grava by rethrowing.
            if (!errors::ConflitoEntreEstacoes(e.what())) throw;  // rolled back on the way out
            conflito = true;
            transacao.rollback();
        }
    });
    // The message is shown only after gravaComEspera returns, when the transaction has ended.
    if (conflito) ui_.mensagem("Atenção", mensagemConflito(botao), Icone::Aviso);
    return !conflito;
}

bool GruposVinculo::salvar() {
    std::string valor;
    for (const ItemGrupo& item : itens_)
        if (item.marcado) valor += item.codigo();
    // Bound, never pasted into the statement: a group name read from the database
    // cannot change what the UPDATE does.
    if (!valor.empty() && !grava(Value(valor), "Salvar")) return false;
    // The success message also appears when nothing was checked and nothing was written.
    ui_.mensagem("Atenção", "Parâmetros Salvos Com Sucesso!", Icone::Informacao);
    return true;
}

bool GruposVinculo::apagar() {
    // A null Value erases the choice; the items are unchecked only after the write succeeds.
    if (!grava(Value(), "Apagar Itens Selecionados")) return false;
    for (ItemGrupo& item : itens_) item.marcado = false;
    return true;
}

}  // namespace kavi::parameters
