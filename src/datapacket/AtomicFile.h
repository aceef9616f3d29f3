#pragma once
// A file written whole or not at all: bytes go to a temporary file in the target's
// folder, and commit() renames it over the target. Without commit() (an exception on
// the way) the temporary file is removed and the target is left as it was.
#include <cstdio>
#include <string>
#include <string_view>

namespace kavi {

class AtomicFile {
public:
    // Throws FileError naming path when the temporary file cannot be created.
    explicit AtomicFile(std::string path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(std::string_view bytes);  // throws FileError naming the target
    void commit();                       // flushes to disk, then renames; throws FileError
    const std::string& path() const { return path_; }

private:
    [[noreturn]] void fail(const std::string& what, const std::string& why);
    void discard() noexcept;

    std::string path_;
    std::string temp_;
    std::FILE* file_ = nullptr;
};

// Writes bytes to path through an AtomicFile.
void writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace kavi
