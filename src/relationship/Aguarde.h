#pragma once
#include "core/Aguarde.h"

namespace kavi::relationship {
using kavi::Aguarde;
}  // namespace kavi::relationship
