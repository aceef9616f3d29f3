/*
 * Paints a not-imported report on a paged device, either a PDF writer or the preview's printer.
 * Band heights are measured with the report fonts on that same device and passed to the report
 * model, whose pagina() returns each page's items with their y already set. pinta then draws each
 * page in turn: the header, each group band or detail row at its y, and the "Página N de M"
 * footer. Both entry points at the end set layoutPagina() on the device before pinta, because
 * every size is read from the device at paint time.
 */
#include "ui/RelatorioPintor.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>

#include "core/Errors.h"

namespace kavi::ui {

namespace {

using generation::RelatorioNaoImportado;

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

QFont fonteRelatorio(double pontos, bool negrito, bool italico) {
    // The reports' printer font; the system substitutes its nearest serif.
    QFont f(QStringLiteral("Roman 20cpi"));
    f.setStyleHint(QFont::Serif);
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    f.setItalic(italico);
    return f;
}

const QColor kVerdeDinheiro(0xC0, 0xDC, 0xC0);

// Draws the text right-aligned in the box, shrinking the painter's current font just enough to
// fit, then restores the original font so the caller's font is unchanged. The scale is box width
// over text width, with 2% spare. For example, 9 pt text measuring 250 px in a 200 px box is drawn
// at 9 × 200 / 250 × 0.98 = 7.056 pt. Text that already fits is drawn at its own size.
void textoCabendo(QPainter& p, const QRectF& caixa, const QString& texto) {
    const QFont original = p.font();
    const double largura = QFontMetricsF(original, p.device()).horizontalAdvance(texto);
    if (largura > caixa.width() && largura > 0) {
        QFont menor = original;
        menor.setPointSizeF(original.pointSizeF() * caixa.width() / largura * 0.98);
        p.setFont(menor);
    }
    p.drawText(caixa, Qt::AlignRight | Qt::AlignVCenter, texto);
    p.setFont(original);
}

namespace {
QFont fonte(double pontos, bool negrito = false, bool italico = false) { return fonteRelatorio(pontos, negrito, italico); }
}  // namespace

// Fonts are built once per pinta call. pinta's brace initialiser fills the fields in declaration
// order: the six fonts, then mm.
struct RelatorioPintor::Fontes {
    QFont titulo, entidade, colunas, grupo, detalhe, rodape;
    double mm = 1;  // device pixels per millimetre
};

// Holds only a reference to the report, so the report must outlive the painter, as it does in both
// entry points below.
RelatorioPintor::RelatorioPintor(const RelatorioNaoImportado& relatorio, generation::Regional regional)
    : r_(relatorio), regional_(regional) {}

QPageLayout RelatorioPintor::layoutPagina() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(6.35, 6.35, 6.35, 6.35),
                       QPageLayout::Millimeter);
}

QString RelatorioPintor::valor(double v) const { return q(generation::formataMilhar(v, regional_)); }

// Column edges as fractions of the width: code 12%, description 43% for Receita and 33% otherwise,
// and the rest shared equally by the amount columns. With n amount columns the vector holds n + 3
// edges, and amount column i runs from x[i+2] to x[i+3]. Example, Receita with three columns on
// 3000 px: each amount column gets 0.15, giving edges 0, 360, 1650, 2100, 2550, 3000.
std::vector<double> RelatorioPintor::colunas(double largura) const {
    const bool receita = r_.tipo == RelatorioNaoImportado::Tipo::Receita;
    const double codigo = 0.12, descricao = receita ? 0.43 : 0.33;
    const double valor = (1.0 - codigo - descricao) / static_cast<double>(r_.colunas.size());
    std::vector<double> x{0, codigo * largura, (codigo + descricao) * largura};
    for (std::size_t i = 1; i <= r_.colunas.size(); ++i) x.push_back((codigo + descricao + valor * static_cast<double>(i)) * largura);
    return x;
}

// These heights must agree with what pintaCabecalho and pinta draw, or rows placed by the model
// would overlap the header or the footer. The column-title part takes two lines whenever the type
// is not Receita, leaving room for the line of years.
RelatorioNaoImportado::Alturas RelatorioPintor::alturas(QPaintDevice& d) const {
    const bool receita = r_.tipo == RelatorioNaoImportado::Tipo::Receita;
    const double mm = d.logicalDpiY() / 25.4;
    auto linha = [&d](const QFont& f) { return QFontMetricsF(f, &d).lineSpacing(); };
    RelatorioNaoImportado::Alturas a;
    a.pagina = d.height();
    const double colunas = linha(fonte(receita ? 9 : 8)) * (receita ? 1 : 2);
    // Title, entity, a 2 mm gap, the column titles, then 3 mm. pintaCabecalho draws its rule 1 mm
    // below the titles, which leaves 2 mm before the first row.
    a.cabecalhoPagina = linha(fonte(12, true, true)) + linha(fonte(10, true)) + 2 * mm + colunas + 3 * mm;
    a.cabecalhoGrupo = linha(fonte(receita ? 10 : 8, true)) + 2 * mm;
    a.detalhe = linha(fonte(receita ? 9 : 8)) + 0.5 * mm;
    // pintaRodape uses one line plus 1 mm at the page bottom, so reserving 2 mm keeps 1 mm clear
    // above its rule.
    a.rodape = 2 * mm + linha(fonte(9));
    return a;
}

