#pragma once
// The relationship editor (TFRelacionar) without its window: the two year grids of one
// mode, the year template that checks their codes, and the user's actions on them. Every
// change stays pending in memory until a save writes it in one transaction.
#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "core/Interacao.h"
#include "db/Tdm.h"
#include "errors/TrataErroAtualizacao.h"
#include "relationship/GradeRelacionamento.h"
#include "relationship/ListaCodigos.h"
#include "relationship/Pintura.h"
#include "relationship/Relacionamento.h"

namespace kavi::generation {
class TemplateIndex;
}
namespace kavi::db {
class SondaAntecipada;
}

namespace kavi::relationship {

// Shows the lookup list modally (the window does it with TFLista; tests script it).
class SeletorConta {
public:
    virtual ~SeletorConta() = default;
    // True when the list was closed with OK; its current row is then the choice.
    virtual bool escolhe(ListaCodigos& lista) = 0;
};

class EditorRelacionamento {
public:
    // FormCreate: closes Conexao; the first query opens it again.
    EditorRelacionamento(db::Tdm& dm, Interacao& ui, Modo modo, errors::ConsultasAtualizacao consultas);
    ~EditorRelacionamento();

    Modo modo() const { return modo_; }

    // FormShow: reads the year, probes the next-year database, loads the current-year
    // grid and the mode's template.
    void FormShow();

    int ano() const { return ano_; }
    bool seguinteDisponivel() const { return seguinte_; }
    int pagina() const { return pagina_; }
    GradeRelacionamento& grade(int pagina) { return grades_.at(static_cast<std::size_t>(pagina)); }
    GradeRelacionamento& grade() { return grade(pagina_); }
    const GradeRelacionamento& grade() const { return grades_.at(static_cast<std::size_t>(pagina_)); }
    // The status bar after the last load: "<rows> Registro Encontrados...".
    const std::string& status() const { return status_; }

    bool modeloExiste() const { return modeloExiste_; }
    const generation::TemplateIndex* indiceModelo() const { return indice_.get(); }
    // A cell of the visible grid.
    PinturaCelula pinta(std::size_t linha, int coluna, bool selecionada) const;

    // Which rows the grids show: all, those without a code, or those painted invalid
    // (without a code, or with one the year's template does not take).
    enum class Filtro { Todos, SemCodigo, Invalidos };
    // Applies to both year pages and again after each load; choosing it again takes the
    // view afresh.
    void defineFiltro(Filtro filtro);
    Filtro filtro() const { return filtro_; }
    bool contaInvalida(const GradeRelacionamento& g, std::size_t linha) const;

    // F2 on the visible grid's current row.
    void teclaF2(SeletorConta& seletor);
    // "Limpar Campo [SIOPS]" on the current row.
    void limpaCampo();
    // Leaving the year page for another; false when the page stays (the next-year page
    // is not offered, or the save the user asked for failed).
    bool mudaPagina(int nova);
    // btnOKClick. True when every pending row was written.
    bool salvar();
    // btncancelarClick: true when the window may close.
    bool fechar();

    // BitRelacionarClick.
    void relacionamentoAutomatico();
    // BntExportarClick, BntImportarClick.
    void exportar();
    void importar();

private:
    bool salvaPagina(int pagina, bool perguntado);
    void preencheAutomatico();
    void importaLinhas(const Dataset& arquivo);
    void carregaPagina(int pagina);
    void carregaModelo();
    std::string caminhoModelo() const;
    int leAno();
    db::Conexao& conexaoDa(int pagina);

    db::Tdm& dm_;
    Interacao& ui_;
    Modo modo_;
    errors::ConsultasAtualizacao consultas_;
    std::array<GradeRelacionamento, 2> grades_;
    int ano_ = 0;
    int pagina_ = kPaginaAtual;
    bool seguinte_ = false;
    bool modeloExiste_ = false;
    std::unique_ptr<generation::TemplateIndex> indice_;
    // The next-year probe of FormShow; its detach may still be under way.
    std::unique_ptr<db::SondaAntecipada> sonda_;
    std::string status_;
    Filtro filtro_ = Filtro::Todos;
    void aplicaFiltro(GradeRelacionamento& g);
};

}  // namespace kavi::relationship
