#pragma once
#include <string>

#include "config/Config.h"

namespace kavi::db {

// True when the database fileName in the location of kind (a workstation kind, "D" or
// "DS", whose first "D" becomes "B") can be attached and detached with the client
// library of DLL (or the platform's default). Never throws, shows nothing.
bool TestaBaseDados(const config::Ambiente& amb, const std::string& fileName, const std::string& kind);

}  // namespace kavi::db
