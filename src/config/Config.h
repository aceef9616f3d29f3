#pragma once
// KAVI.INI: where it is, what it says, and the locations built from it. Nothing is
// cached: every call reads the file again, so an edited file takes effect at once.
#include <optional>
#include <string>

namespace kavi::config {

// What the program knows of its surroundings; tests build their own.
struct Ambiente {
    std::string pastaPrograma;            // folder holding KAVI.INI by default, with trailing separator
    std::optional<std::string> appdata;   // value of APPDATA; nullopt when unset
    std::string separadorLocal = "/";     // the workstation separator ("\\" on Windows)

    // The running process: the executable's folder, or the folder named by the
    // environment variable KAVI_PASTA_PROGRAMA (tests, the demo) when it is set.
    static Ambiente doProcesso();
};

// The folder (with trailing separator) holding the configuration file to use.
std::string LocalizaPastaIni(const Ambiente& amb, const std::string& nomeArquivo = "KAVI.INI");

// A value of section KAVI of the configuration file in use; def when missing.
std::string LeKavi(const Ambiente& amb, const std::string& chave, const std::string& def = {});

// The location a path kind selects ("D", "TD", "B", "BS", ...); may create a folder.
// Throws FileError "Não é possível criar o diretório: <folder>" and ConversionError for
// a year that is not a number.
std::string MontaCaminho(const Ambiente& amb, const std::string& tipo);

}  // namespace kavi::config
