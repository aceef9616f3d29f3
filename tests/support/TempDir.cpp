#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace kavi::test {

TempDir::TempDir() {
    std::string model = (std::filesystem::temp_directory_path() / "kavi-test-XXXXXX").string();
    if (!::mkdtemp(model.data())) throw std::runtime_error("mkdtemp failed for " + model);
    path_ = model;
}

TempDir::~TempDir() {
    if (std::getenv("KAVI_KEEP_TEMP")) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string leArquivo(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace kavi::test
