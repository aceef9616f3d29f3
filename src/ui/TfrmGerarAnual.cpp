/*
 * Yearly file-generation window: picks the output file, the entity and the receipts/expenses
 * switches, and starts a generation run. generation::GeracaoAnual gets the window itself and fills
 * a status list, two progress bars and a status label through it row by row. repinta lets Qt
 * process events at most every 30 ms during the run. The executando_ flag and an Ocupado guard
 * keep the window from closing or starting a second run meanwhile. The run's hooks come from the
 * injected Dependencias when set, otherwise from local defaults. After the run, pending checks and
 * the summary window follow.
 */
#include "ui/TfrmGerarAnual.h"

#include <charconv>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "config/Config.h"
#include "db/Tdm.h"
#include "generation/expense/GeracaoDespesa.h"
#include "generation/ParametrosSiope.h"
#include "generation/TravaGeracao.h"
#include "ui/ModuloDados.h"
#include "ui/Ocupado.h"
#include "ui/RelatorioPintor.h"
#include "ui/TFrmPesquisaEmpresa.h"
#include "ui/TfrmPendencias.h"
#include "ui/TfrmResumoGeracao.h"
#include "ui/TratadorErros.h"

namespace kavi::ui {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }

// Index 0 is January and index 11 is December, which the form selects.
const char* const kMeses[] = {"01 - Janeiro", "02 - Fevereiro", "03 - Março",    "04 - Abril",
                              "05 - Maio",    "06 - Junho",     "07 - Julho",    "08 - Agosto",
                              "09 - Setembro", "10 - Outubro",  "11 - Novembro", "12 - Dezembro"};

// Every status icon is 16×16 on a transparent background, drawn antialiased by the given function.
QPixmap desenha(const std::function<void(QPainter&)>& f) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter pt(&p);
    pt.setRenderHint(QPainter::Antialiasing);
    f(pt);
    return p;
}

}  // namespace

QIcon TfrmGerarAnual::iconeStatus(int numero) {
    switch (numero) {
        case generation::icone::Gerado:  // a green disc with a tick
            return QIcon(desenha([](QPainter& p) {
                p.setBrush(QColor(0x2E, 0x9E, 0x3E));
                p.setPen(Qt::NoPen);
                p.drawEllipse(QRectF(1, 1, 14, 14));
                p.setPen(QPen(Qt::white, 2));
                p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5.5)}));
            }));
        case generation::icone::Preenchendo:  // an amber disc with an hourglass
            return QIcon(desenha([](QPainter& p) {
                p.setBrush(QColor(0xF0, 0xA8, 0x30));
                p.setPen(Qt::NoPen);
                p.drawEllipse(QRectF(1, 1, 14, 14));
                p.setBrush(Qt::white);
                p.drawPolygon(QPolygonF({QPointF(5, 4), QPointF(11, 4), QPointF(8, 8)}));
                p.drawPolygon(QPolygonF({QPointF(8, 8), QPointF(11, 12), QPointF(5, 12)}));
            }));
        // Any other number, including unknown ones, gets the grey disc.
        default:  // a grey disc with a bar: nothing found
            return QIcon(desenha([](QPainter& p) {
                p.setBrush(QColor(0x90, 0x90, 0x90));
                p.setPen(Qt::NoPen);
                p.drawEllipse(QRectF(1, 1, 14, 14));
                p.setBrush(Qt::white);
                p.drawRect(QRectF(4, 7, 8, 2));
            }));
    }
}

