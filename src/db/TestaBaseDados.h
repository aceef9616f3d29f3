#pragma once
#include <string>

#include "config/Config.h"

namespace kavi::db {

// True when the database fileName in the location of kind (a workstation kind, "D" or
// "DS", whose first "D" becomes "B") can be attached and detached with the client
// library of DLL (or the platform's default). Never throws, shows nothing.
bool TestaBaseDados(const config::Ambiente& amb, const std::string& fileName, const std::string& kind);
// The same, with the cause of a failure in `causa` (one line for the person, see
// FalhaLigacao in Ligacao.h); `causa` is left as it was on success.
bool TestaBaseDados(const config::Ambiente& amb, const std::string& fileName, const std::string& kind,
                    std::string& causa);

}  // namespace kavi::db
