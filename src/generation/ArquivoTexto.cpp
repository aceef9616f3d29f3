/*
 * Writes a run's text file one line at a time, reopening the file to append each line. It also
 * builds those lines from their fields.
 */
#include "generation/ArquivoTexto.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "config/Arquivo.h"
#include "core/Cp1252.h"
#include "core/Errors.h"
#include "platform/Plataforma.h"

namespace kavi::generation {

namespace {

std::FILE* abreArquivo(const std::string& caminho, const char* modo) {
    return plataforma::abreArquivo(config::caminhoFs(caminho), modo);
}

}  // namespace

void ArquivoTexto::abre(const std::string& caminho) {
    caminho_ = caminho;
    const auto p = config::caminhoFs(caminho);
    std::error_code ec;
    // A failed removal is ignored through ec. The exists test then decides whether an empty file
    // has to be created, so a file that could not be deleted is kept as it is.
    std::filesystem::remove(p, ec);
    if (!std::filesystem::exists(p, ec)) {
        std::FILE* f = abreArquivo(caminho, "wb");
        if (!f) throw FileError("Não foi possível criar o arquivo " + caminho);
        std::fclose(f);
    }
    aberto_ = true;
}

bool ArquivoTexto::adicionaLinha(const std::string& linha) {
    std::FILE* f = abreArquivo(caminho_, "ab");
    if (!f) return false;
    const std::string bytes = cp1252::fromUtf8Lossy(linha) + "\r\n";
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even after a short write, and both the write and the close must succeed for the
    // result to be true.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

std::string codigoPontuado(const std::string& codigo) {
    if (codigo.size() != 11) return codigo;
    std::string r(1, codigo[0]);
    // Builds five two-character groups starting at index 1: "12345678901" gives
    // "1.23.45.67.89.01".
    for (std::size_t i = 1; i < 11; i += 2) r += "." + codigo.substr(i, 2);
    return r;
}

std::string semBrancos(const std::string& texto) {
    std::size_t i = 0, f = texto.size();
    while (i < f && static_cast<unsigned char>(texto[i]) <= ' ') ++i;
    while (f > i && static_cast<unsigned char>(texto[f - 1]) <= ' ') --f;
    return texto.substr(i, f - i);
}

std::string linhaTexto(const CamposLinha& c, const Regional& r) {
    std::string l = c.prefixo + ";" + c.empresa + ";" + c.planilha + ";" + codigoPontuado(c.codigo) + ";" + semBrancos(c.descricao);
    for (double v : c.valores) l += ";" + formataAbsoluto(v, r);
    return l;
}

}  // namespace kavi::generation
