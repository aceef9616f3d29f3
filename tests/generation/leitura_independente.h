#pragma once
// An independent reading of a generated file: the ROW elements of the XML text, not the
// program's reader; amounts as integers of 10^-18, so that no double rounds them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kavi::test {

using Atributos = std::map<std::string, std::string>;

// Every ROW element with its attributes, in the file's order.
inline std::vector<Atributos> linhasDoXml(const std::string& xml) {
    std::vector<Atributos> linhas;
    for (std::size_t p = xml.find("<ROW "); p != std::string::npos; p = xml.find("<ROW ", p + 1)) {
        const std::size_t fim = xml.find("/>", p);
        Atributos at;
        for (std::size_t i = p + 5; i < fim;) {
            const std::size_t igual = xml.find("=\"", i);
            if (igual == std::string::npos || igual > fim) break;
            const std::size_t fecha = xml.find('"', igual + 2);
            std::string nome = xml.substr(i, igual - i);
            nome.erase(0, nome.find_first_not_of(' '));
            at[nome] = xml.substr(igual + 2, fecha - igual - 2);
            i = fecha + 1;
        }
        linhas.push_back(at);
    }
    return linhas;
}

// Current: its RowState has none of the bits 1, 2 and 32.
inline bool atual(const Atributos& at) {
    const auto e = at.find("RowState");
    return ((e == at.end() ? 0 : std::stoi(e->second)) & (1 | 2 | 32)) == 0;
}

inline __int128 escalado(const std::string& texto) {  // the value times 10^18
    std::string digitos;
    int expoente = 0, fracao = 0;
    bool ponto = false;
    std::size_t i = texto[0] == '-' ? 1 : 0;
    for (; i < texto.size() && texto[i] != 'e' && texto[i] != 'E'; ++i) {
        if (texto[i] == '.') ponto = true;
        else digitos += texto[i], fracao += ponto;
    }
    if (i < texto.size()) expoente = std::stoi(texto.substr(i + 1));
    __int128 v = 0;
    for (char c : digitos) v = v * 10 + (c - '0');
    int escala = 18 + expoente - fracao;
    EXPECT_GE(escala, 0) << texto;
    while (escala-- > 0) v *= 10;
    return texto[0] == '-' ? -v : v;
}

// An amount of 10^-18 units in cents, rounded half away from zero: "-1234.50".
inline std::string centavos(__int128 v) {
    const __int128 unidade = static_cast<__int128>(10000000000000000LL);  // 10^16: one cent
    const bool negativo = v < 0;
    __int128 a = negativo ? -v : v;
    __int128 c = a / unidade + (a % unidade >= unidade / 2 ? 1 : 0);
    std::string d;
    do {
        d.insert(d.begin(), static_cast<char>('0' + static_cast<int>(c % 10)));
        c /= 10;
    } while (c > 0);
    while (d.size() < 3) d.insert(d.begin(), '0');
    const bool zero = d.find_first_not_of('0') == std::string::npos;
    return (negativo && !zero ? "-" : "") + d.substr(0, d.size() - 2) + "." + d.substr(d.size() - 2);
}

}  // namespace kavi::test
