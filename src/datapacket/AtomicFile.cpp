#include "datapacket/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/Errors.h"

namespace kavi {

namespace {
std::atomic<unsigned> counter{0};
}

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
    // O_EXCL on a name of our own keeps the usual permissions (umask), unlike mkstemp's 0600.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = path_ + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        int err = errno;
        temp_.clear();
        fail("cannot create a temporary file beside it", err);
    }
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

void AtomicFile::fail(const std::string& what, int err) {
    discard();
    throw FileError("Cannot write file '" + path_ + "': " + what + " (" + std::strerror(err) + ")");
}

void AtomicFile::write(std::string_view bytes) {
    if (fd_ < 0) throw FileError("Cannot write file '" + path_ + "': already closed");
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("write failed", errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void AtomicFile::commit() {
    if (fd_ < 0) throw FileError("Cannot write file '" + path_ + "': already closed");
    // Without the flush a crash after the rename could leave an empty target.
    if (::fsync(fd_) != 0) fail("flush to disk failed", errno);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail("close failed", errno);
    std::error_code ec;
    std::filesystem::rename(temp_, path_, ec);
    if (ec) fail("cannot replace it", ec.value());
    temp_.clear();
}

void writeFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFile f(path);
    f.write(bytes);
    f.commit();
}

}  // namespace kavi
