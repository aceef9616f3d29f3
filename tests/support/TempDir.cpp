/*
 * Makes a test folder with a random name under pastaTemporariaBase and removes it, with everything
 * in it, when the object ends, unless KAVI_KEEP_TEMP is set; leArquivo reads a whole file as
 * bytes.
 */
#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/Plataforma.h"
#include "support/Sistema.h"

namespace kavi::test {

TempDir::TempDir() {
    // A name nobody holds: create_directory says whether this call made the folder.
    thread_local std::mt19937_64 aleatorio{std::random_device{}()};
    const auto base = pastaTemporariaBase();
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        char nome[32];
        // The low 48 bits of the random value as 12 zero-padded hex digits: 0xabc gives
        // kavi-test-000000000abc, 22 characters, which fits the 32-byte buffer.
        std::snprintf(nome, sizeof nome, "kavi-test-%012llx",
                      static_cast<unsigned long long>(aleatorio() & 0xffffffffffffULL));
        // A name another process already made is skipped; after 100 taken names the constructor
        // throws.
        if (std::filesystem::create_directory(base / nome)) {
            path_ = base / nome;
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made in " + plataforma::texto(base));
}

TempDir::~TempDir() {
    if (std::getenv("KAVI_KEEP_TEMP")) return;
    std::error_code ec;
    // The error_code form keeps the destructor from throwing; a folder that cannot be removed
    // stays behind.
    std::filesystem::remove_all(path_, ec);
}

std::string leArquivo(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace kavi::test
