#pragma once
// A generation run, from "Gerar Arquivos" to the closing message: the checks, the
// template, the text file, the revenue section, then the expense section (supplied by
// its own module through secaoDespesa), and the end-of-run step that always runs. It
// talks to the person only through Interacao and to the window through PainelGeracao.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Dataset.h"
#include "core/Interacao.h"
#include "core/Value.h"
#include "db/Tdm.h"
#include "generation/ArquivoTexto.h"
#include "generation/PainelGeracao.h"
#include "generation/Regional.h"
#include "generation/RelatorioNaoImportado.h"
#include "generation/Templates.h"
#include "generation/TravaGeracao.h"

namespace kavi::generation {

class GeracaoAnual {
public:
    enum class Resultado {
        Gerado,    // "Arquivos Gerados Com Sucesso!"
        Nenhum,    // "Nenhum Arquivo para Ser Exportado....!"
        Parada,    // stopped with its message
        EmAndamento,  // refused: another run holds the data folder (message shown)
    };

    struct Ganchos {
        // Check 7: the early-childhood classification window, shown modally after the
        // message. Empty: the message alone.
        std::function<void()> classificacaoInfantil;
        // A not-imported report the user asked to see; returns when it is closed.
        std::function<void(const RelatorioNaoImportado&)> mostraRelatorio;
        // The expense section, run with the expense template in QrAux1.
        std::function<void(GeracaoAnual&)> secaoDespesa;
        // Today, for the status lines' date.
        std::function<Date()> hoje;
        // Who runs it, for the data folder's lock file: the user's name (empty: the
        // system's login name) and the program.
        std::string usuario;
        std::string programa = "kavi-siope";
        // Keep the data folder's lock after the run, until soltaTrava() or the end of
        // this object: what the caller reads of the folder next is this run's.
        bool mantemTrava = false;
    };

    GeracaoAnual(db::Tdm& dm, Interacao& ui, PainelGeracao& painel, Regional regional, Ganchos ganchos);
    GeracaoAnual(db::Tdm& dm, Interacao& ui, PainelGeracao& painel, Regional regional);

    // btnGeraArqClick. Errors other than the stops (database, files) are thrown after
    // the end-of-run step, for the caller's error handler. A request to end the program
    // (Interacao::pedidoEncerramento) stops the run at its next step and row with
    // EndProgram carrying the request's exit code: the files already saved stay whole,
    // the rest is as after any other stop.
    Resultado btnGeraArqClick();

    // --- for the sections
    // The status writer; estado "2" adds a line, "3" sets icon 3, else completes the line.
    void ESCREVE_ESTATUS(const std::string& texto, const std::string& estado, long contagem, long erros);
    // The step pattern: line, label, GParte at 0 with its maximum, state "1".
    void iniciaPasso(const std::string& titulo, int maximo);
    void maximoParte(int maximo);
    void avancaParte();  // one row: GParte forward, repaint
    void nadaEncontrado() { estadoPasso_ = "3"; }
    // GTodos forward and the line completed with the state and rows (0 when nothing found).
    void terminaPasso(const std::string& titulo, long linhas);
    // Writes one line of the text file; when it cannot be written, the warning and a stop.
    void escreveLinha(const std::string& linha);
    // Asks the report question; on Yes builds the report and shows it.
    void perguntaRelatorio(const std::string& texto, const std::function<RelatorioNaoImportado()>& monta);

    int ano() const { return ano_; }
    // The entity filter: nullopt for all entities.
    std::optional<std::int64_t> empresa() const { return empresa_; }
    const std::string& pastaDados() const { return pastaDados_; }
    const Dataset& QrAux1() const { return qrAux1_; }
    const Regional& regional() const { return regional_; }
    db::Tdm& dm() { return dm_; }
    Interacao& ui() { return ui_; }
    PainelGeracao& painel() { return painel_; }
    void marcaGerado() { gerado_ = true; }
    bool gerado() const { return gerado_; }
    // Lets the data folder go when the run kept it (Ganchos::mantemTrava).
    void soltaTrava() { trava_.reset(); }
    bool temTrava() const { return trava_ != nullptr; }

    // The check (1..7) that stopped the last run, 0 when none did.
    int verificacaoParada() const { return verificacaoParada_; }

    // The entity field: empty (all entities) or a whole number; anything else nullopt
    // with ok false.
    static std::optional<std::int64_t> interpretaEmpresa(const std::string& texto, bool& ok);

    // Messages of the run.
    static const char* const MSG_DIRETORIO;
    static const char* const MSG_ANO;
    static const char* const MSG_TEMPLATE;
    static const char* const MSG_LINHA;
    static const char* const MSG_SUCESSO;
    static const char* const MSG_NENHUM;
    static const char* const MSG_EMPRESA;
    static const char* const Q1;
    static const char* const Q2;
    static const char* const Q3;
    static const char* const Q4;

    // The revenue section's files.
    static const char* const ARQ_RECEITA;
    static const char* const ARQ_REC_NAO;

private:
    struct Parada {};  // a stop whose message was shown

    void executa();
    bool verificacoes();
    void carregaTemplate(const std::string& nome);
    void finaliza();
    void para() { throw Parada{}; }
    void paraSeEncerrando() const;

    // Revenue section (Part of the run when "Exportar Receitas" is checked).
    void secaoReceita();
    void CRIA_XML_RECEITA();
    void balanceteReceita(bool seguinte);
    void linhasReceita();

    db::Tdm& dm_;
    Interacao& ui_;
    PainelGeracao& painel_;
    Regional regional_;
    Ganchos ganchos_;

    int ano_ = 0;
    TemplateNames nomes_;
    std::optional<std::int64_t> empresa_;
    std::string pastaDados_;
    Dataset qrAux1_;
    ArquivoTexto texto_;
    bool gerado_ = false;
    int verificacaoParada_ = 0;
    bool emAndamento_ = false;
    std::unique_ptr<TravaGeracao> trava_;
    bool aguarde_ = false;
    std::string estadoPasso_ = "1";
    int parteMax_ = 0, partePos_ = 0, todosMax_ = 0, todosPos_ = 0;
};

}  // namespace kavi::generation
