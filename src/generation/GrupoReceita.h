#pragma once
// The revenue group of a SIOPE revenue code, by its second character: "1" RECEITAS
// CORRENTES, "2" RECEITA DE CAPITAL, "7" intra-budget, "9" deductions; both null for
// any other code. The not-imported revenue file stores it; the summary groups by it.
#include <string>
#include <utility>

#include "core/Value.h"

namespace kavi::generation {

std::pair<Value, Value> grupoReceita(const std::string& codigo);

}  // namespace kavi::generation
