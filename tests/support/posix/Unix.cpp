/*
 * The Linux half of the Unix helpers. Commands run through popen, and paths pass unchanged. The
 * client library is left to the default. The file lock is flock on a descriptor kept in the void*
 * handle.
 */
#include "support/Unix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace kavi::test {

std::string executaUnix(const std::string& comando, int& status) {
    FILE* p = ::popen(comando.c_str(), "r");
    if (!p) throw std::runtime_error("could not start: " + comando);
    std::string out;
    std::array<char, 8192> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    // pclose gives the shell's wait status, which callers read with WIFEXITED and WEXITSTATUS.
    status = ::pclose(p);
    return out;
}

std::string caminhoUnix(const std::filesystem::path& p) { return p.string(); }

std::string bibliotecaCliente() { return {}; }

TravaArquivo::TravaArquivo(const std::filesystem::path& p) {
    const int fd = ::open(p.c_str(), O_CREAT | O_RDWR, 0644);
    // LOCK_EX blocks until every other process holding the lock releases it.
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + p.string());
    // The descriptor is kept as an integer inside the pointer-sized handle that the class
    // declares.
    h_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(fd));
}

TravaArquivo::~TravaArquivo() {
    const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(h_));
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

}  // namespace kavi::test
