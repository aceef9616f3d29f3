/*
 * Dialog in which each early-childhood budget record is marked as Creche and/or Pré-Escola, backed
 * by a parameters::ClassificacaoInfantil member that holds the records, the marks and the save.
 * ModeloEdInfantil reads that member directly and holds no copy. It serves text, the "S" mark
 * values, a not-classified flag and stripe colours through separate roles. DelegadoMarcas turns
 * the first two columns into tick-box pictures. A click on a mark column toggles the mark in the
 * data object and repaints that row. Leaving tries to save first and asks before dropping marks
 * that are still pending.
 */
#include "ui/TfrmEDInfantil.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/InteracaoQt.h"
#include "ui/TratadorErros.h"

namespace kavi::ui {

using Coluna = parameters::ClassificacaoInfantil::Coluna;

namespace {

// Every displayed field goes through Value::asText, so the grid shows the dataset's text form of
// each value.
QString texto(const Value& v) { return QString::fromStdString(v.asText()); }

// The mark columns show a picture instead of their letter.
class DelegadoMarcas : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& index) const override {
        // Relies on the column order: only columns 0 (Creche) and 1 (PreEscola) are at or below
        // PreEscola, so the four text columns paint normally.
        if (index.column() > ModeloEdInfantil::PreEscola) {
            QStyledItemDelegate::paint(p, opcao, index);
            return;
        }
        // A selected or focused mark cell gets the highlight fill; any other gets the stripe
        // colour from the model's BackgroundRole.
        const bool foco = opcao.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        p->fillRect(opcao.rect, foco ? QColor(0xF7, 0xDE, 0x9C) : index.data(Qt::BackgroundRole).value<QColor>());
        const QPoint canto = opcao.rect.topLeft() + QPoint(5, 1);
        // The mark value is the text the model puts under Qt::UserRole; only exactly "S" counts as
        // ticked, any other text shows an empty box.
        const bool marcado = index.data(Qt::UserRole).toString() == QStringLiteral("S");
        p->drawPixmap(canto, marcado ? TfrmEDInfantil::figuraMarcada() : TfrmEDInfantil::figuraDesmarcada());
        // The not-classified picture is drawn at the same corner on top of the box, so it covers
        // the box.
        if (index.data(Qt::UserRole + 1).toBool()) p->drawPixmap(canto, TfrmEDInfantil::figuraNaoClassificada());
    }
};

// Draws a 14×14 box. The outline sits at half-pixel offsets so the 1-pixel pen lands on whole
// pixels; a ticked box adds a green check.
QPixmap caixa(bool marcada) {
    QPixmap px(14, 14);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0.5, 0.5, 13, 13));
    if (marcada) {
        p.setPen(QPen(QColor(0x00, 0x80, 0x00), 2.2));
        p.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(6, 10.5), QPointF(11, 3.5)}));
    }
    return px;
}

}  // namespace

// Each picture is drawn once, in a function-local static, and then returned from that cache.
QPixmap TfrmEDInfantil::figuraMarcada() {
    static const QPixmap px = caixa(true);
    return px;
}

QPixmap TfrmEDInfantil::figuraDesmarcada() {
    static const QPixmap px = caixa(false);
    return px;
}

QPixmap TfrmEDInfantil::figuraNaoClassificada() {
    static const QPixmap px = [] {
        QPixmap f(14, 14);
        f.fill(Qt::transparent);
        QPainter p(&f);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE0, 0x8A, 0x00));
        p.drawEllipse(QRectF(0, 0, 14, 14));
        p.setPen(Qt::white);
        QFont fonte;
        fonte.setBold(true);
        fonte.setPixelSize(11);
        p.setFont(fonte);
        p.drawText(QRect(0, 0, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
        return f;
    }();
    return px;
}

ModeloEdInfantil::ModeloEdInfantil(parameters::ClassificacaoInfantil& dados, QObject* parent)
    : QAbstractTableModel(parent), dados_(dados) {}

