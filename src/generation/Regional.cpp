#include "generation/Regional.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <string>

#ifndef _WIN32
#include <langinfo.h>
#include <locale.h>
#endif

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

namespace {

// A separator the locale leaves out (C and POSIX have no grouping) or that has no single
// ASCII byte (a narrow no-break space) is derived from the other one.
Regional deSeparadores(const char* decimal, const char* milhar) {
    Regional r{'.', ','};
    if (decimal && decimal[0]) r.decimal = decimal[0];
    const char sep = (milhar && milhar[0] && !milhar[1]) ? milhar[0] : '\0';
    r.milhar = (sep && static_cast<unsigned char>(sep) < 0x80 && sep != r.decimal) ? sep : (r.decimal == ',' ? '.' : ',');
    return r;
}

}  // namespace

Regional Regional::doSistema() {
#ifdef _WIN32
    // Query the environment's locale and put the program's back as it was.
    const char* atual = std::setlocale(LC_NUMERIC, nullptr);
    const std::string antes = atual ? atual : "C";
    Regional r{'.', ','};
    if (std::setlocale(LC_NUMERIC, "")) {
        const std::lconv* lc = std::localeconv();
        if (lc) r = deSeparadores(lc->decimal_point, lc->thousands_sep);
        std::setlocale(LC_NUMERIC, antes.c_str());
    }
    return r;
#else
    // A locale object of its own: the process's locale, which the GUI library sets from
    // the environment when it starts, is neither read nor changed.
    locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return Regional{'.', ','};
    const Regional r = deSeparadores(::nl_langinfo_l(RADIXCHAR, loc), ::nl_langinfo_l(THOUSEP, loc));
    ::freelocale(loc);
    return r;
#endif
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
