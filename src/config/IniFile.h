#pragma once
// A Windows-style ini file as the product's Windows modules read and write it:
// Windows-1252 bytes on disk, UTF-8 text here; section and key names compared
// ignoring ASCII case; values trimmed of blanks (and of one pair of enclosing quotes),
// the first section and the first key of a name win; a missing file, section or key
// reads as the default. set() keeps the rest of the file (order, comments) as it was.
#include <string>
#include <string_view>
#include <vector>

namespace kavi::config {

class IniFile {
public:
    // Reads the file; its name is matched ignoring case within its folder. A missing or
    // unreadable file leaves the object empty and returns false.
    bool load(const std::string& path);
    // Reads text already in memory (Windows-1252 bytes).
    void parse(std::string_view bytes);

    std::string value(std::string_view section, std::string_view key, const std::string& def = {}) const;
    bool hasKey(std::string_view section, std::string_view key) const;

    void set(std::string_view section, std::string_view key, const std::string& value);
    // Writes the whole file (CR LF line ends, Windows-1252) through a temporary file in
    // the same folder renamed over the target; an existing file of another case is
    // replaced under its own name. Throws FileError, also for text with no
    // Windows-1252 byte.
    void save(const std::string& path) const;

private:
    struct Linha {
        std::string texto;    // the line as read (UTF-8), without its line end
        std::string secao;    // the section header's name, for a header line
        std::string chave;    // the key, for a key line
        std::string valor;    // the value, for a key line
        bool cabecalho = false;
        bool temChave = false;
    };
    static Linha analisa(std::string texto);
    // Index of the first header of that section; -1 when absent.
    long secao(std::string_view nome) const;
    // Index of the first key of that section; -1 when absent.
    long chave(std::string_view secao, std::string_view nome) const;

    std::vector<Linha> linhas_;
};

}  // namespace kavi::config
