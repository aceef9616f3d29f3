/*
 * Converts doubles to exact integer cents and back, so amounts are rounded and summed in cents. It
 * also uses that cent comparison to break ties in a query's row order. centavos rounds the
 * shortest round-trip decimal text of a double, and deCentavos gives the double nearest a cent
 * count. emCentavos and somaEmCentavos combine the two for Value amounts, keeping the double
 * itself when no cent count fits. desempataOrdem copies the dataset's rows, sorts each run of
 * equal-key rows by the remaining columns and replaces the dataset with the rebuilt one.
 */
#include "generation/Dinheiro.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <compare>
#include <cstdlib>
#include <string>

namespace kavi::generation {

std::optional<std::int64_t> centavos(double valor) {
    if (!std::isfinite(valor)) return std::nullopt;
    // The shortest text that reads back as the value is the decimal the amount was
    // meant to be; rounding it, not the binary value, takes 0.015 to 0.02.
    char buf[64];
    // Without a precision, to_chars gives the shortest text that reads back as the value, always
    // one digit before the point and an exponent: 0.015 prints as "1.5e-02".
    const auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::scientific);
    const std::string_view texto(buf, static_cast<std::size_t>(r.ptr - buf));
    const bool negativo = texto.front() == '-';
    const std::size_t e = texto.find('e');
    int expoente = 0;
    // from_chars rejects a leading '+', so it is skipped; for "1.5e-02" expoente becomes -2.
    std::from_chars(texto.data() + e + 1 + (texto[e + 1] == '+' ? 1 : 0), texto.data() + texto.size(), expoente);
    std::string digitos;
    // Keeps only the digits, dropping the sign and the point: "1.5e-02" gives "15".
    for (char c : texto.substr(negativo ? 1 : 0, e - (negativo ? 1 : 0)))
        if (c != '.') digitos += c;
    // digitos d0 d1 d2 ... is d0.d1d2... x 10^expoente; the cents are the digits down to
    // position 10^-2, the next one decides the rounding.
    const int inteiros = expoente + 3;  // digits at 10^expoente .. 10^-2
    // More than 19 cent digits cannot fit in an int64, so they are refused before being
    // accumulated.
    if (inteiros > 19) return std::nullopt;
    // Positions before the first digit or past the last read as 0. This supplies the zeros of the
    // decimal expansion, and a value far below a cent ends with magnitude 0.
    auto digito = [&digitos](int i) {
        return i >= 0 && i < static_cast<int>(digitos.size()) ? digitos[static_cast<std::size_t>(i)] - '0' : 0;
    };
    unsigned __int128 magnitude = 0;
    for (int i = 0; i < inteiros; ++i) magnitude = magnitude * 10 + static_cast<unsigned>(digito(i));
    const int seguinte = digito(inteiros);
    // Rounds the magnitude half away from zero. For 0.015, inteiros is 1, so magnitude is 1 and
    // the next digit is 5, giving 2 cents.
    if (seguinte >= 5) ++magnitude;
    // The round-up can pass INT64_MAX, so the limit is checked after it.
    if (magnitude > static_cast<unsigned __int128>(INT64_MAX)) return std::nullopt;
    const auto m = static_cast<std::int64_t>(magnitude);
    return negativo ? -m : m;
}

double deCentavos(std::int64_t cents) {
    constexpr std::int64_t limite = std::int64_t{1} << 53;
    // Up to 2^53 the cent count converts to double exactly, so the single division is the only
    // rounding step.
    if (cents >= -limite && cents <= limite) return static_cast<double>(cents) / 100.0;
    // Beyond 2^53 the integer itself would round first: read the exact decimal instead.
    const bool negativo = cents < 0;
    // Negates in unsigned arithmetic so that INT64_MIN does not overflow.
    const std::uint64_t m = negativo ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    // Writes the exact decimal with two cent digits (12345 cents gives "123.45") and lets
    // from_chars round it once.
    std::string texto = (negativo ? "-" : "") + std::to_string(m / 100) + ".";
    const std::uint64_t resto = m % 100;
    texto += static_cast<char>('0' + resto / 10);
    texto += static_cast<char>('0' + resto % 10);
    double d = 0;
    std::from_chars(texto.data(), texto.data() + texto.size(), d);
    return d;
}

