#pragma once
// The files of an installation that an output named by the person (a summary, a list of
// pending records) must never take the place of.
#include <optional>
#include <string>

#include "config/Config.h"

namespace kavi::generation {

// What `destino` would replace, in words for the message: one of the four data packets of
// the year's data folder, the run's text file (the one the year's parameter file names,
// and `arquivoTexto` when the run is given another), a year template, KAVI.INI,
// SIOPEKAVI.INI or a database of the year or the next (local installations). nullopt when
// it is none of them. Paths are compared as the file system compares them: the same file
// through a link or another letter case on Windows is the same file. Reads nothing but
// KAVI.INI and the parameter file, creates nothing.
std::optional<std::string> arquivoDaInstalacao(const config::Ambiente& amb, const std::string& destino,
                                               const std::optional<std::string>& arquivoTexto = std::nullopt);

}  // namespace kavi::generation
