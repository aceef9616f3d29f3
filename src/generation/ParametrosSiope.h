#pragma once
// SIOPEKAVI.INI in the year's data folder: the choices of the generation window,
// section SIOPE. The file holds Windows-1252 bytes; values here are UTF-8.
#include <string>

namespace kavi::generation {

struct ParametrosSiope {
    static constexpr const char* kArquivo = "SIOPEKAVI.INI";

    std::string empresa;     // EMPRESA: entity code as typed, empty for all entities
    std::string nome;        // NOME: entity name
    std::string referencia;  // REFERENCIA: "12 - Dezembro"
    std::string caminho;     // CAMINHO: full path of the text file

    // A missing file or key reads as empty text.
    static ParametrosSiope ler(const std::string& pasta);
    // Writes the four keys, keeping whatever else the file holds; the file is replaced
    // whole. Throws FileError naming the file, or with the text of recusa().
    void gravar(const std::string& pasta) const;

    // Why the file in `pasta` cannot hold these values (a line break, or a character
    // Windows-1252 lacks), naming the field and the character; empty when it can.
    // `chave` (when given) receives the key of that field.
    std::string recusa(const std::string& pasta, std::string* chave = nullptr) const;

    friend bool operator==(const ParametrosSiope&, const ParametrosSiope&) = default;
};

// The folder followed by the name, with a separator when the folder lacks one.
std::string juntaCaminho(const std::string& pasta, const std::string& nome);

}  // namespace kavi::generation
