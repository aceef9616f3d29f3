#pragma once
// What the three relationship modes have in common: their record sets, where each
// stores its relation, the texts the windows show and the candidate queries of the
// automatic relationship.
#include <string>
#include <vector>

#include "core/Dataset.h"

namespace kavi::relationship {

enum class Modo { Receita, Deducao, Despesa };

// Year pages of a mode: 0 the current financial year (Conexao), 1 the next (ConexaoSeg).
inline constexpr int kPaginaAtual = 0;
inline constexpr int kPaginaSeguinte = 1;

namespace sql {
extern const char* const RECEITA;  // sqlRECEITA, sqlRECEITA_S
extern const char* const DEDUZ;    // sqlDEDUZ, sqlDEDUZ_S
extern const char* const DESPESA;  // sqlDESPESA, sqlDESPESA_S (:DATAINI, :DATAFIM)

// Candidates of the automatic relationship for the year of the database queried.
std::string candidatosReceita(int ano, bool seguinte);
std::string candidatosDespesa(int ano);
}  // namespace sql

// The client dataset's fields of a mode's grid (cdsRECEITA, cdsDEDUZ, cdsDESPESA and
// their next-year twins).
std::vector<Field> camposGrade(Modo modo, int pagina);

// The column that names a row's accounting code: CODRE, CODRE_REF or CATEC.
const char* campoCodigo(Modo modo);
// NOMRE or NOME.
const char* campoDescricao(Modo modo);

std::string tituloJanela(Modo modo);        // lblTitulo
bool botoesArquivoVisiveis(Modo modo);      // BitRelacionar, BntExportar, BntImportar

// The texts of the window and its messages.
namespace texto {
inline constexpr const char* kAtencao = "Atenção";
inline constexpr const char* kLegendaJanela = "(KAVI - SIOPE)";
inline constexpr const char* kModeloAusente =
    "Quadrel está desatualizado! Atualize o Modulo \"Definição das Tabelas\"!\rO seguinte erro ocorreu: Arquivo "
    "XML não Encontrado";
inline constexpr const char* kContaTitulo = "A Conta Relacionada Não Pode Ser Título!";
inline constexpr const char* kContaNaoDeducao = "A Conta Relacionada Não é um Conta de Dedução!";
inline constexpr const char* kDadosSemGravar = "Existem Dados Sem Gravar, Deseja Gravar Antes de Fechar?";
inline constexpr const char* kSalvoAtual = "Alteração Salva Com Sucesso [Bimestral/Anual - Exercicio Atual]";
inline constexpr const char* kSalvoSeguinte = "Alteração Salva Com Sucesso [Anual - Exercicio Anterior]";
inline constexpr const char* kRegistrosEncontrados = " Registro Encontrados...";
inline constexpr const char* kAutomaticoConcluido = "Relacionamento Automático Executado com Sucesso!";
inline constexpr const char* kExportado = "Exportado Com Sucesso!";
inline constexpr const char* kImportado = "Arquivo Importado Com Sucesso!";
inline constexpr const char* kArquivoSemContas = "Nenhuma Conta Encontrada para Relacionamento no Arquivo!";
inline constexpr const char* kDialogoExportar = "Exportar Arquivos de Relacionamento";
inline constexpr const char* kDialogoImportar = "Importar Arquivos de Relacionamento";
inline constexpr const char* kFiltroArquivos = "Arquivos de Exportação";
inline constexpr const char* kLimparCampo = "Limpar Campo [SIOPS]";
inline constexpr const char* kDicaF2 = "F2 - Localizar a Conta do SIOPE";
inline constexpr const char* kBotaoAutomatico = "Executar o Relacionamento Automático";
inline constexpr const char* kBotaoExportar = "Exportar\rRelacionamento";
inline constexpr const char* kBotaoImportar = "Importar\rRelacionamento";
}  // namespace texto

// "Bimestral/Anual - Exercicio Atual - 2016" / "Anual - Exercicio Seguinte (Valores Orçados) - 2017".
std::string legendaPagina(int pagina, int ano);

// The relationship file's name: ".xml" appended unless the name holds ".XML" in any case.
std::string nomeArquivoExportacao(const std::string& escolhido);

// A template's CHAVE marks a title (grouping) account when empty or "N"; the fixed-width
// blanks after it do not count.
bool chaveDeTitulo(const std::string& chave);

}  // namespace kavi::relationship
