/*
 * Builds the modal lookup dialog over a ListaCodigos: a code field, a description field with its
 * search button, a grid on ModeloLista, a status line and OK/Voltar buttons. Typing a code
 * refilters the model at once and reselects the list's current row, while typing a description
 * only stores it in the list until Pesquisa or Enter runs the search. Moving through the grid
 * moves the list's cursor, so the list, not the view, holds the current row. SeletorTFLista runs
 * the dialog modally and reports whether it was accepted.
 */
#include "ui/TFLista.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/ModelosRelacionamento.h"
#include "ui/TratadorErros.h"

namespace kavi::ui {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}

TFLista::TFLista(relationship::ListaCodigos& lista, Interacao& ui, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), lista_(lista), ui_(ui) {
    setObjectName(QStringLiteral("FLista"));
    setWindowTitle(QStringLiteral("LISTA"));
    resize(720, 520);

    auto* pNome = new QLabel(qs(lista.titulo), this);
    pNome->setObjectName(QStringLiteral("pNome"));
    QFont grande = pNome->font();
    grande.setBold(true);
    grande.setPointSize(grande.pointSize() + 2);
    pNome->setFont(grande);

    edCodigo_ = new QLineEdit(qs(lista.textoCodigo()), this);
    edCodigo_->setObjectName(QStringLiteral("edCodigo"));
    edPesquisa_ = new QLineEdit(qs(lista.textoPesquisa()), this);
    edPesquisa_->setObjectName(QStringLiteral("edPesquisa"));
    auto* pesquisar = new QPushButton(QStringLiteral("Pesquisa"), this);
    pesquisar->setObjectName(QStringLiteral("BitPesquisar"));
    // Auto-default is off on every button so Enter in a field never clicks one; eventFilter
    // decides what Enter does instead.
    pesquisar->setAutoDefault(false);

    auto* busca = new QHBoxLayout;
    auto* colCodigo = new QVBoxLayout;
    colCodigo->addWidget(new QLabel(QStringLiteral("Código:"), this));
    colCodigo->addWidget(edCodigo_);
    auto* colPesquisa = new QVBoxLayout;
    colPesquisa->addWidget(new QLabel(QStringLiteral("Descrição:"), this));
    colPesquisa->addWidget(edPesquisa_);
    // Stretch factors 1 and 3 give the description column three times the width of the code
    // column.
    busca->addLayout(colCodigo, 1);
    busca->addLayout(colPesquisa, 3);
    busca->addWidget(pesquisar, 0, Qt::AlignBottom);

    modelo_ = new ModeloLista(lista_, this);
    grade_ = new QTableView(this);
    grade_->setObjectName(QStringLiteral("DBGrid1"));
    grade_->setModel(modelo_);
    grade_->setItemDelegate(new DelegadoPintura(grade_));
    grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade_->setSelectionMode(QAbstractItemView::SingleSelection);
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->verticalHeader()->hide();
    grade_->verticalHeader()->setDefaultSectionSize(20);
    grade_->horizontalHeader()->setStretchLastSection(true);
    // Column 0 is fixed at 140 pixels; the last column stretches over the rest.
    grade_->setColumnWidth(0, 140);

    auto* status = new QLabel(qs(lista.status), this);
    status->setObjectName(QStringLiteral("lblStatus"));
    auto* ajuda = new QPushButton(QStringLiteral("?"), this);
    ajuda->setObjectName(QStringLiteral("spHelp"));
    ajuda->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setAutoDefault(false);
    auto* voltar = new QPushButton(QStringLiteral("&Voltar"), this);
    voltar->setObjectName(QStringLiteral("btncancelar"));
    voltar->setAutoDefault(false);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(ajuda);
    rodape->addStretch();
    rodape->addWidget(ok);
    rodape->addWidget(voltar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pNome);
    layout->addLayout(busca);
    layout->addWidget(grade_, 1);
    layout->addWidget(status);
    layout->addLayout(rodape);

    // Runs the code change inside the model's refilter and executa, then reselects, because the
    // filter can move the list's current row.
    connect(edCodigo_, &QLineEdit::textChanged, this, [this](const QString& t) {
        executa([&] { modelo_->refiltra([&] { lista_.defineCodigo(t.toStdString()); }); });
        selecionaAtual();
    });
    // The description is only stored here; nothing is filtered until BitPesquisarClick runs the
    // search.
    connect(edPesquisa_, &QLineEdit::textChanged, this,
            [this](const QString& t) { lista_.definePesquisa(t.toStdString()); });
    connect(pesquisar, &QPushButton::clicked, this, &TFLista::BitPesquisarClick);
    connect(ajuda, &QPushButton::clicked, this, &TFLista::spHelpClick);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(voltar, &QPushButton::clicked, this, &QDialog::reject);
    // The list decides with ui_ whether a double-click picks the row; if the call throws inside
    // executa, aceita stays false and the dialog stays open.
    connect(grade_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        bool aceita = false;
        executa([&] { aceita = lista_.duploClique(static_cast<std::size_t>(i.row()), ui_); });
        if (aceita) accept();
    });
    connect(grade_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
                // Invalid indexes, such as those arriving while the model resets, are ignored so
                // the list's cursor is not moved to a row that does not exist.
                if (atual.isValid()) lista_.moveTo(static_cast<std::size_t>(atual.row()));
            });
    for (QObject* o : {static_cast<QObject*>(edCodigo_), static_cast<QObject*>(edPesquisa_),
                       static_cast<QObject*>(grade_)})
        o->installEventFilter(this);
    // Selects the list's current row as the dialog opens.
    selecionaAtual();
}

void TFLista::selecionaAtual() {
    // When the list has no current row, the selection is left as it is.
    if (const auto a = lista_.atual()) grade_->selectRow(static_cast<int>(*a));
}

void TFLista::BitPesquisarClick() {
    executa([this] { modelo_->refiltra([this] { lista_.pesquisa(); }); });
    selecionaAtual();
}

void TFLista::spHelpClick() {
    executa([this] { relationship::ListaCodigos::ajuda(ui_); });
}

// Consumes Enter on the grid (accept), Down in either field (focus to the grid) and Enter in
// either field (search); every other event goes on to QDialog.
bool TFLista::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() != QEvent::KeyPress) return QDialog::eventFilter(alvo, evento);
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    if (alvo == grade_ && enter) {
        accept();
        return true;
    }
    if (alvo == edCodigo_ || alvo == edPesquisa_) {
        if (tecla == Qt::Key_Down) {
            grade_->setFocus();
            return true;
        }
        if (enter) {
            BitPesquisarClick();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

// The dialog lives only for this call; true means OK, Enter or a double-click that the list
// accepted.
bool SeletorTFLista::escolhe(relationship::ListaCodigos& lista) {
    TFLista janela(lista, ui_, pai_);
    return janela.exec() == QDialog::Accepted;
}

}  // namespace kavi::ui
