#pragma once
// An exact sum of decimal numbers given as text ("1234.5", "-5.e-002", "2.5e+016"):
// every digit the texts hold takes part, with no binary floating point on the way, so
// a total rounded to cents is the one an accountant gets adding the same figures by hand.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavi::generation {

class SomaDecimal {
public:
    // Adds the number a text holds: an optional sign, digits with an optional '.', an
    // optional exponent (e or E, optional sign, digits). Throws ConversionError otherwise.
    void soma(std::string_view numero);
    void soma(const SomaDecimal& outra);
    void diminui(std::string_view numero);  // as soma, of the number with its sign turned
    int sinal() const;                      // -1, 0 or 1, of the exact value

    // The sum rounded to two decimals, halves away from zero: "-1234.57", "0.00" (never
    // "-0.00"); '.' as decimal point, no thousands separator.
    std::string duasCasas() const;
    // The exact sum, without trailing zeros after the point ("0.005", "-12").
    std::string exata() const;

private:
    void somaTexto(std::string_view numero, bool inverte);
    // A non-negative integer in base 10^9, least significant part first.
    using Magnitude = std::vector<std::uint32_t>;
    static void somaEm(Magnitude& m, std::uint64_t parte, std::size_t posicaoDecimal);
    static void somaMagnitude(Magnitude& m, const Magnitude& outra);
    static void multiplicaPotencia(Magnitude& m, std::size_t expoente);
    static void somaGrande(Magnitude& m, unsigned __int128 a);
    void descarrega();  // the register into the parts
    void ajustaEscala(std::size_t escala);
    // Sign and decimal digits of the exact value, scale_ of them after the point.
    bool digitos(std::string& saida) const;

    Magnitude positivos_, negativos_;
    // The value is (positivos_ - negativos_ + rapido_) / 10^escala_; the register takes
    // the common amounts without touching the parts.
    __int128 rapido_ = 0;
    std::size_t escala_ = 0;
};

// -1, 0 or 1 as the number a is below, equal to or above b, both texts as soma takes
// them, compared exactly ("0.1" equals "1.e-001"). Throws ConversionError as soma does.
int comparaDecimal(std::string_view a, std::string_view b);

}  // namespace kavi::generation
