#pragma once
// Values for the parameters of an SQL command. A command may name its parameters
// (":DATAINI"); setting a name sets every parameter of that name. Positional values
// fill the parameters in order; a value set by name wins over a positional one.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Value.h"

namespace kavi::db {

class Parametros {
public:
    Parametros() = default;
    Parametros(std::initializer_list<Value> posicionais) : posicionais_(posicionais) {}

    // Sets the parameter(s) named nome (case-insensitive, without the colon).
    Parametros& set(std::string_view nome, Value valor);
    // Sets the positional value of parameter i (0-based).
    Parametros& set(std::size_t i, Value valor);

    const std::vector<Value>& posicionais() const { return posicionais_; }
    const std::vector<std::pair<std::string, Value>>& nomeados() const { return nomeados_; }
    bool vazio() const { return posicionais_.empty() && nomeados_.empty(); }

private:
    std::vector<Value> posicionais_;
    std::vector<std::pair<std::string, Value>> nomeados_;  // names upper case
};

// An SQL text with its ":NAME" parameters turned into "?", remembering the name of
// each position (empty for a plain "?"). Quoted texts, quoted identifiers and
// comments are left alone.
struct SqlPosicional {
    std::string sql;
    std::vector<std::string> nomes;
};
SqlPosicional converteParametros(std::string_view sql);

// The value of each of n positions: the named value when the position has a name
// that was set, else the positional value, else null.
std::vector<Value> valoresPorPosicao(const SqlPosicional& cmd, const Parametros& p);

}  // namespace kavi::db