std::vector<RelatorioNaoImportado::Pagina> RelatorioPintor::paginas(QPaintDevice& d) const { return r_.pagina(alturas(d)); }

// y advances by each line's spacing as the title, entity and column titles are drawn, then the
// header closes with a rule.
void RelatorioPintor::pintaCabecalho(QPainter& p, const Fontes& f, double largura) const {
    double y = 0;
    auto escreve = [&](const QFont& fonte, const QString& texto, double x0, double x1, Qt::Alignment al) {
        p.setFont(fonte);
        const double h = QFontMetricsF(fonte, p.device()).lineSpacing();
        p.drawText(QRectF(x0, y, x1 - x0, h), al | Qt::AlignVCenter, texto);
        return h;
    };
    y += escreve(f.titulo, q(r_.titulo), 0, largura, Qt::AlignHCenter);
    y += escreve(f.entidade, q(r_.entidade), 0, largura, Qt::AlignHCenter);
    y += 2 * f.mm;
    const auto x = colunas(largura);
    const double pad = 1 * f.mm;
    p.setFont(f.colunas);
    const double h = QFontMetricsF(f.colunas, p.device()).lineSpacing();
    p.drawText(QRectF(x[0] + pad, y, x[1] - x[0], h), Qt::AlignLeft | Qt::AlignVCenter, q(r_.tituloCodigo));
    p.drawText(QRectF(x[1] + pad, y, x[2] - x[1], h), Qt::AlignLeft | Qt::AlignVCenter, q(r_.tituloDescricao));
    // Amount titles are right-aligned and shrink to fit their column. A non-empty year goes on the
    // line below, in the same box moved down one line.
    for (std::size_t i = 0; i < r_.colunas.size(); ++i) {
        const QRectF caixa(x[i + 2], y, x[i + 3] - x[i + 2] - pad, h);
        textoCabendo(p, caixa, q(r_.colunas[i].titulo));
        if (!r_.colunas[i].ano.empty())
            p.drawText(caixa.translated(0, h), Qt::AlignRight | Qt::AlignVCenter, q(r_.colunas[i].ano));
    }
    const bool anos = r_.tipo == RelatorioNaoImportado::Tipo::Despesa;
    y += h * (anos ? 2 : 1) + 1 * f.mm;
    p.setPen(QPen(Qt::black, 0.3 * f.mm));
    p.drawLine(QPointF(0, y), QPointF(largura, y));
}

