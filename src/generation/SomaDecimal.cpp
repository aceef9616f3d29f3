/*
 * Sums decimal texts exactly. The value is (positivos_ - negativos_ + rapido_) / 10^escala_: two
 * unbounded magnitudes held as base-10^9 limbs, least significant first, plus a 128-bit register
 * that takes the common case of a short amount. Each text is parsed into its significant digits
 * and the power of ten of the last one. The scale grows to hold its decimals, and the digits go to
 * the register or, when too long or too far out, to a magnitude. The net value is formed by
 * digitos, which exata, duasCasas and sinal use.
 */
#include "generation/SomaDecimal.h"

#include <algorithm>
#include <cstdio>

#include "core/Errors.h"

namespace kavi::generation {

namespace {

// Each limb holds nine decimal digits, 0 to 999999999.
constexpr std::uint64_t kBase = 1000000000;
constexpr std::uint64_t kPotencias[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
constexpr std::uint64_t kPotencias18[] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
                                          100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL,
                                          1000000000000ULL, 10000000000000ULL, 100000000000000ULL,
                                          1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL,
                                          1000000000000000000ULL};
// The register is emptied into the parts before it could overflow (|register| + 10^36 < 2^127).
constexpr __int128 kLimiteRapido = static_cast<__int128>(10000000000000000000ULL) * 1000000000000000000LL;  // 10^37
// Far beyond any double (about 1e308 with 17 digits): a text needing more digits than
// this is not an amount, and would only make the sum large.
constexpr long kMaxPosicao = 2000;

bool digito(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void invalido(std::string_view numero) {
    throw ConversionError("'" + std::string(numero) + "' is not a valid floating point value");
}

void apara(std::vector<std::uint32_t>& m) {
    while (!m.empty() && m.back() == 0) m.pop_back();
}

// Both must be trimmed by apara first, so that the longer magnitude is the larger one.
int compara(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

// a - b, with a >= b.
std::vector<std::uint32_t> subtrai(std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b) {
    std::int64_t emprestimo = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // int64 holds the difference, at least -10^9, without wrapping before the borrow is added
        // back.
        std::int64_t t = static_cast<std::int64_t>(a[i]) - emprestimo - (i < b.size() ? b[i] : 0);
        emprestimo = t < 0 ? 1 : 0;
        if (t < 0) t += static_cast<std::int64_t>(kBase);
        a[i] = static_cast<std::uint32_t>(t);
    }
    apara(a);
    return a;
}

std::string decimal(const std::vector<std::uint32_t>& m) {
    if (m.empty()) return "0";
    // The top limb is written without padding and each lower one as exactly nine digits: limbs {5,
    // 12} give "12000000005".
    std::string s = std::to_string(m.back());
    char buf[16];
    for (std::size_t i = m.size() - 1; i-- > 0;) {
        std::snprintf(buf, sizeof buf, "%09u", static_cast<unsigned>(m[i]));
        s += buf;
    }
    return s;
}

// Adds one to a string of decimal digits.
void incrementa(std::string& d) {
    for (std::size_t i = d.size(); i-- > 0;) {
        if (d[i] != '9') {
            ++d[i];
            return;
        }
        d[i] = '0';
    }
    // All nines carry out of the top: "99" becomes "100".
    d.insert(d.begin(), '1');
}

}  // namespace

void SomaDecimal::somaEm(Magnitude& m, std::uint64_t parte, std::size_t posicaoDecimal) {
    // posicaoDecimal splits into a limb and a power within it: parte 123 at position 10 goes to
    // limb 1 as 1230. The callers pass parte below 10^9, so vai stays below 10^17 and t below
    // 2*10^9.
    std::size_t k = posicaoDecimal / 9;
    std::uint64_t vai = parte * kPotencias[posicaoDecimal % 9];  // < 10^18
    // Missing limbs below k are zero, so the carry loop can start at k.
    if (m.size() < k) m.resize(k, 0);
    while (vai) {
        if (k >= m.size()) m.push_back(0);
        const std::uint64_t t = m[k] + vai % kBase;
        vai = vai / kBase + t / kBase;
        m[k] = static_cast<std::uint32_t>(t % kBase);
        ++k;
    }
}

void SomaDecimal::somaMagnitude(Magnitude& m, const Magnitude& outra) {
    for (std::size_t i = 0; i < outra.size(); ++i)
        if (outra[i]) somaEm(m, outra[i], i * 9);
}

void SomaDecimal::multiplicaPotencia(Magnitude& m, std::size_t expoente) {
    if (m.empty()) return;
    // Whole groups of nine are a shift by limbs, inserting zeros at the low end; only the rest
    // needs a multiplication. Zero stays empty.
    m.insert(m.begin(), expoente / 9, 0);
    const std::uint64_t f = kPotencias[expoente % 9];
    if (f == 1) return;
    std::uint64_t vai = 0;
    for (auto& parte : m) {
        const std::uint64_t t = parte * f + vai;
        parte = static_cast<std::uint32_t>(t % kBase);
        vai = t / kBase;
    }
    if (vai) m.push_back(static_cast<std::uint32_t>(vai));
}

void SomaDecimal::somaGrande(Magnitude& m, unsigned __int128 a) {
    for (std::size_t k = 0; a; ++k, a /= kBase)
        if (a % kBase) somaEm(m, static_cast<std::uint64_t>(a % kBase), 9 * k);
}

void SomaDecimal::descarrega() {
    if (rapido_ > 0) somaGrande(positivos_, static_cast<unsigned __int128>(rapido_));
    if (rapido_ < 0) somaGrande(negativos_, static_cast<unsigned __int128>(-rapido_));
    rapido_ = 0;
}

void SomaDecimal::ajustaEscala(std::size_t escala) {
    // The scale only grows. Raising escala 2 to 5 multiplies both magnitudes by 1000.
    if (escala <= escala_) return;
    // The register holds units of the old scale; left there, it would not be multiplied with the
    // rest.
    descarrega();
    multiplicaPotencia(positivos_, escala - escala_);
    multiplicaPotencia(negativos_, escala - escala_);
    escala_ = escala;
}

void SomaDecimal::soma(std::string_view numero) { somaTexto(numero, false); }

void SomaDecimal::diminui(std::string_view numero) { somaTexto(numero, true); }

void SomaDecimal::somaTexto(std::string_view numero, bool inverte) {
    std::size_t i = 0;
    // diminui flips the sign, so subtracting "-3" adds 3.
    const bool negativo = (i < numero.size() && numero[i] == '-') != inverte;
    if (i < numero.size() && (numero[i] == '-' || numero[i] == '+')) ++i;
    // The significant digits, and how many of them follow the point.
    const std::size_t inicioInteiro = i;
    while (i < numero.size() && digito(numero[i])) ++i;
    const std::string_view inteiro = numero.substr(inicioInteiro, i - inicioInteiro);
    std::string_view fracao;
    if (i < numero.size() && numero[i] == '.') {
        const std::size_t inicio = ++i;
        while (i < numero.size() && digito(numero[i])) ++i;
        fracao = numero.substr(inicio, i - inicio);
    }
    // At least one digit is needed on one side of the point: "5." and ".5" are read, while "", "."
    // and "-" throw.
    if (inteiro.empty() && fracao.empty()) invalido(numero);
    long expoente = 0;
    if (i < numero.size() && (numero[i] == 'e' || numero[i] == 'E')) {
        ++i;
        const bool menos = i < numero.size() && numero[i] == '-';
        if (i < numero.size() && (numero[i] == '-' || numero[i] == '+')) ++i;
        const std::size_t inicio = i;
        while (i < numero.size() && digito(numero[i])) {
            // Digits past 100000 no longer grow the exponent, so it cannot overflow; the range
            // check then rejects it.
            if (expoente < 100000) expoente = expoente * 10 + (numero[i] - '0');
            ++i;
        }
        // "1e" and "1e+" throw, and so does any trailing character at the check below.
        if (i == inicio) invalido(numero);
        if (menos) expoente = -expoente;
    }
    if (i != numero.size()) invalido(numero);

    // The significant digits are those of inteiro then fracao, without the zeros at
    // either end; expoente becomes the power of ten of the last one.
    const std::size_t n = inteiro.size() + fracao.size();
    auto digitoEm = [&](std::size_t k) { return k < inteiro.size() ? inteiro[k] : fracao[k - inteiro.size()]; };
    std::size_t ini = 0, fim = n;
    while (ini < n && digitoEm(ini) == '0') ++ini;
    if (ini == n) return;  // zero
    while (digitoEm(fim - 1) == '0') --fim;
    // Example "120.50": n is 5, the significant digits 1205 run from ini 0 to fim 4, and expoente
    // becomes 0 + 1 - 2 = -1, so the value is 1205 x 10^-1.
    expoente += static_cast<long>(n - fim) - static_cast<long>(fracao.size());
    if (expoente < -kMaxPosicao || expoente + static_cast<long>(fim - ini) > kMaxPosicao)
        throw ConversionError("'" + std::string(numero) + "' is out of range");

    // Only a negative exponent raises the scale. posicao is then the last digit's power in units
    // of 10^-escala_ and is never negative. With escala_ 2, "120.50" gives posicao 1: 1205 x 10 =
    // 12050 hundredths.
    if (expoente < 0) ajustaEscala(static_cast<std::size_t>(-expoente));
    const std::size_t posicao = static_cast<std::size_t>(expoente + static_cast<long>(escala_));
    if (fim - ini <= 18 && posicao <= 18) {
        // The usual amount: a few digits at the current scale, added in one register.
        std::uint64_t mantissa = 0;
        for (std::size_t k = ini; k < fim; ++k) mantissa = mantissa * 10 + static_cast<std::uint64_t>(digitoEm(k) - '0');
        const __int128 v = static_cast<__int128>(mantissa) * static_cast<__int128>(kPotencias18[posicao]);  // < 10^36
        // Flushing only above 10^37 keeps most sums in the register, and a product below 10^36
        // added to it stays far below 2^127.
        if (rapido_ > kLimiteRapido || rapido_ < -kLimiteRapido) descarrega();
        rapido_ += negativo ? -v : v;
        return;
    }
    Magnitude& m = negativo ? negativos_ : positivos_;
    // Nine digits at a time, from the least significant.
    for (std::size_t bloco = 0; fim > ini; ++bloco) {
        // Blocks are taken from the right: 20 digits give blocks of 9, 9 and 2, added at posicao,
        // posicao + 9 and posicao + 18.
        const std::size_t de = fim - ini > 9 ? fim - 9 : ini;
        std::uint64_t parte = 0;
        for (std::size_t k = de; k < fim; ++k) parte = parte * 10 + static_cast<std::uint64_t>(digitoEm(k) - '0');
        if (parte) somaEm(m, parte, posicao + 9 * bloco);
        fim = de;
    }
}

void SomaDecimal::soma(const SomaDecimal& outra) {
    // This side is raised to at least outra's scale and its register emptied. outra's register is
    // folded into copies at outra's own scale, and only then are the copies scaled by the
    // difference.
    ajustaEscala(outra.escala_);
    descarrega();
    Magnitude p = outra.positivos_, n = outra.negativos_;
    if (outra.rapido_ > 0) somaGrande(p, static_cast<unsigned __int128>(outra.rapido_));
    if (outra.rapido_ < 0) somaGrande(n, static_cast<unsigned __int128>(-outra.rapido_));
    multiplicaPotencia(p, escala_ - outra.escala_);
    multiplicaPotencia(n, escala_ - outra.escala_);
    somaMagnitude(positivos_, p);
    somaMagnitude(negativos_, n);
}

bool SomaDecimal::digitos(std::string& saida) const {
    // Works on copies, so a const call leaves the register in place.
    Magnitude p = positivos_, n = negativos_;
    if (rapido_ > 0) somaGrande(p, static_cast<unsigned __int128>(rapido_));
    if (rapido_ < 0) somaGrande(n, static_cast<unsigned __int128>(-rapido_));
    apara(p);
    apara(n);
    const int c = compara(p, n);
    const bool negativo = c < 0;
    // Only the larger magnitude minus the smaller is formed, and the sign records which was
    // larger; equal magnitudes give "0" and count as not negative.
    saida = decimal(c < 0 ? subtrai(n, p) : subtrai(p, n));
    // Zeros are added on the left until at least one digit stands before the escala_ decimals: 5
    // at scale 2 becomes "005".
    if (saida.size() <= escala_) saida.insert(0, escala_ + 1 - saida.size(), '0');
    return negativo;
}

int SomaDecimal::sinal() const {
    // With both magnitudes empty, the register alone is the value; otherwise the digits are
    // formed, and an all-zero result gives 0.
    if (positivos_.empty() && negativos_.empty()) return rapido_ > 0 ? 1 : rapido_ < 0 ? -1 : 0;
    std::string d;
    const bool negativo = digitos(d);
    if (d.find_first_not_of('0') == std::string::npos) return 0;
    return negativo ? -1 : 1;
}

int comparaDecimal(std::string_view a, std::string_view b) {
    SomaDecimal s;
    s.soma(a);
    s.diminui(b);
    // Sign of a - b, computed exactly: "1.10" and "1.1" compare equal.
    return s.sinal();
}

std::string SomaDecimal::exata() const {
    std::string d;
    const bool negativo = digitos(d);
    if (escala_ > 0) {
        // At scale 3, "12340" becomes "12.340" and then "12.34"; zero at scale 2 ends as "0".
        d.insert(d.size() - escala_, 1, '.');
        d.erase(d.find_last_not_of('0') + 1);
        if (d.back() == '.') d.pop_back();
    }
    return (negativo ? "-" : "") + d;
}

std::string SomaDecimal::duasCasas() const {
    std::string d;
    const bool negativo = digitos(d);
    std::string centavos;
    if (escala_ <= 2) {
        centavos = d + std::string(2 - escala_, '0');
    } else {
        // Half a cent or more rounds the magnitude up, so negatives round away from zero. At scale
        // 3, "12345" cuts to "1234" and the 5 makes it "1235", printed "12.35". The padding in
        // digitos makes corte a valid index.
        const std::size_t corte = d.size() - (escala_ - 2);
        centavos = d.substr(0, corte);
        if (d[corte] >= '5') incrementa(centavos);  // what is left is at least half a cent
    }
    const auto nz = centavos.find_first_not_of('0');
    centavos.erase(0, std::min(nz == std::string::npos ? centavos.size() : nz, centavos.size()));
    // At least three digits, so that "5" prints as "0.05".
    if (centavos.size() < 3) centavos.insert(0, 3 - centavos.size(), '0');
    // A value that rounds to zero, such as -0.004, prints "0.00" without a minus.
    const bool zero = centavos.find_first_not_of('0') == std::string::npos;
    centavos.insert(centavos.size() - 2, 1, '.');
    return (negativo && !zero ? "-" : "") + centavos;
}

}  // namespace kavi::generation
