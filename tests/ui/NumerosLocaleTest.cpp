// Number text under a Brazilian process locale, as the GUI library leaves it once it has
// started from a Brazilian environment: amounts keep the separators the program chose.
#include <QTest>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "Registro.h"
#include "core/Errors.h"
#include "core/Value.h"
#include "generation/ArquivoTexto.h"
#include "generation/Regional.h"
#include "generation/RelatorioNaoImportado.h"
#include "support/Locale.h"
#include "ui/RelatorioPintor.h"

using namespace kavi;
using namespace kavi::generation;

// All slots run under a pt_BR process locale set in `initTestCase`; `cleanupTestCase` restores
// both the locale and `LC_ALL`.
class NumerosLocaleTest : public QObject {
    Q_OBJECT

    std::string antes_;
    // An empty optional means `LC_ALL` was unset, so cleanup unsets it instead of setting it to
    // some value.
    std::optional<std::string> lcAll_;

private slots:
    void initTestCase() {
        if (!test::usaLocalePtBr()) QFAIL("localedef cannot build pt_BR.UTF-8 here");
        // Passing null only queries the current locale. The name is copied because the next
        // `setlocale` call may overwrite the returned string.
        antes_ = std::setlocale(LC_ALL, nullptr);
        if (const char* v = std::getenv("LC_ALL")) lcAll_ = v;
        ::setenv("LC_ALL", "pt_BR.UTF-8", 1);
        // What QCoreApplication does on Unix when it starts in that environment.
        QVERIFY(std::setlocale(LC_ALL, ""));
        char b[16];
        // Under pt_BR, formatting 1.5 with `%.1f` gives "1,5", which proves the C library now uses
        // a comma.
        std::snprintf(b, sizeof b, "%.1f", 1.5);
        QCOMPARE(std::string(b), std::string("1,5"));  // the trap is set
    }

    void cleanupTestCase() {
        std::setlocale(LC_ALL, antes_.c_str());
        lcAll_ ? (void)::setenv("LC_ALL", lcAll_->c_str(), 1) : (void)::unsetenv("LC_ALL");
    }

    void textLinesAndReportsKeepTheChosenSeparators() {
        const Regional virgula = Regional::comDecimal(','), ponto = Regional::comDecimal('.');
        // The rows expect `formataAbsoluto` to drop the sign and grouping (-1234.5 gives
        // "1234,50"). They expect `formataMilhar` to keep the sign and group by three, using the
        // separator that is not the decimal one.
        struct Caso {
            double v;
            const char *absVirgula, *absPonto, *milharVirgula, *milharPonto;
        };
        // In the last row, doubles near 1.2e15 lie 2^-2 = 0.25 apart, so .78 is held as .75, and
        // all four forms show .75.
        const Caso casos[] = {
            {0, "0,00", "0.00", "0,00", "0.00"},
            {0.05, "0,05", "0.05", "0,05", "0.05"},
            {-1234.5, "1234,50", "1234.50", "-1.234,50", "-1,234.50"},
            {999.98, "999,98", "999.98", "999,98", "999.98"},
            {1e15, "1000000000000000,00", "1000000000000000.00", "1.000.000.000.000.000,00", "1,000,000,000,000,000.00"},
            {1.8e16, "18000000000000000,00", "18000000000000000.00", "18.000.000.000.000.000,00",
             "18,000,000,000,000,000.00"},
            {9007199254740993.0, "9007199254740992,00", "9007199254740992.00", "9.007.199.254.740.992,00",
             "9,007,199,254,740,992.00"},  // 2^53+1 is held as 2^53
            {-1234567890123456.78, "1234567890123456,75", "1234567890123456.75", "-1.234.567.890.123.456,75",
             "-1,234,567,890,123,456.75"},
        };
        RelatorioNaoImportado rel;
        const ui::RelatorioPintor pintorVirgula(rel, virgula), pintorPonto(rel, ponto);
        // The code "41112020000" is expected as "4.11.12.02.00.00" in the line. Each case then
        // appends its value, written in the plain point form after a `;`.
        CamposLinha linha{"V", "1", "1", "41112020000", "Receita", {}};
        std::string esperada = "V;1;1;4.11.12.02.00.00;Receita";
        for (const Caso& c : casos) {
            // Seventeen significant digits name the failing double exactly in the message.
            const QByteArray nome = QByteArray::number(c.v, 'g', 17);
            QVERIFY2(formataAbsoluto(c.v, virgula) == c.absVirgula, nome);
            QVERIFY2(formataAbsoluto(c.v, ponto) == c.absPonto, nome);
            QVERIFY2(formataMilhar(c.v, virgula) == c.milharVirgula, nome);
            QVERIFY2(formataMilhar(c.v, ponto) == c.milharPonto, nome);
            // The report painter is expected to give the same text as `formataMilhar` for the same
            // `Regional`.
            QCOMPARE(pintorVirgula.valor(c.v), QString::fromUtf8(c.milharVirgula));
            QCOMPARE(pintorPonto.valor(c.v), QString::fromUtf8(c.milharPonto));
            linha.valores.push_back(c.v);
            esperada += std::string(";") + c.absPonto;
        }
        QCOMPARE(linhaTexto(linha, ponto), esperada);
    }

    void valuesAndRegionalSettingsIgnoreTheProcessLocale() {
        // `Value` writes and parses with `.` whatever the process locale, so the text "1,5" throws
        // `ConversionError`.
        QCOMPARE(Value(1.5).asText(), std::string("1.5"));
        QCOMPARE(Value(-1234567.891).asText(), std::string("-1234567.891"));
        QCOMPARE(Value(std::string("1.5")).asDouble(), 1.5);
        QVERIFY_EXCEPTION_THROWN(Value(std::string("1,5")).asDouble(), ConversionError);
        // The environment's settings, read the same before and after the GUI library
        // has set the process's locale, which stays as it is.
        QCOMPARE(Regional::doSistema().decimal, ',');
        QCOMPARE(Regional::doSistema().milhar, '.');
        ::setenv("LC_ALL", "C", 1);
        QCOMPARE(Regional::doSistema().decimal, '.');
        ::setenv("LC_ALL", "pt_BR.UTF-8", 1);
        // Changing the environment did not change the process locale, which still reports a comma.
        QCOMPARE(std::string(std::localeconv()->decimal_point), std::string(","));
    }
};

KAVI_TESTE_UI(NumerosLocaleTest);
#include "NumerosLocaleTest.moc"
