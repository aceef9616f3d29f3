/*
 * Builds the program's main frame: a black top strip with the banner and the Sair button, a left
 * bar with the single "GERAR SIOPE" button, an MDI area, the menus and four status panels. Every
 * action runs a hook from `Ganchos`, and `atualizaHabilitados` disables each control whose hook is
 * empty; `setGanchos` can swap the hooks later. Generation windows are added as `FilhoMdi`
 * children, which minimise on a user close. Sair disposes of the active child, and quits the
 * program when there is none. The first show runs `FormShow`, which fills the caption and the
 * status panels and sets the default locale.
 */
#include "ui/TfrmPrincipalSIOPE2016.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/Figuras.h"
#include "ui/TratadorErros.h"
#include "ui/Versao.h"

namespace kavi::ui {

namespace {

// A child of the frame: closing it only minimises it; the frame disposes of it.
class FilhoMdi : public QMdiSubWindow {
public:
    using QMdiSubWindow::QMdiSubWindow;
    // Lets the next close event go through to `QMdiSubWindow` instead of minimising the child.
    void descarta() { descartando_ = true; }

protected:
    void closeEvent(QCloseEvent* e) override {
        if (descartando_) {
            QMdiSubWindow::closeEvent(e);
            return;
        }
        // Ignoring the event keeps the child and its window alive; it is only minimised.
        e->ignore();
        showMinimized();
    }

private:
    bool descartando_ = false;
};

// The system's date and time, as the caption shows them before the program sets its own
// date format; the time zone some locales add is left out.
QString dataHoraSistema(const QDateTime& dt) {
    // Short system date plus the long system time format. In Qt formats a run of `t` is the time
    // zone, so the regex strips it with its spaces: for example, "HH:mm:ss t" becomes "HH:mm:ss".
    const QLocale sistema = QLocale::system();
    QString formatoHora = sistema.timeFormat(QLocale::LongFormat);
    formatoHora.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b\\s*"))).squeeze();
    return sistema.toString(dt.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           sistema.toString(dt.time(), formatoHora.trimmed());
}

}  // namespace

// Build order matters: `atualizaHabilitados` uses `gera_` and the menu actions, so it runs only
// after `montaBarraGrupos` and `montaMenu` have created them.
TfrmPrincipalSIOPE2016::TfrmPrincipalSIOPE2016(Dados dados, Ganchos ganchos, QWidget* parent)
    : QMainWindow(parent), dados_(std::move(dados)), ganchos_(std::move(ganchos)) {
    setObjectName(QStringLiteral("frmPrincipalSIOPE2016"));
    setWindowTitle(legendaPadrao());
    resize(1130, 690);

    auto* central = new QWidget(this);
    auto* coluna = new QVBoxLayout(central);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    coluna->addWidget(montaTopo());

    auto* corpo = new QHBoxLayout;
    corpo->setContentsMargins(0, 0, 0, 0);
    corpo->setSpacing(0);
    corpo->addWidget(montaBarraGrupos());
    mdi_ = new QMdiArea(central);
    mdi_->setObjectName(QStringLiteral("mdi"));
    mdi_->setBackground(QColor(0xDD, 0xE6, 0xE6));
    // Activating a child does not maximise it; `spGeraClick` maximises the generation window
    // itself.
    mdi_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    corpo->addWidget(mdi_, 1);
    coluna->addLayout(corpo, 1);
    setCentralWidget(central);

    montaMenu();
    montaStatus();
    atualizaHabilitados();
}

QString TfrmPrincipalSIOPE2016::legendaPadrao() {
    return QString::fromUtf8(
        "Gerador de Arquivos - SIOPE - Sistema de Informações sobre Orçamentos Públicos em Educação");
}

QString TfrmPrincipalSIOPE2016::legendaJanela(const QString& pastaPrograma) {
    // The caption is dated by the executable in the program folder. Without that file it is the
    // plain caption; with it, the file's last-modified date and time and the program version are
    // appended.
    const QFileInfo exe(QDir(pastaPrograma).filePath(QStringLiteral("SIOPE_KAVI8.EXE")));
    if (!exe.exists()) return legendaPadrao();
    return legendaPadrao() + QStringLiteral(" - Atualizado dia ") + dataHoraSistema(exe.lastModified()) +
           QString::fromUtf8("   Versão : ") + versaoPrograma();
}

QWidget* TfrmPrincipalSIOPE2016::montaTopo() {
    auto* topo = new QFrame;
    topo->setObjectName(QStringLiteral("pnlTopo"));
    topo->setFixedHeight(71);
    topo->setStyleSheet(QStringLiteral("#pnlTopo { background: black; }"));
    auto* linha = new QHBoxLayout(topo);
    linha->setContentsMargins(0, 0, 14, 0);

    auto* banner = new QLabel(topo);
    banner->setObjectName(QStringLiteral("imgBanner"));
    banner->setPixmap(figuraBanner());
    linha->addWidget(banner);
    linha->addStretch();

    sair_ = new QPushButton(QStringLiteral("Sair"), topo);
    sair_->setObjectName(QStringLiteral("SpeedButton1"));
    sair_->setFixedSize(96, 40);
    sair_->setIcon(QIcon(figuraSair()));
    sair_->setIconSize(QSize(20, 20));
    // Clicking Sair does not take keyboard focus away from the active child.
    sair_->setFocusPolicy(Qt::NoFocus);
    sair_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #008080; color: white; border: 1px solid #2BB; font-weight: bold; }"
        "QPushButton:hover { background: #00A0A0; }"));
    connect(sair_, &QPushButton::clicked, this, &TfrmPrincipalSIOPE2016::SpeedButton1Click);
    linha->addWidget(sair_);
    return topo;
}

