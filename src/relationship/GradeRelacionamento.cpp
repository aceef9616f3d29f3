/*
 * Keeps one year page of one mode as an editable grid: a private dataset copy of the query result,
 * with cached code, description and as-loaded account per row. A code-sorted row index serves
 * prefix and exact lookups, and in expense mode rows sharing a category, trailing blanks ignored,
 * form groups that change together. carrega must run first, since it rebuilds all of this and
 * drops pending changes. defineConta edits the dataset and marca keeps a pending count against the
 * as-loaded values. atualizacoes turns changed rows into UPDATE statements, and confirmaGravacao
 * adopts the current values once they are saved.
 */
#include "relationship/GradeRelacionamento.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace kavi::relationship {

namespace {
std::string_view semBrancosFinais(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}
// Null reads as an empty string, so a null account and a blank one both mean no account.
std::string textoDe(const Value& v) { return v.isNull() ? std::string() : (v.isText() ? v.text() : v.asText()); }
}  // namespace

GradeRelacionamento::GradeRelacionamento(Modo modo, int pagina)
    : modo_(modo), pagina_(pagina), dados_(camposGrade(modo, pagina)) {
    // Indexed by the numeric value of modo, so the array follows the order in which Modo is
    // declared; the next-year page adds "_S".
    static const char* const nomes[] = {"cdsRECEITA", "cdsDEDUZ", "cdsDESPESA"};
    dados_.setName(std::string(nomes[static_cast<int>(modo)]) + (pagina == kPaginaSeguinte ? "_S" : ""));
}

void GradeRelacionamento::carrega(const Dataset& resultado) {
    const std::vector<Field> campos = camposGrade(modo_, pagina_);
    std::vector<int> origem;
    // origem maps each grid column to its column in the query result, looked up by field name.
    for (const Field& f : campos) origem.push_back(resultado.field(f.name));

    const std::vector<std::size_t> registros = resultado.currentRecords();
    std::vector<Record> linhas;
    linhas.reserve(registros.size());
    for (std::size_t r : registros) {
        Record novo;
        for (int o : origem) novo.values.push_back(resultado.records()[r].values[static_cast<std::size_t>(o)]);
        linhas.push_back(std::move(novo));
    }
    if (modo_ != Modo::Despesa) {
        // Client-side order by the code's bytes, whatever the database's collation did.
        std::stable_sort(linhas.begin(), linhas.end(), [](const Record& a, const Record& b) {
            // Column 2 holds the code; the stable sort keeps the database's order among equal
            // codes.
            return textoDe(a.values[2]) < textoDe(b.values[2]);
        });
    }

    const std::string nome = dados_.name();
    // The dataset is rebuilt under its old name, so the name survives each reload.
    dados_ = Dataset(campos, nome);
    dados_.reserveRecords(linhas.size());
    for (Record& r : linhas) dados_.appendRecord(std::move(r));
    dados_.first();

    const std::size_t n = linhas.size();
    codigos_.assign(n, {});
    descricoes_.assign(n, {});
    originais_.assign(n, {});
    for (std::size_t i = 0; i < n; ++i) {
        const auto& v = dados_.records()[i].values;
        codigos_[i] = textoDe(v[static_cast<std::size_t>(codigo_)]);
        descricoes_[i] = textoDe(v[static_cast<std::size_t>(descricao_)]);
        // originais_ is what marca compares against to decide whether a row is pending.
        originais_[i] = textoDe(v[static_cast<std::size_t>(conta_)]);
    }
    porCodigo_.resize(n);
    // porCodigo_ holds row numbers sorted by code, which comPrefixo binary-searches.
    std::iota(porCodigo_.begin(), porCodigo_.end(), 0u);
    std::stable_sort(porCodigo_.begin(), porCodigo_.end(),
                     [this](std::uint32_t a, std::uint32_t b) { return codigos_[a] < codigos_[b]; });

    grupo_.clear();
    membros_.clear();
    if (modo_ == Modo::Despesa) {
        // The database compares CATEC ignoring trailing blanks (fixed-width next-year values).
        std::unordered_map<std::string_view, std::uint32_t> grupos;
        grupo_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            // The keys are views into codigos_, which stays unchanged while the map lives; "3390 "
            // and "3390" fall into one group.
            auto [it, novo] = grupos.try_emplace(semBrancosFinais(codigos_[i]), static_cast<std::uint32_t>(membros_.size()));
            if (novo) membros_.emplace_back();
            grupo_[i] = it->second;
            membros_[it->second].push_back(static_cast<std::uint32_t>(i));
        }
    }
    // Reloading discards every pending change and leaves the grid unfiltered.
    alterada_.assign(n, 0);
    pendentes_ = 0;
    atual = 0;
    carregada_ = true;
    limpaFiltro();
}

std::optional<std::size_t> GradeRelacionamento::localiza(std::int64_t ficha, std::string_view chave) const {
    const std::string_view procurada = semBrancosFinais(chave);
    for (std::size_t l = 0; l < linhas(); ++l) {
        const Value& f = valor(l, ficha_);
        if (f.isNull() || f.asInt() != ficha) continue;
        // The first row with that FICHA wins; in revenue mode, or with an empty key, the code is
        // not compared.
        if (modo_ == Modo::Receita || procurada.empty() || semBrancosFinais(codigos_[l]) == procurada) return l;
    }
    return std::nullopt;
}

void GradeRelacionamento::filtra(const std::function<bool(std::size_t)>& mostra) {
    vista_.clear();
    for (std::size_t l = 0; l < linhas(); ++l)
        if (mostra(l)) vista_.push_back(static_cast<std::uint32_t>(l));
    filtrada_ = true;
}

