#pragma once
// Text cutting by character position, 1-based, as the message descriptions count:
// a position of 0 means "not found"; a cut that runs past the end stops there and a
// negative length gives empty text, so building a message never throws. Characters are
// UTF-8 sequences; a stray byte counts as one character and is kept as it is.
#include <string>
#include <string_view>
#include <vector>

namespace kavi::errors {

class Texto {
public:
    explicit Texto(std::string_view s);

    long tamanho() const { return static_cast<long>(inicios_.size()) - 1; }
    // Position of the first `sub` at or after character `desde`; 0 when absent.
    long pos(std::string_view sub, long desde = 1) const;
    // `quantidade` characters from character `indice` (an index below 1 counts as 1).
    std::string copia(long indice, long quantidade) const;
    std::string resto(long indice) const { return copia(indice, tamanho()); }

private:
    std::string_view s_;
    std::vector<std::size_t> inicios_;  // byte offset of each character, then s_.size()
};

// Upper case for the ASCII letters only; accented letters keep their case.
std::string maiusculasAscii(std::string_view s);
// Without leading and trailing blanks and control characters.
std::string apara(std::string_view s);
bool contem(std::string_view s, std::string_view sub);

}  // namespace kavi::errors