TfrmGerarAnual::TfrmGerarAnual(db::Tdm& dm, Interacao& ui, generation::Regional regional, Dependencias dep,
                               QWidget* parent)
    : QWidget(parent), dm_(dm), ui_(ui), regional_(regional), dep_(std::move(dep)) {
    setObjectName(QStringLiteral("frmGerarAnual"));
    setWindowTitle(QStringLiteral("SIOPE - ANUAL"));

    auto* pTitulo = new QLabel(QStringLiteral("SIOPE - ANUAL"), this);
    pTitulo->setObjectName(QStringLiteral("pTitulo"));
    pTitulo->setAlignment(Qt::AlignCenter);
    pTitulo->setMinimumHeight(36);
    pTitulo->setStyleSheet(QStringLiteral("QLabel { color: white; font: bold 14pt; background: "
                                          "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0B4F4F, stop:1 #2E8B8B); }"));

    // Where the text file goes.
    auto* gCaminho = new QGroupBox(QStringLiteral(" Salvo Arquivos em: "), this);
    edCaminho_ = new QLineEdit(gCaminho);
    edCaminho_->setObjectName(QStringLiteral("edCaminho"));
    btnAbrir_ = new QToolButton(gCaminho);
    btnAbrir_->setObjectName(QStringLiteral("btnAbrir"));
    btnAbrir_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    auto* lc = new QHBoxLayout(gCaminho);
    lc->addWidget(edCaminho_);
    lc->addWidget(btnAbrir_);

    // Which entity.
    auto* gEmpresa = new QGroupBox(QStringLiteral(" Entidade Contábil: "), this);
    edEmpresa_ = new QLineEdit(gEmpresa);
    edEmpresa_->setObjectName(QStringLiteral("edEmpresa"));
    edEmpresa_->setMaximumWidth(90);
    btnEntidade_ = new QToolButton(gEmpresa);
    btnEntidade_->setObjectName(QStringLiteral("btnEntidade"));
    btnEntidade_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    lblNome_ = new QLabel(QStringLiteral(". . . "), gEmpresa);
    lblNome_->setObjectName(QStringLiteral("lblNome"));
    auto* le = new QHBoxLayout(gEmpresa);
    le->addWidget(edEmpresa_);
    le->addWidget(btnEntidade_);
    le->addWidget(lblNome_, 1);

    chReceitas_ = new QCheckBox(QStringLiteral("Exportar Receitas"), this);
    chReceitas_->setObjectName(QStringLiteral("chReceitas"));
    chReceitas_->setChecked(true);
    chDespesas_ = new QCheckBox(QStringLiteral("Exportar Despesas"), this);
    chDespesas_->setObjectName(QStringLiteral("chDespesas"));
    chDespesas_->setChecked(true);

    // The reference month: kept, never shown.
    cbMesRef_ = new QComboBox(this);
    cbMesRef_->setObjectName(QStringLiteral("cbMesRef"));
    for (const char* m : kMeses) cbMesRef_->addItem(QString::fromUtf8(m));
    // Index 11 is "12 - Dezembro".
    cbMesRef_->setCurrentIndex(11);
    cbMesRef_->hide();

    lblStatus_ = new QLabel(QStringLiteral("..."), this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));

    lstStatus_ = new QTreeWidget(this);
    lstStatus_->setObjectName(QStringLiteral("lstStatus"));
    lstStatus_->setHeaderLabels({QStringLiteral("Arquivo Gerado"), QStringLiteral("Ocorrência"), QStringLiteral("Data"),
                                 QStringLiteral("Erros")});
    lstStatus_->setRootIsDecorated(false);
    lstStatus_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstStatus_->setSelectionBehavior(QAbstractItemView::SelectRows);
    const int larguras[] = {440, 80, 80, 45};
    for (int i = 0; i < 4; ++i) lstStatus_->setColumnWidth(i, larguras[i]);

    auto* legenda = new QHBoxLayout;
    // The legend's order is the order written here. Number 4 is drawn just below as a red disc
    // with a cross; the other three come from iconeStatus.
    const std::pair<int, const char*> itens[] = {{1, "Gerado com Sucesso"},
                                                 {4, "Dados incorretos no arquivo"},
                                                 {2, "Sendo Preenchido"},
                                                 {3, "Nenhuma Informação Encontrada"}};
    for (const auto& [icone, texto] : itens) {
        auto* figura = new QLabel(this);
        QIcon i = icone == 4 ? QIcon(desenha([](QPainter& p) {
                                   p.setBrush(QColor(0xC8, 0x30, 0x30));
                                   p.setPen(Qt::NoPen);
                                   p.drawEllipse(QRectF(1, 1, 14, 14));
                                   p.setPen(QPen(Qt::white, 2));
                                   p.drawLine(QPointF(5, 5), QPointF(11, 11));
                                   p.drawLine(QPointF(11, 5), QPointF(5, 11));
                               }))
                             : iconeStatus(icone);
        figura->setPixmap(i.pixmap(16, 16));
        legenda->addWidget(figura);
        legenda->addWidget(new QLabel(QString::fromUtf8(texto), this));
        legenda->addSpacing(16);
    }
    legenda->addStretch();

    gParte_ = new QProgressBar(this);
    gParte_->setObjectName(QStringLiteral("GParte"));
    gTodos_ = new QProgressBar(this);
    gTodos_->setObjectName(QStringLiteral("GTodos"));
    // Both bars start empty on 0..100 until gauge sets a real range.
    for (QProgressBar* g : {gParte_, gTodos_}) {
        g->setTextVisible(true);
        g->setRange(0, 100);
        g->setValue(0);
    }

    btnGeraArq_ = new QPushButton(QStringLiteral("Gerar Arquivos"), this);
    btnGeraArq_->setObjectName(QStringLiteral("btnGeraArq"));
    btnGeraArq_->setMinimumHeight(32);
    btnResumo_ = new QPushButton(QStringLiteral("Resumo"), this);
    btnResumo_->setObjectName(QStringLiteral("btnResumo"));
    btnResumo_->setToolTip(QStringLiteral("Totais dos arquivos gerados, por grupo de receita e por planilha e subfunção"));
    btnResumo_->setMinimumHeight(32);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnGeraArq_, 1);
    botoes->addWidget(btnResumo_);

    auto* topo = new QGridLayout;
    topo->addWidget(gCaminho, 0, 0, 1, 2);
    topo->addWidget(gEmpresa, 1, 0, 1, 2);
    topo->addWidget(chReceitas_, 2, 0);
    topo->addWidget(chDespesas_, 2, 1);

    auto* l = new QVBoxLayout(this);
    l->addWidget(pTitulo);
    l->addLayout(topo);
    l->addWidget(lblStatus_);
    l->addWidget(lstStatus_, 1);
    l->addLayout(legenda);
    l->addWidget(gParte_);
    l->addWidget(gTodos_);
    l->addLayout(botoes);

    connect(btnAbrir_, &QToolButton::clicked, this, &TfrmGerarAnual::btnAbrirClick);
    connect(btnEntidade_, &QToolButton::clicked, this, &TfrmGerarAnual::btnEntidadeClick);
    connect(btnGeraArq_, &QPushButton::clicked, this, &TfrmGerarAnual::btnGeraArqClick);
    connect(btnResumo_, &QPushButton::clicked, this, &TfrmGerarAnual::btnResumoClick);
    // The clock starts at construction, so repinta measures its 30 ms from then until the first
    // repaint.
    ultimaPintura_.start();
}