void GradeRelacionamento::limpaFiltro() {
    filtrada_ = false;
    vista_.clear();
}

std::optional<std::size_t> GradeRelacionamento::posicaoNaVista(std::size_t linha) const {
    if (!filtrada_) return linha < linhas() ? std::optional<std::size_t>(linha) : std::nullopt;
    if (vista_.empty()) return std::nullopt;
    const auto it = std::lower_bound(vista_.begin(), vista_.end(), linha);
    // A hidden row maps to the next shown row, or past the end to the last: with vista {2,5,9},
    // row 6 gives position 2, and so does row 10.
    if (it == vista_.end()) return vista_.size() - 1;
    return static_cast<std::size_t>(it - vista_.begin());
}

const Value& GradeRelacionamento::valor(std::size_t linha, int coluna) const {
    return dados_.records().at(linha).values.at(static_cast<std::size_t>(coluna));
}

const std::string& GradeRelacionamento::codigo(std::size_t linha) const { return codigos_.at(linha); }
const std::string& GradeRelacionamento::descricao(std::size_t linha) const { return descricoes_.at(linha); }

std::string GradeRelacionamento::conta(std::size_t linha) const { return textoDe(valor(linha, conta_)); }

void GradeRelacionamento::marca(std::size_t linha) {
    // The count changes only when a row's changed flag flips: original "A", set "B" adds 1, "C"
    // keeps it, and back to "A" subtracts 1.
    const bool difere = conta(linha) != originais_[linha];
    if (difere != (alterada_[linha] != 0)) {
        alterada_[linha] = difere ? 1 : 0;
        pendentes_ = difere ? pendentes_ + 1 : pendentes_ - 1;
    }
}

void GradeRelacionamento::defineConta(std::size_t linha, const std::string& conta) {
    // A row number beyond the grid is ignored.
    if (linha >= linhas()) return;
    auto muda = [&](std::size_t l) {
        dados_.moveTo(l);
        dados_.edit();
        // An empty account is stored as null, which textoDe reads back as empty.
        dados_.set(conta_, conta.empty() ? Value() : Value(conta));
        dados_.post();
        marca(l);
    };
    if (modo_ == Modo::Despesa) {
        // In expense mode every row of the category takes the same account.
        for (std::uint32_t l : membros_[grupo_[linha]]) muda(l);
    } else {
        muda(linha);
    }
}

std::vector<std::size_t> GradeRelacionamento::comPrefixo(std::string_view prefixo) const {
    auto menor = [this](std::uint32_t a, std::string_view p) { return std::string_view(codigos_[a]) < p; };
    auto it = std::lower_bound(porCodigo_.begin(), porCodigo_.end(), prefixo, menor);
    std::vector<std::size_t> r;
    // Codes with the prefix sit together in sorted order, starting at the first code not below it;
    // the result is then put back into grid order.
    for (; it != porCodigo_.end() && std::string_view(codigos_[*it]).substr(0, prefixo.size()) == prefixo; ++it)
        r.push_back(*it);
    std::sort(r.begin(), r.end());
    return r;
}

std::vector<std::size_t> GradeRelacionamento::comCodigo(std::string_view codigo) const {
    std::vector<std::size_t> r = comPrefixo(codigo);
    // An exact match is a prefix match of the same length.
    std::erase_if(r, [&](std::size_t l) { return codigos_[l].size() != codigo.size(); });
    return r;
}

std::vector<GradeRelacionamento::Atualizacao> GradeRelacionamento::atualizacoes() const {
    std::vector<Atualizacao> r;
    auto contaValor = [this](std::size_t l) {
        std::string c = conta(l);
        return c.empty() ? Value() : Value(std::move(c));
    };
    if (modo_ == Modo::Despesa) {
        for (const auto& membros : membros_) {
            const std::size_t l = membros.front();
            // Only the group's first row is checked; a single UPDATE keyed by the trimmed CATEC
            // covers the whole category, and linhas lists all of its rows.
            if (!alterada_[l]) continue;
            Atualizacao a{"UPDATE TABCATEC SET CONTA_SIOPE = ? WHERE CATEC = ?", {}, {}};
            a.parametros = db::Parametros{contaValor(l), Value(std::string(semBrancosFinais(codigos_[l])))};
            a.linhas.assign(membros.begin(), membros.end());
            r.push_back(std::move(a));
        }
        return r;
    }
    for (std::size_t l = 0; l < linhas(); ++l) {
        if (!alterada_[l]) continue;
        const Value& ficha = valor(l, ficha_);
        // Revenue rows are keyed by FICHA alone; deduction rows also pass their code as CODRE_REF.
        if (modo_ == Modo::Receita)
            r.push_back({"UPDATE RECDIS SET CONTA_SIOPE = ? WHERE FICHA = ?", db::Parametros{contaValor(l), ficha}, {l}});
        else
            r.push_back({"UPDATE RECORC_DEDUCOES SET CONTA_SIOPE = ? WHERE FICHA = ? AND CODRE_REF = ?",
                         db::Parametros{contaValor(l), ficha, valor(l, codigo_)}, {l}});
    }
    return r;
}

void GradeRelacionamento::confirmaGravacao() {
    // Called after a committed save: current accounts become the originals, so nothing stays
    // pending.
    for (std::size_t l = 0; l < linhas(); ++l) originais_[l] = conta(l);
    std::fill(alterada_.begin(), alterada_.end(), 0);
    pendentes_ = 0;
}

}  // namespace kavi::relationship
