/*
 * Prints the generation summary. Each summary table gets one or more pages whose rows show, side
 * by side, the imported and the not-imported file's line count and amounts. Críticas pages follow,
 * listing rows that break a rule with the compared amounts highlighted. medidas measures fonts and
 * band heights on the target device, and paginas uses them to split the rows into pages. pinta
 * walks that page list, drawing table pages itself and handing críticas pages to pintaCriticas;
 * both start with cabecalho.
 */
#include "ui/ResumoPintor.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>

#include "core/Errors.h"
#include "ui/RelatorioPintor.h"

namespace kavi::ui {

namespace {

using generation::LinhaTabelaResumo;
using generation::TabelaResumo;

QString q(const std::string& s) { return QString::fromStdString(s); }

const char* const kTitulo = "Resumo da Geração do SIOPE";

// The block's label: "Importados: " or "Não importados: " followed by the file name, with " (não
// encontrado)" appended when the file is not present.
QString rotuloBloco(const generation::ArquivoResumo* a) {
    const QString tipo = a->importado ? QStringLiteral("Importados: ") : QStringLiteral("Não importados: ");
    return tipo + q(a->nome) + (a->presente ? QString() : QStringLiteral(" (não encontrado)"));
}

}  // namespace

// Sizes in device pixels plus the fonts they were measured with. altura gives a Detalhe row the
// detail height and every other row type the band height.
struct ResumoPintor::Medidas {
    double mm = 1, pagina = 0, cabecalho = 0, detalhe = 0, banda = 0, rodape = 0;
    QFont titulo, entidade, colunas, detalheF, bandaF, rodapeF;
    double altura(LinhaTabelaResumo::Tipo t) const { return t == LinhaTabelaResumo::Tipo::Detalhe ? detalhe : banda; }
};

ResumoPintor::ResumoPintor(const std::vector<TabelaResumo>& tabelas, const std::vector<generation::TabelaCriticas>& criticas,
                           std::string entidade, generation::Regional regional)
    : tabelas_(tabelas), criticas_(criticas), entidade_(std::move(entidade)), regional_(regional) {}

// Fill and text colour of a highlighted amount on the críticas pages.
const QColor kFundoCritica(0xFF, 0xC7, 0xCE);
const QColor kTextoCritica(0x9C, 0x00, 0x06);

// Blank when the value is missing; otherwise the value is rounded by duasCasasDe and formatted
// with the regional decimal and thousands separators.
QString valorCritica(const generation::Critica& c, std::size_t k, const generation::Regional& regional) {
    if (!c.valores[k]) return {};
    return q(generation::formataMilharTexto(generation::duasCasasDe(*c.valores[k]), regional.decimal, regional.milhar));
}

// Blank when the block has no file, the file was not found, or the file has no value in column k.
// Absent data therefore shows as an empty cell, never as a zero.
QString ResumoPintor::valor(const generation::ArquivoResumo* a, const generation::SomasResumo& s, std::size_t k,
                            const generation::Regional& regional) {
    if (!a || !a->presente || !a->temValor[k]) return {};
    return q(generation::formataMilharTexto(s.valores[k].duasCasas(), regional.decimal, regional.milhar));
}

// Blank under the same first two conditions as valor; otherwise the row count.
QString ResumoPintor::linhas(const generation::ArquivoResumo* a, const generation::SomasResumo& s) {
    if (!a || !a->presente) return {};
    return QString::number(static_cast<qulonglong>(s.linhas));
}

ResumoPintor::Medidas ResumoPintor::medidas(QPaintDevice& d) const {
    Medidas m;
    // Sizes come from the vertical logical DPI: at 1200 dpi, 1 mm is 1200 / 25.4 ≈ 47.2 px.
    m.mm = d.logicalDpiY() / 25.4;
    m.titulo = fonteRelatorio(12, true, true);
    m.entidade = fonteRelatorio(10, true);
    m.colunas = fonteRelatorio(8);
    m.detalheF = fonteRelatorio(8);
    m.bandaF = fonteRelatorio(8, true);
    m.rodapeF = fonteRelatorio(9);
    auto linha = [&d](const QFont& f) { return QFontMetricsF(f, &d).lineSpacing(); };
    m.pagina = d.height();
    // The 2 mm is the gap cabecalho adds after the entity. The three column-font lines hold the
    // block labels, the column titles and the years. pinta draws its rule 1 mm below the years and
    // starts rows 2 mm under it; pintaCriticas uses the same three lines.
    m.cabecalho = linha(m.titulo) + linha(m.entidade) + 2 * m.mm + 3 * linha(m.colunas) + 3 * m.mm;
    m.detalhe = linha(m.detalheF) + 0.5 * m.mm;
    m.banda = linha(m.bandaF) + 2 * m.mm;
    m.rodape = 2 * m.mm + linha(m.rodapeF);
    return m;
}

// Edges run key, description, then two blocks, each a Linhas column followed by one column per
// amount, giving 3 + 2 × (n + 1) entries. A table with more than three amount columns gets a
// narrower description. Example with three columns: each amount takes (1 − 0.05 − 0.21 − 0.08) / 6
// = 0.11, giving the fractions 0, .05, .26, .30, .41, .52, .63, .67, .78, .89, 1.
std::vector<double> ResumoPintor::colunas(const TabelaResumo& t, double largura) const {
    const bool despesa = t.colunas.size() > 3;
    const double chave = despesa ? 0.06 : 0.05, descricao = despesa ? 0.08 : 0.21, linhasCol = 0.04;
    const double valorCol = (1.0 - chave - descricao - 2 * linhasCol) / (2.0 * static_cast<double>(t.colunas.size()));
    std::vector<double> x{0, chave * largura, (chave + descricao) * largura};
    for (int bloco = 0; bloco < 2; ++bloco) {
        x.push_back(x.back() + linhasCol * largura);
        for (std::size_t i = 0; i < t.colunas.size(); ++i) x.push_back(x.back() + valorCol * largura);
    }
    // Forcing the last edge to the exact width keeps rounding in the summed fractions from leaving
    // a gap or overrunning the right edge.
    x.back() = largura;
    return x;
}

std::vector<ResumoPintor::Pagina> ResumoPintor::paginas(QPaintDevice& d) const {
    const Medidas m = medidas(d);
    // fim is the top of the footer area. It never falls below the header bottom, even on a device
    // too short to hold both.
    const double fim = std::max(m.cabecalho, m.pagina - m.rodape);
    std::vector<Pagina> ps;
    for (std::size_t ti = 0; ti < tabelas_.size(); ++ti) {
        const auto& linhas = tabelas_[ti].linhas;
        // Each summary table starts on a page of its own.
        ps.push_back({ti, {}});
        double y = m.cabecalho;
        for (std::size_t i = 0; i < linhas.size(); ++i) {
            const double h = m.altura(linhas[i].tipo);
            // A worksheet band never ends a page without its first row.
            const double precisa = h + (linhas[i].tipo == LinhaTabelaResumo::Tipo::Grupo && i + 1 < linhas.size()
                                            ? m.altura(linhas[i + 1].tipo)
                                            : 0.0);
            // A row that does not fit opens a new page, but only if the current page already holds
            // a row. An oversized row therefore still lands on the empty page instead of leaving
            // that page blank. The 1e-9 lets a row ending exactly at fim stay where it is.
            if (y + precisa > fim + 1e-9 && !ps.back().linhas.empty()) {
                ps.push_back({ti, {}});
                y = m.cabecalho;
            }
            ps.back().linhas.push_back(i);
            y += h;
        }
    }
    // The críticas: rows of one height, each table from a new page.
    const std::size_t porPagina = std::max<std::size_t>(1, static_cast<std::size_t>((fim - m.cabecalho) / m.detalhe + 1e-9));
    bool alguma = false;
    for (std::size_t ti = 0; ti < criticas_.size(); ++ti) {
        for (std::size_t i = 0; i < criticas_[ti].linhas.size(); ++i) {
            // i % porPagina is 0 for each table's first row, so every críticas table starts a new
            // page. Tables with no rows get no page.
            if (i % porPagina == 0) ps.push_back({ti, {}, true});
            ps.back().linhas.push_back(i);
            alguma = true;
        }
    }
    // When no table has any crítica, one empty críticas page is added, and pintaCriticas prints
    // the "nenhuma" message on it.
    if (!alguma) ps.push_back({0, {}, true});
    return ps;
}

void ResumoPintor::pinta(QPagedPaintDevice& d) const {
    const Medidas m = medidas(d);
    const auto ps = paginas(d);
    const double largura = d.width();
    const double pad = 1 * m.mm;

    QPainter p(&d);
    if (!p.isActive()) throw FileError("Não foi possível iniciar a impressão do resumo");
    // This footer matches RelatorioPintor's: the text line ends at the page bottom, with a rule 1
    // mm above it.
    auto rodape = [&](std::size_t n) {
        const double hr = QFontMetricsF(m.rodapeF, &d).lineSpacing();
        const double yr = m.pagina - hr - 1 * m.mm;
        p.setPen(QPen(Qt::black, 0.3 * m.mm));
        p.drawLine(QPointF(0, yr), QPointF(largura, yr));
        p.setFont(m.rodapeF);
        p.drawText(QRectF(0, yr + 1 * m.mm, largura, hr), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Página %1 de %2").arg(n + 1).arg(ps.size()));
    };
    for (std::size_t n = 0; n < ps.size(); ++n) {
        if (n > 0) d.newPage();
        if (ps[n].criticas) {
            pintaCriticas(p, d, m, ps[n]);
            rodape(n);
            continue;
        }
        const TabelaResumo& t = tabelas_[ps[n].tabela];
        const auto x = colunas(t, largura);
        const std::size_t nv = t.colunas.size();
        // x[inicioBloco[b] - 1] is the left edge of the block's Linhas column and x[inicioBloco[b]
        // + nv] the block's right edge. With nv = 3 these span x[2]..x[6] for the first block and
        // x[6]..x[10] for the second.
        const std::size_t inicioBloco[2] = {3, 3 + nv + 1};  // index in x of each block's "Linhas" column

        // Page header.
        double y = cabecalho(p, d, m);
        p.setPen(Qt::black);
        p.setFont(m.colunas);
        const double h = QFontMetricsF(m.colunas, &d).lineSpacing();
        // The table title is drawn in the band font over the key and description columns, on the
        // same line as the block labels.
        p.setFont(m.bandaF);
        p.drawText(QRectF(x[0] + pad, y, x[2] - x[0], h), Qt::AlignLeft | Qt::AlignVCenter, q(t.titulo));
        p.setFont(m.colunas);
        const generation::ArquivoResumo* arquivos[2] = {t.importado, t.naoImportado};
        for (int b = 0; b < 2; ++b) {
            const double x0 = x[inicioBloco[b] - 1], x1 = x[inicioBloco[b] + nv];
            // Each block's label is centred across its Linhas and amount columns and underlined by
            // a thin rule inset 2 pad at each end.
            p.drawText(QRectF(x0 + pad, y, x1 - x0 - 2 * pad, h), Qt::AlignHCenter | Qt::AlignVCenter, rotuloBloco(arquivos[b]));
            p.setPen(QPen(Qt::black, 0.15 * m.mm));
            p.drawLine(QPointF(x0 + 2 * pad, y + h), QPointF(x1 - 2 * pad, y + h));
        }
        y += h;
        p.drawText(QRectF(x[0] + pad, y, x[1] - x[0], h), Qt::AlignLeft | Qt::AlignVCenter, q(t.tituloChave));
        p.drawText(QRectF(x[1] + pad, y, x[2] - x[1], h), Qt::AlignLeft | Qt::AlignVCenter, q(t.tituloDescricao));
        // The Linhas heading and the amount titles shrink to fit their columns, and any year goes
        // on the line below.
        for (int b = 0; b < 2; ++b) {
            const std::size_t c = inicioBloco[b] - 1;
            textoCabendo(p, QRectF(x[c], y, x[c + 1] - x[c] - pad, h), QStringLiteral("Linhas"));
            for (std::size_t k = 0; k < nv; ++k) {
                const QRectF caixa(x[c + 1 + k], y, x[c + 2 + k] - x[c + 1 + k] - pad, h);
                textoCabendo(p, caixa, q(t.colunas[k].titulo));
                if (!t.colunas[k].ano.empty())
                    p.drawText(caixa.translated(0, h), Qt::AlignRight | Qt::AlignVCenter, q(t.colunas[k].ano));
            }
        }
        // This skips the titles line and the years line plus 1 mm. The rule lands at m.cabecalho −
        // 2 mm, the same place as on the críticas pages.
        y += 2 * h + 1 * m.mm;
        p.setPen(QPen(Qt::black, 0.3 * m.mm));
        p.drawLine(QPointF(0, y), QPointF(largura, y));

        // Rows.
        y = m.cabecalho;
        for (std::size_t i : ps[n].linhas) {
            const LinhaTabelaResumo& l = t.linhas[i];
            const double altura = m.altura(l.tipo);
            QRectF faixa(0, y, largura, altura);
            // A Grupo row is a band inset 0.5 mm at top and bottom. A Total row gets a rule 0.5 mm
            // below its top. Detalhe rows get neither.
            if (l.tipo == LinhaTabelaResumo::Tipo::Grupo) {
                faixa = QRectF(0, y + 0.5 * m.mm, largura, altura - 1 * m.mm);
                p.fillRect(faixa, kVerdeDinheiro);
            } else if (l.tipo == LinhaTabelaResumo::Tipo::Total) {
                p.setPen(QPen(Qt::black, 0.2 * m.mm));
                p.drawLine(QPointF(0, y + 0.5 * m.mm), QPointF(largura, y + 0.5 * m.mm));
            }
            p.setPen(Qt::black);
            p.setFont(l.tipo == LinhaTabelaResumo::Tipo::Detalhe ? m.detalheF : m.bandaF);
            const QFontMetricsF fm(p.font(), &d);
            if (l.tipo == LinhaTabelaResumo::Tipo::Detalhe) {
                p.drawText(QRectF(x[0] + pad, faixa.y(), x[1] - x[0] - pad, faixa.height()), Qt::AlignLeft | Qt::AlignVCenter,
                           q(l.chave));
                p.drawText(QRectF(x[1] + pad, faixa.y(), x[2] - x[1] - pad, faixa.height()), Qt::AlignLeft | Qt::AlignVCenter,
                           fm.elidedText(q(l.descricao), Qt::ElideRight, x[2] - x[1] - 2 * pad));
            } else {  // the band's name takes the key and description columns
                p.drawText(QRectF(x[0] + pad, faixa.y(), x[2] - x[0] - pad, faixa.height()), Qt::AlignLeft | Qt::AlignVCenter,
                           fm.elidedText(q(l.descricao), Qt::ElideRight, x[2] - x[0] - 2 * pad));
            }
            // For each block, the line count goes in the Linhas column, then the amounts. Both are
            // blank when that block's file is missing or was not found.
            const generation::SomasResumo* somas[2] = {&l.importado, &l.naoImportado};
            for (int b = 0; b < 2; ++b) {
                const std::size_t c = inicioBloco[b] - 1;
                textoCabendo(p, QRectF(x[c] + pad, faixa.y(), x[c + 1] - x[c] - 2 * pad, faixa.height()),
                             linhas(arquivos[b], *somas[b]));
                for (std::size_t k = 0; k < nv; ++k)
                    textoCabendo(p, QRectF(x[c + 1 + k] + pad, faixa.y(), x[c + 2 + k] - x[c + 1 + k] - 2 * pad, faixa.height()),
                                 valor(arquivos[b], *somas[b], k, regional_));
            }
            y += altura;
        }
        rodape(n);
    }
    p.end();
}

// The title and the entity, centred, on every page; the height they take.
double ResumoPintor::cabecalho(QPainter& p, QPaintDevice& d, const Medidas& m) const {
    const double largura = d.width();
    double y = 0;
    p.setPen(Qt::black);
    for (const auto& [fonte, texto] : {std::pair{&m.titulo, QString::fromUtf8(kTitulo)}, std::pair{&m.entidade, q(entidade_)}}) {
        p.setFont(*fonte);
        const double h = QFontMetricsF(*fonte, &d).lineSpacing();
        p.drawText(QRectF(0, y, largura, h), Qt::AlignHCenter | Qt::AlignVCenter, texto);
        y += h;
    }
    // This 2 mm is the same gap medidas counts after the entity, so callers continue at the y the
    // layout assumed.
    return y + 2 * m.mm;
}

// Draws one críticas page. When no table holds a single crítica, it draws only the "nenhuma"
// message, on the page paginas adds for that case.
void ResumoPintor::pintaCriticas(QPainter& p, QPaintDevice& d, const Medidas& m, const Pagina& pagina) const {
    const double largura = d.width();
    const double pad = 1 * m.mm;
    double y = cabecalho(p, d, m);
    p.setPen(Qt::black);
    const double h = QFontMetricsF(m.colunas, &d).lineSpacing();
    std::size_t total = 0;
    for (const auto& t : criticas_) total += t.linhas.size();
    if (total == 0) {
        p.setFont(m.bandaF);
        p.drawText(QRectF(pad, y, largura - 2 * pad, h), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Críticas: nenhuma linha dos arquivos quebra as regras."));
        return;
    }
    const generation::TabelaCriticas& t = criticas_[pagina.tabela];
    // Arquivo, the keys (worksheet and subfunction, or group), code, description, rule, amounts.
    std::vector<QString> titulos{QStringLiteral("Arquivo")};
    std::vector<double> pesos{0.085};
    if (t.despesa) {
        titulos.insert(titulos.end(), {QStringLiteral("Planilha"), QStringLiteral("Subfunção")});
        pesos.insert(pesos.end(), {0.05, 0.06});
    } else {
        titulos.push_back(QStringLiteral("Grupo"));
        pesos.push_back(0.04);
    }
    titulos.insert(titulos.end(), {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Regra")});
    pesos.insert(pesos.end(), {0.075, t.despesa ? 0.13 : 0.2, 0.24});
    // primeiroValor is the index of the first amount column, both in titulos and in x.
    const std::size_t primeiroValor = titulos.size();
    // The fixed widths sum to 0.64 for both kinds: 0.085 + 0.05 + 0.06 + 0.075 + 0.13 + 0.24, or
    // 0.085 + 0.04 + 0.075 + 0.2 + 0.24. The remaining 0.36 is split equally, so three amount
    // columns get 0.12 each.
    double usado = 0;
    for (double w : pesos) usado += w;
    for (const auto& c : t.colunas) {
        titulos.push_back(q(c.first));
        pesos.push_back((1.0 - usado) / static_cast<double>(t.colunas.size()));
    }
    std::vector<double> x{0};
    for (double w : pesos) x.push_back(x.back() + w * largura);
    // The last edge is set to the exact width so rounding in the summed weights cannot misplace
    // the right border.
    x.back() = largura;

    p.setFont(m.bandaF);
    p.drawText(QRectF(pad, y, largura - 2 * pad, h), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Críticas — %1: %2 crítica(s); valores comparados em destaque")
                   .arg(q(t.titulo))
                   .arg(t.linhas.size()));
    y += h;
    p.setFont(m.colunas);
    // Text headings are left-aligned. Amount titles go through textoCabendo, with any year on the
    // line below.
    for (std::size_t c = 0; c < titulos.size(); ++c) {
        const QRectF caixa(x[c] + pad, y, x[c + 1] - x[c] - 2 * pad, h);
        if (c < primeiroValor) {
            p.drawText(caixa, Qt::AlignLeft | Qt::AlignVCenter, titulos[c]);
        } else {
            textoCabendo(p, caixa, titulos[c]);
            const auto& ano = t.colunas[c - primeiroValor].second;
            if (!ano.empty()) p.drawText(caixa.translated(0, h), Qt::AlignRight | Qt::AlignVCenter, q(ano));
        }
    }
    // The rule sits at m.cabecalho − 2 mm, as on the table pages, and rows start at m.cabecalho.
    y = m.cabecalho - 2 * m.mm;
    p.setPen(QPen(Qt::black, 0.3 * m.mm));
    p.drawLine(QPointF(0, y), QPointF(largura, y));

    y = m.cabecalho;
    QFont destaque = m.detalheF;
    destaque.setBold(true);
    // Each row's texts follow the order of titulos, so textos[k] lands in column k. Every text is
    // elided to its column width.
    for (std::size_t i : pagina.linhas) {
        const generation::Critica& c = *t.linhas[i];
        std::vector<QString> textos{c.importado ? QStringLiteral("Importado") : QStringLiteral("Não importado")};
        if (t.despesa) {
            textos.push_back(q(c.planilha));
            textos.push_back(q(c.subfuncao));
        } else {
            textos.push_back(q(c.grupo));
        }
        textos.push_back(q(c.codigo));
        textos.push_back(q(c.descricao));
        textos.push_back(q(std::string(generation::textoRegra(c.quebra.regra))));
        p.setPen(Qt::black);
        p.setFont(m.detalheF);
        const QFontMetricsF fm(m.detalheF, &d);
        for (std::size_t k = 0; k < textos.size(); ++k)
            p.drawText(QRectF(x[k] + pad, y, x[k + 1] - x[k] - 2 * pad, m.detalhe), Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(textos[k], Qt::ElideRight, x[k + 1] - x[k] - 2 * pad));
        for (std::size_t k = 0; k < t.colunas.size(); ++k) {
            const std::size_t col = primeiroValor + k;
            const QRectF caixa(x[col] + pad, y, x[col + 1] - x[col] - 2 * pad, m.detalhe);
            // destaque[k] marks a compared amount: its whole cell is filled and the amount is
            // drawn bold in the highlight colour. Other cells reset the pen and font, because both
            // carry over from one cell to the next.
            if (c.quebra.destaque[k]) {
                p.fillRect(QRectF(x[col], y, x[col + 1] - x[col], m.detalhe), kFundoCritica);
                p.setPen(kTextoCritica);
                p.setFont(destaque);
            } else {
                p.setPen(Qt::black);
                p.setFont(m.detalheF);
            }
            textoCabendo(p, caixa, valorCritica(c, k, regional_));
        }
        y += m.detalhe;
    }
}

// Follows the same pattern as gravaRelatorioPdf: the writer is closed before commit, and a throw
// from pinta leaves any existing file untouched.
void gravaResumoPdf(const std::vector<TabelaResumo>& tabelas, const std::vector<generation::TabelaCriticas>& criticas,
                    const std::string& entidade, const generation::Regional& regional, const QString& arquivo) {
    // Written beside the target and renamed over it: never half a report.
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly))
        throw FileError("Não foi possível gravar o resumo " + arquivo.toStdString() + ": " + saida.errorString().toStdString());
    {
        QPdfWriter pdf(&saida);
        pdf.setPageLayout(RelatorioPintor::layoutPagina());
        pdf.setTitle(QString::fromUtf8(kTitulo));
        pdf.setCreator(QStringLiteral("SIOPE Anual"));
        ResumoPintor(tabelas, criticas, entidade, regional).pinta(pdf);
    }
    if (!saida.commit())
        throw FileError("Não foi possível gravar o resumo " + arquivo.toStdString() + ": " + saida.errorString().toStdString());
}

// The summary uses RelatorioPintor's page layout. pintor is captured by reference and lives until
// exec() returns, after the last paintRequested.
void mostraResumoImpressao(const std::vector<TabelaResumo>& tabelas, const std::vector<generation::TabelaCriticas>& criticas,
                           const std::string& entidade, const generation::Regional& regional, QWidget* dono) {
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageLayout(RelatorioPintor::layoutPagina());
    QPrintPreviewDialog previa(&impressora, dono);
    previa.setWindowTitle(QString::fromUtf8(kTitulo));
    const ResumoPintor pintor(tabelas, criticas, entidade, regional);
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa, [&pintor](QPrinter* p) { pintor.pinta(*p); });
    previa.setWindowState(Qt::WindowMaximized);
    previa.exec();
}

}  // namespace kavi::ui