TfrmGerarAnual::~TfrmGerarAnual() = default;

void TfrmGerarAnual::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (mostrada_) return;
    mostrada_ = true;
    FormShow();
}

void TfrmGerarAnual::FormShow() {
    // Chooses December again on every first show, whatever was selected before.
    cbMesRef_->setCurrentIndex(11);
    executa([this] {
        // The three fields are filled only when ParametrosSiope::ler returns; if it throws inside
        // executa, they keep the text they had.
        const auto p = generation::ParametrosSiope::ler(config::MontaCaminho(dm_.ambiente(), "D"));
        edEmpresa_->setText(q(p.empresa));
        lblNome_->setText(q(p.nome));
        edCaminho_->setText(q(p.caminho));
    });
}

void TfrmGerarAnual::btnAbrirClick() {
    const auto arquivo = ui_.escolheArquivoSalvar("Salvando Arquivo Texto", {"Arquivo CSV", "*.csv"}, "csv");
    // A cancelled file choice leaves the path as it was.
    if (arquivo) edCaminho_->setText(q(*arquivo));
}

void TfrmGerarAnual::btnEntidadeClick() {
    // The search dialog runs modally on the same connection; on cancel the entity and name are
    // left as they were.
    TFrmPesquisaEmpresa pesquisa(dm_.conexao(), this);
    if (pesquisa.exec() == QDialog::Accepted) {
        edEmpresa_->setText(pesquisa.empresa());
        lblNome_->setText(pesquisa.nome());
    }
    edEmpresa_->setFocus();
}

