#pragma once
// "Resumo da Geração": what the four files of the year's data folder declare, as two
// tables (revenue groups; expense worksheets and subfunctions) with the import file and
// the not-imported list side by side, to print or save as PDF; and on a tab of its own
// the rows that break a rule ("Críticas"), counted at the top. It only reads the files.
#include <QDialog>
#include <string>
#include <vector>

#include "core/Interacao.h"
#include "generation/Regional.h"
#include "generation/ResumoGeracao.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kavi::ui {

class TfrmResumoGeracao : public QDialog {
    Q_OBJECT
public:
    // ano labels the amount columns (0: none); entidade is printed under the title.
    TfrmResumoGeracao(generation::ResumoGeracao resumo, int ano, std::string entidade, generation::Regional regional,
                      Interacao& ui, QWidget* parent = nullptr);

    QTableWidget* tabela(std::size_t secao) const { return tabelas_[secao]; }  // 0 revenue, 1 expense
    QLabel* lblArquivos() const { return lblArquivos_; }
    QLabel* lblCriticas() const { return lblCriticas_; }
    QTabWidget* abas() const { return abas_; }  // "Resumo", "Críticas"
    QTableWidget* tabelaCriticas(std::size_t secao) const { return tabelasCriticas_[secao]; }  // 0 expense, 1 revenue
    const std::vector<generation::TabelaCriticas>& criticas() const { return criticas_; }
    QPushButton* btnImprimir() const { return btnImprimir_; }
    QPushButton* btnPdf() const { return btnPdf_; }
    QPushButton* btnFechar() const { return btnFechar_; }
    const std::vector<generation::TabelaResumo>& tabelasResumo() const { return secoes_; }

    // Reads the data folder and shows the window, not modal, freed when closed.
    static TfrmResumoGeracao* abre(const std::string& pastaDados, int ano, std::string entidade,
                                   generation::Regional regional, Interacao& ui, QWidget* parent);

public slots:
    void btnImprimirClick();
    void btnPdfClick();

private:
    QTableWidget* montaTabela(const generation::TabelaResumo& t);
    QWidget* montaCriticas();

    generation::ResumoGeracao resumo_;
    std::vector<generation::TabelaResumo> secoes_;
    std::vector<generation::Critica> listaCriticas_;
    std::vector<generation::TabelaCriticas> criticas_;  // point into listaCriticas_
    std::string entidade_;
    generation::Regional regional_;
    Interacao& ui_;
    std::vector<QTableWidget*> tabelas_;
    QLabel* lblArquivos_ = nullptr;
    QLabel* lblCriticas_ = nullptr;
    QTabWidget* abas_ = nullptr;
    std::vector<QTableWidget*> tabelasCriticas_;
    QPushButton* btnImprimir_ = nullptr;
    QPushButton* btnPdf_ = nullptr;
    QPushButton* btnFechar_ = nullptr;
};

}  // namespace kavi::ui
