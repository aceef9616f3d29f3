#pragma once
// "Críticas": the rows of the generated files that break a rule every public budget
// obeys, found before SIOPE or the audit court finds them. The rules read the amounts as
// written in the file and compare them exactly (comparaDecimal); a null amount breaks
// nothing. The summary's reading of the files finds them (ResumoGeracao).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavi::generation {

enum class Regra : std::uint8_t {
    D1,  // "Valor negativo": an expense amount below zero
    D2,  // committed above the updated appropriation (VALOR2 > VALOR1)
    D3,  // liquidated above committed (VALOR3 > VALOR2)
    D4,  // paid above liquidated (VALOR4 > VALOR3)
    R1,  // a revenue outside group 9 below zero (VALOR1..VALOR3)
    R2,  // a deduction (group 9) above zero (VALOR1..VALOR3)
};
std::string_view codigoRegra(Regra r);  // "D1"
std::string_view textoRegra(Regra r);   // "Valor negativo"

// A rule a row breaks, and the amounts (VALOR1..VALOR5) it looked at to say so: the two
// compared, or those of the wrong sign.
struct Quebra {
    Regra regra = Regra::D1;
    std::array<bool, 5> destaque{};
};

// The rules a row breaks, in rule order. valores: the row's amounts as written, nullopt
// for a null (or a value the file does not define). deducao: a revenue row of group 9.
// Throws ConversionError for an amount that is not a number.
std::vector<Quebra> regrasQuebradas(bool despesa, bool deducao, const std::array<std::optional<std::string_view>, 5>& valores);

// One row and one rule it breaks.
struct Critica {
    std::string arquivo;  // "IMPORTAR_DESPESA_SIOPE.XML"
    bool despesa = false, importado = false;
    std::size_t posicao = 0;  // the row's place among the file's rows (0-based, as the file orders them)
    std::string planilha, subfuncao, grupo, codigo, descricao;  // keys that do not apply are empty
    Quebra quebra;
    std::array<std::optional<std::string>, 5> valores;  // as written; nullopt: null or not applicable
};

// One line per row and rule, in the order given: Windows-1252, CR LF, ";", header
// ARQUIVO;PLANILHA;SUBFUNCAO;GRUPO;CODIGO;DESCRICAO;REGRA;VALOR1;...;VALOR5; amounts
// rounded to two decimals with "." (halves away from zero), a null empty.
std::string csvCriticas(const std::vector<Critica>& criticas);

// An amount as written, rounded to two decimals with "." (halves away from zero).
std::string duasCasasDe(std::string_view numero);

// Distinct rows among the críticas (a row breaking two rules counts once).
std::size_t linhasCriticadas(const std::vector<Critica>& criticas);

// The críticas as the window and the printed report show them: expense rows (the two
// expense files) and revenue rows, each under the summary's amount headings.
struct TabelaCriticas {
    std::string titulo;  // "Despesas" / "Receitas"
    bool despesa = false;
    std::vector<std::pair<std::string, std::string>> colunas;  // amount headings: title and year
    std::vector<const Critica*> linhas;
};
// Expense first, as the files' names order them; ano labels the columns (0: no year).
std::vector<TabelaCriticas> tabelasCriticas(const std::vector<Critica>& criticas, int ano);

}  // namespace kavi::generation
