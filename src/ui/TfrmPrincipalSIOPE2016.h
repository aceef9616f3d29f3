#pragma once
// The main window: a frame for the generation windows, the menu into the parameter and
// relationship windows, and the status bar with entity, year, version and user.
#include <QMainWindow>
#include <functional>

#include "core/Dataset.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolButton;
class QPushButton;
class QFrame;

namespace kavi::ui {

class TfrmPrincipalSIOPE2016 : public QMainWindow {
    Q_OBJECT
public:
    struct Dados {
        QString usuario;                          // may be empty
        QString pastaPrograma;                    // where SIOPE_KAVI8.EXE is looked for
        std::function<kavi::Dataset()> qrCliente; // the entity row, read afresh (dm.qrCliente)
    };

    // What the buttons and menu entries open. Later windows fill these in; an entry
    // whose hook is empty stays disabled.
    struct Ganchos {
        // A new generation window; the frame makes it a maximised child and owns it.
        std::function<QWidget*()> criaGeracao;
        // Modal windows over the main window (passed as owner), disposed of when closed.
        std::function<void(QWidget* dono)> abreVinculos;             // linked-resource groups
        std::function<void(QWidget* dono)> abreEdInfantil;           // day-care / pre-school
        std::function<void(QWidget* dono)> abreRelacionamentoReceita;
        std::function<void(QWidget* dono)> abreRelacionamentoDeducao;
        std::function<void(QWidget* dono)> abreRelacionamentoDespesa;
        std::function<void(QWidget* dono)> abrePendencias;  // records the run's checks stop on
    };

    explicit TfrmPrincipalSIOPE2016(Dados dados, Ganchos ganchos = {}, QWidget* parent = nullptr);

    void setGanchos(Ganchos ganchos);
    const Ganchos& ganchos() const { return ganchos_; }

    // The caption by the rule of the program's folder (SIOPE_KAVI8.EXE present or not).
    static QString legendaJanela(const QString& pastaPrograma);
    static QString legendaPadrao();

    QMdiArea* mdi() const { return mdi_; }
    QLabel* painel(int i) const { return paineis_[i]; }

public slots:
    void FormShow();
    void spGeraClick();
    void SpeedButton1Click();
    void SelecioneosVinculosqueDesejaUtilizar1Click();
    void ConfiguraodaFuno365CrechePrEscola1Click();
    void RelacionamentodaReceitaAdmDireta1Click();
    void RelacionamentodaReceitadeDeduoAdmDireta1Click();
    void RelacionamentodaDespesaAdmDireta1Click();
    void PendenciasdoSIOPE1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void montaMenu();
    QWidget* montaTopo();
    QWidget* montaBarraGrupos();
    void montaStatus();
    void atualizaHabilitados();
    void abreModal(const std::function<void(QWidget*)>& gancho);
    QMdiSubWindow* filhoAtivoVisivel() const;

    Dados dados_;
    Ganchos ganchos_;
    bool mostrada_ = false;

    QMdiArea* mdi_ = nullptr;
    QFrame* barraGrupos_ = nullptr;
    QPushButton* sair_ = nullptr;
    QToolButton* gera_ = nullptr;
    QLabel* paineis_[4] = {};
    QAction* acVinculos_ = nullptr;
    QAction* acEdInfantil_ = nullptr;
    QAction* acRelReceita_ = nullptr;
    QAction* acRelDeducao_ = nullptr;
    QAction* acRelDespesa_ = nullptr;
    QAction* acPendencias_ = nullptr;
};

}  // namespace kavi::ui
