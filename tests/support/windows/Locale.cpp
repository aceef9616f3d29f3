#include "support/Locale.h"

namespace kavi::test {

// Windows has no POSIX locales: its regional settings have tests of their own.
std::optional<std::filesystem::path> pastaLocalePtBr() { return std::nullopt; }

bool usaLocalePtBr() { return false; }

}  // namespace kavi::test
