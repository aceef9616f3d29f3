/*
 * Runs Unix commands and turns Windows paths into Unix names through three functions exported by
 * the library that `KAVI_PONTE_DLL` names. `ponte()` loads that library and resolves the functions
 * on first use, then keeps them in a function-local static. `executaUnix` and `caminhoUnix` each
 * hand every buffer the library returns back to its release function. `TravaArquivo` holds an
 * exclusive lock on one byte of a file from construction until destruction.
 */
#include "support/Unix.h"

#include <windows.h>

#include <cstdlib>
#include <stdexcept>

namespace kavi::test {

namespace {

// The bridge KAVI_PONTE_DLL names (the stub Windows finds; Wine loads the built-in).
struct Ponte {
    // Returns the command's status and sets its out-parameter to an output buffer; a status of -1
    // means the command could not start.
    int (*executa)(const char*, char**) = nullptr;
    char* (*caminho)(const char*) = nullptr;
    void (*libera)(void*) = nullptr;
};

const Ponte& ponte() {
    // The lambda runs on the first call. If it throws, the static stays uninitialised, so the next
    // call to `ponte()` tries the load again.
    static const Ponte p = [] {
        const char* dll = std::getenv("KAVI_PONTE_DLL");
        // An empty value is treated the same as an unset variable.
        if (!dll || !*dll) throw std::runtime_error("KAVI_PONTE_DLL does not name the Firebird client bridge");
        HMODULE h = ::LoadLibraryA(dll);
        if (!h) throw std::runtime_error(std::string("cannot load the Firebird client bridge ") + dll);
        const auto simbolo = [h](const char* nome) { return reinterpret_cast<void*>(::GetProcAddress(h, nome)); };
        Ponte r;
        r.executa = reinterpret_cast<decltype(r.executa)>(simbolo("kavi_ponte_executa"));
        r.caminho = reinterpret_cast<decltype(r.caminho)>(simbolo("kavi_ponte_caminho"));
        r.libera = reinterpret_cast<decltype(r.libera)>(simbolo("kavi_ponte_libera"));
        // All three symbols are required. The module handle is never freed, so the function
        // pointers stay valid for the life of the process.
        if (!r.executa || !r.caminho || !r.libera) throw std::runtime_error(std::string("not the test bridge: ") + dll);
        return r;
    }();
    return p;
}

}  // namespace

std::string executaUnix(const std::string& comando, int& status) {
    char* saida = nullptr;
    status = ponte().executa(comando.c_str(), &saida);
    std::string r = saida ? saida : "";
    // The buffer is released before the status check, so it is handed back even when the command
    // failed to start.
    ponte().libera(saida);
    if (status == -1) throw std::runtime_error("could not start: " + comando);
    return r;
}

std::string caminhoUnix(const std::filesystem::path& p) {
    // The path is made absolute first. Its UTF-8 bytes are then copied into a plain `std::string`
    // because `u8string` holds `char8_t`.
    const std::u8string u8 = std::filesystem::absolute(p).u8string();
    const std::string s(u8.begin(), u8.end());
    char* u = ponte().caminho(s.c_str());
    // A null result means the library has no Unix name for this path.
    if (!u) throw std::runtime_error("no Unix name for " + s);
    std::string r = u;
    ponte().libera(u);
    return r;
}

// Unlike `ponte()`, this does not throw when the variable is unset; it returns an empty name
// instead.
std::string bibliotecaCliente() {
    const char* dll = std::getenv("KAVI_PONTE_DLL");
    return dll ? dll : "";
}

TravaArquivo::TravaArquivo(const std::filesystem::path& p) {
    // `OPEN_ALWAYS` creates the file if it is missing. The share flags let other processes open
    // it, so only the lock below excludes them.
    HANDLE h = ::CreateFileW(p.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED o{};
    // Without `LOCKFILE_FAIL_IMMEDIATELY` this call waits until byte 0 is free. The zeroed
    // `OVERLAPPED` sets the lock offset to 0.
    if (h != INVALID_HANDLE_VALUE && !::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &o)) {
        ::CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
    // A failed open and a failed lock end in the same exception, and no handle is left open in
    // either case.
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot lock " + p.string());
    h_ = h;
}

TravaArquivo::~TravaArquivo() {
    // The range unlocked (offset 0, length 1) must match the range that was locked.
    OVERLAPPED o{};
    ::UnlockFileEx(h_, 0, 1, 0, &o);
    ::CloseHandle(h_);
}

}  // namespace kavi::test
