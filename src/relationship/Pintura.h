#pragma once
// How the relationship grids and the lookup list paint a cell. Pure functions, so the
// rules are tested without a window; the windows only turn them into brushes.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kavi::generation {
class TemplateIndex;
}

namespace kavi::relationship {

struct PinturaCelula {
    std::uint32_t fundo = 0xFFFFFF;  // #RRGGBB
    std::uint32_t fonte = 0x000000;
    bool negrito = false;
    friend bool operator==(const PinturaCelula&, const PinturaCelula&) = default;
};

namespace cor {
inline constexpr std::uint32_t kListraImpar = 0xDFDFCE;
inline constexpr std::uint32_t kListraPar = 0xF9F9F7;
inline constexpr std::uint32_t kContaInvalida = 0xFF8080;
inline constexpr std::uint32_t kSelecionada = 0xFFB164;
inline constexpr std::uint32_t kListaImpar = 0xDADAC5;
inline constexpr std::uint32_t kListaTitulo = 0x6AB5B5;
inline constexpr std::uint32_t kListaSelecionada = 0xFFB66C;
}  // namespace cor

// A cell of a relationship grid. recNo counts from 1; column 0 is the code column.
// The code is invalid when empty, or, while the template file exists, when the template
// holds no account (CHAVE beginning with "#") whose CODIGO begins with it.
PinturaCelula pintaCelulaGrade(int coluna, std::size_t recNo, std::string_view conta, bool modeloExiste,
                               const generation::TemplateIndex* indice, bool selecionada);

// A cell of the lookup list.
PinturaCelula pintaCelulaLista(std::size_t recNo, bool titulo, bool selecionada);

}  // namespace kavi::relationship
