#include "support/Locale.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kavi::test {

namespace fs = std::filesystem;

std::optional<fs::path> pastaLocalePtBr() {
    const fs::path raiz = fs::path(KAVI_BINARY_DIR) / "test-locale";
    const fs::path pronta = raiz / "pt_BR.UTF-8" / "LC_NUMERIC";
    if (fs::exists(pronta)) return raiz;
    // Built aside and moved in whole, so a process running beside never sees half of it.
    const fs::path obra = fs::path(KAVI_BINARY_DIR) / ("test-locale." + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(obra, ec);
    fs::create_directories(obra);
    const std::string cmd = "localedef -i pt_BR -f UTF-8 '" + (obra / "pt_BR.UTF-8").string() + "' >/dev/null 2>&1";
    // localedef returns 1 for warnings alone; the files are what counts.
    (void)std::system(cmd.c_str());
    if (!fs::exists(obra / "pt_BR.UTF-8" / "LC_NUMERIC")) {
        fs::remove_all(obra, ec);
        return std::nullopt;
    }
    fs::rename(obra, raiz, ec);
    fs::remove_all(obra, ec);
    if (fs::exists(pronta)) return raiz;
    return std::nullopt;
}

bool usaLocalePtBr() {
    const auto pasta = pastaLocalePtBr();
    if (!pasta) return false;
    ::setenv("LOCPATH", pasta->c_str(), 1);
    return true;
}

}  // namespace kavi::test
