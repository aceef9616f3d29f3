#pragma once
// The Brazilian locale for tests of number text: built with localedef into the build
// folder once (machines often carry only C and C.UTF-8), named through LOCPATH.
#include <filesystem>
#include <optional>

namespace kavi::test {

// A folder holding pt_BR.UTF-8, for LOCPATH; nothing when localedef cannot build it.
std::optional<std::filesystem::path> pastaLocalePtBr();

// Sets LOCPATH (when needed) so that setlocale and newlocale find pt_BR.UTF-8; false
// when it cannot be had.
bool usaLocalePtBr();

}  // namespace kavi::test
