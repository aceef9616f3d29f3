#pragma once
// The relationship editor's window: a thin view over relationship::EditorRelacionamento.
#include <QDialog>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/Interacao.h"
#include "relationship/EditorRelacionamento.h"
#include "ui/TfrmPrincipalSIOPE2016.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace kavi::db {
class Tdm;
}

namespace kavi::ui {

class ModeloRelacionamento;
class ModuloDados;

class TFRelacionar : public QDialog {
    Q_OBJECT
public:
    // ui and seletor default to message boxes and TFLista; tests pass their own.
    TFRelacionar(db::Tdm& dm, relationship::Modo modo, QWidget* pai = nullptr, Interacao* ui = nullptr,
                 relationship::SeletorConta* seletor = nullptr);
    ~TFRelacionar() override;

    // A record to show when the window opens: its year page, selected, with the grid
    // showing only the rows without a code.
    struct Alvo {
        int pagina = relationship::kPaginaAtual;
        std::int64_t ficha = 0;
        std::string chave;  // CODRE_REF or CATEC; empty for revenue
    };
    void defineAlvo(Alvo alvo) { alvo_ = std::move(alvo); }

    // A menu entry of the main window: the modal editor of one mode, gone once closed.
    static void abre(QWidget* dono, db::Tdm& dm, relationship::Modo modo, std::optional<Alvo> alvo = std::nullopt);

    relationship::EditorRelacionamento& editor() { return *editor_; }
    QTableView* grade(int pagina) const { return grades_.at(static_cast<std::size_t>(pagina)); }
    ModeloRelacionamento* modelo(int pagina) const { return modelos_.at(static_cast<std::size_t>(pagina)); }
    QTabWidget* paginasAno() const { return paginasAno_; }
    QTabWidget* paginasModo() const { return paginasModo_; }
    QLabel* status() const { return status_; }
    QComboBox* filtro() const { return filtro_; }

public slots:
    void FormShow();
    void teclaF2();
    void LimparaCampo1Click();
    void btnOKClick();
    void btncancelarClick();
    void BitRelacionarClick();
    void BntExportarClick();
    void BntImportarClick();
    void filtroEscolhido(int indice);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void trocaPagina(int nova);
    void codigosMudaram();
    void mostraAtual();
    void mostraAlvo();
    void atualizaContagemVista();

    std::unique_ptr<Interacao> uiProprio_;
    std::unique_ptr<relationship::SeletorConta> seletorProprio_;
    Interacao* ui_;
    relationship::SeletorConta* seletor_;
    std::unique_ptr<relationship::EditorRelacionamento> editor_;
    bool mostrada_ = false;
    bool fechando_ = false;

    QTabWidget* paginasModo_ = nullptr;
    QTabWidget* paginasAno_ = nullptr;
    std::array<QTableView*, 2> grades_{};
    std::array<ModeloRelacionamento*, 2> modelos_{};
    QLabel* status_ = nullptr;
    QComboBox* filtro_ = nullptr;
    QLabel* contagemVista_ = nullptr;
    std::optional<Alvo> alvo_;
};

// Fills the main window's three "Relacionamento das Tabelas" hooks (left empty when the
// data module is a stand-in without databases).
void ligaRelacionamento(TfrmPrincipalSIOPE2016::Ganchos& ganchos, ModuloDados& dm);

}  // namespace kavi::ui
