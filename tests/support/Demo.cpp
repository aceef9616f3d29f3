/*
 * Builds demo installations for tests. A per-process map remembers which cache folders were
 * already checked. Under a lock file in the build folder, the key stored with each cache is
 * compared against one derived from the schema, the script and the generator, and the demo is
 * rebuilt on a mismatch. makeDemo copies the cache, except its key file, into the caller's folder
 * and then writes KAVI.INI there.
 */
#include "support/Demo.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/Cp1252.h"
#include "support/Unix.h"

namespace kavi::test {

namespace fs = std::filesystem;

namespace {

// A missing file yields an empty string. A missing .key therefore never equals the key, which
// always ends in a newline.
std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// What the cache was built from; a change rebuilds it.
std::string cacheKey() {
    // The error code keeps a missing generator from throwing: its time reads 0, and its size is
    // whatever file_size reports on error.
    std::error_code ec;
    const auto gen = makeDemoGenerator();
    const auto stamp = fs::last_write_time(gen, ec);
    std::ostringstream k;
    k << std::hash<std::string>{}(readAll(fs::path(KAVI_SOURCE_DIR) / "fixtures" / "schema.sql")) << ' '
      << std::hash<std::string>{}(readAll(makeDemoScript())) << ' '
      << (ec ? 0 : stamp.time_since_epoch().count()) << ' ' << fs::file_size(gen, ec) << '\n';
    return k.str();
}

void runMakeDemo(const fs::path& dir, int scale, unsigned seed, bool incompleto, Procedimentos forma) {
    // The build folder and the generator reach the script through environment variables. Every
    // path is converted to Unix form and quoted, and stderr is merged so that a failure's
    // exception carries all the output.
    std::string cmd = "KAVI_BUILD_DIR=" + aspasShell(caminhoUnix(KAVI_BINARY_DIR));
    if (fs::exists(makeDemoGenerator())) cmd += " KAVI_MAKE_DEMO=" + aspasShell(caminhoUnix(makeDemoGenerator()));
    cmd += " " + aspasShell(caminhoUnix(makeDemoScript())) + " " + aspasShell(caminhoUnix(dir)) + " --scale " +
           std::to_string(scale) + " --seed " + std::to_string(seed) + (incompleto ? " --incompleto" : "") +
           (forma == Procedimentos::Double ? " --double" : "") + " 2>&1";
    int status = 0;
    const std::string out = executaUnix(cmd, status);
    if (status != 0) throw std::runtime_error("make-demo failed:\n" + out);
}

const fs::path& cachedDemo(int scale, unsigned seed, bool incompleto, Procedimentos forma) {
    static std::map<std::string, fs::path> done;  // per process: checked once
    const std::string name = "s" + std::to_string(scale) + "-r" + std::to_string(seed) + (incompleto ? "-inc" : "") +
                             (forma == Procedimentos::Double ? "-double" : "");
    // Once a name is in the map, later calls in this process skip the lock and the key check, so a
    // source change made during the run goes unseen.
    if (auto it = done.find(name); it != done.end()) return it->second;

    const fs::path root = fs::path(KAVI_BINARY_DIR) / "test-demo";
    fs::create_directories(root);
    // The lock is held until return. A second process waiting on it then finds the key already
    // written and reuses that build.
    const TravaArquivo lock(root / ".lock");
    const fs::path dir = root / name;
    const std::string key = cacheKey();
    if (readAll(dir / ".key") != key) {
        // The demo is built in a .tmp folder that gets its key only after the script succeeds, and
        // is renamed into place only then. A half-built cache therefore never carries a key, and a
        // stale .tmp left by a failed run is removed first.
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

fs::path makeDemoGenerator() {
    // A build without the generator (the Windows one) uses the Linux build's.
    if (const char* g = std::getenv("KAVI_MAKE_DEMO"); g && *g) return g;
    return fs::path(KAVI_BINARY_DIR) / "fixtures" / "kavi-make-demo";
}

fs::path makeDemoScript() { return fs::path(KAVI_SOURCE_DIR) / "scripts" / "make-demo"; }

fs::path demoDb(const fs::path& dir, int year) {
    const std::string y = std::to_string(year);
    return dir / ("ARQ" + y) / ("KAVI" + y + ".FDB");
}

fs::path makeDemo(const fs::path& dir, int scale, unsigned seed, bool incompleto, Procedimentos forma) {
    const fs::path& cache = cachedDemo(scale, seed, incompleto, forma);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(cache)) {
        // overwrite_existing lets makeDemo run again over a folder that already holds an
        // installation.
        if (e.path().filename() == ".key") continue;
        fs::copy(e.path(), dir / e.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    escreveIni(dir, FormaCaminho::ComSeparador);
    return dir;
}

void escreveIni(const fs::path& dir, FormaCaminho forma) {
    std::ofstream ini(dir / "KAVI.INI", std::ios::binary | std::ios::trunc);
    // The whole text is converted to Windows-1252 lossily, so a path with characters outside that
    // code page does not throw.
    ini << cp1252::fromUtf8Lossy("[KAVI]\r\nAno=2016\r\n" + chavesLocais(dir, forma) + "DLL=" + bibliotecaCliente() +
                                 "\r\n");
}

}  // namespace kavi::test
