/*
 * Builds the searchable list of template accounts and the upper-casing used to match descriptions.
 * The constructor copies each current record into a Conta, keeps an upper-cased copy of its
 * description and whether its CHAVE marks a title, then sorts by code. pesquisa rebuilds visiveis_
 * as indexes into that sorted list. Every row accessor, the cursor and the painting go through
 * those indexes, so a row number means a different account after each search.
 */
#include "relationship/ListaCodigos.h"

#include <algorithm>

#include "core/Cp1252.h"
#include "relationship/Relacionamento.h"

namespace kavi::relationship {

// Decodes one code point at a time and re-encodes it, so multi-byte letters stay valid UTF-8; e.g.
// "ção" gives "ÇÃO", since U+E7 minus 32 is U+C7.
std::string maiusculas(std::string_view utf8) {
    std::string r;
    r.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        std::size_t n = cp1252::decodeUtf8(utf8, i, c);
        if (n == 0) {  // not UTF-8: keep the byte
            r.push_back(utf8[i++]);
            continue;
        }
        if (c >= U'a' && c <= U'z') c -= 32;
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c -= 32;
        else if (c == 0xFF) c = 0x178;
        else if (c == 0x161 || c == 0x153 || c == 0x17E) c -= 1;  // š œ ž
        cp1252::appendUtf8(r, c);
        i += n;
    }
    return r;
}

namespace {
std::string textoDe(const Value& v) { return v.isNull() ? std::string() : (v.isText() ? v.text() : v.asText()); }
}  // namespace

ListaCodigos::ListaCodigos(const Dataset& modelo) {
    const int codigo = modelo.field("CODIGO");
    const int descricao = modelo.field("DESCRICAO");
    const int chave = modelo.field("CHAVE");
    for (std::size_t r : modelo.currentRecords()) {
        const auto& v = modelo.records()[r].values;
        Conta c;
        c.codigo = textoDe(v[static_cast<std::size_t>(codigo)]);
        c.descricao = textoDe(v[static_cast<std::size_t>(descricao)]);
        c.chave = textoDe(v[static_cast<std::size_t>(chave)]);
        c.descricaoMaiuscula = maiusculas(c.descricao);
        c.titulo = chaveDeTitulo(c.chave);
        contas_.push_back(std::move(c));
    }
    // stable_sort keeps accounts with equal codes in the dataset's order.
    std::stable_sort(contas_.begin(), contas_.end(), [](const Conta& a, const Conta& b) { return a.codigo < b.codigo; });
    pesquisa();
}

void ListaCodigos::defineCodigo(std::string texto) {
    codigo_ = std::move(texto);
    pesquisa();
}

void ListaCodigos::definePesquisa(std::string texto) { pesquisa_ = std::move(texto); }

void ListaCodigos::pesquisa() {
    visiveis_.clear();
    // Upper-casing both sides makes the description search ignore case, and the text is matched as
    // a plain substring.
    const std::string procurado = codigo_.empty() ? maiusculas(pesquisa_) : std::string();
    for (std::size_t i = 0; i < contas_.size(); ++i) {
        const Conta& c = contas_[i];
        bool passa = true;
        if (!codigo_.empty())
            passa = c.codigo.compare(0, codigo_.size(), codigo_) == 0;
        else if (!procurado.empty())
            passa = c.descricaoMaiuscula.find(procurado) != std::string::npos;
        if (passa) visiveis_.push_back(static_cast<std::uint32_t>(i));
    }
    // Every search puts the cursor on the first listed row, or none when nothing matches.
    atual_ = visiveis_.empty() ? std::nullopt : std::optional<std::size_t>(0);
}

void ListaCodigos::moveTo(std::size_t linha) {
    if (linha < visiveis_.size()) atual_ = linha;
}

bool ListaCodigos::duploClique(std::size_t linha, Interacao& ui) {
    if (linha >= visiveis_.size()) return false;
    moveTo(linha);
    // The cursor has already moved even when a title row is refused.
    if (ehTitulo(linha)) {
        ui.mensagem(texto::kAtencao, texto::kContaTitulo, Icone::Informacao);
        return false;
    }
    return true;
}

void ListaCodigos::ajuda(Interacao& ui) { ui.mensagem("ATENÇÃO", kAjuda, Icone::Informacao); }

PinturaCelula ListaCodigos::pinta(std::size_t linha, bool selecionada) const {
    // recNo counts from 1, so the first row takes the odd stripe.
    return pintaCelulaLista(linha + 1, ehTitulo(linha), selecionada);
}

}  // namespace kavi::relationship
