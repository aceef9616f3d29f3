#include "support/Demo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace kavi::test {

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// What the cache was built from; a change rebuilds it.
std::string cacheKey() {
    std::error_code ec;
    const auto gen = makeDemoGenerator();
    const auto stamp = fs::last_write_time(gen, ec);
    std::ostringstream k;
    k << std::hash<std::string>{}(readAll(fs::path(KAVI_SOURCE_DIR) / "fixtures" / "schema.sql")) << ' '
      << std::hash<std::string>{}(readAll(makeDemoScript())) << ' '
      << (ec ? 0 : stamp.time_since_epoch().count()) << ' ' << fs::file_size(gen, ec) << '\n';
    return k.str();
}

class FileLock {
public:
    explicit FileLock(const fs::path& p) : fd_(::open(p.c_str(), O_CREAT | O_RDWR, 0644)) {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + p.string());
    }
    ~FileLock() {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

std::string shellQuote(const std::string& s) {
    std::string r = "'";
    for (char c : s) {
        if (c == '\'') r += "'\\''";
        else r += c;
    }
    return r + "'";
}

void runMakeDemo(const fs::path& dir, int scale, unsigned seed, bool incompleto, Procedimentos forma) {
    std::string cmd = "KAVI_BUILD_DIR=" + shellQuote(KAVI_BINARY_DIR);
    if (fs::exists(makeDemoGenerator())) cmd += " KAVI_MAKE_DEMO=" + shellQuote(makeDemoGenerator().string());
    cmd += " " + shellQuote(makeDemoScript().string()) + " " + shellQuote(dir.string()) + " --scale " +
           std::to_string(scale) + " --seed " + std::to_string(seed) + (incompleto ? " --incompleto" : "") +
           (forma == Procedimentos::Double ? " --double" : "") + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) throw std::runtime_error("could not start make-demo");
    std::string out;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    if (::pclose(p) != 0) throw std::runtime_error("make-demo failed:\n" + out);
}

const fs::path& cachedDemo(int scale, unsigned seed, bool incompleto, Procedimentos forma) {
    static std::map<std::string, fs::path> done;  // per process: checked once
    const std::string name = "s" + std::to_string(scale) + "-r" + std::to_string(seed) + (incompleto ? "-inc" : "") +
                             (forma == Procedimentos::Double ? "-double" : "");
    if (auto it = done.find(name); it != done.end()) return it->second;

    const fs::path root = fs::path(KAVI_BINARY_DIR) / "test-demo";
    fs::create_directories(root);
    const FileLock lock(root / ".lock");
    const fs::path dir = root / name;
    const std::string key = cacheKey();
    if (readAll(dir / ".key") != key) {
        const fs::path work = root / (name + ".tmp");
        fs::remove_all(work);
        runMakeDemo(work, scale, seed, incompleto, forma);
        std::ofstream(work / ".key", std::ios::binary) << cacheKey();
        fs::remove_all(dir);
        fs::rename(work, dir);
    }
    return done[name] = dir;
}

}  // namespace

fs::path makeDemoGenerator() { return fs::path(KAVI_BINARY_DIR) / "fixtures" / "kavi-make-demo"; }

fs::path makeDemoScript() { return fs::path(KAVI_SOURCE_DIR) / "scripts" / "make-demo"; }

fs::path demoDb(const fs::path& dir, int year) {
    const std::string y = std::to_string(year);
    return dir / ("ARQ" + y) / ("KAVI" + y + ".FDB");
}

fs::path makeDemo(const fs::path& dir, int scale, unsigned seed, bool incompleto, Procedimentos forma) {
    const fs::path& cache = cachedDemo(scale, seed, incompleto, forma);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(cache)) {
        if (e.path().filename() == ".key") continue;
        fs::copy(e.path(), dir / e.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    const fs::path abs = fs::absolute(dir);
    std::ofstream ini(dir / "KAVI.INI", std::ios::binary | std::ios::trunc);
    ini << "[KAVI]\nAno=2016\nCaminho_Base_Dados=" << abs.string() << "/\nSO_Servidor=LINUX\nDLL=\n";
    return dir;
}

}  // namespace kavi::test
