#pragma once
// A unique temporary folder, removed with everything in it when the object ends
// (kept when KAVI_KEEP_TEMP is set, to look at what a failing test left).
#include <filesystem>
#include <string>

#include "platform/Plataforma.h"

namespace kavi::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return plataforma::texto(path_); }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

private:
    std::filesystem::path path_;
};

// A file's whole contents, as bytes; empty when it cannot be read.
std::string leArquivo(const std::filesystem::path& p);

}  // namespace kavi::test
