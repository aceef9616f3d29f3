#include "generation/ParametrosSiope.h"

#include <utility>

#include "config/IniFile.h"
#include "core/Cp1252.h"
#include "core/Errors.h"
#include "platform/Plataforma.h"

namespace kavi::generation {

namespace {
const char* const kSecao = "SIOPE";
}  // namespace

std::string juntaCaminho(const std::string& pasta, const std::string& nome) {
    if (pasta.empty() || pasta.back() == '/' || pasta.back() == '\\') return pasta + nome;
    // The folder's own separator, else the system's.
    if (pasta.find('\\') != std::string::npos) return pasta + "\\" + nome;
    if (pasta.find('/') != std::string::npos) return pasta + "/" + nome;
    return pasta + plataforma::separadorPasta() + nome;
}

ParametrosSiope ParametrosSiope::ler(const std::string& pasta) {
    config::IniFile ini;
    ini.load(juntaCaminho(pasta, kArquivo));
    return {ini.value(kSecao, "EMPRESA"), ini.value(kSecao, "NOME"), ini.value(kSecao, "REFERENCIA"),
            ini.value(kSecao, "CAMINHO")};
}

void ParametrosSiope::gravar(const std::string& pasta) const {
    const std::string arquivo = juntaCaminho(pasta, kArquivo);
    const std::pair<const char*, const std::string*> chaves[] = {
        {"EMPRESA", &empresa}, {"NOME", &nome}, {"REFERENCIA", &referencia}, {"CAMINHO", &caminho}};
    config::IniFile ini;
    ini.load(arquivo);  // other sections and keys stay as they are
    for (const auto& [k, v] : chaves) {
        // A line break would write keys or sections of its own.
        if (v->find_first_of("\r\n") != std::string::npos)
            throw FileError(arquivo + ": the value of " + k + " holds a line break");
        if (!cp1252::fromUtf8(*v))
            throw FileError(arquivo + ": the value of " + k + " holds a character that Windows-1252 cannot represent");
        ini.set(kSecao, k, *v);
    }
    ini.save(arquivo);
}

}  // namespace kavi::generation