QWidget* TfrmPrincipalSIOPE2016::montaBarraGrupos() {
    barraGrupos_ = new QFrame;
    barraGrupos_->setObjectName(QStringLiteral("RzGroupBar1"));
    barraGrupos_->setFixedWidth(128);
    barraGrupos_->setStyleSheet(QStringLiteral(
        "#RzGroupBar1 { background: #006E6E; }"
        "QLabel#grpArquivoCsvTitulo { background: #004C4C; color: white; font-weight: bold;"
        " border-bottom: 1px solid #2AA; }"
        "QWidget#grpArquivoCsv { background: #008080; }"
        "QToolButton#spGera { background: transparent; color: white; border: 1px solid transparent;"
        " padding: 6px 2px; font-weight: bold; }"
        "QToolButton#spGera:hover { background: #00A0A0; border: 1px solid #BEE; }"
        "QToolButton#spGera:pressed { background: #005F5F; }"
        "QToolButton#spGera:disabled { color: #9CC; }"));
    auto* coluna = new QVBoxLayout(barraGrupos_);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);

    // One group, always open: a title over its buttons.
    auto* titulo = new QLabel(QStringLiteral("ARQUIVO CSV"), barraGrupos_);
    titulo->setObjectName(QStringLiteral("grpArquivoCsvTitulo"));
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setFixedHeight(24);
    coluna->addWidget(titulo);

    auto* grupo = new QWidget(barraGrupos_);
    grupo->setObjectName(QStringLiteral("grpArquivoCsv"));
    auto* itens = new QVBoxLayout(grupo);
    itens->setContentsMargins(4, 8, 4, 8);
    gera_ = new QToolButton(grupo);
    gera_->setObjectName(QStringLiteral("spGera"));
    gera_->setText(QStringLiteral("GERAR SIOPE"));
    gera_->setToolTip(QString::fromUtf8("Impressão dos Anexos"));
    gera_->setIcon(QIcon(figuraGerar()));
    gera_->setIconSize(QSize(32, 32));
    gera_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    gera_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    gera_->setCursor(Qt::PointingHandCursor);
    connect(gera_, &QToolButton::clicked, this, &TfrmPrincipalSIOPE2016::spGeraClick);
    itens->addWidget(gera_);
    itens->addStretch();
    coluna->addWidget(grupo, 1);
    return barraGrupos_;
}

