/*
 * Builds the relationship editor window for one Modo around an EditorRelacionamento, which holds
 * the grids, the filter and the current rows and does the work, while the window mirrors its
 * state. Pages for all three modes are made, but only the active one gets models for its two year
 * pages, and the mode tabs are hidden. Each action runs one editor call inside executa, brackets
 * any change of rows between inicioRecarga and fimRecarga on the models, then redraws through
 * codigosMudaram or mostraAtual. The first show loads the data through FormShow and then applies
 * any Alvo. Every way of closing goes through btncancelarClick, so the editor's fechar decides.
 */
#include "ui/TFRelacionar.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "db/ConsultasAvulsas.h"
#include "db/Tdm.h"
#include "ui/InteracaoQt.h"
#include "ui/ModelosRelacionamento.h"
#include "ui/ModuloDados.h"
#include "ui/TFLista.h"
#include "ui/TratadorErros.h"

namespace kavi::ui {

using relationship::Modo;
namespace texto = relationship::texto;

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }

// Captions pass through textoDeMensagem; auto-default is off so Enter in the window presses no
// button.
QPushButton* botao(const char* nome, const std::string& legenda, QWidget* pai) {
    auto* b = new QPushButton(textoDeMensagem(legenda), pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}
}  // namespace

TFRelacionar::TFRelacionar(db::Tdm& dm, Modo modo, QWidget* pai, Interacao* ui, relationship::SeletorConta* seletor)
    : QDialog(pai) {
    // Without an injected interaction, the window owns an InteracaoQt parented to itself; ui_ is
    // the pointer used either way and must be set before the selector and the editor, which both
    // take *ui_.
    if (!ui) {
        auto proprio = std::make_unique<InteracaoQt>();
        proprio->setJanelaPai(this);
        uiProprio_ = std::move(proprio);
        ui = uiProprio_.get();
    }
    ui_ = ui;
    if (!seletor) {
        seletorProprio_ = std::make_unique<SeletorTFLista>(this, *ui_);
        seletor = seletorProprio_.get();
    }
    seletor_ = seletor;
    editor_ = std::make_unique<relationship::EditorRelacionamento>(dm, *ui_, modo,
                                                                   db::consultasAtualizacao(dm.ambiente()));

    setObjectName(QStringLiteral("FRelacionar"));
    setWindowTitle(QString::fromUtf8(texto::kLegendaJanela));
    resize(900, 620);

    auto* lblTitulo = new QLabel(qs(relationship::tituloJanela(modo)), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont grande = lblTitulo->font();
    grande.setBold(true);
    grande.setPointSize(grande.pointSize() + 3);
    lblTitulo->setFont(grande);
    auto* automatico = botao("BitRelacionar", texto::kBotaoAutomatico, this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(lblTitulo, 1);
    topo->addWidget(automatico);

    // Three mode pages with their tabs hidden: the mode never changes while open.
    paginasModo_ = new QTabWidget(this);
    paginasModo_->setObjectName(QStringLiteral("RzPageControl"));
    struct Pagina {
        const char* folha;
        const char* legenda;
        const char* controle;
        const char* grades[2];
    };
    // The row order must follow the Modo values, because ativo, the mode cast to int, picks the
    // row that gets models.
    static const Pagina folhas[] = {
        {"TabSheetReceita", "Receita", "RzPageControlR", {"DBGridR_BIM", "DBGridR_ANU"}},
        {"TabSheetDeduz", "Deduções", "RzPageControlA", {"DBGridDEDUZ", "DBGridDEDUZ_ANU"}},
        {"TabSheetDespesa", "Despesa", "RzPageControlD", {"DBGridD_BIM", "DBGridD_ANU"}},
    };
    static const char* const folhasAno[3][2] = {{"TabSheetR_BIM", "TabSheetR_ANU"},
                                                {"TabSheetA_BIM", "TabSheetA_ANU"},
                                                {"TabSheetD_BIM", "TabSheetD_ANU"}};
    const int ativo = static_cast<int>(modo);
    // One Limpar action is shared by both grids of the active mode through their context menus.
    auto* limpar = new QAction(QString::fromUtf8(texto::kLimparCampo), this);
    limpar->setObjectName(QStringLiteral("LimparaCampo1"));
    connect(limpar, &QAction::triggered, this, &TFRelacionar::LimparaCampo1Click);
    for (int m = 0; m < 3; ++m) {
        auto* folha = new QWidget;
        folha->setObjectName(QString::fromLatin1(folhas[m].folha));
        auto* anos = new QTabWidget(folha);
        anos->setObjectName(QString::fromLatin1(folhas[m].controle));
        (new QVBoxLayout(folha))->addWidget(anos);
        for (int p = 0; p < 2; ++p) {
            auto* pagina = new QWidget;
            pagina->setObjectName(QString::fromLatin1(folhasAno[m][p]));
            auto* vista = new QTableView(pagina);
            vista->setObjectName(QString::fromLatin1(folhas[m].grades[p]));
            (new QVBoxLayout(pagina))->addWidget(vista);
            // Tab captions stay empty until FormShow names them from the editor's year.
            anos->addTab(pagina, QString());
            // Pages of the inactive modes keep bare table views with no model; grades_ and
            // modelos_ are filled only from the active mode.
            if (m != ativo) continue;
            auto* modelo = new ModeloRelacionamento(*editor_, p, this);
            vista->setModel(modelo);
            vista->setItemDelegate(new DelegadoPintura(vista));
            vista->setSelectionBehavior(QAbstractItemView::SelectRows);
            vista->setSelectionMode(QAbstractItemView::SingleSelection);
            vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
            vista->verticalHeader()->hide();
            vista->verticalHeader()->setDefaultSectionSize(20);
            vista->horizontalHeader()->setStretchLastSection(true);
            vista->setColumnWidth(0, 150);
            vista->setColumnWidth(2, 150);
            vista->setContextMenuPolicy(Qt::ActionsContextMenu);
            vista->addAction(limpar);
            // The filter on each active grid catches F2.
            vista->installEventFilter(this);
            // The view's row is turned into a grid row with linhaDaVista, since the filter hides
            // rows; atual is always kept in the grid's own numbering.
            connect(vista->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    [this, p](const QModelIndex& atual) {
                        if (!atual.isValid()) return;
                        auto& g = editor_->grade(p);
                        g.atual = g.linhaDaVista(static_cast<std::size_t>(atual.row()));
                    });
            grades_[static_cast<std::size_t>(p)] = vista;
            modelos_[static_cast<std::size_t>(p)] = modelo;
        }
        if (m == ativo) {
            paginasAno_ = anos;
            // Only the active mode's year tabs are kept and connected.
            connect(anos, &QTabWidget::currentChanged, this, &TFRelacionar::trocaPagina);
        }
        paginasModo_->addTab(folha, QString::fromUtf8(folhas[m].legenda));
    }
    paginasModo_->tabBar()->hide();
    paginasModo_->setCurrentIndex(ativo);

    auto* exportar = botao("BntExportar", texto::kBotaoExportar, this);
    auto* importar = botao("BntImportar", texto::kBotaoImportar, this);
    const bool arquivos = relationship::botoesArquivoVisiveis(modo);
    automatico->setVisible(arquivos);
    exportar->setVisible(arquivos);
    importar->setVisible(arquivos);
    // Which rows the grid shows; the actions work on the whole grid either way.
    filtro_ = new QComboBox(this);
    filtro_->setObjectName(QStringLiteral("cbFiltro"));
    filtro_->addItem(QString::fromUtf8("Mostrar Todos os Registros"));
    filtro_->addItem(QString::fromUtf8("Somente sem Código SIOPE"));
    filtro_->addItem(QString::fromUtf8("Somente Códigos Inválidos (em vermelho)"));
    // ClickFocus keeps the filter out of the Tab order, so it takes focus only by click.
    filtro_->setFocusPolicy(Qt::ClickFocus);
    contagemVista_ = new QLabel(this);
    contagemVista_->setObjectName(QStringLiteral("lblFiltro"));
    auto* dica = new QLabel(QString::fromUtf8(texto::kDicaF2), this);
    auto* salvar = botao("btnOK", "&Salvar", this);
    auto* fechar = botao("btncancelar", "&Fechar", this);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(exportar);
    rodape->addWidget(importar);
    rodape->addWidget(filtro_);
    rodape->addWidget(contagemVista_);
    rodape->addStretch();
    rodape->addWidget(dica);
    rodape->addStretch();
    rodape->addWidget(salvar);
    rodape->addWidget(fechar);

    auto* barra = new QStatusBar(this);
    barra->setSizeGripEnabled(false);
    status_ = new QLabel(barra);
    status_->setObjectName(QStringLiteral("StatusBar1"));
    barra->addWidget(status_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addWidget(paginasModo_, 1);
    layout->addLayout(rodape);
    layout->addWidget(barra);

    connect(automatico, &QPushButton::clicked, this, &TFRelacionar::BitRelacionarClick);
    connect(exportar, &QPushButton::clicked, this, &TFRelacionar::BntExportarClick);
    connect(importar, &QPushButton::clicked, this, &TFRelacionar::BntImportarClick);
    connect(salvar, &QPushButton::clicked, this, &TFRelacionar::btnOKClick);
    connect(fechar, &QPushButton::clicked, this, &TFRelacionar::btncancelarClick);
    connect(filtro_, &QComboBox::currentIndexChanged, this, &TFRelacionar::filtroEscolhido);
}

TFRelacionar::~TFRelacionar() = default;

// The target is set before exec so the first show finds it; the window is destroyed when exec
// returns.
void TFRelacionar::abre(QWidget* dono, db::Tdm& dm, Modo modo, std::optional<Alvo> alvo) {
    TFRelacionar janela(dm, modo, dono);
    if (alvo) janela.defineAlvo(std::move(*alvo));
    janela.exec();
}

void TFRelacionar::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // mostrada_ makes FormShow run only on the first show, not each time the window reappears.
    if (mostrada_) return;
    mostrada_ = true;
    FormShow();
}

void TFRelacionar::FormShow() {
    // Both models are bracketed because the editor's FormShow loads both year pages.
    for (auto* m : modelos_) m->inicioRecarga();
    executa([this] { editor_->FormShow(); });
    for (auto* m : modelos_) m->fimRecarga();
    {
        // Signals are blocked so choosing the current page here does not call trocaPagina.
        const QSignalBlocker bloqueio(paginasAno_);
        for (int p = 0; p < 2; ++p)
            paginasAno_->setTabText(p, qs(relationship::legendaPagina(p, editor_->ano())));
        paginasAno_->setTabVisible(relationship::kPaginaSeguinte, editor_->seguinteDisponivel());
        paginasAno_->setCurrentIndex(relationship::kPaginaAtual);
    }
    status_->setText(qs(editor_->status()));
    mostraAtual();
    if (alvo_) mostraAlvo();
}

void TFRelacionar::mostraAlvo() {
    // The target is copied and cleared so it is applied only once.
    const Alvo alvo = *alvo_;
    alvo_.reset();
    if (alvo.pagina == relationship::kPaginaSeguinte) {
        if (!editor_->seguinteDisponivel()) return;
        // This switch is not blocked and reaches trocaPagina; if the editor stays on the other
        // page, the target is dropped.
        paginasAno_->setCurrentIndex(relationship::kPaginaSeguinte);
        if (editor_->pagina() != relationship::kPaginaSeguinte) return;
    }
    {
        // Blocked so filtroEscolhido runs exactly once, called directly below.
        const QSignalBlocker bloqueio(filtro_);
        filtro_->setCurrentIndex(static_cast<int>(relationship::EditorRelacionamento::Filtro::SemCodigo));
    }
    filtroEscolhido(filtro_->currentIndex());
    auto& g = editor_->grade();
    // When no row matches ficha and chave, the current row stays where the filter left it.
    if (const auto linha = g.localiza(alvo.ficha, alvo.chave)) {
        g.atual = *linha;
        mostraAtual();
    }
}

void TFRelacionar::filtroEscolhido(int indice) {
    // The index is clamped into the three filters: -1, from a combo with no choice, becomes 0, all
    // records.
    const auto f = static_cast<relationship::EditorRelacionamento::Filtro>(std::clamp(indice, 0, 2));
    for (auto* m : modelos_) m->inicioRecarga();
    editor_->defineFiltro(f);
    for (auto* m : modelos_) m->fimRecarga();
    mostraAtual();
}

void TFRelacionar::atualizaContagemVista() {
    const auto& g = editor_->grade();
    // Shows, for example, "12 de 40" when the filter hides 28 of 40 rows; empty when nothing is
    // filtered.
    contagemVista_->setText(g.filtrada() ? QStringLiteral("%1 de %2").arg(g.linhasVista()).arg(g.linhas()) : QString());
}

void TFRelacionar::mostraAtual() {
    atualizaContagemVista();
    const int p = editor_->pagina();
    QTableView* vista = grade(p);
    const auto& g = editor_->grade(p);
    // atual is clamped to the last row: with 5 rows, atual 7 becomes 4. The guard keeps 0 - 1 from
    // wrapping on an empty grid; a row hidden by the filter has no view position, and nothing is
    // selected.
    const auto posicao = g.posicaoNaVista(std::min(g.atual, g.linhas() > 0 ? g.linhas() - 1 : 0));
    if (g.linhas() == 0 || !posicao) return;
    const int linha = static_cast<int>(*posicao);
    // Setting the current index fires currentRowChanged, which writes the same row back into
    // atual.
    vista->setCurrentIndex(vista->model()->index(linha, 0));
    vista->scrollTo(vista->model()->index(linha, 0));
    vista->setFocus();
}

void TFRelacionar::codigosMudaram() {
    // Only the shown page's model is told that codes changed.
    modelo(editor_->pagina())->codigosMudaram();
    mostraAtual();
}

void TFRelacionar::trocaPagina(int nova) {
    // Echoes of the editor's own page, such as the forced tab change below, stop here.
    if (nova == editor_->pagina()) return;
    ModeloRelacionamento* m = modelo(nova);
    m->inicioRecarga();
    executa([&] { editor_->mudaPagina(nova); });
    m->fimRecarga();
    // The editor can refuse or land on another page; the tab is then put back on the editor's
    // page, with signals blocked so this method is not re-entered.
    if (paginasAno_->currentIndex() != editor_->pagina()) {
        const QSignalBlocker bloqueio(paginasAno_);
        paginasAno_->setCurrentIndex(editor_->pagina());
    }
    status_->setText(qs(editor_->status()));
    mostraAtual();
}

void TFRelacionar::teclaF2() {
    executa([this] { editor_->teclaF2(*seletor_); });
    codigosMudaram();
}

void TFRelacionar::LimparaCampo1Click() {
    executa([this] { editor_->limpaCampo(); });
    codigosMudaram();
}

void TFRelacionar::btnOKClick() {
    bool salvo = false;
    // salvo stays false when saving throws inside executa.
    executa([&] { salvo = editor_->salvar(); });
    // The view is taken afresh: the rows just related leave it.
    if (salvo && editor_->grade().filtrada()) filtroEscolhido(filtro_->currentIndex());
    codigosMudaram();
}

void TFRelacionar::BitRelacionarClick() {
    executa([this] { editor_->relacionamentoAutomatico(); });
    codigosMudaram();
}

void TFRelacionar::BntExportarClick() {
    executa([this] { editor_->exportar(); });
    // Exporting leaves the codes as they are, so only the selection is redrawn.
    mostraAtual();
}

void TFRelacionar::BntImportarClick() {
    executa([this] { editor_->importar(); });
    codigosMudaram();
}

void TFRelacionar::btncancelarClick() {
    bool pode = false;
    // The grid is redrawn before the answer is checked; fechando_ is set before accept so
    // closeEvent lets that close through.
    executa([&] { pode = editor_->fechar(); });
    codigosMudaram();
    if (!pode) return;
    fechando_ = true;
    accept();
}

// Escape and every other reject take the same path as "&Fechar".
void TFRelacionar::reject() { btncancelarClick(); }

void TFRelacionar::closeEvent(QCloseEvent* e) {
    // The close box asks as "&Fechar" does: closing must not drop relations silently.
    if (fechando_) {
        QDialog::closeEvent(e);
        return;
    }
    // The close box's event is refused; btncancelarClick accepts the dialog itself when the editor
    // allows.
    e->ignore();
    btncancelarClick();
}

bool TFRelacionar::eventFilter(QObject* alvo, QEvent* evento) {
    // F2 is consumed on whichever active grid has focus; other events go on to QDialog.
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F2) {
        teclaF2();
        return true;
    }
    return QDialog::eventFilter(alvo, evento);
}

void ligaRelacionamento(TfrmPrincipalSIOPE2016::Ganchos& ganchos, ModuloDados& dm) {
    db::Tdm* tdm = dm.tdm();
    // Without a Tdm no hook is set; each hook keeps the raw Tdm pointer, so the Tdm must outlive
    // the main window's hooks.
    if (!tdm) return;
    ganchos.abreRelacionamentoReceita = [tdm](QWidget* dono) { TFRelacionar::abre(dono, *tdm, Modo::Receita); };
    ganchos.abreRelacionamentoDeducao = [tdm](QWidget* dono) { TFRelacionar::abre(dono, *tdm, Modo::Deducao); };
    ganchos.abreRelacionamentoDespesa = [tdm](QWidget* dono) { TFRelacionar::abre(dono, *tdm, Modo::Despesa); };
}

}  // namespace kavi::ui