int ModeloEdInfantil::rowCount(const QModelIndex& parent) const {
    // A table model: only the invisible root has children, and the row count comes straight from
    // the data object, so it follows it after any reset.
    return parent.isValid() ? 0 : static_cast<int>(dados_.linhas());
}

int ModeloEdInfantil::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : NColunas; }

QVariant ModeloEdInfantil::data(const QModelIndex& index, int role) const {
    // Rows past the data object's current count return nothing instead of reading outside
    // records().
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto linha = static_cast<std::size_t>(index.row());
    const auto& registro = dados_.dados().records()[linha].values;
    const Dataset& d = dados_.dados();
    // Fields are looked up by name in the dataset on every call, so the grid does not depend on
    // the dataset's column order.
    auto campo = [&](const char* nome) { return registro[static_cast<std::size_t>(d.field(nome))]; };
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case Tipo: return texto(campo("TIPO"));
                case Ficha: return texto(campo("FICHA"));
                case Programa: return texto(campo("PROGRAMA"));
                case ProjAtiv: return texto(campo("PROJ/ATIV."));
                default: return {};  // the marks are pictures
            }
        case Qt::UserRole:
            // The raw mark values are read through the data object's valor, not through the
            // record's fields, and the delegate compares them to "S".
            if (index.column() == Creche) return texto(dados_.valor(linha, Coluna::Creche));
            if (index.column() == PreEscola) return texto(dados_.valor(linha, Coluna::PreEscola));
            return {};
        case Qt::UserRole + 1:
            // Feeds the delegate's not-classified overlay for both mark columns.
            return dados_.naoClassificada(linha);
        case Qt::BackgroundRole:
            // Odd record numbers (the first row is record 1) get the darker stripe.
            return index.row() % 2 == 0 ? QColor(0xEF, 0xEF, 0xE6) : QColor(0xF7, 0xF7, 0xEF);
        case Qt::ForegroundRole:
            return QColor(Qt::black);
        default:
            return {};
    }
}

QVariant ModeloEdInfantil::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const titulos[] = {"Creche", "Pré-Escola", "TIPO", "FICHA", "PROGRAMA", "PROJ/ATIV."};
    // Titles follow ColunaGrade order; a section outside 0..5, such as NColunas itself, gets no
    // title.
    return section >= 0 && section < NColunas ? QString::fromUtf8(titulos[section]) : QVariant();
}

void ModeloEdInfantil::recarrega() {
    // Nothing changes between begin and end: the data lives in the data object, and the reset only
    // makes views drop their cached rows and query again.
    beginResetModel();
    endResetModel();
}

// Covers all six columns of the row, from Creche to ProjAtiv, so the mark pictures and the stripe
// repaint together.
void ModeloEdInfantil::linhaMudou(int linha) { emit dataChanged(index(linha, 0), index(linha, NColunas - 1)); }

