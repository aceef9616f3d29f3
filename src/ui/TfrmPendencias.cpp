/*
 * Lists the records that stop a generation run and lets the user open the relationship editor on
 * each one. On the first show, `carrega` runs the queries through `pd::listagem`. It keeps the
 * result in `listagem_` and rebuilds the tree: one bold header per check, with the check's records
 * under it. Column 0 of every row holds an index into `listagem_.linhas`, or -1 for a header.
 * `relaciona` reads that index back, opens the editor in the mode `modoDa` picks, and reloads the
 * list so that fixed records drop out while the user's place is kept.
 */
#include "ui/TfrmPendencias.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Aguarde.h"
#include "db/Tdm.h"
#include "ui/TratadorErros.h"

namespace kavi::ui {

namespace pd = generation::pendencias;

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
constexpr int kVerificacoesJanela = 6;  // check 7 has its own classification window
// The data role of column 0: record rows hold their index into `listagem_.linhas`, header rows
// hold -1, and every handler below tells the two apart by this sign.
constexpr int kPapelIndice = Qt::UserRole;
}  // namespace

TfrmPendencias::TfrmPendencias(db::Tdm& dm, QWidget* pai, AbreEditor abreEditor)
    : QDialog(pai), dm_(dm), abreEditor_(std::move(abreEditor)) {
    // An empty editor falls back to `TFRelacionar::abre` on this dialog's dm, with the dialog as
    // the owner.
    if (!abreEditor_)
        abreEditor_ = [this](QWidget* dono, relationship::Modo modo, TFRelacionar::Alvo alvo) {
            TFRelacionar::abre(dono, dm_, modo, std::move(alvo));
        };
    setObjectName(QStringLiteral("frmPendencias"));
    setWindowTitle(QString::fromUtf8("Pendências do SIOPE"));
    resize(900, 560);

    auto* titulo = new QLabel(QString::fromUtf8("Pendências do SIOPE"), this);
    titulo->setObjectName(QStringLiteral("pTitulo"));
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setMinimumHeight(32);
    titulo->setStyleSheet(QStringLiteral("QLabel { color: white; font: bold 13pt; background: "
                                         "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0B4F4F, stop:1 #2E8B8B); }"));
    auto* dica = new QLabel(QString::fromUtf8(
                                "Registros sem relacionamento que impedem a geração. Dê um duplo clique no registro "
                                "(ou use \"Relacionar\") para relacioná-lo."),
                            this);
    dica->setWordWrap(true);

    lista_ = new QTreeWidget(this);
    lista_->setObjectName(QStringLiteral("lstPendencias"));
    lista_->setHeaderLabels({QStringLiteral("FICHA"), QStringLiteral("Chave"), QString::fromUtf8("Código"),
                             QString::fromUtf8("Descrição")});
    lista_->setColumnWidth(0, 110);
    lista_->setColumnWidth(1, 150);
    lista_->setColumnWidth(2, 170);
    lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista_->setUniformRowHeights(true);
    lista_->setAlternatingRowColors(true);

    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("lblTotal"));
    relacionar_ = new QPushButton(QStringLiteral("&Relacionar"), this);
    relacionar_->setObjectName(QStringLiteral("btnRelacionar"));
    auto* atualizar = new QPushButton(QStringLiteral("&Atualizar"), this);
    atualizar->setObjectName(QStringLiteral("btnAtualizar"));
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    fechar->setObjectName(QStringLiteral("btnFechar"));
    // With auto-default off, none of these buttons becomes the dialog's default, so Enter is not
    // taken by Relacionar or Fechar.
    for (QPushButton* b : {relacionar_, atualizar, fechar}) b->setAutoDefault(false);

    auto* rodape = new QHBoxLayout;
    rodape->addWidget(total_, 1);
    rodape->addWidget(relacionar_);
    rodape->addWidget(atualizar);
    rodape->addWidget(fechar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(titulo);
    l->addWidget(dica);
    l->addWidget(lista_, 1);
    l->addLayout(rodape);

    connect(lista_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { relaciona(item); });
    connect(lista_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* atual) {
        // Only record rows enable the button; group headers carry -1, and so does a null current
        // item.
        relacionar_->setEnabled(atual && atual->data(0, kPapelIndice).toInt() >= 0);
    });
    connect(relacionar_, &QPushButton::clicked, this, &TfrmPendencias::relacionaSelecionado);
    connect(atualizar, &QPushButton::clicked, this, &TfrmPendencias::carrega);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    // Stays off until `carrega` has chosen a record row.
    relacionar_->setEnabled(false);
}

void TfrmPendencias::abre(QWidget* dono, db::Tdm& dm) {
    TfrmPendencias janela(dm, dono);
    janela.exec();
}

// Checks 1–2 map to Receita and 3–4 to Despesa. Every other number falls to Deducao, so 5 and 6
// give Deducao, and so would 0 or 7.
relationship::Modo TfrmPendencias::modoDa(int verificacao) {
    if (verificacao <= 2) return relationship::Modo::Receita;
    if (verificacao <= 4) return relationship::Modo::Despesa;
    return relationship::Modo::Deducao;
}

void TfrmPendencias::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The list is read only on the first show; later shows keep it, and the Atualizar button
    // reloads it.
    if (mostrada_) return;
    mostrada_ = true;
    carrega();
}

