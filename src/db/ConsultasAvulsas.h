#pragma once
// The reads that explain a refused update, each through its own short-lived
// connection to the current-year database (settings as the probe). Any failure
// throws; the caller swallows it.
#include <string>

#include "config/Config.h"
#include "errors/TrataErroAtualizacao.h"

namespace kavi::db {

// VALOR of CONFIG_KAVI for (modulo, parametro), trimmed; empty when there is no row.
// modulo and parametro must be names (letters, digits, "_"), else AppError.
std::string leConfigKavi(const config::Ambiente& amb, const std::string& modulo, const std::string& parametro);

using BloqueioBanco = errors::BloqueioCadcli;
// BLOQBANCO, BLOQNOME, BLOQMSG of CADCLI.
BloqueioBanco leBloqueioBanco(const config::Ambiente& amb);

// Both reads, ready for TrataErroAtualizacao.
errors::ConsultasAtualizacao consultasAtualizacao(const config::Ambiente& amb);

}  // namespace kavi::db
