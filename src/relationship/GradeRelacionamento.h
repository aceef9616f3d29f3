#pragma once
// One grid of the relationship editor: the rows of one mode and year, the relation of
// each (CONTA_SIOPE) and the changes not yet saved. Rows are never added or removed;
// only CONTA_SIOPE changes. In expense mode the relation belongs to the economic
// category, so every row of one CATEC always holds the same code.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Dataset.h"
#include "db/Parametros.h"
#include "relationship/Relacionamento.h"

namespace kavi::relationship {

class GradeRelacionamento {
public:
    GradeRelacionamento(Modo modo, int pagina);

    // Takes the rows of a query result (fields by name), in the grid's order: revenue by
    // CODRE, deductions by CODRE_REF, expense as the query returned them. Drops every
    // pending change.
    void carrega(const Dataset& resultado);
    bool carregada() const { return carregada_; }

    Modo modo() const { return modo_; }
    int pagina() const { return pagina_; }
    const Dataset& dados() const { return dados_; }
    std::size_t linhas() const { return dados_.records().size(); }

    // Column values as the grid shows them (0 CONTA_SIOPE, 1 FICHA, 2 code, 3 description).
    const Value& valor(std::size_t linha, int coluna) const;
    const std::string& codigo(std::size_t linha) const;      // CODRE, CODRE_REF or CATEC
    const std::string& descricao(std::size_t linha) const;   // NOMRE or NOME
    std::string conta(std::size_t linha) const;              // "" when not related
    bool semConta(std::size_t linha) const { return conta(linha).empty(); }

    // Relates a row; an empty code clears it (NULL). In expense mode every row of the
    // row's category takes the code.
    void defineConta(std::size_t linha, const std::string& conta);

    // Rows whose code begins with the text, taken literally, in grid order.
    std::vector<std::size_t> comPrefixo(std::string_view prefixo) const;
    // Rows whose code equals the text exactly, in grid order.
    std::vector<std::size_t> comCodigo(std::string_view codigo) const;

    bool pendente(std::size_t linha) const { return alterada_[linha] != 0; }
    std::size_t pendentes() const { return pendentes_; }

    // The row of a database record: FICHA, with CODRE_REF for deductions or CATEC for
    // expense (empty chave: the first row of the FICHA).
    std::optional<std::size_t> localiza(std::int64_t ficha, std::string_view chave) const;

    // The view the window shows: every row, or those the filter keeps, in grid order.
    // The view is taken when the filter is set and stays as it is while codes change, so
    // a row just related does not jump away under the cursor; loading drops the filter.
    // Every action works on grid rows, so hidden rows are saved, picked and cleared as
    // on the whole grid.
    void filtra(const std::function<bool(std::size_t linha)>& mostra);
    void limpaFiltro();
    bool filtrada() const { return filtrada_; }
    std::size_t linhasVista() const { return filtrada_ ? vista_.size() : linhas(); }
    std::size_t linhaDaVista(std::size_t posicao) const { return filtrada_ ? vista_.at(posicao) : posicao; }
    // The view position of a row; without it, the next row in view (or the last).
    std::optional<std::size_t> posicaoNaVista(std::size_t linha) const;

    // One UPDATE per database row changed since loading: it sets only CONTA_SIOPE
    // (NULL for a cleared relation) of the row found by its key.
    struct Atualizacao {
        std::string sql;
        db::Parametros parametros;
        std::vector<std::size_t> linhas;  // grid rows that show this database row
    };
    std::vector<Atualizacao> atualizacoes() const;
    // After a commit: what the grid holds is what the database holds.
    void confirmaGravacao();

    // The grid's current row (the window's selection); 0 on an empty grid.
    std::size_t atual = 0;

private:
    void marca(std::size_t linha);
    std::size_t grupoDe(std::size_t linha) const { return grupo_.empty() ? linha : grupo_[linha]; }

    Modo modo_;
    int pagina_;
    bool carregada_ = false;
    bool filtrada_ = false;
    std::vector<std::uint32_t> vista_;
    Dataset dados_;
    int conta_ = 0, ficha_ = 1, codigo_ = 2, descricao_ = 3;
    std::vector<std::string> codigos_;        // the code column as text, for fast prefix tests
    std::vector<std::string> descricoes_;
    std::vector<std::uint32_t> porCodigo_;    // rows sorted by code bytes
    std::vector<std::string> originais_;      // CONTA_SIOPE as loaded ("" for NULL)
    std::vector<char> alterada_;
    std::size_t pendentes_ = 0;
    // Expense: the category of each row, and the rows of each category.
    std::vector<std::uint32_t> grupo_;
    std::vector<std::vector<std::uint32_t>> membros_;
};

}  // namespace kavi::relationship