void TfrmPrincipalSIOPE2016::montaMenu() {
    QMenuBar* barra = menuBar();
    barra->setObjectName(QStringLiteral("MainMenu1"));

    // Creates a named menu action wired to a member slot and returns it, so that
    // `atualizaHabilitados` can enable it later.
    auto acao = [this](QMenu* menu, const char* objeto, const char* texto, void (TfrmPrincipalSIOPE2016::*slot)()) {
        QAction* a = menu->addAction(QString::fromUtf8(texto));
        a->setObjectName(QString::fromUtf8(objeto));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };

    QMenu* parametros = barra->addMenu(QString::fromUtf8("Parâmetros"));
    parametros->setObjectName(QStringLiteral("Parametros1"));
    acVinculos_ = acao(parametros, "SelecioneosVinculosqueDesejaUtilizar1", "Selecione os Vinculos que Deseja Utilizar",
                       &TfrmPrincipalSIOPE2016::SelecioneosVinculosqueDesejaUtilizar1Click);
    parametros->addSeparator();
    acEdInfantil_ = acao(parametros, "ConfiguraodaFuno365CrechePrEscola1",
                         "Configuração da Função 365 (Creche/Pré-Escola)",
                         &TfrmPrincipalSIOPE2016::ConfiguraodaFuno365CrechePrEscola1Click);

    QMenu* relacionamento = barra->addMenu(QStringLiteral("Relacionamento das Tabelas"));
    relacionamento->setObjectName(QStringLiteral("RelacionamentodasTabelas1"));
    acRelReceita_ = acao(relacionamento, "RelacionamentodaReceitaAdmDireta1", "Relacionamento da Receita Adm Direta",
                         &TfrmPrincipalSIOPE2016::RelacionamentodaReceitaAdmDireta1Click);
    acRelDeducao_ = acao(relacionamento, "RelacionamentodaReceitadeDeduoAdmDireta1",
                         "Relacionamento da Receita de Dedução Adm Direta",
                         &TfrmPrincipalSIOPE2016::RelacionamentodaReceitadeDeduoAdmDireta1Click);
    relacionamento->addSeparator();
    acRelDespesa_ = acao(relacionamento, "RelacionamentodaDespesaAdmDireta1", "Relacionamento da Despesa Adm Direta",
                         &TfrmPrincipalSIOPE2016::RelacionamentodaDespesaAdmDireta1Click);
    relacionamento->addSeparator();
    acPendencias_ = acao(relacionamento, "PendenciasdoSIOPE1", "Pendências do SIOPE",
                         &TfrmPrincipalSIOPE2016::PendenciasdoSIOPE1Click);
}

void TfrmPrincipalSIOPE2016::montaStatus() {
    QStatusBar* status = statusBar();
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"
                                         "QStatusBar QLabel { border: 1px solid #9AB; border-radius: 1px;"
                                         " padding: 1px 4px; background: #F4F8F8; }"));
    // Three panels have fixed widths; the last (0) gets stretch 1 and takes the rest of the bar.
    // In `FormShow` panel 0 shows MEXER, 1 shows CLNT1, 2 the version and 3 the user.
    const int larguras[4] = {139, 260, 110, 0};
    for (int i = 0; i < 4; ++i) {
        auto* p = new QLabel(status);
        p->setObjectName(QStringLiteral("Panel%1").arg(i));
        p->setAlignment(Qt::AlignCenter);
        if (larguras[i] > 0) {
            p->setFixedWidth(larguras[i]);
            status->addWidget(p);
        } else {
            status->addWidget(p, 1);
        }
        paineis_[i] = p;
    }
}

// Replaces every hook at once and refreshes which controls are enabled.
void TfrmPrincipalSIOPE2016::setGanchos(Ganchos ganchos) {
    ganchos_ = std::move(ganchos);
    atualizaHabilitados();
}

// Each control is enabled exactly when its hook is non-empty.
void TfrmPrincipalSIOPE2016::atualizaHabilitados() {
    gera_->setEnabled(static_cast<bool>(ganchos_.criaGeracao));
    acVinculos_->setEnabled(static_cast<bool>(ganchos_.abreVinculos));
    acEdInfantil_->setEnabled(static_cast<bool>(ganchos_.abreEdInfantil));
    acRelReceita_->setEnabled(static_cast<bool>(ganchos_.abreRelacionamentoReceita));
    acRelDeducao_->setEnabled(static_cast<bool>(ganchos_.abreRelacionamentoDeducao));
    acRelDespesa_->setEnabled(static_cast<bool>(ganchos_.abreRelacionamentoDespesa));
    acPendencias_->setEnabled(static_cast<bool>(ganchos_.abrePendencias));
}

void TfrmPrincipalSIOPE2016::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // `FormShow` runs on the first show only.
    if (!mostrada_) {
        mostrada_ = true;
        FormShow();
    }
}

