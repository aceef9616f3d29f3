#include "generation/Regional.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/Plataforma.h"

namespace kavi::generation {

namespace {

// Two decimals of a non-negative value with a point, a tie rounded away from zero as the
// regional formatting does (0.125 gives "0.13"); never touched by the process's locale.
std::string duasCasas(double a) {
    char buf[400];
    char* fim = buf;
    if (a < 1e15) {
        // a·100 is exact in the 64-bit mantissa of a long double.
        const unsigned long long centavos = static_cast<unsigned long long>(std::llroundl(static_cast<long double>(a) * 100));
        fim = std::to_chars(buf, buf + 32, centavos / 100).ptr;
        *fim++ = '.';
        *fim++ = static_cast<char>('0' + centavos % 100 / 10);
        *fim++ = static_cast<char>('0' + centavos % 10);
    } else {
        fim = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, 2).ptr;  // beyond cents precision anyway
    }
    return std::string(buf, fim);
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
