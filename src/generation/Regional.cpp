#include "generation/Regional.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/Plataforma.h"

namespace kavi::generation {

namespace {

// Two decimals of a non-negative value, a tie rounded away from zero as the regional
// formatting does (0.125 gives "0.13"); never touched by the program's locale.
std::string duasCasas(double a) {
    char buf[400];
    if (a < 1e15) {
        const unsigned long long centavos = static_cast<unsigned long long>(std::llroundl(static_cast<long double>(a) * 100));
        std::snprintf(buf, sizeof buf, "%llu.%02llu", centavos / 100, centavos % 100);
    } else {
        std::snprintf(buf, sizeof buf, "%.2f", a);  // beyond cents precision anyway
    }
    return buf;
}

}  // namespace

Regional Regional::comDecimal(char decimal) {
    return decimal == '.' ? Regional{'.', ','} : Regional{',', '.'};
}

Regional Regional::doSistema() {
    const auto s = plataforma::separadoresRegionais();
    Regional r{s.decimal ? s.decimal : '.', ','};
    // Locales without grouping (C, POSIX) leave it empty; non-ASCII ones (a narrow
    // no-break space) have no single byte: derive it from the decimal separator.
    r.milhar = (s.milhar && s.milhar != r.decimal) ? s.milhar : (r.decimal == ',' ? '.' : ',');
    return r;
}

std::string formataAbsoluto(double v, const Regional& r) {
    std::string s = duasCasas(std::fabs(v));
    const auto p = s.find('.');
    if (p != std::string::npos) s[p] = r.decimal;
    return s;
}

std::string formataMilhar(double v, const Regional& r) {
    std::string s = duasCasas(std::fabs(v));
    const auto p = s.find('.');
    std::string inteiro = s.substr(0, p), casas = s.substr(p + 1);
    std::string agrupado;
    for (std::size_t i = 0; i < inteiro.size(); ++i) {
        if (i > 0 && (inteiro.size() - i) % 3 == 0) agrupado += r.milhar;
        agrupado += inteiro[i];
    }
    const bool negativo = v < 0 && (inteiro != "0" || casas != "00");
    return (negativo ? "-" : "") + agrupado + r.decimal + casas;
}

}  // namespace kavi::generation
