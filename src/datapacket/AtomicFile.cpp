/*
 * Writes a file so that it is either fully replaced or left alone. The constructor creates a
 * uniquely named temporary file next to the target, write() appends bytes to it, and commit()
 * flushes it to disk, closes it and renames it over the target. Every failure goes through fail(),
 * which discards the temporary file before throwing. The destructor also discards, so an object
 * that is never committed leaves the target untouched. Calls must come in the order construct,
 * write any number of times, then commit; after commit file_ is null and any further call throws.
 */
#include "datapacket/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/Errors.h"
#include "platform/Plataforma.h"

namespace kavi {

namespace {
// Shared by all instances, so two AtomicFiles for the same path in one process get different
// temporary names.
std::atomic<unsigned> counter{0};
}

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007;
    std::string why;
    // Up to 100 names are tried, with the counter changing each try. The loop retries only when
    // the name was already taken (existed); any other failure stops it at once.
    for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
        temp_ = path_ + ".tmp" + std::to_string(stamp) + "-" + std::to_string(counter++);
        bool existed = false;
        file_ = plataforma::criaArquivoNovo(plataforma::caminho(temp_), existed, why);
        if (!file_ && !existed) break;
    }
    if (!file_) {
        temp_.clear();
        fail("cannot create a temporary file beside it", why);
    }
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() noexcept {
    // Never throws, because it runs from the destructor and from fail() while an error is already
    // being reported.
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty()) {
        std::error_code ec;
        std::filesystem::remove(plataforma::caminho(temp_), ec);
    }
    temp_.clear();
}

void AtomicFile::fail(const std::string& what, const std::string& why) {
    discard();
    throw FileError("Cannot write file '" + path_ + "': " + what + " (" + why + ")");
}

void AtomicFile::write(std::string_view bytes) {
    if (!file_) throw FileError("Cannot write file '" + path_ + "': already closed");
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        fail("write failed", std::strerror(errno));
}

void AtomicFile::commit() {
    if (!file_) throw FileError("Cannot write file '" + path_ + "': already closed");
    // Without the flush a crash after the replace could leave an empty target.
    std::string why;
    if (!plataforma::gravaNoDisco(file_, why)) fail("flush to disk failed", why);
    // file_ is cleared before fclose, so a failing close that reaches discard() does not close the
    // same FILE a second time.
    std::FILE* f = file_;
    file_ = nullptr;
    if (std::fclose(f) != 0) fail("close failed", std::strerror(errno));
    if (!plataforma::substituiArquivo(plataforma::caminho(temp_), plataforma::caminho(path_), why))
        fail("cannot replace it", why);
    // The temporary name now belongs to the target, so it is cleared to stop the destructor's
    // discard() from removing anything.
    temp_.clear();
}

void writeFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFile f(path);
    f.write(bytes);
    f.commit();
}

}  // namespace kavi
