/*
 * Counts characters as UTF-8 sequences by recording the byte offset where each one begins. This
 * lets the 1-based positions of pos and copia turn into byte offsets with a single look-up. The
 * free helpers below work on bytes.
 */
#include "errors/Texto.h"

#include <algorithm>

namespace kavi::errors {

Texto::Texto(std::string_view s) : s_(s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 || i == 0) inicios_.push_back(i);
    inicios_.push_back(s.size());
}

long Texto::pos(std::string_view sub, long desde) const {
    if (desde < 1) desde = 1;
    if (desde > tamanho() + 1) return 0;
    const auto achado = s_.find(sub, inicios_[static_cast<std::size_t>(desde - 1)]);
    if (achado == std::string_view::npos) return 0;
    // The number of starts at or before the found byte is its 1-based position: in "abc", c at
    // byte 2 has three starts up to it, giving 3.
    const auto it = std::upper_bound(inicios_.begin(), inicios_.end(), achado);
    return static_cast<long>(it - inicios_.begin());
}

std::string Texto::copia(long indice, long quantidade) const {
    if (indice < 1) indice = 1;
    if (quantidade <= 0 || indice > tamanho()) return {};
    // Capping quantidade at tamanho keeps the sum from overflowing. With "abcde", copia(2, 3)
    // gives fim 4, the bytes from 1 up to 4, "bcd".
    const long fim = std::min(tamanho(), indice - 1 + std::min(quantidade, tamanho()));
    const auto a = inicios_[static_cast<std::size_t>(indice - 1)];
    const auto b = inicios_[static_cast<std::size_t>(fim)];
    return std::string(s_.substr(a, b - a));
}

std::string maiusculasAscii(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return u;
}

std::string apara(std::string_view s) {
    std::size_t i = 0, f = s.size();
    while (i < f && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    while (f > i && static_cast<unsigned char>(s[f - 1]) <= ' ') --f;
    return std::string(s.substr(i, f - i));
}

bool contem(std::string_view s, std::string_view sub) { return s.find(sub) != std::string_view::npos; }

}  // namespace kavi::errors
