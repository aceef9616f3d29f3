#include "generation/ParametrosSiope.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "core/Cp1252.h"
#include "core/Errors.h"
#include "datapacket/AtomicFile.h"

namespace kavi::generation {

namespace {

const char* const kSecao = "SIOPE";

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Windows reads section and key names without regard to case.
bool iguais(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

std::vector<std::string> linhas(const std::string& arquivo) {
    std::vector<std::string> r;
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) return r;
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        r.push_back(l);
    }
    return r;
}

// The section name of a "[...]" line, or nothing.
bool secao(std::string_view linha, std::string_view& nome) {
    linha = trimmed(linha);
    if (linha.size() < 2 || linha.front() != '[' || linha.back() != ']') return false;
    nome = trimmed(linha.substr(1, linha.size() - 2));
    return true;
}

bool chave(std::string_view linha, std::string_view& nome, std::string_view& valor) {
    auto eq = linha.find('=');
    if (eq == std::string_view::npos) return false;
    nome = trimmed(linha.substr(0, eq));
    valor = trimmed(linha.substr(eq + 1));
    return true;
}

}  // namespace

std::string juntaCaminho(const std::string& pasta, const std::string& nome) {
    if (pasta.empty() || pasta.back() == '/' || pasta.back() == '\\') return pasta + nome;
    return pasta + "/" + nome;
}

ParametrosSiope ParametrosSiope::ler(const std::string& pasta) {
    ParametrosSiope p;
    bool naSecao = false;
    bool lida[4] = {};
    for (const std::string& l : linhas(juntaCaminho(pasta, kArquivo))) {
        std::string_view nome, valor;
        if (secao(l, nome)) {
            naSecao = iguais(nome, kSecao);
        } else if (naSecao && chave(l, nome, valor)) {
            std::string* destinos[] = {&p.empresa, &p.nome, &p.referencia, &p.caminho};
            const char* chaves[] = {"EMPRESA", "NOME", "REFERENCIA", "CAMINHO"};
            for (int k = 0; k < 4; ++k)
                if (iguais(nome, chaves[k]) && !lida[k]) {  // the first one counts, as on Windows
                    *destinos[k] = cp1252::toUtf8(valor);
                    lida[k] = true;
                }
        }
    }
    return p;
}

void ParametrosSiope::gravar(const std::string& pasta) const {
    const std::string arquivo = juntaCaminho(pasta, kArquivo);
    const std::pair<const char*, const std::string*> chaves[] = {
        {"EMPRESA", &empresa}, {"NOME", &nome}, {"REFERENCIA", &referencia}, {"CAMINHO", &caminho}};

    std::vector<std::string> novas;
    for (const auto& [k, v] : chaves) {
        if (v->find_first_of("\r\n") != std::string::npos)
            throw FileError(arquivo + ": the value of " + k + " holds a line break");
        auto bytes = cp1252::fromUtf8(*v);
        if (!bytes) throw FileError(arquivo + ": the value of " + k + " holds a character that Windows-1252 cannot represent");
        novas.push_back(std::string(k) + "=" + *bytes);
    }

    // Other sections and keys stay as they are.
    std::vector<std::string> ls = linhas(arquivo);
    std::size_t inicio = ls.size(), fim = ls.size();
    for (std::size_t i = 0; i < ls.size(); ++i) {
        std::string_view nome;
        if (!secao(ls[i], nome)) continue;
        if (inicio == ls.size() && iguais(nome, kSecao)) {
            inicio = i;
        } else if (inicio != ls.size()) {
            fim = i;
            break;
        }
    }
    if (inicio == ls.size()) {
        ls.push_back(std::string("[") + kSecao + "]");
        inicio = ls.size() - 1;
        fim = ls.size();
    }
    std::vector<bool> escrita(4, false);
    std::size_t ultima = inicio;
    for (std::size_t i = inicio + 1; i < fim; ++i) {
        std::string_view nome, valor;
        if (!chave(ls[i], nome, valor)) continue;
        ultima = i;
        for (std::size_t k = 0; k < 4; ++k)
            if (iguais(nome, chaves[k].first) && !escrita[k]) {
                ls[i] = novas[k];
                escrita[k] = true;
            }
    }
    std::vector<std::string> faltando;
    for (std::size_t k = 0; k < 4; ++k)
        if (!escrita[k]) faltando.push_back(novas[k]);
    ls.insert(ls.begin() + static_cast<std::ptrdiff_t>(ultima + 1), faltando.begin(), faltando.end());

    std::string conteudo;
    for (const std::string& l : ls) conteudo += l + "\r\n";
    writeFileAtomically(arquivo, conteudo);
}

}  // namespace kavi::generation
