// A Windows fbclient.dll for Wine that forwards to the Linux client library: a Wine
// built-in DLL (an ELF module with Windows entry points). The Windows build of the
// programs then reaches Firebird databases under Wine, the same way it does on Windows.
// Test harness only: it is never shipped.
//
// The client's object API is a set of function tables. A Windows program calls them with
// the Windows x64 convention, the Linux library implements them with the System V one,
// so every object the library hands out is wrapped in a proxy whose table holds Windows-
// convention functions (generated from the client's header by gera.py) that call the
// real object. Status objects may be the program's own (its status wrappers): a call
// gets a real status of the library, filled from the program's before and copied back
// into it after. Local Windows file names (C:\..., Z:\...) become the Unix names Wine
// gives them; names with a server ("host:path") pass as they are. Three more entry points
// serve the tests' own support under Wine: a Unix command line run from here (Windows
// programs cannot start Unix ones), and the Unix name of a Windows path.
// KAVI_PONTE_LIBFBCLIENT names another Linux client than libfbclient.so.2.
#include <firebird/Interface.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_set>

// Built with the Linux compiler, not Wine's: Wine's defines _WIN32, and the client's
// header would then describe the Windows library. caminho.c holds the Wine side.
extern "C" char* ponte_caminho_unix(const char* nome, int utf8);

#define KAVI_MS __attribute__((ms_abi))

