// The not-imported report drawn to a PDF file: as many pages as the model lays out on
// A4 landscape, groups and totals as the model holds them.
#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include "Pdf.h"
#include "Registro.h"
#include "core/Dataset.h"
#include "ui/RelatorioPintor.h"

using namespace kavi;
using generation::RelatorioNaoImportado;

// Report painter tests: the report model built from a synthetic dataset, the PDF written from it,
// and the page list the painter lays out on a measuring writer.
class RelatorioPintorTest : public QObject {
    Q_OBJECT

    static Dataset dados(int linhas) {
        // Builds a seven-field dataset with the given number of rows, ordered by CODIGO; with zero
        // rows only the fields are defined.
        Dataset ds({Field::text("CODIGO", 20), Field::text("DESCRICAO", 80), Field::text("GRUPO", 3), Field::text("NOME_GRUPO", 80),
                    Field::float64("VALOR1"), Field::float64("VALOR2"), Field::float64("VALOR3")});
        for (int i = 0; i < linhas; ++i) {
            ds.insert();
            // With 130 rows, i = 24, 49, 74, 99 and 124 are deductions. Each splits the run of
            // group 1, giving 1,9,1,9,1,9,1,9,1,9,1 = 11 groups, the first covering rows 0..23.
            const bool deducao = i % 25 == 24;  // a deduction now and then breaks the group
            // The number is zero-padded to 9 digits, so i = 7 gives "41000000007"; equal length
            // makes text order match numeric order, keeping each deduction between its neighbours
            // after setOrder.
            ds.set("CODIGO", QStringLiteral("41%1").arg(i, 9, 10, QLatin1Char('0')).toStdString());
            ds.set("DESCRICAO", "Receita de teste número " + std::to_string(i));
            ds.set("GRUPO", deducao ? "9" : "1");
            ds.set("NOME_GRUPO", deducao ? "DEDUÇÕES DA RECEITA CORRENTE" : "RECEITAS CORRENTES");
            ds.set("VALOR1", 1000.5 * i);
            ds.set("VALOR2", -1.25);
            ds.set("VALOR3", 1234567.891);
            ds.post();
        }
        ds.setOrder({"CODIGO"});
        return ds;
    }


private slots:
    void pdfHasTheModelsPagesGroupsAndTotals() {
        const Dataset ds = dados(130);
        const auto rel = RelatorioNaoImportado::receita(ds, 2016, "Prefeitura Municipal de Ribeirão Azul");
        QCOMPARE(rel.grupos.size(), std::size_t(11));  // 1, 9, 1, 9 ... ends with 1
        QCOMPARE(rel.grupos[1].grupo, std::string("9"));
        // The first group holds rows 0..23, so totais[1] sums 24 values of VALOR2: 24 × -1.25 =
        // -30.
        QCOMPARE(rel.grupos[0].totais[1], -1.25 * 24);

        QTemporaryDir tmp;
        const QString arquivo = tmp.filePath(QStringLiteral("rel.pdf"));
        const generation::Regional virgula = generation::Regional::comDecimal(',');
        ui::gravaRelatorioPdf(rel, virgula, arquivo);

        // A second writer with the same page layout is used only for measuring, so the painter's
        // page list can be compared with the page count of the written file.
        QPdfWriter medida(tmp.filePath(QStringLiteral("m.pdf")));
        medida.setPageLayout(ui::RelatorioPintor::layoutPagina());
        const ui::RelatorioPintor pintor(rel, virgula);
        const auto paginas = pintor.paginas(medida);
        QVERIFY(paginas.size() >= 3);
        QCOMPARE(paginasDoPdf(arquivo), static_cast<int>(paginas.size()));
        // A4 landscape inside 6.35 mm margins: wider than high, 284.3 mm wide.
        QVERIFY(medida.width() > medida.height());
        // Width in device units divided by dots per millimetre gives millimetres: 297 - 2 × 6.35 =
        // 284.3, within 1 mm.
        QVERIFY(qAbs(medida.width() / (medida.logicalDpiX() / 25.4) - (297 - 2 * 6.35)) < 1);
        // Every row and every group header is placed once, in order.
        std::size_t linhas = 0, grupos = 0;
        for (const auto& p : paginas)
            for (const auto& item : p) (item.tipo == RelatorioNaoImportado::Item::Tipo::Detalhe ? linhas : grupos)++;
        QCOMPARE(linhas, std::size_t(130));
        QCOMPARE(grupos, rel.grupos.size());
        // With ',' as decimal the thousands separator is '.', and two decimals round .891 to ,89.
        QCOMPARE(pintor.valor(-1234567.891), QStringLiteral("-1.234.567,89"));
        // With '.' as decimal the separators swap: 1234.5 becomes "1,234.50".
        QCOMPARE(ui::RelatorioPintor(rel, generation::Regional::comDecimal('.')).valor(1234.5), QStringLiteral("1,234.50"));
    }

    void emptyReportIsOnePage() {
        const Dataset ds = dados(0);
        QTemporaryDir tmp;
        const QString arquivo = tmp.filePath(QStringLiteral("vazio.pdf"));
        // An expense report over a nine-field dataset with no rows and an empty entity name still
        // writes a file.
        ui::gravaRelatorioPdf(RelatorioNaoImportado::despesa(Dataset({Field::text("CODIGO", 20), Field::text("DESCRICAO", 80),
                                                                      Field::text("GRUPO", 3), Field::text("NOME_GRUPO", 80),
                                                                      Field::float64("VALOR1"), Field::float64("VALOR2"),
                                                                      Field::float64("VALOR3"), Field::float64("VALOR4"),
                                                                      Field::float64("VALOR5")}),
                                                             2016, ""),
                              generation::Regional::comDecimal(','), arquivo);
        // The empty report yields exactly one page object.
        QCOMPARE(paginasDoPdf(arquivo), 1);
        (void)ds;
    }
};

// Registers the class by name for main.
KAVI_TESTE_UI(RelatorioPintorTest);
#include "RelatorioPintorTest.moc"