// The footer text line ends exactly at altura, the device height, with its rule drawn 1 mm above
// that line.
void RelatorioPintor::pintaRodape(QPainter& p, const Fontes& f, double largura, double altura, int pagina, int total) const {
    const double h = QFontMetricsF(f.rodape, p.device()).lineSpacing();
    const double y = altura - h - 1 * f.mm;
    p.setPen(QPen(Qt::black, 0.3 * f.mm));
    p.drawLine(QPointF(0, y), QPointF(largura, y));
    p.setFont(f.rodape);
    p.drawText(QRectF(0, y + 1 * f.mm, largura, h), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Página %1 de %2").arg(pagina).arg(total));
}

// Pagination is computed on the same device before the painter opens, so the page total in each
// footer is known from the first page onward.
void RelatorioPintor::pinta(QPagedPaintDevice& d) const {
    const bool receita = r_.tipo == RelatorioNaoImportado::Tipo::Receita;
    Fontes f{fonte(12, true, true), fonte(10, true),      fonte(receita ? 9 : 8), fonte(receita ? 10 : 8, true),
             fonte(receita ? 9 : 8), fonte(9),            d.logicalDpiY() / 25.4};
    const auto a = alturas(d);
    const auto paginas = r_.pagina(a);
    const double largura = d.width();
    const auto x = colunas(largura);
    const double pad = 1 * f.mm;

    QPainter p(&d);
    // Throwing here lets gravaRelatorioPdf skip its commit, so no partial file replaces the
    // target.
    if (!p.isActive()) throw FileError("Não foi possível iniciar a impressão do relatório");
    for (std::size_t n = 0; n < paginas.size(); ++n) {
        // newPage only separates pages; the first page is the one the device starts with.
        if (n > 0) d.newPage();
        pintaCabecalho(p, f, largura);
        for (const auto& item : paginas[n]) {
            if (item.tipo == RelatorioNaoImportado::Item::Tipo::CabecalhoGrupo) {
                // item.indice indexes r_.grupos for a group header and r_.linhas for a detail row.
                const auto& g = r_.grupos[item.indice];
                // The band fills its height less 0.5 mm at top and bottom, so adjacent bands stay
                // visibly apart.
                const QRectF faixa(0, item.y + 0.5 * f.mm, largura, a.cabecalhoGrupo - 1 * f.mm);
                p.fillRect(faixa, kVerdeDinheiro);
                p.setPen(Qt::black);
                p.setFont(f.grupo);
                p.drawText(QRectF(x[0] + pad, faixa.y(), x[1] - x[0] - pad, faixa.height()), Qt::AlignLeft | Qt::AlignVCenter, q(g.grupo));
                p.drawText(QRectF(x[1] + pad, faixa.y(), x[2] - x[1] - pad, faixa.height()), Qt::AlignLeft | Qt::AlignVCenter,
                           QFontMetricsF(f.grupo, &d).elidedText(q(g.nomeGrupo), Qt::ElideRight, x[2] - x[1] - pad));
                // Group totals go one per amount column, each inset by pad on both sides and
                // shrunk if too wide.
                for (std::size_t i = 0; i < g.totais.size(); ++i)
                    textoCabendo(p, QRectF(x[i + 2] + pad, faixa.y(), x[i + 3] - x[i + 2] - 2 * pad, faixa.height()),
                                 valor(g.totais[i]));
            } else {
                const auto& l = r_.linhas[item.indice];
                const QRectF faixa(0, item.y, largura, a.detalhe);
                p.setPen(Qt::black);
                p.setFont(f.detalhe);
                p.drawText(QRectF(x[0] + pad, faixa.y(), x[1] - x[0] - pad, faixa.height()), Qt::AlignLeft | Qt::AlignVCenter, q(l.codigo));
                p.drawText(QRectF(x[1] + pad, faixa.y(), x[2] - x[1] - pad, faixa.height()), Qt::AlignLeft | Qt::AlignVCenter,
                           QFontMetricsF(f.detalhe, &d).elidedText(q(l.descricao), Qt::ElideRight, x[2] - x[1] - 2 * pad));
                // An empty value leaves its cell blank rather than printing zero.
                for (std::size_t i = 0; i < l.valores.size(); ++i)
                    if (l.valores[i])
                        textoCabendo(p, QRectF(x[i + 2] + pad, faixa.y(), x[i + 3] - x[i + 2] - 2 * pad, faixa.height()),
                                     valor(*l.valores[i]));
            }
        }
        pintaRodape(p, f, largura, a.pagina, static_cast<int>(n + 1), static_cast<int>(paginas.size()));
    }
    p.end();
}

// The inner scope destroys the QPdfWriter before commit. If pinta throws, commit never runs and
// QSaveFile discards its temporary file, so any existing file at arquivo stays as it was.
void gravaRelatorioPdf(const RelatorioNaoImportado& relatorio, const generation::Regional& regional, const QString& arquivo) {
    // Written beside the target and renamed over it: never half a report.
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly))
        throw FileError("Não foi possível gravar o relatório " + arquivo.toStdString() + ": " + saida.errorString().toStdString());
    {
        QPdfWriter pdf(&saida);
        pdf.setPageLayout(RelatorioPintor::layoutPagina());
        pdf.setTitle(QString::fromStdString(relatorio.titulo));
        pdf.setCreator(QStringLiteral("SIOPE Anual"));
        RelatorioPintor(relatorio, regional).pinta(pdf);
    }
    if (!saida.commit())
        throw FileError("Não foi possível gravar o relatório " + arquivo.toStdString() + ": " + saida.errorString().toStdString());
}

// The preview emits paintRequested whenever it needs pages, including when printing. The lambda
// captures pintor by reference, which stays valid because exec() blocks until the dialog closes.
void mostraRelatorio(const RelatorioNaoImportado& relatorio, const generation::Regional& regional, QWidget* dono) {
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageLayout(RelatorioPintor::layoutPagina());
    QPrintPreviewDialog previa(&impressora, dono);
    previa.setWindowTitle(QString::fromStdString(relatorio.titulo));
    const RelatorioPintor pintor(relatorio, regional);
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa,
                     [&pintor](QPrinter* p) { pintor.pinta(*p); });
    previa.setWindowState(Qt::WindowMaximized);
    previa.exec();
}

}  // namespace kavi::ui
