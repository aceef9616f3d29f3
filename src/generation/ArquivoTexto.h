#pragma once
// The semicolon-separated text file of a run. Opening deletes an existing file (one
// that cannot be deleted stays, and the lines go after its content) and creates an
// empty one; each line is then added by reopening the file for appending, so the file
// holds every line written so far whatever happens next.
#include <string>
#include <vector>

#include "generation/Regional.h"

namespace kavi::generation {

class ArquivoTexto {
public:
    // Throws FileError when no file exists afterwards and none can be created.
    void abre(const std::string& caminho);
    void fecha() { aberto_ = false; }
    bool aberto() const { return aberto_; }
    const std::string& caminho() const { return caminho_; }

    // Appends the line and CR LF (the text as Windows-1252 bytes). False when the line
    // could not be written.
    bool adicionaLinha(const std::string& linha);

private:
    std::string caminho_;
    bool aberto_ = false;
};

// Code of exactly 11 characters in dotted form c1.c2c3.c4c5.c6c7.c8c9.c10c11; any other
// length unchanged.
std::string codigoPontuado(const std::string& codigo);
// Without leading and trailing blanks and control characters.
std::string semBrancos(const std::string& texto);

// A text line: PREFIXO;EMPRESA;PLANILHA;dotted CODIGO;trimmed DESCRICAO;then each value
// as "#0.00" of its absolute value (null counts as 0). Without the line end.
struct CamposLinha {
    std::string prefixo, empresa, planilha, codigo, descricao;
    std::vector<double> valores;
};
std::string linhaTexto(const CamposLinha& c, const Regional& r);

}  // namespace kavi::generation
