#pragma once
// The reads that explain a refused update, each through its own short-lived
// connection to the current-year database (settings as the probe). Any failure
// throws; the caller swallows it.
#include <string>

#include "config/Config.h"

namespace kavi::db {

// VALOR of CONFIG_KAVI for (modulo, parametro), trimmed; empty when there is no row.
// modulo and parametro must be names (letters, digits, "_"), else AppError.
std::string leConfigKavi(const config::Ambiente& amb, const std::string& modulo, const std::string& parametro);

struct BloqueioBanco {
    std::string bloqBanco, bloqNome, bloqMsg;
};
// BLOQBANCO, BLOQNOME, BLOQMSG of CADCLI.
BloqueioBanco leBloqueioBanco(const config::Ambiente& amb);

}  // namespace kavi::db