TfrmEDInfantil::TfrmEDInfantil(db::Conexao& conexao, Interacao& ui, errors::ConsultasAtualizacao consultas,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(ui),
      classificacao_(conexao, ui, std::move(consultas)) {
    setObjectName(QStringLiteral("frmEDInfantil"));
    setWindowTitle(QStringLiteral("Educação Infantil"));
    resize(820, 520);

    auto* cabecalho = new QLabel(textoDeMensagem("EDUCAÇÃO INFANTIL\rMarque as Fichas se \"Creche\" ou \"Pré-Escola\""),
                                 this);
    cabecalho->setAlignment(Qt::AlignCenter);
    cabecalho->setStyleSheet(QStringLiteral("background:#008080; color:white; font-weight:bold; padding:8px;"));

    modelo_ = new ModeloEdInfantil(classificacao_, this);
    grade_ = new QTableView(this);
    grade_->setObjectName(QStringLiteral("DBGrid1"));
    grade_->setModel(modelo_);
    // The delegate is a child of the grid, so the grid deletes it.
    grade_->setItemDelegate(new DelegadoMarcas(grade_));
    // Cells never open an editor; marks change only through DBGrid1CellClick.
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grade_->setSelectionMode(QAbstractItemView::SingleSelection);
    grade_->verticalHeader()->hide();
    grade_->verticalHeader()->setDefaultSectionSize(20);
    grade_->setWordWrap(false);
    grade_->horizontalHeader()->setStretchLastSection(true);
    grade_->setColumnWidth(ModeloEdInfantil::Creche, 70);
    grade_->setColumnWidth(ModeloEdInfantil::PreEscola, 80);
    grade_->setColumnWidth(ModeloEdInfantil::Tipo, 50);
    grade_->setColumnWidth(ModeloEdInfantil::Ficha, 60);
    grade_->setColumnWidth(ModeloEdInfantil::Programa, 260);

    ok_ = new QPushButton(QStringLiteral("&Confirmar"), this);
    ok_->setObjectName(QStringLiteral("BtnOk"));
    sair_ = new QPushButton(QStringLiteral("Sair (Esc)"), this);
    sair_->setObjectName(QStringLiteral("BtnSair"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(ok_);
    botoes->addWidget(sair_);

    auto* l = new QVBoxLayout(this);
    l->addWidget(cabecalho);
    l->addWidget(grade_, 1);
    l->addLayout(botoes);

    connect(grade_, &QTableView::clicked, this, &TfrmEDInfantil::DBGrid1CellClick);
    connect(ok_, &QPushButton::clicked, this, &TfrmEDInfantil::BtnOkClick);
    connect(sair_, &QPushButton::clicked, this, &TfrmEDInfantil::BtnSairClick);
}

void TfrmEDInfantil::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!mostrada_) {
        mostrada_ = true;
        FormShow();
    }
}

// Runs once, from the first show; the reset after executa makes the grid follow whatever the open
// left in the data object, even after a failure.
void TfrmEDInfantil::FormShow() {
    executa([this] { classificacao_.abrir(); });
    modelo_->recarrega();
}

void TfrmEDInfantil::DBGrid1CellClick(const QModelIndex& index) {
    // Clicks on the text columns (index above PreEscola) change nothing.
    if (!index.isValid() || index.column() > ModeloEdInfantil::PreEscola) return;
    const Coluna c = index.column() == ModeloEdInfantil::Creche ? Coluna::Creche : Coluna::PreEscola;
    executa([&] { classificacao_.alterna(static_cast<std::size_t>(index.row()), c); });
    // The row is repainted even if alterna failed, which redraws what the data object now holds.
    modelo_->linhaMudou(index.row());
}

// The model is reset after the save whether it succeeded or not, since saving may change the
// records; returns false also when executa stopped on an error.
bool TfrmEDInfantil::grava() {
    bool gravou = false;
    executa([this, &gravou] { gravou = classificacao_.salvar(); });
    modelo_->recarrega();
    return gravou;
}

void TfrmEDInfantil::BtnOkClick() { grava(); }

void TfrmEDInfantil::BtnSairClick() {
    // The message of a refused save says the marks are still pending: leaving drops
    // them, so the person chooses.
    if (!grava() && classificacao_.pendentes() > 0 &&
        !ui_.pergunta("Atenção",
                      "As marcações não gravadas serão perdidas.\r\rDeseja sair mesmo assim?", Icone::Pergunta))
        return;
    // Set before done so a later reject goes straight to QDialog::reject instead of running the
    // exit path again.
    saindo_ = true;
    // The exit, whether by button or Esc, ends with Accepted, not Rejected.
    done(QDialog::Accepted);
}

void TfrmEDInfantil::reject() {
    if (saindo_) {
        QDialog::reject();
        return;
    }
    // Esc and any other reject run the same save-and-ask path as the Sair button.
    BtnSairClick();
}

}  // namespace kavi::ui
