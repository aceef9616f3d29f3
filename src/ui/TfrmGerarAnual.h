#pragma once
// The generation window: entity, text-file path, revenue/expense choice, the status
// list and the two gauges of a run. The run itself is the core's GeracaoAnual; this
// window is its panel.
#include <QElapsedTimer>
#include <QWidget>
#include <functional>

#include "core/Interacao.h"
#include "generation/GeracaoAnual.h"
#include "generation/PainelGeracao.h"
#include "generation/Regional.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kavi::db {
class Tdm;
}

namespace kavi::ui {

class TfrmGerarAnual : public QWidget, public generation::PainelGeracao {
    Q_OBJECT
public:
    struct Dependencias {
        // The early-childhood classification window, modal over the owner (check 7).
        std::function<void(QWidget* dono)> abreEdInfantil;
        // The expense section; empty means the program's own (GeracaoDespesa::secao).
        std::function<void(generation::GeracaoAnual&)> secaoDespesa;
        // Shows a not-imported report; empty: the maximised print preview.
        std::function<void(const generation::RelatorioNaoImportado&)> mostraRelatorio;
    };

    TfrmGerarAnual(db::Tdm& dm, Interacao& ui, generation::Regional regional, Dependencias dep = {},
                   QWidget* parent = nullptr);
    ~TfrmGerarAnual() override;

    // The status-line icons, drawn here: 1 generated, 2 being filled, 3 nothing found.
    static QIcon iconeStatus(int numero);

    QLineEdit* edCaminho() const { return edCaminho_; }
    QLineEdit* edEmpresa() const { return edEmpresa_; }
    QLabel* lblNome() const { return lblNome_; }
    QCheckBox* chReceitas() const { return chReceitas_; }
    QCheckBox* chDespesas() const { return chDespesas_; }
    QLabel* lblStatus() const { return lblStatus_; }
    QTreeWidget* lstStatus() const { return lstStatus_; }
    QProgressBar* GParte() const { return gParte_; }
    QProgressBar* GTodos() const { return gTodos_; }
    QPushButton* btnGeraArq() const { return btnGeraArq_; }
    QToolButton* btnAbrir() const { return btnAbrir_; }
    QToolButton* btnEntidade() const { return btnEntidade_; }
    QPushButton* btnResumo() const { return btnResumo_; }
    // Shows the summary of the year's data folder; unset: the "Resumo" window.
    void defineMostraResumo(std::function<void(const std::string& pastaDados, int ano)> f) { mostraResumo_ = std::move(f); }
    bool executando() const { return executando_; }
    // After a stop by one of checks 1 to 6: the pending records (empty: nothing more).
    std::function<void(QWidget* dono)> abrePendencias;

    // --- PainelGeracao
    std::string caminho() const override;
    std::string empresa() const override;
    std::string nomeEmpresa() const override;
    bool receitas() const override;
    bool despesas() const override;
    void limpaStatus() override;
    void novaLinha(const std::string& titulo, int icone) override;
    void iconeLinha(int icone) override;
    void subItensLinha(const std::vector<std::string>& subItens) override;
    void status(const std::string& texto) override;
    void gauge(generation::Gauge g, int maximo, int posicao) override;
    void botaoGerar(bool habilitado) override;
    void foco(generation::Controle c) override;
    void repinta() override;

public slots:
    void FormShow();
    void btnAbrirClick();
    void btnEntidadeClick();
    void btnGeraArqClick();
    void btnResumoClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    db::Tdm& dm_;
    Interacao& ui_;
    generation::Regional regional_;
    Dependencias dep_;
    bool mostrada_ = false;
    bool executando_ = false;
    QElapsedTimer ultimaPintura_;

    QLineEdit* edCaminho_ = nullptr;
    QLineEdit* edEmpresa_ = nullptr;
    QLabel* lblNome_ = nullptr;
    QToolButton* btnAbrir_ = nullptr;
    QToolButton* btnEntidade_ = nullptr;
    QCheckBox* chReceitas_ = nullptr;
    QCheckBox* chDespesas_ = nullptr;
    QComboBox* cbMesRef_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QTreeWidget* lstStatus_ = nullptr;
    QTreeWidgetItem* atual_ = nullptr;
    QProgressBar* gParte_ = nullptr;
    QProgressBar* gTodos_ = nullptr;
    QPushButton* btnGeraArq_ = nullptr;
    QPushButton* btnResumo_ = nullptr;
    std::function<void(const std::string&, int)> mostraResumo_;
    void abreResumo(int ano);  // ano 0: KAVI.INI's
};

class ModuloDados;

// The main window's "GERAR SIOPE" factory: a new generation window on the program's dm,
// with the regional separators of the machine. abreEdInfantil: the early-childhood
// window that check 7 opens (empty: the message alone).
std::function<QWidget*()> fabricaGeracao(ModuloDados& dm, Interacao& ui, std::function<void(QWidget*)> abreEdInfantil);

}  // namespace kavi::ui
