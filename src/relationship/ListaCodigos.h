#pragma once
// The lookup list of SIOPE codes (TFLista): the year template, searched by code prefix
// or by a word of the description, from which the user picks one account. What the user
// types is plain text: an apostrophe, "%" or "_" is just a character.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Dataset.h"
#include "core/Interacao.h"
#include "relationship/Pintura.h"

namespace kavi::relationship {

// Upper case for the letters of Windows-1252, accented ones included ("ç" -> "Ç").
std::string maiusculas(std::string_view utf8);

class ListaCodigos {
public:
    // The template as loaded (cdsDados). Throws DatasetError when CODIGO, DESCRICAO or
    // CHAVE is missing.
    explicit ListaCodigos(const Dataset& modelo);

    std::string titulo;  // pNome
    std::string status;  // lblStatus

    // edCodigo: a change searches at once.
    void defineCodigo(std::string texto);
    // edPesquisa: used by the next search.
    void definePesquisa(std::string texto);
    const std::string& textoCodigo() const { return codigo_; }
    const std::string& textoPesquisa() const { return pesquisa_; }
    // BitPesquisarClick: the code box wins while it holds text; both empty lists everything.
    void pesquisa();

    // The listed rows, ordered by CODIGO.
    std::size_t linhas() const { return visiveis_.size(); }
    const std::string& codigo(std::size_t linha) const { return linha_(linha).codigo; }
    const std::string& descricao(std::size_t linha) const { return linha_(linha).descricao; }
    const std::string& chave(std::size_t linha) const { return linha_(linha).chave; }
    bool ehTitulo(std::size_t linha) const { return linha_(linha).titulo; }

    // The current row; none while the list is empty.
    std::optional<std::size_t> atual() const { return atual_; }
    void moveTo(std::size_t linha);
    // What the caller reads after OK: "" when the list is empty.
    std::string codigoAtual() const { return atual_ ? codigo(*atual_) : std::string(); }
    std::string chaveAtual() const { return atual_ ? chave(*atual_) : std::string(); }

    // A double-click on a row: true when it closes the list with OK; a title row shows
    // the refusal and keeps the list open.
    bool duploClique(std::size_t linha, Interacao& ui);
    // spHelpClick.
    static void ajuda(Interacao& ui);

    PinturaCelula pinta(std::size_t linha, bool selecionada) const;

    static constexpr const char* kAjuda =
        "Atulize o Arquivo XML, faça o Download do Módulo:\r\rArquivos Auxiliares (Quadrel)\r\rInstale o Aplicativo ";

private:
    struct Conta {
        std::string codigo, descricao, chave;
        std::string descricaoMaiuscula;
        bool titulo = false;
    };
    const Conta& linha_(std::size_t linha) const { return contas_.at(visiveis_.at(linha)); }

    std::vector<Conta> contas_;            // ordered by CODIGO
    std::vector<std::uint32_t> visiveis_;  // indexes into contas_
    std::string codigo_, pesquisa_;
    std::optional<std::size_t> atual_;
};

}  // namespace kavi::relationship