Value emCentavos(const Value& valor) {
    if (valor.isNull()) return valor;
    const double d = valor.asDouble();
    const auto c = centavos(d);
    // A number centavos refuses (not finite, or too large) keeps its own double.
    return c ? Value(deCentavos(*c)) : Value(d);
}

Value somaEmCentavos(const Value& a, const Value& b) {
    // If only one side is null, that side counts as 0. If both are null, emCentavos returns the
    // null unchanged.
    if (a.isNull()) return emCentavos(b);
    if (b.isNull()) return emCentavos(a);
    const double da = a.asDouble(), db = b.asDouble();
    const auto ca = centavos(da), cb = centavos(db);
    std::int64_t soma = 0;
    // Also guards the cent sum itself. On overflow, or when either amount has no cent value, the
    // double sum is rounded instead.
    if (ca && cb && !__builtin_add_overflow(*ca, *cb, &soma)) return Value(deCentavos(soma));
    // Amounts this large are whole numbers in a double already.
    return emCentavos(Value(da + db));
}

namespace {

// Integers compare exactly; other numbers compare by cents when both have them, so 0.1 + 0.2 and
// 0.3 are equivalent.
std::weak_ordering compara(const Value& a, const Value& b) {
    // With a null and b not null, false <=> true gives less, which puts a first.
    if (a.isNull() || b.isNull()) return b.isNull() <=> a.isNull();  // nulls first
    const bool na = a.isInt() || a.isFloat(), nb = b.isInt() || b.isFloat();
    if (na != nb) return nb <=> na;  // numbers before text
    if (na) {
        if (a.isInt() && b.isInt()) return a.integer() <=> b.integer();
        const double da = a.asDouble(), db = b.asDouble();
        const auto ca = centavos(da), cb = centavos(db);
        if (ca && cb) return *ca <=> *cb;
        // Used when a cent value is missing. A NaN is neither less nor greater, so it counts as
        // equivalent.
        if (da < db) return std::weak_ordering::less;
        if (db < da) return std::weak_ordering::greater;
        return std::weak_ordering::equivalent;
    }
    const int c = a.asText().compare(b.asText());
    return c < 0 ? std::weak_ordering::less : c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

}  // namespace

void desempataOrdem(Dataset& consulta, const std::vector<int>& chave) {
    std::vector<Record> linhas;
    // Copies the record at viewRecord(i) for each position below recordCount, so the rows keep the
    // dataset's current order.
    for (std::size_t i = 0; i < consulta.recordCount(); ++i)
        linhas.push_back(consulta.records()[consulta.viewRecord(i)]);
    std::vector<std::size_t> resto;
    for (std::size_t c = 0; c < consulta.fields().size(); ++c)
        if (std::find(chave.begin(), chave.end(), static_cast<int>(c)) == chave.end()) resto.push_back(c);
    auto mesmaChave = [&chave](const Record& x, const Record& y) {
        return std::all_of(chave.begin(), chave.end(), [&](int c) {
            return x.values[static_cast<std::size_t>(c)] == y.values[static_cast<std::size_t>(c)];
        });
    };
    auto menor = [&resto](const Record& x, const Record& y) {
        for (std::size_t c : resto) {
            const auto o = compara(x.values[c], y.values[c]);
            if (o != 0) return o < 0;
        }
        return false;
    };
    // Each run is bounded by comparing rows with the run's first row using Value ==. stable_sort
    // keeps the fetched order among rows equal in every column.
    for (std::size_t inicio = 0; inicio < linhas.size();) {
        std::size_t fim = inicio + 1;
        while (fim < linhas.size() && mesmaChave(linhas[inicio], linhas[fim])) ++fim;
        std::stable_sort(linhas.begin() + static_cast<std::ptrdiff_t>(inicio),
                         linhas.begin() + static_cast<std::ptrdiff_t>(fim), menor);
        inicio = fim;
    }
    // The rebuilt dataset keeps the fields, the name and the change-log setting. It is moved over
    // the query positioned on its first row.
    Dataset ordenada(consulta.fields(), consulta.name());
    ordenada.setChangeLog(consulta.changeLogOn());
    ordenada.reserveRecords(linhas.size());
    for (Record& r : linhas) ordenada.appendRecord(Record{std::move(r.values), r.state});
    ordenada.first();
    consulta = std::move(ordenada);
}

}  // namespace kavi::generation
