#pragma once
// The statements of the expense worksheets, built by concatenation from fixed texts and
// the call's arguments, and the call tables of the expense section as data. Pure: no
// database, no files.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kavi::generation::despesa {

// One-column revenue queries of linked-resource codes.
extern const char* const SQL_RECEITA_VINCULADA;  // exclusion list of the worksheet filler
extern const char* const SQL_OUTRAS_RECEITAS;    // second pass: inclusion
extern const char* const SQL_EXCLUSAO_SEGUNDA;   // second pass: exclusion
extern const char* const SQL_SALARIO_EDUCACAO;   // education-salary revenues
// The chosen linked-resource groups (next-year CADCLI).
extern const char* const SQL_SIOPE_VINCULO;

// The values of a one-column result as a quoted list: 'a','b'; '' for none. A quote
// inside a value is doubled, so no value can end the literal early.
std::string listaEntreAspas(const std::vector<std::string>& valores);

// " AND (D.EMPRESA = 2) " (alias 'D') or " AND (O.EMPRESA = 2) " (alias 'O'); empty for
// all entities.
std::string condicaoEmpresa(std::optional<std::int64_t> empresa, char alias);
// " AND (D.EDCRECHE = 'S')"; empty without a mark column.
std::string condicaoMarca(const std::string& filtro365);

// Own-resources and FUNDEB worksheets.
std::string sqlDespesaAtual(int ano, const std::string& tipo, const std::string& funcao, const std::string& subfuncao,
                            const std::string& condEmpresa, const std::string& condMarca, const std::string& listaA);
std::string sqlDespesaSeguinte(const std::string& tipo, const std::string& funcao, const std::string& subfuncao,
                               const std::string& listaS, const std::string& condEmpresaSeg, const std::string& condMarca);
// The FUNDEB completion's query of one record type ("FO" or "FM").
std::string sqlFundeb(int ano, const std::string& tipo, const std::string& funcao, const std::string& subfuncao,
                      const std::string& filtroEmpresa, const std::string& filtro365Sql);

// Linked-resource worksheets. The group condition from the stored SIOPE_VINCULO: one
// alternative per whole group of three characters; a value without a whole group
// gives the default (groups beginning with "2").
std::string condicaoGrupos(const std::string& siopeVinculo);
// The first-pass inclusion query: the linked-resource revenue query with its
// alternatives in parentheses, so that the group condition binds to all of them.
std::string sqlInclusao(const std::string& condicaoGrupos);
// "AND ((D.VINGRUPO||D.VINCODIGO) NOT IN(" + lista + "))"
std::string exclusaoVinculada(const std::string& lista);
std::string sqlVinculadaAtual(int ano, const std::string& subfuncao, const std::string& listaVinculos,
                              const std::string& exclusao, const std::string& condEmpresa, const std::string& condMarca);
std::string sqlVinculadaSeguinte(const std::string& subfuncao, const std::string& listaVinculos, const std::string& exclusao,
                                 const std::string& condEmpresaSeg, const std::string& condMarca);

// Education-salary worksheet.
std::string sqlSalarioAtual(int ano, const std::string& subfuncao, const std::string& condEmpresa,
                            const std::string& condMarca, const std::string& lista);
std::string sqlSalarioSeguinte(const std::string& lista, const std::string& condEmpresaSeg, const std::string& subfuncao,
                               const std::string& condMarca);

// --- call tables; an empty filtro365 is no mark
inline constexpr const char* TIPOS_FUNDEB = "'FM','FO'";

struct ChamadaPropria {
    const char* planilha;
    const char* subfuncao;
    const char* tipo;
    const char* filtro365;
};
extern const std::array<ChamadaPropria, 20> CHAMADAS_PROPRIAS;

struct ChamadaFundeb {
    const char* planilha;
    const char* subfuncao;
    const char* filtro365;
};
extern const std::array<ChamadaFundeb, 5> CHAMADAS_FUNDEB;

struct ChamadaVinculada {
    const char* planilha;
    const char* subfuncao;
    const char* filtro365;
    bool segundaPassagem;  // other-revenue inclusion with the second-pass exclusion
};
extern const std::array<ChamadaVinculada, 12> CHAMADAS_VINCULADAS;

struct ChamadaSalario {
    const char* subfuncao;
    const char* filtro365;
};
inline constexpr const char* PLANILHA_SALARIO = "218";
extern const std::array<ChamadaSalario, 5> CHAMADAS_SALARIO;

}  // namespace kavi::generation::despesa
