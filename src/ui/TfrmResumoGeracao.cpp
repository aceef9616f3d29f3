/*
 * Builds the non-modal "Resumo da Geração" window from a ResumoGeracao read out of a data folder.
 * abre reads the folder behind a wait window inside TravaGeracao::semGeracao, then builds the
 * window, sizes it to the screen and shows it maximised; the window deletes itself on close. The
 * constructor turns the summary into sections with tabelasResumo, lists each file's state in a
 * label and puts one table per section in a vertical splitter. Every table has key and description
 * columns, then a row-count column and amount columns for the imported file and again for the
 * not-imported list, with the cell texts formatted by ResumoPintor. The print and PDF buttons pass
 * the same sections to the report painters through executa, so their errors reach the installed
 * handler.
 */
#include "ui/TfrmResumoGeracao.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

#include "core/Aguarde.h"
#include "generation/ParametrosSiope.h"
#include "ui/RelatorioPintor.h"
#include "generation/TravaGeracao.h"
#include "ui/ResumoPintor.h"
#include "ui/TratadorErros.h"

namespace kavi::ui {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// A missing file shows only its name and "não encontrado"; a present one shows its total line
// count and the modification time of pasta joined with its name, read from the disk now, so a file
// rewritten after the summary was read shows the newer time.
QString situacao(const std::string& pasta, const generation::ArquivoResumo& a) {
    if (!a.presente) return q(a.nome) + QStringLiteral(": não encontrado");
    const QFileInfo info(q(generation::juntaCaminho(pasta, a.nome)));
    return q(a.nome) + QStringLiteral(": %1 linhas, gravado em %2")
                           .arg(a.total().linhas)
                           .arg(info.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
}

}  // namespace

TfrmResumoGeracao::TfrmResumoGeracao(generation::ResumoGeracao resumo, int ano, std::string entidade,
                                     generation::Regional regional, Interacao& ui, QWidget* parent)
    : QDialog(parent), resumo_(std::move(resumo)), entidade_(std::move(entidade)), regional_(regional), ui_(ui) {
    // The sections are built once, here: the tables, the printout and the PDF all read secoes_, so
    // they always show the same figures.
    secoes_ = generation::tabelasResumo(resumo_, ano);
    setObjectName(QStringLiteral("frmResumoGeracao"));
    setWindowTitle(QStringLiteral("Resumo da Geração"));

    auto* titulo = new QLabel(QStringLiteral("Resumo da Geração do SIOPE"), this);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setMinimumHeight(32);
    titulo->setStyleSheet(QStringLiteral("QLabel { color: white; font: bold 13pt; background: "
                                         "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0B4F4F, stop:1 #2E8B8B); }"));

    QStringList situacoes;
    // One line per file, in the order of resumo_.arquivos, below the folder line.
    for (const auto& a : resumo_.arquivos) situacoes << situacao(resumo_.pasta, a);
    lblArquivos_ = new QLabel(QStringLiteral("Pasta: ") + q(resumo_.pasta) + QStringLiteral("\n") +
                                  situacoes.join(QStringLiteral("\n")),
                              this);
    lblArquivos_->setObjectName(QStringLiteral("lblArquivos"));
    lblArquivos_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* divisor = new QSplitter(Qt::Vertical, this);
    for (const auto& t : secoes_) {
        auto* caixa = new QWidget(divisor);
        auto* l = new QVBoxLayout(caixa);
        l->setContentsMargins(0, 0, 0, 0);
        auto* nome = new QLabel(q(t.titulo), caixa);
        nome->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
        l->addWidget(nome);
        QTableWidget* tabela = montaTabela(t);
        // montaTabela creates the table without a parent; giving it caixa here ties its lifetime
        // to the window.
        tabela->setParent(caixa);
        l->addWidget(tabela, 1);
        tabelas_.push_back(tabela);
    }
    // The revenue groups are few: their table takes the height of its rows, the
    // expense worksheets the rest.
    QTableWidget* receitas = tabelas_.front();
    // The cap is the header, plus the sum of the row heights (the vertical header's length, final
    // because montaTabela already resized the rows), plus a scroll bar, both frame edges and 2
    // pixels of slack. With a 30-pixel header, five 30-pixel rows, a 17-pixel scroll bar and a
    // 1-pixel frame: 30 + 150 + 17 + 2 + 2 = 201.
    receitas->setMaximumHeight(receitas->horizontalHeader()->sizeHint().height() + receitas->verticalHeader()->length() +
                               receitas->horizontalScrollBar()->sizeHint().height() + 2 * receitas->frameWidth() + 2);
    // The first section keeps its size and the second takes any height left over.
    divisor->setStretchFactor(0, 0);
    divisor->setStretchFactor(1, 1);

    btnImprimir_ = new QPushButton(QStringLiteral("Imprimir"), this);
    btnImprimir_->setObjectName(QStringLiteral("btnImprimir"));
    btnPdf_ = new QPushButton(QStringLiteral("Salvar PDF"), this);
    btnPdf_->setObjectName(QStringLiteral("btnPdf"));
    btnFechar_ = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar_->setObjectName(QStringLiteral("btnFechar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnImprimir_);
    botoes->addWidget(btnPdf_);
    botoes->addWidget(btnFechar_);

    auto* l = new QVBoxLayout(this);
    l->addWidget(titulo);
    l->addWidget(lblArquivos_);
    l->addWidget(divisor, 1);
    l->addLayout(botoes);

    connect(btnImprimir_, &QPushButton::clicked, this, &TfrmResumoGeracao::btnImprimirClick);
    connect(btnPdf_, &QPushButton::clicked, this, &TfrmResumoGeracao::btnPdfClick);
    // Closing only accepts the dialog; with WA_DeleteOnClose, set by abre, done() also deletes it.
    connect(btnFechar_, &QPushButton::clicked, this, &QDialog::accept);
    // Default size for a window built directly; abre replaces it with the screen's available size.
    resize(1200, 720);
}

QTableWidget* TfrmResumoGeracao::montaTabela(const generation::TabelaResumo& t) {
    using generation::LinhaTabelaResumo;
    const int nv = static_cast<int>(t.colunas.size());
    // Key and description, then two blocks of one row count plus nv amounts: with nv = 3, 2 + 2 ×
    // 4 = 10 columns.
    auto* tabela = new QTableWidget(static_cast<int>(t.linhas.size()), 2 + 2 * (1 + nv));
    // Only the title "Receitas" gives tblReceitas; any other title gives tblDespesas.
    tabela->setObjectName(q(t.titulo == "Receitas" ? std::string("tblReceitas") : std::string("tblDespesas")));
    // Each block opens with its row count under the block's name; the not-imported
    // block is tinted so that it stays apart when the table is scrolled.
    const QColor tinta(0xFF, 0xF4, 0xD8);
    int coluna = 0;
    // Each call takes the next column, so the order of the calls below is the column order.
    auto cabecalho = [&](const QString& texto, const QString& dica, bool naoImportado) {
        auto* item = new QTableWidgetItem(texto);
        item->setToolTip(dica);
        if (naoImportado) item->setBackground(tinta);
        tabela->setHorizontalHeaderItem(coluna++, item);
    };
    cabecalho(q(t.tituloChave), {}, false);
    cabecalho(q(t.tituloDescricao), {}, false);
    // Imported first, then not imported; both pointers are dereferenced, so each section needs
    // both files set.
    for (const auto* a : {t.importado, t.naoImportado}) {
        const QString bloco = a->importado ? QStringLiteral("Importados") : QStringLiteral("Não importados");
        cabecalho(bloco + QStringLiteral("\nLinhas"), bloco + QStringLiteral(": ") + q(a->nome), !a->importado);
        // An empty year leaves the column title on one line; otherwise the year goes on a second
        // line.
        for (const auto& c : t.colunas)
            cabecalho(q(c.titulo) + (c.ano.empty() ? QString() : QStringLiteral("\n") + q(c.ano)),
                      bloco + QStringLiteral(": ") + q(c.titulo) + QStringLiteral(" ") + q(c.ano), !a->importado);
    }
    tabela->verticalHeader()->hide();
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setAlternatingRowColors(false);

    QFont negrito = tabela->font();
    negrito.setBold(true);
    for (int r = 0; r < static_cast<int>(t.linhas.size()); ++r) {
        const LinhaTabelaResumo& l = t.linhas[static_cast<std::size_t>(r)];
        std::vector<QString> textos{q(l.chave), q(l.descricao)};
        // Same order as the headers: per block, the row count and then one amount per column.
        const generation::SomasResumo* somas[2] = {&l.importado, &l.naoImportado};
        const generation::ArquivoResumo* arquivos[2] = {t.importado, t.naoImportado};
        for (int b = 0; b < 2; ++b) {
            textos.push_back(ResumoPintor::linhas(arquivos[b], *somas[b]));
            for (int k = 0; k < nv; ++k)
                textos.push_back(ResumoPintor::valor(arquivos[b], *somas[b], static_cast<std::size_t>(k), regional_));
        }
        for (int c = 0; c < static_cast<int>(textos.size()); ++c) {
            auto* item = new QTableWidgetItem(textos[static_cast<std::size_t>(c)]);
            // The two text columns (key, description) align left and every count and amount right.
            item->setTextAlignment(c < 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            if (l.tipo != LinhaTabelaResumo::Tipo::Detalhe) item->setFont(negrito);
            // Group rows are green across the whole row; other rows are tinted from column 3 + nv,
            // the first of the not-imported block (2 text columns + 1 + nv imported ones). With nv
            // = 3, columns 6 to 9 are tinted.
            if (l.tipo == LinhaTabelaResumo::Tipo::Grupo)
                item->setBackground(kVerdeDinheiro);
            else if (c >= 3 + nv)
                item->setBackground(tinta);
            tabela->setItem(r, c, item);
        }
        // A band's name runs across the key and description columns.
        if (l.tipo != LinhaTabelaResumo::Tipo::Detalhe) {
            // The description moves into the key cell and the spanned description cell is emptied.
            tabela->item(r, 0)->setText(q(l.descricao));
            tabela->item(r, 1)->setText({});
            tabela->setSpan(r, 0, 1, 2);
        }
    }
    tabela->resizeColumnsToContents();
    tabela->horizontalHeader()->setMinimumSectionSize(60);
    // Row heights are fixed here, before the constructor reads the vertical header's length to cap
    // the revenue table.
    tabela->resizeRowsToContents();
    return tabela;
}

void TfrmResumoGeracao::btnImprimirClick() {
    // Runs through executa, so a failure while printing is reported and the window stays open.
    executa([this] { mostraResumoImpressao(secoes_, entidade_, regional_, this); });
}

void TfrmResumoGeracao::btnPdfClick() {
    executa([this] {
        // No file chosen: nothing is written and no message is shown.
        const auto arquivo = ui_.escolheArquivoSalvar("Salvando Resumo em PDF", {"Arquivo PDF", "*.pdf"}, "pdf");
        if (!arquivo) return;
        {
            // The inner block ends aguarde before the confirmation message appears.
            Aguarde aguarde(ui_);
            gravaResumoPdf(secoes_, entidade_, regional_, q(*arquivo));
        }
        // Reached only when gravaResumoPdf returned without throwing.
        ui_.mensagem("Atenção", "Resumo gravado em " + *arquivo, Icone::Informacao);
    });
}

TfrmResumoGeracao* TfrmResumoGeracao::abre(const std::string& pastaDados, int ano, std::string entidade,
                                           generation::Regional regional, Interacao& ui, QWidget* parent) {
    // Every row of the four files is read and summed: a large expense file takes a while.
    // Never the files of a run under way (GeracaoEmAndamento).
    generation::ResumoGeracao resumo;
    {
        Aguarde aguarde(ui);
        // The folder is read as the callback of semGeracao; if anything throws, no window is built
        // and the exception leaves abre once aguarde has ended.
        generation::TravaGeracao::semGeracao(pastaDados, generation::TravaGeracao::RESUMO_NAO_LIDO,
                                             [&] { resumo = generation::ResumoGeracao::le(pastaDados); });
    }
    auto* janela = new TfrmResumoGeracao(std::move(resumo), ano, std::move(entidade), regional, ui, parent);
    janela->setAttribute(Qt::WA_DeleteOnClose);
    // Not modal, so the main window stays usable while the summary is open.
    janela->setModal(false);
    // Side by side the two files need the width of the screen, as the reports' previews.
    if (const QScreen* tela = janela->screen()) janela->resize(tela->availableGeometry().size());
    janela->showMaximized();
    return janela;
}

}  // namespace kavi::ui
