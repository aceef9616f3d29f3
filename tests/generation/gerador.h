#pragma once
// kavi-siope-gerar run by a test: its exit code, and what it printed in `log`.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/Sistema.h"

namespace kavi::test {

inline int gerador(const std::vector<std::string>& argumentos, const std::filesystem::path& log) {
    const Execucao e = executa(programa("kavi-siope-gerar"), argumentos, {}, Saidas::Juntas);
    std::ofstream(log, std::ios::binary) << e.saida;
    return e.codigo;
}

}  // namespace kavi::test
