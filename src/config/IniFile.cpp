/*
 * Keeps an ini file as a vector of parsed lines, each holding its original text plus the header
 * name or key and value found in it, so save writes untouched lines back as they came. load finds
 * the file ignoring name case and hands its bytes to parse, which converts Windows-1252 to UTF-8
 * and splits on LF. A lookup finds the first matching header, then the first matching key before
 * the next header. set rewrites or inserts one line; save joins lines with CR LF, converts them
 * back to Windows-1252 and writes through gravaArquivoInteiro.
 */
#include "config/IniFile.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "config/Arquivo.h"
#include "core/Cp1252.h"
#include "core/Errors.h"

namespace kavi::config {

namespace {
// Only space and tab count as blanks here; other control characters stay part of names and values.
bool branco(char c) { return c == ' ' || c == '\t'; }

std::string semBrancos(std::string_view s) {
    std::size_t i = 0, f = s.size();
    while (i < f && branco(s[i])) ++i;
    while (f > i && branco(s[f - 1])) --f;
    return std::string(s.substr(i, f - i));
}

bool igualSemCaixa(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}
}  // namespace

IniFile::Linha IniFile::analisa(std::string texto) {
    Linha l;
    l.texto = std::move(texto);
    const std::string t = semBrancos(l.texto);
    // Blank and ';' lines keep only their text, with neither flag set, so they survive a save.
    if (t.empty() || t[0] == ';') return l;
    if (t[0] == '[') {
        const auto fim = t.find(']');
        l.cabecalho = true;
        // A header without ']' takes the rest of the line as its name, so "[KAVI" names section
        // KAVI; anything after ']' is ignored.
        l.secao = semBrancos(std::string_view(t).substr(1, fim == std::string::npos ? std::string::npos : fim - 1));
        return l;
    }
    const auto igual = t.find('=');
    // A line without '=' is kept but never matches a key.
    if (igual == std::string::npos) return l;
    l.temChave = true;
    l.chave = semBrancos(std::string_view(t).substr(0, igual));
    // Splits on the first '=', so "a=b=c" has key "a" and value "b=c".
    l.valor = semBrancos(std::string_view(t).substr(igual + 1));
    // One pair of matching quotes is removed after trimming, so "' x '" gives " x " with its inner
    // blanks; a lone quote character is kept.
    if (l.valor.size() >= 2 && (l.valor.front() == '"' || l.valor.front() == '\'') && l.valor.back() == l.valor.front())
        l.valor = l.valor.substr(1, l.valor.size() - 2);
    return l;
}

bool IniFile::load(const std::string& path) {
    linhas_.clear();
    const auto alvo = caminhoFs(path);
    // A bare file name is looked up in the current folder.
    const auto achado = encontraArquivo(alvo.parent_path().empty() ? std::filesystem::path(".") : alvo.parent_path(),
                                        textoCaminho(alvo.filename()));
    if (!achado) return false;
    std::ifstream in(*achado, std::ios::binary);
    if (!in) return false;
    // Binary mode keeps CR bytes, so parse strips them itself.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    parse(bytes);
    return true;
}

void IniFile::parse(std::string_view bytes) {
    linhas_.clear();
    const std::string texto = cp1252::toUtf8(bytes);
    std::size_t inicio = 0;
    // A final line end adds no empty entry: "a\nb\n" gives two lines, and empty input gives none.
    while (inicio < texto.size()) {
        auto fim = texto.find('\n', inicio);
        if (fim == std::string::npos) fim = texto.size();
        std::string linha = texto.substr(inicio, fim - inicio);
        // One CR is dropped, so CR LF and LF files parse alike.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        linhas_.push_back(analisa(std::move(linha)));
        inicio = fim + 1;
    }
}

long IniFile::secao(std::string_view nome) const {
    for (std::size_t i = 0; i < linhas_.size(); ++i)
        if (linhas_[i].cabecalho && igualSemCaixa(linhas_[i].secao, nome)) return static_cast<long>(i);
    return -1;
}

long IniFile::chave(std::string_view sec, std::string_view nome) const {
    const long s = secao(sec);
    if (s < 0) return -1;
    // The scan stops at the next header of any name.
    for (std::size_t i = static_cast<std::size_t>(s) + 1; i < linhas_.size() && !linhas_[i].cabecalho; ++i)
        if (linhas_[i].temChave && igualSemCaixa(linhas_[i].chave, nome)) return static_cast<long>(i);
    return -1;
}

std::string IniFile::value(std::string_view section, std::string_view key, const std::string& def) const {
    const long i = chave(section, key);
    // Only the first key of a name is read; later duplicates are ignored.
    return i < 0 ? def : linhas_[static_cast<std::size_t>(i)].valor;
}

bool IniFile::hasKey(std::string_view section, std::string_view key) const { return chave(section, key) >= 0; }

void IniFile::set(std::string_view section, std::string_view key, const std::string& value) {
    // The value is written as given, unquoted, so leading or trailing blanks in it are lost on the
    // next read.
    const std::string linha = std::string(key) + "=" + value;
    if (const long i = chave(section, key); i >= 0) {
        // The whole line is replaced, dropping that key's original spacing and quotes.
        linhas_[static_cast<std::size_t>(i)] = analisa(linha);
        return;
    }
    const long s = secao(section);
    if (s < 0) {
        // A new section goes at the end, after one blank line unless the file is empty or already
        // ends blank.
        if (!linhas_.empty() && !semBrancos(linhas_.back().texto).empty()) linhas_.push_back(analisa(""));
        linhas_.push_back(analisa("[" + std::string(section) + "]"));
        linhas_.push_back(analisa(linha));
        return;
    }
    // After the section's last non-blank line, so a blank line before the next header stays.
    std::size_t pos = static_cast<std::size_t>(s) + 1;
    // For lines "[A]", "x=1", "", "[B]", pos ends at 2, so the new key lands before the blank
    // line.
    for (std::size_t i = pos; i < linhas_.size() && !linhas_[i].cabecalho; ++i)
        if (!semBrancos(linhas_[i].texto).empty()) pos = i + 1;
    linhas_.insert(linhas_.begin() + static_cast<long>(pos), analisa(linha));
}

void IniFile::save(const std::string& path) const {
    std::string texto;
    // Every line, the last included, ends with CR LF.
    for (const auto& l : linhas_) texto += l.texto + "\r\n";
    const auto bytes = cp1252::fromUtf8(texto);
    // Conversion fails when any character has no Windows-1252 byte.
    if (!bytes) throw FileError("Não foi possível gravar o arquivo: " + path);
    auto alvo = caminhoFs(path);
    const auto pasta = alvo.parent_path().empty() ? std::filesystem::path(".") : alvo.parent_path();
    // An existing file whose name differs only in case is written under its own name, so no second
    // file appears.
    if (const auto existente = encontraArquivo(pasta, textoCaminho(alvo.filename()))) alvo = *existente;
    gravaArquivoInteiro(alvo, *bytes);
}

}  // namespace kavi::config
