#pragma once
// The not-imported reports on paper: A4 landscape, 6.35 mm margins, page header, money
// green group bands with the group totals, detail rows, "N de M" footer. The pages come
// from the report model, laid out with band heights measured on the device printed on.
#include <QColor>
#include <QFont>
#include <QPageLayout>
#include <QString>
#include <vector>

#include "generation/Regional.h"
#include "generation/RelatorioNaoImportado.h"

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QRectF;
class QWidget;

namespace kavi::ui {

// The look the printed reports share: the printer font, the money-green group bands, and
// an amount or a heading wider than its column drawn smaller rather than cut or over
// its neighbour (right-aligned).
QFont fonteRelatorio(double pontos, bool negrito = false, bool italico = false);
extern const QColor kVerdeDinheiro;
void textoCabendo(QPainter& p, const QRectF& caixa, const QString& texto);

class RelatorioPintor {
public:
    RelatorioPintor(const generation::RelatorioNaoImportado& relatorio, generation::Regional regional);

    // A4 landscape with margins of 6.35 mm on every side.
    static QPageLayout layoutPagina();

    // Band heights in the device's pixels, and the pages they give.
    generation::RelatorioNaoImportado::Alturas alturas(QPaintDevice& dispositivo) const;
    std::vector<generation::RelatorioNaoImportado::Pagina> paginas(QPaintDevice& dispositivo) const;

    // Paints every page (the device's page layout must already be layoutPagina()).
    void pinta(QPagedPaintDevice& dispositivo) const;

    // The texts an amount column shows: "#,0.00;-#,0.00" with the regional separators.
    QString valor(double v) const;

private:
    struct Fontes;
    void pintaCabecalho(QPainter& p, const Fontes& f, double largura) const;
    void pintaRodape(QPainter& p, const Fontes& f, double largura, double altura, int pagina, int total) const;
    std::vector<double> colunas(double largura) const;  // left edges, then the right edge

    const generation::RelatorioNaoImportado& r_;
    generation::Regional regional_;
};

// The report as a PDF file, written whole.
void gravaRelatorioPdf(const generation::RelatorioNaoImportado& relatorio, const generation::Regional& regional,
                       const QString& arquivo);

// The maximised print preview, from which the user prints or saves a PDF; returns when closed.
void mostraRelatorio(const generation::RelatorioNaoImportado& relatorio, const generation::Regional& regional,
                     QWidget* dono);

}  // namespace kavi::ui