void TfrmGerarAnual::btnGeraArqClick() {
    // A click that arrives through repinta's processEvents during a run is turned away here.
    if (executando_) return;
    executando_ = true;
    // The run repaints between rows: nothing may close this window or start a second run meanwhile.
    generation::GeracaoAnual::Ganchos g;
    // Each hook falls back to a local default when Dependencias leaves it empty, except the
    // early-childhood one, which stays empty without it.
    if (dep_.abreEdInfantil) g.classificacaoInfantil = [this] { dep_.abreEdInfantil(this); };
    g.mostraRelatorio = dep_.mostraRelatorio ? dep_.mostraRelatorio
                                             : [this](const generation::RelatorioNaoImportado& r) { mostraRelatorio(r, regional_, this); };
    g.secaoDespesa = dep_.secaoDespesa ? dep_.secaoDespesa : generation::despesa::GeracaoDespesa::secao;
    // anoGerado stays 0 unless the run reports Gerado; parada keeps the run's stop-check number, 0
    // when executa stopped first.
    int parada = 0, anoGerado = 0;
    {
        // The run repaints between rows: nothing may close this window or start a second run meanwhile.
        const Ocupado ocupado(avisoGeracaoEmCurso());
        executa([this, &g, &parada, &anoGerado] {
            generation::GeracaoAnual run(dm_, ui_, *this, regional_, g);
            if (run.btnGeraArqClick() == generation::GeracaoAnual::Resultado::Gerado) anoGerado = run.ano();
            parada = run.verificacaoParada();
        });
    }
    // Cleared only after the Ocupado guard has left scope, so the follow-up windows below open
    // with the window free again.
    executando_ = false;
    // Check 7 has shown its classification window already.
    if (parada >= 1 && parada <= 6 && abrePendencias) abrePendencias(this);
    // After a run that wrote files, what they declare.
    if (anoGerado) executa([this, anoGerado] { abreResumo(anoGerado); });
}

void TfrmGerarAnual::btnResumoClick() {
    if (executando_) return;
    // Passing 0 makes abreResumo take the year from the configuration.
    executa([this] { abreResumo(0); });
}

void TfrmGerarAnual::abreResumo(int ano) {
    const std::string pasta = config::MontaCaminho(dm_.ambiente(), "D");
    if (!ano) {
        const std::string texto = config::LeKavi(dm_.ambiente(), "Ano");
        // With no year given, the configured "Ano" is parsed; text that does not start with digits
        // leaves ano at 0, which is what the summary then receives.
        std::from_chars(texto.data(), texto.data() + texto.size(), ano);
    }
    try {
        // An injected summary runs only under TravaGeracao::semGeracao; without one,
        // TfrmResumoGeracao opens with the entity name now shown.
        if (mostraResumo_)
            generation::TravaGeracao::semGeracao(pasta, generation::TravaGeracao::RESUMO_NAO_LIDO,
                                                 [&] { mostraResumo_(pasta, ano); });
        else
            TfrmResumoGeracao::abre(pasta, ano, s(lblNome_->text()), regional_, ui_, this);
    } catch (const generation::GeracaoEmAndamento& e) {
        ui_.mensagem("Atenção", e.what(), Icone::Aviso);
    }
}

