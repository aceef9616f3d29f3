/*
 * Turns named SQL parameters into positional "?" markers and lines up the values for each
 * position. set keeps named values in upper case without the colon, replacing an earlier value of
 * the same name, and keeps positional values by index. converteParametros scans the text once,
 * copying quoted text and comments unchanged, and records a name per "?". valoresPorPosicao then
 * walks those positions to build the value list the statement is bound with.
 */
#include "db/Parametros.h"

#include <algorithm>

#include "core/Errors.h"

namespace kavi::db {

namespace {
// Only ASCII a-z change; accented or other bytes stay as they are, so names must match byte for
// byte outside that range.
std::string maiusculas(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}
bool inicioNome(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool parteNome(char c) { return inicioNome(c) || (c >= '0' && c <= '9') || c == '$'; }
}  // namespace

Parametros& Parametros::set(std::string_view nome, Value valor) {
    std::string n = maiusculas(nome);
    // One leading colon is dropped, so set("DATAINI") and set(":dataini") land on the same entry.
    if (!n.empty() && n.front() == ':') n.erase(0, 1);
    auto it = std::find_if(nomeados_.begin(), nomeados_.end(), [&](const auto& p) { return p.first == n; });
    if (it != nomeados_.end())
        it->second = std::move(valor);
    else
        nomeados_.emplace_back(std::move(n), std::move(valor));
    return *this;
}

Parametros& Parametros::set(std::size_t i, Value valor) {
    // Setting index 3 on an empty list grows it to four, leaving positions 0 to 2 as default
    // Value.
    if (posicionais_.size() <= i) posicionais_.resize(i + 1);
    posicionais_[i] = std::move(valor);
    return *this;
}

SqlPosicional converteParametros(std::string_view sql) {
    SqlPosicional r;
    r.sql.reserve(sql.size());
    std::size_t i = 0;
    auto copiaAte = [&](std::size_t fim) {
        r.sql.append(sql.substr(i, fim - i));
        i = fim;
    };
    while (i < sql.size()) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            std::size_t j = i + 1;
            // Trace: in 'it''s' the search stops at the doubled quote, skips both and goes on to
            // the closing one. An unclosed quote copies the rest of the text unchanged.
            for (;;) {  // a doubled quote stays inside
                j = sql.find(c, j);
                if (j == std::string_view::npos) { j = sql.size(); break; }
                if (j + 1 < sql.size() && sql[j + 1] == c) { j += 2; continue; }
                ++j;
                break;
            }
            copiaAte(j);
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            // The comment is copied up to the newline, which the next pass then copies as an
            // ordinary character.
            std::size_t j = sql.find('\n', i);
            copiaAte(j == std::string_view::npos ? sql.size() : j);
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            std::size_t j = sql.find("*/", i + 2);
            copiaAte(j == std::string_view::npos ? sql.size() : j + 2);
        } else if (c == '?') {
            r.sql += '?';
            // An empty name marks a plain "?", which only a positional value can fill.
            r.nomes.emplace_back();
            ++i;
        } else if (c == ':' && i + 1 < sql.size() && inicioNome(sql[i + 1])) {
            std::size_t j = i + 1;
            while (j < sql.size() && parteNome(sql[j])) ++j;
            r.nomes.push_back(maiusculas(sql.substr(i + 1, j - i - 1)));
            r.sql += '?';
            i = j;
        } else {
            r.sql += c;
            ++i;
        }
    }
    return r;
}

std::vector<Value> valoresPorPosicao(const SqlPosicional& cmd, const Parametros& p) {
    // A value set by a name the command never uses throws DatasetError instead of being ignored.
    for (const auto& [nome, v] : p.nomeados())
        if (std::find(cmd.nomes.begin(), cmd.nomes.end(), nome) == cmd.nomes.end())
            throw DatasetError("Parameter '" + nome + "' not found");
    std::vector<Value> r(cmd.nomes.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
        // The positional value is taken first and a matching named value then overwrites it. A
        // name used at two positions gets the same value at both.
        if (i < p.posicionais().size()) r[i] = p.posicionais()[i];
        if (cmd.nomes[i].empty()) continue;
        for (const auto& [nome, v] : p.nomeados())
            if (nome == cmd.nomes[i]) r[i] = v;
    }
    return r;
}

}  // namespace kavi::db
