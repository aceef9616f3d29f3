#pragma once
// Amounts in the generation's packets are money: each one is kept as the double nearest
// its value in whole cents, and sums are made in integer cents, so the same figures give
// the same bytes whatever binary noise the database's or our own arithmetic carried.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Dataset.h"
#include "core/Value.h"

namespace kavi::generation {

// The amount in cents, halves away from zero, rounding the shortest decimal text that
// reads back as `valor` (0.015 gives 2, 711817.6499999999 gives 71181765); nullopt when
// it is not finite or does not fit in 64 bits.
std::optional<std::int64_t> centavos(double valor);
// The double nearest cents / 100 (one correctly rounded operation).
double deCentavos(std::int64_t cents);

// A number as the double nearest its whole-cent value; null stays null. Beyond 64-bit
// cents a double is already a whole number and stays as it is.
Value emCentavos(const Value& valor);
// The sum of two amounts in whole cents; a null one counts 0, both null give null.
Value somaEmCentavos(const Value& a, const Value& b);

// Makes the order of a query's rows deterministic where its ORDER BY leaves it open:
// within each run of consecutive rows equal in the `chave` columns, the rows are put in
// ascending order of the other columns, left to right (nulls first, numbers by value,
// amounts by their cents, text by bytes). The order between runs is kept as fetched.
void desempataOrdem(Dataset& consulta, const std::vector<int>& chave);

}  // namespace kavi::generation