void TfrmPrincipalSIOPE2016::FormShow() {
    executa([this] {
        // The bar is built 128 wide and widened to 129 here.
        barraGrupos_->setFixedWidth(129);
        setWindowTitle(legendaJanela(dados_.pastaPrograma));
        paineis_[2]->setText(QString::fromUtf8("Versão : ") + versaoPrograma());
        paineis_[3]->setText(QString::fromUtf8("Usuário: ") + dados_.usuario);
        // The core writes dates as dd/mm/yyyy by itself; this covers Qt's own date widgets.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Without a client query, panels 0 and 1 stay empty.
        if (!dados_.qrCliente) return;
        kavi::Dataset cliente = dados_.qrCliente();
        // With no client row, both panels are set to empty text.
        const bool temLinha = cliente.first();
        const int clnt1 = cliente.field("CLNT1");
        paineis_[1]->setText(temLinha ? QString::fromStdString(cliente.get(clnt1).asText()) : QString());
        const int mexer = cliente.field("MEXER");
        paineis_[0]->setText(temLinha ? QString::fromStdString(cliente.get(mexer).asText()) : QString());
    });
}

QMdiSubWindow* TfrmPrincipalSIOPE2016::filhoAtivoVisivel() const {
    QMdiSubWindow* ativo = mdi_->currentSubWindow();
    // Null when there is no current child or it is not visible.
    return ativo && ativo->isVisible() ? ativo : nullptr;
}

void TfrmPrincipalSIOPE2016::spGeraClick() {
    executa([this] {
        if (!ganchos_.criaGeracao) return;
        // For children added here, closing a `FilhoMdi` minimises it rather than destroying it.
        if (QMdiSubWindow* ativo = filhoAtivoVisivel()) ativo->close();
        // Drawn at once, maximised, instead of growing on screen.
        setUpdatesEnabled(false);
        struct Religa {
            QWidget* w;
            ~Religa() { w->setUpdatesEnabled(true); }
        } religa{this};
        QWidget* janela = ganchos_.criaGeracao();
        if (!janela) return;
        // The generation window goes inside a `FilhoMdi`, so a user close only minimises it.
        auto* filho = new FilhoMdi;
        filho->setWidget(janela);
        mdi_->addSubWindow(filho);
        filho->showMaximized();
        mdi_->setActiveSubWindow(filho);
    });
}

// Sair disposes of the visible active child, or with none closes the frame and ends the event loop
// with code 0.
void TfrmPrincipalSIOPE2016::SpeedButton1Click() {
    executa([this] {
        if (QMdiSubWindow* ativo = filhoAtivoVisivel()) {
            // The child is still not marked for disposal here, so this close goes through
            // `FilhoMdi`'s minimise path before `descarta`, the removal and the delete.
            ativo->close();
            static_cast<FilhoMdi*>(ativo)->descarta();
            mdi_->removeSubWindow(ativo);
            delete ativo;
            // As the frame of the original does, the next child becomes the active one.
            const auto restantes = mdi_->subWindowList(QMdiArea::ActivationHistoryOrder);
            if (!restantes.isEmpty()) mdi_->setActiveSubWindow(restantes.constLast());
            return;
        }
        close();
        QCoreApplication::exit(0);
    });
}

// Runs a modal hook with the frame as the owner; an empty hook does nothing.
void TfrmPrincipalSIOPE2016::abreModal(const std::function<void(QWidget*)>& gancho) {
    executa([&] {
        if (gancho) gancho(this);
    });
}

// Each menu slot forwards to its own hook through `abreModal`.
void TfrmPrincipalSIOPE2016::SelecioneosVinculosqueDesejaUtilizar1Click() { abreModal(ganchos_.abreVinculos); }
void TfrmPrincipalSIOPE2016::ConfiguraodaFuno365CrechePrEscola1Click() { abreModal(ganchos_.abreEdInfantil); }
void TfrmPrincipalSIOPE2016::RelacionamentodaReceitaAdmDireta1Click() {
    abreModal(ganchos_.abreRelacionamentoReceita);
}
void TfrmPrincipalSIOPE2016::RelacionamentodaReceitadeDeduoAdmDireta1Click() {
    abreModal(ganchos_.abreRelacionamentoDeducao);
}
void TfrmPrincipalSIOPE2016::RelacionamentodaDespesaAdmDireta1Click() {
    abreModal(ganchos_.abreRelacionamentoDespesa);
}
void TfrmPrincipalSIOPE2016::PendenciasdoSIOPE1Click() { abreModal(ganchos_.abrePendencias); }

}  // namespace kavi::ui
