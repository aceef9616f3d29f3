/*
 * Each read opens a Ligacao of its own on the current year's database, with DLL (or the probe's
 * default library when DLL is empty) and the environment's credentials, and runs one SELECT with
 * no transaction given, so Ligacao::consulta starts one and commits it at once. The attachment is
 * closed when the local Ligacao goes out of scope, at the end of each function. leConfigKavi
 * checks both names before any library is loaded or connection made, so a bad name fails without
 * touching the database.
 */
#include "db/ConsultasAvulsas.h"

#include "core/Errors.h"
#include "db/Ligacao.h"

namespace kavi::db {

namespace {

// The probe's settings: DLL or the probe's default library, the current year's file.
Ligacao ligacaoAvulsa(const config::Ambiente& amb) {
    std::string dll = config::LeKavi(amb, "DLL");
    std::string local = config::MontaCaminho(amb, "B") + "KAVI" + config::LeKavi(amb, "Ano") + ".FDB";
    return Ligacao(dll.empty() ? bibliotecaPadraoSonda() : dll, local, credenciais(amb));
}

// Strips only spaces, not tabs or line breaks; an all-space or empty value gives an empty string.
// For example "  ab " becomes "ab".
std::string apara(std::string s) {
    auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The statements are sent as the product writes them, values inside the text; only
// plain names may go there.
void exigeNome(const std::string& s) {
    bool ok = !s.empty();
    for (char c : s)
        ok = ok && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
    if (!ok) throw AppError("Nome inválido para CONFIG_KAVI: \"" + s + "\"");
}

}  // namespace

std::string leConfigKavi(const config::Ambiente& amb, const std::string& modulo, const std::string& parametro) {
    exigeNome(modulo);
    exigeNome(parametro);
    Ligacao l = ligacaoAvulsa(amb);
    Dataset ds = l.consulta(nullptr,
                            "SELECT A.* FROM CONFIG_KAVI A WHERE A.modulo = '" + modulo + "' AND A.parametro = '" +
                                parametro + "' ",
                            {});
    // Only the first row is read; if several rows match, the rest are ignored.
    if (!ds.first()) return {};
    return apara(ds.get("VALOR").asText());
}

BloqueioBanco leBloqueioBanco(const config::Ambiente& amb) {
    Ligacao l = ligacaoAvulsa(amb);
    Dataset ds = l.consulta(nullptr, "SELECT BLOQBANCO, BLOQNOME, BLOQMSG FROM CADCLI", {});
    if (!ds.first()) return {};
    return {ds.get("BLOQBANCO").asText(), ds.get("BLOQNOME").asText(), ds.get("BLOQMSG").asText()};
}

// amb is captured by value, so the functions stay usable after the caller's Ambiente is gone;
// every call of either function opens a new connection.
errors::ConsultasAtualizacao consultasAtualizacao(const config::Ambiente& amb) {
    return {[amb](const std::string& modulo, const std::string& parametro) { return leConfigKavi(amb, modulo, parametro); },
            [amb] { return leBloqueioBanco(amb); }};
}

}  // namespace kavi::db
