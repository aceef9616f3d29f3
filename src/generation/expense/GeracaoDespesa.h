#pragma once
// The expense section of a generation run: the worksheet fillers, the expense import
// file they share, the text lines, the not-imported file and its report question. It
// works on the run (GeracaoAnual) for the databases, the status lines and the text file.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Dataset.h"
#include "generation/Dinheiro.h"

namespace kavi::generation {

class GeracaoAnual;

namespace despesa {

// The merge rule of every worksheet: into the matching import row (edited), or a new
// one (inserted, then `identifica` sets its identifying fields), each pair's import
// field receives the result value, or has it added when not null; a null result counts
// 0. Amounts are kept in whole cents. The row is posted.
struct Par {
    int campo;   // import field
    int coluna;  // result column
};
template <class Identifica>
void mescla(Dataset& csv, std::optional<std::size_t> linha, const Dataset& resultado, const std::vector<Par>& pares,
            Identifica&& identifica) {
    if (linha) {
        csv.moveTo(*linha);
        csv.edit();
    } else {
        csv.insert();
    }
    for (const Par& p : pares) {
        const Value& v = resultado.get(p.coluna);
        csv.set(p.campo, somaEmCentavos(csv.value(p.campo), v.isNull() ? Value(0.0) : v));
    }
    if (!linha) identifica(csv);
    csv.post();
}

// How the import file carries its state between the fillers' calls.
enum class ModoArquivo {
    Recarrega,  // every call loads the file, as written
    Memoria,    // the dataset stays in memory, put after each save in the state a load would give
};

class GeracaoDespesa {
public:
    explicit GeracaoDespesa(GeracaoAnual& run, ModoArquivo modo = ModoArquivo::Memoria);

    // The whole section (for GeracaoAnual::Ganchos::secaoDespesa).
    void executa();
    static void secao(GeracaoAnual& run) { GeracaoDespesa(run).executa(); }

    void CRIA_XML_DESPESA();
    void PREENCHE_DESPESA(const std::string& PREFIXO, const std::string& PLANILHA, std::optional<std::int64_t> EMPRESA,
                          const std::string& TIPO, const std::string& FUNCAO, const std::string& SUBFUNCAO,
                          const std::string& FILTRO_365);
    void VERIFICA_FUNDEB(const std::string& FUNCAO, const std::string& SUBFUNCAO, const std::string& FILTRO_EMPRESA,
                         const std::string& FILTRO_365_SQL, const std::string& PLANILHA, const std::string& PREFIXO);
    void PREENCHE_DESPESA_VICULADA(const std::string& PREFIXO, const std::string& PLANILHA,
                                   std::optional<std::int64_t> EMPRESA, const std::string& SQL_VINCULOS,
                                   const std::string& SUBFUNCAO, const std::string& SQL_OUTROS,
                                   const std::string& FILTRO_365);
    void PREENCHE_DESPESA_QSE_OP(const std::string& PREFIXO, const std::string& PLANILHA,
                                 std::optional<std::int64_t> EMPRESA, const std::string& VINCULOS,
                                 const std::string& SUBFUNCAO, const std::string& FILTRO_365);
    // The query's first column as a quoted list, on the current-year or next-year database.
    // Read once per section: the run reads one snapshot of each database, so a second
    // reading could only give the same list.
    std::string ListaEntreAspas(const std::string& sql, bool seguinte);
    // The group condition from the next-year CADCLI.SIOPE_VINCULO.
    std::string condicaoGruposSeguinte();

    // Called after every save of the import file (tests compare the two modes with it).
    std::function<void()> aoSalvar;

    // The import dataset as the last load or save left it (cdsGERAR_CSV).
    const Dataset& cdsGERAR_CSV() const { return csv_; }

    static const char* const ARQ_DESPESA;
    static const char* const ARQ_DEP_NAO;
    static const char* const NOME_GRUPO;

private:
    struct Identificacao {
        std::string prefixo, planilha;
        std::optional<std::string> subfuncao;  // nullopt: the result row's SUBFUNCAO
        bool comTipo = false;                  // TIPO from the result row
    };
    // The statements of one filler call, in the order it runs them, on each database.
    struct Consultas {
        std::vector<std::string> atual, seguinte;
        void junta(const Consultas& c) {
            atual.insert(atual.end(), c.atual.begin(), c.atual.end());
            seguinte.insert(seguinte.end(), c.seguinte.begin(), c.seguinte.end());
        }
    };
    Consultas consultasDespesa(std::optional<std::int64_t> EMPRESA, const std::string& TIPO, const std::string& FUNCAO,
                               const std::string& SUBFUNCAO, const std::string& FILTRO_365);
    Consultas consultasVinculada(std::optional<std::int64_t> EMPRESA, const std::string& SQL_VINCULOS,
                                 const std::string& SUBFUNCAO, const std::string& SQL_OUTROS,
                                 const std::string& FILTRO_365);
    Consultas consultasSalario(std::optional<std::int64_t> EMPRESA, const std::string& VINCULOS,
                               const std::string& SUBFUNCAO, const std::string& FILTRO_365);
    // A step's statements run ahead on each database's attachment (Conexao::antecipa),
    // while its worksheets are merged and saved.
    void antecipa(const Consultas& c);

    void passos();
    void linhasDespesa();
    // Merges every result row into the worksheet; `porTipo` also matches TIPO and
    // applies the FUNDEB "333" rule.
    void mesclaResultado(Dataset& resultado, const std::string& planilha,
                         const std::vector<std::pair<const char*, const char*>>& pares, const Identificacao& id,
                         bool porTipo);
    Dataset& carrega();
    void salva();
    int anoConfig() const;

    GeracaoAnual& run_;
    ModoArquivo modo_;
    std::string arquivo_;
    Dataset csv_;
    bool carregado_ = false;  // Memoria: csv_ holds the file
    std::map<std::pair<bool, std::string>, std::string> listas_;  // (next year, statement) -> list
};

}  // namespace despesa
}  // namespace kavi::generation
