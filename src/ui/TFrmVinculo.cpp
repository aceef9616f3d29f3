/*
 * Dialog in which the person ticks linked-resource groups for the expense file. The
 * parameters::GruposVinculo member does all loading, marking, saving and deleting. The QListWidget
 * only mirrors that member's item list, row for row, and mostraItens rebuilds it. The load runs
 * once, on the first show. Salvar copies each row's check state back by index, then saves, and
 * closes only when the save reports success. The delete button asks the groups object to delete
 * and redraws the list when it did. Each call into grupos_ is wrapped in executa.
 */
#include "ui/TFrmVinculo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/InteracaoQt.h"
#include "ui/TratadorErros.h"

namespace kavi::ui {

TFrmVinculo::TFrmVinculo(db::Conexao& conexao, Interacao& ui, QWidget* parent)
    : QDialog(parent), grupos_(conexao, ui) {
    setObjectName(QStringLiteral("FrmVinculo"));
    setWindowTitle(QStringLiteral("DESPESAS CUSTEADAS C/ RECURSO VINCULADO/"));
    resize(520, 460);

    auto* topo = new QLabel(QStringLiteral("GRUPO DE VINCULOS"), this);
    topo->setAlignment(Qt::AlignCenter);
    topo->setStyleSheet(QStringLiteral("background:#008080; color:white; font-weight:bold; padding:8px;"));
    auto* instrucao = new QLabel(
        QStringLiteral("Selecione os Grupos de Vinculos que deseja Utilizar para a geração do Arquivo:"), this);
    auto* destaque = new QLabel(QStringLiteral("DESPESAS CUSTEADAS C/ RECURSO VINCULADO."), this);
    QFont negrito = destaque->font();
    negrito.setBold(true);
    destaque->setFont(negrito);

    lista_ = new QListWidget(this);
    lista_->setObjectName(QStringLiteral("CheckVINCULO"));

    auto* aviso = new QLabel(textoDeMensagem(
        "Por padrão o sistema vai usar todos os VINCULOS que começarem  com 2 (dois)\rmesmo se não escolher nenhum "
        "vinculo acima.\r\rSe escolher algum o sistema ignora o critério citado acima e adota os vinculos "
        "selecionados."), this);
    aviso->setStyleSheet(QStringLiteral("color:blue;"));
    aviso->setWordWrap(true);

    apagar_ = new QPushButton(QStringLiteral("Apagar Itens Selecionados"), this);
    apagar_->setObjectName(QStringLiteral("Button1"));
    ok_ = new QPushButton(QStringLiteral("&Salvar"), this);
    ok_->setObjectName(QStringLiteral("btnOk"));
    // As the default button, Enter in the dialog triggers Salvar.
    ok_->setDefault(true);
    auto* cancela = new QPushButton(QStringLiteral("&Cancela"), this);
    cancela->setObjectName(QStringLiteral("BitBtn1"));

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(apagar_);
    botoes->addStretch();
    botoes->addWidget(ok_);
    botoes->addWidget(cancela);

    auto* l = new QVBoxLayout(this);
    l->addWidget(topo);
    l->addWidget(instrucao);
    l->addWidget(destaque);
    l->addWidget(lista_, 1);
    l->addWidget(aviso);
    l->addLayout(botoes);

    connect(ok_, &QPushButton::clicked, this, &TFrmVinculo::btnOkClick);
    connect(apagar_, &QPushButton::clicked, this, &TFrmVinculo::Button1Click);
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);  // Esc too: the dialog's reject
}

// The base showEvent runs first, so the window is on screen before the load; mostrada_ keeps a
// second show (after a hide) from reloading and overwriting the person's ticks.
void TFrmVinculo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!mostrada_) {
        mostrada_ = true;
        FormShow();
    }
}

void TFrmVinculo::FormShow() {
    // mostraItens runs even when the load inside executa fails, and then shows whatever grupos_
    // holds.
    executa([this] { grupos_.carregar(); });
    mostraItens();
}

// Rebuilds from scratch, so row i of the list always stands for grupos_.itens()[i]; btnOkClick
// relies on that index match.
void TFrmVinculo::mostraItens() {
    lista_->clear();
    for (const auto& item : grupos_.itens()) {
        auto* w = new QListWidgetItem(QString::fromStdString(item.texto), lista_);
        w->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        w->setCheckState(item.marcado ? Qt::Checked : Qt::Unchecked);
    }
}

void TFrmVinculo::btnOkClick() {
    bool salvou = false;
    executa([this, &salvou] {
        // Each list row's tick is handed to grupos_ before salvar, so the save sees exactly what
        // is on screen.
        for (int i = 0; i < lista_->count(); ++i)
            grupos_.marca(static_cast<std::size_t>(i), lista_->item(i)->checkState() == Qt::Checked);
        salvou = grupos_.salvar();
    });
    // Refused by another station: the window stays, with the person's choice.
    if (salvou) accept();
}

void TFrmVinculo::Button1Click() {
    bool apagou = false;
    // The list's ticks are not passed to grupos_ first; when apagar reports true, the list is
    // redrawn from grupos_'s own items and marks.
    executa([this, &apagou] { apagou = grupos_.apagar(); });
    if (apagou) mostraItens();
}

}  // namespace kavi::ui
