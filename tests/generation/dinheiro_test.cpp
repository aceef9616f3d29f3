// Amounts in whole cents: rounding from the value as read, sums in integer cents, and
// the order given to rows that a statement's order leaves tied.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/Dataset.h"
#include "generation/Dinheiro.h"

using namespace kavi;
using namespace kavi::generation;

namespace {

// The double nearest an exact decimal text.
double lido(const std::string& texto) {
    double d = 0;
    std::from_chars(texto.data(), texto.data() + texto.size(), d);
    return d;
}

std::string textoCentavos(std::int64_t c) {
    const std::uint64_t m = c < 0 ? 0 - static_cast<std::uint64_t>(c) : static_cast<std::uint64_t>(c);
    const std::string resto = std::to_string(m % 100);
    return (c < 0 ? "-" : "") + std::to_string(m / 100) + "." + (resto.size() < 2 ? "0" : "") + resto;
}

}  // namespace

TEST(Dinheiro, RoundsToCentsHalfAwayFromZeroFromTheValueAsRead) {
    const struct {
        double valor;
        const char* esperado;
    } casos[] = {
        {0.005, "0.01"},          {0.015, "0.02"},          {-0.005, "-0.01"},          {0.0049999, "0.00"},
        {-1234.565, "-1234.57"},  {999.98, "999.98"},       {711817.6499999999, "711817.65"},
        {1.005, "1.01"},          {-0.0, "0.00"},           {1e15 + 0.01, "1000000000000000.00"},
        {1234567890123456.78, "1234567890123456.75"},  // the double nearest it is already a quarter
        {9007199254740993.0, "9007199254740992.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado);
        const Value v = emCentavos(Value(c.valor));
        ASSERT_TRUE(v.isFloat());
        EXPECT_EQ(v.real(), lido(c.esperado));
        EXPECT_FALSE(std::signbit(v.real()) && v.real() == 0);
    }
    EXPECT_TRUE(emCentavos(Value()).isNull());
    EXPECT_EQ(emCentavos(Value(std::int64_t{42})).real(), 42.0);
    // Beyond 64-bit cents and not finite: left as they are.
    EXPECT_EQ(emCentavos(Value(1e20)).real(), 1e20);
    EXPECT_FALSE(centavos(1e20));
    EXPECT_FALSE(centavos(std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(std::isnan(emCentavos(Value(std::nan(""))).real()));
}

TEST(Dinheiro, CentsBecomeTheDoubleNearestTheirExactValue) {
    constexpr std::int64_t dois53 = std::int64_t{1} << 53;
    auto confere = [](std::int64_t c) {
        const double d = deCentavos(c);
        ASSERT_EQ(d, lido(textoCentavos(c))) << c;
        // Back to the same cents while a double still tells cents apart.
        if (std::abs(d) < 0x1p45) {
            ASSERT_EQ(centavos(d), c) << c;
        }
    };
    for (std::int64_t c = -200000; c <= 200000; ++c) confere(c);
    const std::int64_t bases[] = {std::int64_t{1} << 45, dois53, std::int64_t{123456789012345678},
                                  std::numeric_limits<std::int64_t>::max() - 100};
    for (std::int64_t base : bases) {
        for (std::int64_t k = -100; k <= 100; ++k) {
            confere(base + k);
            confere(-(base + k));
        }
    }
}

TEST(Dinheiro, SumsInCentsDoNotDrift) {
    Value soma, emDouble(0.0);
    for (int i = 0; i < 1000; ++i) {
        const double parcela = i % 2 ? 0.2 : 0.1;
        soma = somaEmCentavos(soma, Value(parcela));
        emDouble = Value(emDouble.real() + parcela);
    }
    EXPECT_NE(emDouble.real(), 150.0);  // what plain doubles give
    EXPECT_EQ(soma.real(), 150.0);
    EXPECT_EQ(somaEmCentavos(Value(614308.6599999999), Value(0.0)).real(), lido("614308.66"));
    EXPECT_EQ(somaEmCentavos(Value(999.97), Value(0.01)).real(), lido("999.98"));
    EXPECT_EQ(somaEmCentavos(Value(-1234.565), Value(1234.565)).real(), 0.0);
    // A null side counts 0; both null stay null.
    EXPECT_TRUE(somaEmCentavos(Value(), Value()).isNull());
    EXPECT_EQ(somaEmCentavos(Value(), Value(1.005)).real(), lido("1.01"));
    EXPECT_EQ(somaEmCentavos(Value(0.015), Value()).real(), lido("0.02"));
    // Past 64-bit cents the sum is the double's own.
    EXPECT_EQ(somaEmCentavos(Value(9e16), Value(9e16)).real(), 1.8e17);
}

TEST(Dinheiro, TiedRowsTakeTheOrderOfTheirOtherColumns) {
    Dataset r({Field::int32("EMPRESA"), Field::text("CODRE", 20), Field::float64("VALOR"), Field::text("NOME", 10)});
    auto linha = [&r](Value empresa, const char* codre, double valor, const char* nome) {
        r.appendRecord(Record{{std::move(empresa), Value(codre), Value(valor), Value(nome)}, 0});
    };
    linha(std::int64_t{5}, "A", 1.0, "x");
    linha(std::int64_t{2}, "A", 9.0, "x");
    linha(Value(), "A", 9.0, "x");
    linha(std::int64_t{1}, "B", 0.30000000000000004, "y");  // the same cents as the next one
    linha(std::int64_t{1}, "B", 0.3, "x");
    linha(std::int64_t{3}, "A", 1.0, "x");  // a later run of the same code keeps its place
    desempataOrdem(r, {r.field("CODRE")});

    std::string ordem;
    for (bool ha = r.first(); ha; ha = r.next())
        ordem += r.get(1).asText() + (r.get(0).isNull() ? "-" : r.get(0).asText()) + r.get(3).asText() + " ";
    EXPECT_EQ(ordem, "A-x A2x A5x B1x B1y A3x ");
}
