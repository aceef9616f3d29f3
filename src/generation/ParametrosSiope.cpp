/*
 * Reads, checks and writes the SIOPE section of SIOPEKAVI.INI in a data folder, and joins folder
 * and file names. ler reads the four keys as they are. gravar first asks recusa whether every
 * value can be stored; recusa checks the fields in kCampos order for a line break or a character
 * Windows-1252 lacks, and words the first problem with the field, the character and advice. Only
 * when nothing is refused does gravar load the existing file, set the four keys and save it.
 * caractere renders the offending character together with its code.
 */
#include "generation/ParametrosSiope.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <utility>

#include "config/IniFile.h"
#include "core/Cp1252.h"
#include "core/Errors.h"
#include "platform/Plataforma.h"

namespace kavi::generation {

namespace {
const char* const kSecao = "SIOPE";

struct Campo {
    const char* chave;
    const char* descricao;  // what the person calls it
    const char* conselho;   // what to do about it
};
// Index i must describe the same field as valores[i] in recusa; the two arrays share one order.
const Campo kCampos[] = {
    {"EMPRESA", "O código da entidade (campo \"Entidade Contábil\", EMPRESA)", "Corrija o código da entidade"},
    {"NOME", "O nome da entidade (NOME)", "Corrija o nome da entidade no cadastro, escolha-a de novo"},
    {"REFERENCIA", "A referência (REFERENCIA)", "Corrija a referência"},
    {"CAMINHO", "O caminho do arquivo texto (campo \"Salvo Arquivos em\", CAMINHO)",
     "Escolha um caminho sem esse caractere"},
};

// "ł" (U+0142): the character as it is and its code, which tells look-alikes apart.
std::string caractere(const std::string& valor, std::size_t i) {
    char32_t c = 0;
    // n is the length in bytes of the UTF-8 sequence at i; 0 means the bytes there are not valid
    // UTF-8.
    const std::size_t n = cp1252::decodeUtf8(valor, i, c);
    // Uppercase hexadecimal, left-padded with zeros: 0x9 with two digits gives "09", and 0x142
    // with four gives "0142".
    auto hexa = [](std::uint32_t v, std::size_t digitos) {
        char buf[16];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
        std::string h(buf, r.ptr);
        for (char& ch : h)
            if (ch >= 'a' && ch <= 'f') ch = static_cast<char>(ch - 'a' + 'A');
        return std::string(h.size() < digitos ? digitos - h.size() : 0, '0') + h;
    };
    // With no character to show, the raw byte is reported instead.
    if (n == 0) return "de byte 0x" + hexa(static_cast<unsigned char>(valor[i]), 2) + " (texto inválido)";
    return "\"" + valor.substr(i, n) + "\" (U+" + hexa(static_cast<std::uint32_t>(c), 4) + ")";
}

}  // namespace

std::string juntaCaminho(const std::string& pasta, const std::string& nome) {
    // An empty folder yields the bare name; a folder that already ends in either separator gets no
    // second one.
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

std::string ParametrosSiope::recusa(const std::string& pasta, std::string* chave) const {
    const std::string* const valores[] = {&empresa, &nome, &referencia, &caminho};
    for (std::size_t i = 0; i < std::size(kCampos); ++i) {
        const std::string& v = *valores[i];
        const Campo& c = kCampos[i];
        std::string motivo;
        std::size_t onde = 0;
        // A line break would write keys or sections of its own.
        if (v.find_first_of("\r\n") != std::string::npos)
            motivo = "uma quebra de linha";
        else if (!cp1252::fromUtf8(v, &onde))
            motivo = "o caractere " + caractere(v, onde);
        if (motivo.empty()) continue;
        // Only the first refused field is reported, and *chave is set only in that case.
        if (chave) *chave = c.chave;
        return std::string(c.descricao) + " contém " + motivo + ", que não pode ser gravado no arquivo " +
               juntaCaminho(pasta, kArquivo) + " (Windows-1252).\r" + c.conselho + " e gere novamente.";
    }
    return {};
}

void ParametrosSiope::gravar(const std::string& pasta) const {
    // Refusal happens before the file is loaded or touched.
    if (std::string r = recusa(pasta); !r.empty()) throw FileError(r);
    const std::string arquivo = juntaCaminho(pasta, kArquivo);
    const std::pair<const char*, const std::string*> chaves[] = {
        {"EMPRESA", &empresa}, {"NOME", &nome}, {"REFERENCIA", &referencia}, {"CAMINHO", &caminho}};
    config::IniFile ini;
    ini.load(arquivo);  // other sections and keys stay as they are
    for (const auto& [k, v] : chaves) ini.set(kSecao, k, *v);
    ini.save(arquivo);
}

}  // namespace kavi::generation