// These read the widgets at call time and convert them to std::string.
std::string TfrmGerarAnual::caminho() const { return s(edCaminho_->text()); }
std::string TfrmGerarAnual::empresa() const { return s(edEmpresa_->text()); }
std::string TfrmGerarAnual::nomeEmpresa() const { return s(lblNome_->text()); }
bool TfrmGerarAnual::receitas() const { return chReceitas_->isChecked(); }
bool TfrmGerarAnual::despesas() const { return chDespesas_->isChecked(); }

void TfrmGerarAnual::limpaStatus() {
    lstStatus_->clear();
    // clear deletes the items, so atual_ is reset; the row calls below then do nothing until
    // novaLinha creates a row.
    atual_ = nullptr;
}

void TfrmGerarAnual::novaLinha(const std::string& titulo, int icone) {
    // Appends a row with only the title column; the icon number is also stored under Qt::UserRole.
    atual_ = new QTreeWidgetItem(lstStatus_, {q(titulo)});
    atual_->setIcon(0, iconeStatus(icone));
    atual_->setData(0, Qt::UserRole, icone);
    // Making it current and scrolling to it keeps the newest row in view.
    lstStatus_->setCurrentItem(atual_);
    lstStatus_->scrollToItem(atual_);
}

void TfrmGerarAnual::iconeLinha(int icone) {
    if (!atual_) return;
    atual_->setIcon(0, iconeStatus(icone));
    atual_->setData(0, Qt::UserRole, icone);
}

void TfrmGerarAnual::subItensLinha(const std::vector<std::string>& subItens) {
    if (!atual_) return;
    // Fills columns 1 to 3 (Ocorrência, Data, Erros) in order; entries past the third are dropped,
    // so four strings fill only the first three.
    for (std::size_t i = 0; i < subItens.size() && i < 3; ++i) atual_->setText(static_cast<int>(i + 1), q(subItens[i]));
}

void TfrmGerarAnual::status(const std::string& texto) { lblStatus_->setText(q(texto)); }

void TfrmGerarAnual::gauge(generation::Gauge g, int maximo, int posicao) {
    QProgressBar* b = g == generation::Gauge::Parte ? gParte_ : gTodos_;
    // A maximum of 0 would turn the bar into a busy indicator.
    b->setRange(0, std::max(maximo, 1));
    b->setValue(std::min(posicao, std::max(maximo, 1)));
}

void TfrmGerarAnual::botaoGerar(bool habilitado) { btnGeraArq_->setEnabled(habilitado); }

void TfrmGerarAnual::foco(generation::Controle c) {
    switch (c) {
        case generation::Controle::Caminho: edCaminho_->setFocus(); break;
        case generation::Controle::Empresa: edEmpresa_->setFocus(); break;
        case generation::Controle::Status: lstStatus_->setFocus(); break;
    }
}

void TfrmGerarAnual::repinta() {
    // Every row asks; the screen is refreshed at most every 30 ms so that a large
    // ledger is not slowed by painting, and the window stays responsive.
    if (ultimaPintura_.elapsed() < 30) return;
    ultimaPintura_.restart();
    // Clicks and other events are handled here, in the middle of the run.
    QCoreApplication::processEvents();
}

// dm and ui are captured by reference and must outlive the returned factory. Each call makes a new
// window with no parent, which the caller owns, or returns null while dm has no Tdm.
std::function<QWidget*()> fabricaGeracao(ModuloDados& dm, Interacao& ui, std::function<void(QWidget*)> abreEdInfantil) {
    return [&dm, &ui, abreEdInfantil]() -> QWidget* {
        db::Tdm* tdm = dm.tdm();
        if (!tdm) return nullptr;
        // Only abreEdInfantil is set, so the run uses this file's defaults for the report and
        // expense-section hooks.
        TfrmGerarAnual::Dependencias dep;
        dep.abreEdInfantil = abreEdInfantil;
        auto* janela = new TfrmGerarAnual(*tdm, ui, generation::Regional::doSistema(), dep);
        // The pending-items window uses the same Tdm as the run.
        janela->abrePendencias = [tdm](QWidget* dono) { TfrmPendencias::abre(dono, *tdm); };
        return janela;
    };
}

}  // namespace kavi::ui
