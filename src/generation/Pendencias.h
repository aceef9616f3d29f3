#pragma once
// The records behind the generation run's seven checks: for each check, one row per row
// its count query counts, so the person sees what to relate or classify instead of a
// bare count. The listing queries keep the count queries' joins and conditions word for
// word; only the selected columns differ.
#include <cstdint>
#include <string>
#include <vector>

namespace kavi::db {
class Tdm;
}

namespace kavi::generation {

struct Pendencia {
    int verificacao = 0;    // 1..7, the check's place in the run
    int exercicio = 0;      // financial year of the database the row is in
    std::string tipo;       // "RECEITA", "DESPESA", "DEDUCAO", "INFANTIL"
    std::int64_t ficha = 0; // RECDIS / RECORC_DEDUCOES / DESDIS record
    std::string chave;      // CODRE_REF (deductions), CATEC (categories), else empty
    std::string codigo;     // CODRE, the deduction's CODRE, CATEC or CFPRO
    std::string descricao;
};

namespace pendencias {

inline constexpr int kVerificacoes = 7;
inline constexpr int kInfantil = 7;  // the early-childhood classification

// The next-year database is the one checked by 2, 4 and 6.
inline bool seguinte(int verificacao) { return verificacao == 2 || verificacao == 4 || verificacao == 6; }
const char* tipo(int verificacao);
// What the check is about, for the window's group headings and the terminal.
const char* titulo(int verificacao);
// The listing query of a check: the count query's text from its FROM on, with the
// columns FICHA, CHAVE (deductions and categories only), CODIGO, DESCRICAO.
std::string consulta(int verificacao);

// The pending rows of the checks from 1 to ateVerificacao, ordered by check, FICHA, CHAVE
// (then code and description, so equal keys keep one order). The next-year checks are
// left out when the next-year database cannot be found.
std::vector<Pendencia> lista(db::Tdm& dm, int ateVerificacao = kVerificacoes);
// The same, with the current year and whether the next-year database was there. The year
// is CADCLI.MEXER, refused as the run refuses it (ConversionError) when it is no number.
struct Listagem {
    int ano = 0;
    bool seguinte = false;
    std::vector<Pendencia> linhas;
};
Listagem listagem(db::Tdm& dm, int ateVerificacao = kVerificacoes);
// The checks up to ateVerificacao that could not be made, and why in words for the person
// (empty when all were made). Their records are missing from the list.
std::vector<int> naoFeitas(const Listagem& l, int ateVerificacao = kVerificacoes);
std::string motivoNaoFeitas(const Listagem& l, int ateVerificacao = kVerificacoes);

// How many rows each check has (index 0 is check 1).
std::vector<std::size_t> contagens(const std::vector<Pendencia>& p);

// The file of kavi-siope-gerar --pendencias: Windows-1252, CR LF, ";" separated, a header
// line, then one line per row. ';' and line breaks inside a field become a blank.
inline constexpr const char* kCabecalho = "VERIFICACAO;EXERCICIO;TIPO;FICHA;CHAVE;CODIGO;DESCRICAO";
std::string linha(const Pendencia& p);  // UTF-8, without its line end
std::string arquivo(const std::vector<Pendencia>& p);
void grava(const std::string& caminho, const std::vector<Pendencia>& p);

}  // namespace pendencias

}  // namespace kavi::generation