namespace {

struct Proxy {
    void* cloopDummy[1];
    void* cloopVTable;
    void* real;
};

std::mutex mtx;
std::unordered_set<const void*>& proxies() {
    static std::unordered_set<const void*> p;
    return p;
}
Firebird::IMaster* masterReal = nullptr;
ISC_LONG (*sqlcodeReal)(const ISC_STATUS*) = nullptr;

bool ehProxy(const void* p) {
    std::lock_guard l(mtx);
    return proxies().count(p) != 0;
}

void* novoProxy(const void* real, void* tabela) {
    auto* p = new Proxy{{nullptr}, tabela, const_cast<void*>(real)};
    std::lock_guard l(mtx);
    proxies().insert(p);
    return p;
}

void soltaProxy(const void* p) {
    {
        std::lock_guard l(mtx);
        proxies().erase(p);
    }
    delete static_cast<const Proxy*>(p);
}

// KAVI_PONTE_RASTRO=1 lists every call, file name and error on standard error.
bool rastroLigado() {
    static const bool liga = std::getenv("KAVI_PONTE_RASTRO") != nullptr;
    return liga;
}

void rastro(const char* chamada) {
    if (rastroLigado()) std::fprintf(stderr, "ponte fbclient: %s\n", chamada);
}

void* realDe(const void* self) { return static_cast<const Proxy*>(self)->real; }

template <class T>
T* desembrulha(T* p, const char* onde) {
    if (!p) return nullptr;
    if (!ehProxy(p)) {
        std::fprintf(stderr, "ponte fbclient: %s recebeu um objeto do programa, que a ponte não converte\n", onde);
        std::abort();
    }
    return static_cast<T*>(realDe(p));
}

template <class T>
T* envolve(T* real);

// Calls into the program's own objects use the Windows convention.
using GetState = unsigned(KAVI_MS*)(const Firebird::IStatus*);
using GetVector = const intptr_t*(KAVI_MS*)(const Firebird::IStatus*);
using SetVector = void(KAVI_MS*)(Firebird::IStatus*, const intptr_t*);

class StatusPonte {
public:
    explicit StatusPonte(Firebird::IStatus* s) {
        if (!s) return;
        if (ehProxy(s)) {
            real_ = static_cast<Firebird::IStatus*>(realDe(s));
            return;
        }
        programa_ = s;
        real_ = masterReal->getStatus();
        auto* vt = static_cast<Firebird::IStatus::VTable*>(s->cloopVTable);
        const unsigned estado = reinterpret_cast<GetState>(vt->getState)(s);
        if (estado & Firebird::IStatus::STATE_ERRORS) real_->setErrors(reinterpret_cast<GetVector>(vt->getErrors)(s));
        if (estado & Firebird::IStatus::STATE_WARNINGS)
            real_->setWarnings(reinterpret_cast<GetVector>(vt->getWarnings)(s));
    }
    StatusPonte(const StatusPonte&) = delete;
    StatusPonte& operator=(const StatusPonte&) = delete;
    ~StatusPonte() {
        if (!programa_) return;
        auto* vt = static_cast<Firebird::IStatus::VTable*>(programa_->cloopVTable);
        const unsigned estado = real_->getState();
        if ((estado & Firebird::IStatus::STATE_ERRORS) && rastroLigado()) {
            char texto[1024];
            masterReal->getUtilInterface()->formatStatus(texto, sizeof texto, real_);
            std::fprintf(stderr, "ponte fbclient: erro: %s\n", texto);
        }
        if (estado & Firebird::IStatus::STATE_ERRORS)
            reinterpret_cast<SetVector>(vt->setErrors)(programa_, real_->getErrors());
        if (estado & Firebird::IStatus::STATE_WARNINGS)
            reinterpret_cast<SetVector>(vt->setWarnings)(programa_, real_->getWarnings());
        real_->dispose();
    }
    Firebird::IStatus* real() const { return real_; }

private:
    Firebird::IStatus* programa_ = nullptr;
    Firebird::IStatus* real_ = nullptr;
};

// Wine reaches C: through a link named "c:", and a colon reads as "host:" to the client:
// the name without links, in memory from malloc (the argument's is freed).
char* caminhoReal(char* nome_unix) {
    if (!nome_unix) return nullptr;
    std::error_code ec;
    const auto real = std::filesystem::weakly_canonical(nome_unix, ec);
    if (ec) return nome_unix;
    std::free(nome_unix);
    return ::strdup(real.string().c_str());
}

// The name is UTF-8 when the attachment's parameters say so, else in the system's code
// page, as the Windows client reads it.
bool nomeUtf8(unsigned n, const unsigned char* dpb) {
    if (!dpb || n == 0 || dpb[0] != isc_dpb_version1) return false;
    for (unsigned i = 1; i + 1 < n; i += 2 + dpb[i + 1])
        if (dpb[i] == isc_dpb_utf8_filename) return true;
    return false;
}

std::string caminhoUnix(const char* nome, unsigned n, const unsigned char* dpb) {
    if (!nome) return {};
    char* nome_unix = caminhoReal(ponte_caminho_unix(nome, nomeUtf8(n, dpb)));
    std::string r = nome_unix ? nome_unix : nome;
    std::free(nome_unix);
    if (rastroLigado()) std::fprintf(stderr, "ponte fbclient: %s -> %s\n", nome, r.c_str());
    return r;
}

#include "ponte_gerada.inc"

bool carregaCliente() {
    static std::once_flag uma;
    std::call_once(uma, [] {
        const char* nome = std::getenv("KAVI_PONTE_LIBFBCLIENT");
        void* h = dlopen(nome && *nome ? nome : "libfbclient.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!h) {
            std::fprintf(stderr, "ponte fbclient: %s\n", dlerror());
            return;
        }
        auto get = reinterpret_cast<Firebird::IMaster* (*)()>(dlsym(h, "fb_get_master_interface"));
        sqlcodeReal = reinterpret_cast<ISC_LONG (*)(const ISC_STATUS*)>(dlsym(h, "isc_sqlcode"));
        if (!get) return;
        iniciaTabelas();
        masterReal = get();
    });
    return masterReal != nullptr;
}

}  // namespace

extern "C" KAVI_MS Firebird::IMaster* ponte_fb_get_master_interface() {
    return carregaCliente() ? envolve(masterReal) : nullptr;
}

extern "C" KAVI_MS ISC_LONG ponte_isc_sqlcode(const ISC_STATUS* vetor) {
    return carregaCliente() && sqlcodeReal ? sqlcodeReal(vetor) : 0;
}

// For the tests' own support under Wine: a Unix command line (the Firebird tools,
// scripts/make-demo) run from here, where Unix programs can be started, and the Unix
// name of a Windows path given in UTF-8. Results are freed with kavi_ponte_libera.
extern "C" KAVI_MS int kavi_ponte_executa(const char* comando, char** saida) {
    *saida = nullptr;
    FILE* p = ::popen(comando, "r");
    if (!p) return -1;
    std::string out;
    char buf[8192];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = ::pclose(p);
    *saida = ::strdup(out.c_str());
    return status;
}

extern "C" KAVI_MS char* kavi_ponte_caminho(const char* nome) { return caminhoReal(ponte_caminho_unix(nome, 1)); }

extern "C" KAVI_MS void kavi_ponte_libera(void* p) { std::free(p); }