void TfrmPendencias::carrega() {
    // The place in the list survives the reload when its record is still pending.
    int verificacao = 0;
    std::int64_t ficha = 0;
    std::string chave;
    // With no current item, or a header as current, `verificacao` stays 0, so the search at the
    // record loop finds nothing and the fallback picks the first record.
    if (QTreeWidgetItem* atual = lista_->currentItem(); atual && atual->data(0, kPapelIndice).toInt() >= 0) {
        const auto& p = listagem_.linhas[static_cast<std::size_t>(atual->data(0, kPapelIndice).toInt())];
        verificacao = p.verificacao;
        ficha = p.ficha;
        chave = p.chave;
    }
    // Seven queries over both years' databases: the wait window, not a window that looks dead.
    generation::pendencias::Listagem nova;
    // The wait window lives only while the queries run. `nova` reaches `listagem_` only when
    // `executa` reports success.
    const bool ok = executa([&] {
        Aguarde aguarde(dm_.interacao());
        nova = pd::listagem(dm_, kVerificacoesJanela);
    });
    // On failure, both the previous listing and the tree are left exactly as they were.
    if (!ok) return;
    listagem_ = std::move(nova);

    lista_->clear();
    // One count per check, read below at index v - 1.
    const auto n = pd::contagens(listagem_.linhas);
    QTreeWidgetItem* grupos[kVerificacoesJanela] = {};
    for (int v = 1; v <= kVerificacoesJanela; ++v) {
        // Following-year checks get no header when the listing has no following year, and their
        // `grupos` slot stays null.
        if (pd::seguinte(v) && !listagem_.seguinte) continue;
        const std::size_t k = n[static_cast<std::size_t>(v - 1)];
        auto* g = new QTreeWidgetItem(lista_);
        // For example, check 3 with two records reads "3 - <title> - Exercicio <ano>: 2
        // registros". A following-year check shows `listagem_.ano + 1`, one record reads "1
        // registro", and zero reads "nenhuma pendência".
        g->setText(0, QString::fromUtf8("%1 - %2 - Exercicio %3: %4")
                          .arg(v)
                          .arg(QString::fromUtf8(pd::titulo(v)))
                          .arg(listagem_.ano + (pd::seguinte(v) ? 1 : 0))
                          .arg(k == 0 ? QString::fromUtf8("nenhuma pendência")
                                      : QString::fromUtf8(k == 1 ? "%1 registro" : "%1 registros").arg(k)));
        g->setData(0, kPapelIndice, -1);
        g->setFirstColumnSpanned(true);
        QFont f = g->font(0);
        f.setBold(true);
        g->setFont(0, f);
        if (k > 0) g->setForeground(0, QColor(0xA0, 0x20, 0x20));
        grupos[v - 1] = g;
    }
    QTreeWidgetItem* escolhido = nullptr;
    for (std::size_t i = 0; i < listagem_.linhas.size(); ++i) {
        const auto& p = listagem_.linhas[i];
        QTreeWidgetItem* g = grupos[p.verificacao - 1];
        // Lines of a check left without a header, as at the following-year skip above, are not
        // shown.
        if (!g) continue;
        auto* item = new QTreeWidgetItem(g, {QString::number(p.ficha), qs(p.chave), qs(p.codigo), qs(p.descricao)});
        item->setData(0, kPapelIndice, static_cast<int>(i));
        // Picks the first line, in list order, of the same check whose (ficha, chave) is not below
        // the remembered pair. Remembering (12, "B") with lines (12, "A"), (12, "C"), (15, "A")
        // gives (12, "C"), so a record that was just fixed hands the place to the one after it.
        if (!escolhido && p.verificacao == verificacao && p.ficha >= ficha && (p.ficha > ficha || p.chave >= chave))
            escolhido = item;
    }
    lista_->expandAll();
    const std::size_t total = listagem_.linhas.size();
    // Checks that could not be made are no "nothing pending".
    const std::string naoFeitas = pd::motivoNaoFeitas(listagem_, kVerificacoesJanela);
    QString texto = total > 0           ? QString::fromUtf8("Total: %1 registro(s) pendente(s)").arg(total)
                    : naoFeitas.empty() ? QString::fromUtf8("Nenhuma pendência: a geração pode seguir.")
                                        : QString::fromUtf8("Nenhuma pendência nas verificações feitas.");
    if (!naoFeitas.empty()) texto += QLatin1Char('\n') + QString::fromStdString(naoFeitas);
    total_->setText(texto);
    // When no record was picked, the first record under the first non-empty group is chosen
    // instead.
    if (!escolhido) {
        for (int i = 0; i < lista_->topLevelItemCount() && !escolhido; ++i)
            if (lista_->topLevelItem(i)->childCount() > 0) escolhido = lista_->topLevelItem(i)->child(0);
    }
    if (escolhido) {
        lista_->setCurrentItem(escolhido);
        lista_->scrollToItem(escolhido);
    }
    // An empty list leaves no current record and keeps Relacionar disabled.
    relacionar_->setEnabled(escolhido != nullptr);
    lista_->setFocus();
}

void TfrmPendencias::relacionaSelecionado() { relaciona(lista_->currentItem()); }

void TfrmPendencias::relaciona(QTreeWidgetItem* item) {
    if (!item) return;
    const int i = item->data(0, kPapelIndice).toInt();
    // Headers (-1) and an index beyond the current listing do nothing.
    if (i < 0 || static_cast<std::size_t>(i) >= listagem_.linhas.size()) return;
    const generation::Pendencia p = listagem_.linhas[static_cast<std::size_t>(i)];
    TFRelacionar::Alvo alvo;
    // Following-year checks open the editor on the following-year page; all others open it on the
    // current-year page.
    alvo.pagina = pd::seguinte(p.verificacao) ? relationship::kPaginaSeguinte : relationship::kPaginaAtual;
    alvo.ficha = p.ficha;
    alvo.chave = p.chave;
    const bool aberto = executa([&] { abreEditor_(this, modoDa(p.verificacao), alvo); });
    // The list is read again only when the editor call completed; the reload keeps the place
    // through the search at the record loop.
    if (aberto) carrega();
}

}  // namespace kavi::ui
