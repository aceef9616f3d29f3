/*
 * Company lookup dialog: every time it is shown it queries TABEMPRESA ordered by NOME into a
 * Dataset, shows EMPRESA and NOME through a read-only two-column model and selects the first row.
 * After exec the caller reads empresa() and nome(), the display text of the grid's current row.
 * OK, Enter or a double-click accepts; Cancela rejects.
 */
#include "ui/TFrmPesquisaEmpresa.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include "db/Conexao.h"
#include "ui/TratadorErros.h"

namespace kavi::ui {

// CODAUDESP is fetched but never shown: the model reads only the fields in kColunas.
const char* const TFrmPesquisaEmpresa::SQL = "select EMPRESA, NOME, CODAUDESP \r\nfrom TABEMPRESA \r\norder by NOME";

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
// These names serve both as the header captions and as the dataset field names read for each
// column.
const char* const kColunas[] = {"EMPRESA", "NOME"};
}  // namespace

void ModeloPesquisaEmpresa::define(kavi::Dataset ds) {
    // The reset tells the view to drop every row and index taken from the old dataset.
    beginResetModel();
    ds_ = std::move(ds);
    endResetModel();
}

int ModeloPesquisaEmpresa::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(ds_.recordCount());
}

int ModeloPesquisaEmpresa::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant ModeloPesquisaEmpresa::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // viewRecord maps the view's row to a record index; that index, not the row, sets the band
    // colour.
    const std::size_t rec = ds_.viewRecord(static_cast<std::size_t>(index.row()));
    switch (role) {
        case Qt::DisplayRole: {
            // The field index is looked up by name on each call; a null value shows as an empty
            // cell.
            const Value& v = ds_.records()[rec].values[static_cast<std::size_t>(ds_.field(kColunas[index.column()]))];
            return v.isNull() ? QString() : q(v.asText());
        }
        case Qt::ForegroundRole: return QColor(Qt::black);
        // Record numbers count from 1: the first row is odd.
        case Qt::BackgroundRole: return QColor((rec + 1) % 2 ? 0xEFEFE6 : 0xF7F7EF);
        default: return {};
    }
}

QVariant ModeloPesquisaEmpresa::headerData(int section, Qt::Orientation o, int role) const {
    // Only horizontal display headers for the two columns are given here; everything else falls
    // back to the base class.
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 2) return QLatin1String(kColunas[section]);
    return QAbstractTableModel::headerData(section, o, role);
}

TFrmPesquisaEmpresa::TFrmPesquisaEmpresa(db::Conexao& conexao, QWidget* parent) : QDialog(parent), con_(conexao) {
    setObjectName(QStringLiteral("FrmPesquisaEmpresa"));
    setWindowTitle(QStringLiteral("Pesquisa de Empresas"));
    resize(512, 297);

    modelo_ = new ModeloPesquisaEmpresa(this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("gridpesquisa"));
    grid_->setModel(modelo_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->setStyleSheet(QStringLiteral(
        "QTableView { selection-background-color: #F7DE9C; selection-color: black; }"
        "QHeaderView::section { color: white; font-weight: bold; border: 0px; padding: 3px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2E8B8B, stop:1 #0B4F4F); }"));
    connect(grid_, &QTableView::doubleClicked, this, &QDialog::accept);

    ok_ = new QPushButton(QStringLiteral("&Ok"), this);
    // Default button, so Enter accepts the highlighted company.
    ok_->setDefault(true);
    cancela_ = new QPushButton(QStringLiteral("&Cancela"), this);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancela_, &QPushButton::clicked, this, &QDialog::reject);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(ok_);
    botoes->addWidget(cancela_);
    auto* l = new QVBoxLayout(this);
    l->addWidget(grid_);
    l->addLayout(botoes);

    // Centres the 512 by 297 window on the primary screen's free area; with no primary screen it
    // stays where Qt puts it.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

TFrmPesquisaEmpresa::~TFrmPesquisaEmpresa() = default;

void TFrmPesquisaEmpresa::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A database error is reported and the window stays open with an empty list.
    executa([this] {
        Dataset ds = con_.query(SQL);
        ds.setName("cdsLocEmpresa");
        modelo_->define(std::move(ds));
    });
    // Set after the model is filled: NOME gets 413 pixels of the 512-pixel window.
    grid_->setColumnWidth(1, 413);
    // Preselecting row 0 gives empresa() and nome() a value when OK is pressed at once; an empty
    // list leaves no row and both return empty strings.
    if (modelo_->rowCount() > 0) grid_->selectRow(0);
}

QString TFrmPesquisaEmpresa::campo(int coluna) const {
    // No current index, as with an empty list, gives an empty string.
    const QModelIndex atual = grid_->currentIndex();
    if (!atual.isValid()) return {};
    return modelo_->data(modelo_->index(atual.row(), coluna), Qt::DisplayRole).toString();
}

QString TFrmPesquisaEmpresa::empresa() const { return campo(0); }
QString TFrmPesquisaEmpresa::nome() const { return campo(1); }

}  // namespace kavi::ui
