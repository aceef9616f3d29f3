/*
 * Checks a generated row's amounts against the sign and stage rules, then turns the resulting
 * críticas into a semicolon CSV text, a count of distinct rows and two on-screen tables.
 * regrasQuebradas reads each amount's sign with SomaDecimal and compares stages with
 * comparaDecimal, so amounts are judged exactly as written. Each Critica carries its own Quebra
 * and amounts. csvCriticas renders one line per crítica through campoCsv and duasCasasDe.
 * tabelasCriticas only points at the críticas, so the vector passed in must outlive the tables.
 */
#include "generation/CriticasGeracao.h"

#include <set>
#include <utility>

#include "core/Cp1252.h"
#include "generation/SomaDecimal.h"

namespace kavi::generation {

namespace {

// Adds the text to an empty SomaDecimal and returns that sum's sign; regrasQuebradas compares the
// result with 1 or -1.
int sinal(std::string_view numero) {
    SomaDecimal s;
    s.soma(numero);
    return s.sinal();
}

// Takes the text by value so it can blank characters in place: a ';' in a description would shift
// every later column, and a CR or LF would split the record.
std::string campoCsv(std::string utf8) {
    for (char& c : utf8)
        if (c == ';' || c == '\r' || c == '\n') c = ' ';
    return cp1252::fromUtf8Lossy(utf8);
}

}  // namespace

std::string_view codigoRegra(Regra r) {
    switch (r) {
        case Regra::D1: return "D1";
        case Regra::D2: return "D2";
        case Regra::D3: return "D3";
        case Regra::D4: return "D4";
        case Regra::R1: return "R1";
        case Regra::R2: return "R2";
    }
    // Reached only for a value outside the listed enumerators, giving an empty code.
    return {};
}

std::string_view textoRegra(Regra r) {
    switch (r) {
        case Regra::D1: return "Valor negativo";
        case Regra::D2: return "Empenhado maior que a dotação atualizada";
        case Regra::D3: return "Liquidado maior que o empenhado";
        case Regra::D4: return "Pago maior que o liquidado";
        case Regra::R1: return "Receita com valor negativo";
        case Regra::R2: return "Dedução com valor positivo";
    }
    return {};
}

// Gives at most one sign Quebra and then, for expenses only, up to three stage Quebras. For
// example, the expense amounts {100, 120, 90, null, 5} give a single D2 flagging VALOR1 and
// VALOR2. D3 does not fire because 90 is not above 120, and D4 is skipped because VALOR4 is null.
std::vector<Quebra> regrasQuebradas(bool despesa, bool deducao, const std::array<std::optional<std::string_view>, 5>& v) {
    std::vector<Quebra> q;
    // The amounts of the wrong sign: below zero, or above it for a deduction.
    const std::size_t n = despesa ? 5 : 3;
    // The wrong sign is +1 for a revenue deduction and -1 otherwise, so a zero amount never breaks
    // a sign rule.
    const int errado = !despesa && deducao ? 1 : -1;
    // A single Quebra collects every wrong-signed amount: three negative values give one D1 with
    // three highlights, not three críticas.
    Quebra sinais{despesa ? Regra::D1 : deducao ? Regra::R2 : Regra::R1, {}};
    bool algum = false;
    for (std::size_t k = 0; k < n; ++k)
        if (v[k] && sinal(*v[k]) == errado) sinais.destaque[k] = algum = true;
    if (algum) q.push_back(sinais);
    if (!despesa) return q;
    // Each stage of the expense within the one before it; a null compares with nothing.
    const Regra etapas[] = {Regra::D2, Regra::D3, Regra::D4};
    // k runs from 1 to 3, pairing VALOR2 with VALOR1, VALOR3 with VALOR2 and VALOR4 with VALOR3;
    // VALOR5 takes part in no stage rule.
    for (std::size_t k = 1; k < 4; ++k) {
        if (v[k] && v[k - 1] && comparaDecimal(*v[k], *v[k - 1]) > 0) {
            Quebra e{etapas[k - 1], {}};
            e.destaque[k - 1] = e.destaque[k] = true;
            q.push_back(e);
        }
    }
    return q;
}

std::string csvCriticas(const std::vector<Critica>& criticas) {
    // The header ends in CR LF like every data line. A null amount leaves an empty field, so each
    // line keeps all twelve columns.
    std::string out = "ARQUIVO;PLANILHA;SUBFUNCAO;GRUPO;CODIGO;DESCRICAO;REGRA;VALOR1;VALOR2;VALOR3;VALOR4;VALOR5\r\n";
    for (const Critica& c : criticas) {
        out += campoCsv(c.arquivo) + ';' + campoCsv(c.planilha) + ';' + campoCsv(c.subfuncao) + ';' + campoCsv(c.grupo) +
               ';' + campoCsv(c.codigo) + ';' + campoCsv(c.descricao) + ';' + std::string(codigoRegra(c.quebra.regra));
        for (const auto& v : c.valores) {
            out += ';';
            if (v) out += duasCasasDe(*v);
        }
        out += "\r\n";
    }
    return out;
}

std::string duasCasasDe(std::string_view numero) {
    SomaDecimal s;
    s.soma(numero);
    return s.duasCasas();
}

// Keys on file and position because positions restart in each file. The string_views point into
// the críticas and are used only inside this call.
std::size_t linhasCriticadas(const std::vector<Critica>& criticas) {
    std::set<std::pair<std::string_view, std::size_t>> linhas;
    for (const Critica& c : criticas) linhas.emplace(c.arquivo, c.posicao);
    return linhas.size();
}

std::vector<TabelaCriticas> tabelasCriticas(const std::vector<Critica>& criticas, int ano) {
    // A year of 0 leaves every heading's year empty. Otherwise the budget column ("Orçado" or
    // "Orçada") is labelled with ano + 1 and the other columns with ano.
    const std::string y = ano ? std::to_string(ano) : std::string(), y1 = ano ? std::to_string(ano + 1) : std::string();
    std::vector<TabelaCriticas> t(2);
    t[0].titulo = "Despesas";
    t[0].despesa = true;
    t[0].colunas = {{"Dotação Atualizada", y}, {"Empenhado", y}, {"Liquidado", y}, {"Pago", y}, {"Orçado", y1}};
    t[1].titulo = "Receitas";
    t[1].colunas = {{"Previsão Atualizada", y}, {"Realizada", y}, {"Orçada", y1}};
    // Stores pointers to the caller's críticas, keeping their given order within each table.
    for (const Critica& c : criticas) t[c.despesa ? 0 : 1].linhas.push_back(&c);
    return t;
}

}  // namespace kavi::generation
