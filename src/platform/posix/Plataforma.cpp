/*
 * Implements the platform interface for POSIX systems with direct system calls: paths pass through
 * as bytes, libraries load with dlopen, and text converts with iconv. Shutdown signals are blocked
 * before other threads exist and taken by one detached sigwait thread that records the exit code
 * through pedeEncerramento. The file lock is a write lock on the byte at TravaArquivo::kByte,
 * taken with open-file-description locks where the file system has them; testaTrava queries that
 * same byte with the matching command.
 */
#include "platform/Plataforma.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <pthread.h>
#include <signal.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

namespace kavi::plataforma {

const char* separadorPasta() { return "/"; }

std::optional<std::string> variavel(const std::string& nome) {
    const char* v = std::getenv(nome.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

std::optional<std::filesystem::path> pastaExecutavel() {
    std::error_code ec;
    // Linux keeps a link to the running executable at /proc/self/exe; where it cannot be read, the
    // result is nullopt.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return exe.parent_path();
}

std::FILE* abreArquivo(const std::filesystem::path& caminho, const char* modo) {
    return std::fopen(caminho.c_str(), modo);
}

std::FILE* criaArquivoNovo(const std::filesystem::path& caminho, bool& existia, std::string& erro) {
    // O_EXCL keeps the usual permissions (umask), unlike mkstemp's 0600.
    const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // errno is read before strerror or close could change it.
    existia = fd < 0 && errno == EEXIST;
    if (fd < 0) {
        erro = std::strerror(errno);
        return nullptr;
    }
    // When fdopen fails, the descriptor is closed and the new file unlinked, so the call leaves
    // nothing behind.
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        erro = std::strerror(errno);
        ::close(fd);
        ::unlink(caminho.c_str());
    }
    return f;
}

bool gravaNoDisco(std::FILE* f, std::string& erro) {
    // fflush hands the stream's buffer to the kernel; fsync then waits until it reaches the
    // device.
    if (std::fflush(f) != 0 || ::fsync(::fileno(f)) != 0) {
        erro = std::strerror(errno);
        return false;
    }
    return true;
}

bool substituiArquivo(const std::filesystem::path& novo, const std::filesystem::path& destino, std::string& erro) {
    // rename replaces an existing destino atomically within one file system, which gives the
    // old-or-new guarantee.
    if (std::rename(novo.c_str(), destino.c_str()) == 0) return true;
    erro = std::strerror(errno);
    return false;
}

Copia copiaSemSobrescrever(const std::filesystem::path& origem, const std::filesystem::path& destino) {
    std::error_code ec;
    // copy_options::none fails instead of overwriting, and an existing destino then tells JaExiste
    // from Falhou.
    if (std::filesystem::copy_file(origem, destino, std::filesystem::copy_options::none, ec)) return Copia::Feita;
    return std::filesystem::exists(destino, ec) ? Copia::JaExiste : Copia::Falhou;
}

void* carregaBiblioteca(const std::string& nome, std::string& erro) {
    // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than at its first
    // call.
    void* h = ::dlopen(nome.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = ::dlerror();
        const std::string t = e ? e : "?";
        // The loader's words for the causes a person can act on, then its own text.
        if (t.find("No such file or directory") != std::string::npos)
            erro = "o arquivo não foi encontrado (" + t + ")";
        else if (t.find("wrong ELF class: ELFCLASS32") != std::string::npos && sizeof(void*) == 8)
            erro = "a biblioteca é de 32 bits e este programa é de 64 bits: ele precisa de um cliente do Firebird 3 de "
                   "64 bits (" + t + ")";
        else
            erro = t;
    }
    return h;
}

void* simbolo(void* biblioteca, const char* nome) { return ::dlsym(biblioteca, nome); }

void liberaBiblioteca(void* biblioteca) { ::dlclose(biblioteca); }

std::string bibliotecaClienteConexao() { return "libfbclient.so.2"; }
std::string bibliotecaClienteSonda() { return "libfbclient.so.2"; }

std::string nomeBaseParaCliente(const std::string& nome) { return nome; }

Separadores separadoresRegionais() {
    // A locale object of the environment's settings, read without changing the program's own.
    Separadores s;
    // The empty name takes the environment's locale, filling only the numeric category; the
    // program's global locale is untouched.
    locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (!loc) return s;
    const char* d = ::nl_langinfo_l(RADIXCHAR, loc);
    const char* m = ::nl_langinfo_l(THOUSEP, loc);
    // Only a lone ASCII byte counts: "," gives ','; an empty or multibyte UTF-8 separator gives 0.
    auto umByte = [](const char* t) -> char {
        return (t && t[0] && !t[1] && static_cast<unsigned char>(t[0]) < 0x80) ? t[0] : 0;
    };
    s.decimal = umByte(d);
    s.milhar = umByte(m);
    ::freelocale(loc);
    return s;
}

std::tm horaLocal(std::time_t t) {
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return tm;
}

std::optional<std::string> versaoArquivo(const std::filesystem::path&) { return std::nullopt; }

std::vector<std::string> argumentos(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void preparaTerminal() {}

std::optional<std::string> paraUtf8(const std::string& codificacao, const char* dados, std::size_t tamanho,
                                    std::size_t& byteRuim) {
    // iconv_open answers (iconv_t)-1 for an encoding it does not know, which is the nullopt case.
    iconv_t cd = iconv_open("UTF-8", codificacao.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);
    // Starts with one and a half times the input plus 16 bytes, doubled on E2BIG; 100 input bytes
    // start with 166.
    std::string out(tamanho + tamanho / 2 + 16, '\0');
    char* in = const_cast<char*>(dados);
    std::size_t inLeft = tamanho, used = 0;
    byteRuim = std::string::npos;
    while (inLeft > 0) {
        char* o = out.data() + used;
        std::size_t oLeft = out.size() - used;
        const std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        // used comes from oLeft so it stays right after a resize moves the buffer.
        used = out.size() - oLeft;
        if (r != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // in stopped at the first byte iconv could not convert; an empty string with byteRuim set
        // is the bad-input result.
        byteRuim = static_cast<std::size_t>(in - dados);  // EILSEQ, or EINVAL for a cut sequence
        return std::string();
    }
    // Shift states end here, as the end of the text ends them.
    for (;;) {
        char* o = out.data() + used;
        std::size_t oLeft = out.size() - used;
        // Null input makes iconv write what returns a stateful encoding to its initial state.
        if (iconv(cd, nullptr, nullptr, &o, &oLeft) != static_cast<std::size_t>(-1)) {
            used = out.size() - oLeft;
            break;
        }
        if (errno != E2BIG) break;
        out.resize(out.size() * 2);
    }
    out.resize(used);
    return out;
}

bool ehTerminal(std::FILE* f) { return ::isatty(::fileno(f)) != 0; }

namespace {
// The path with its links resolved as far as it exists; written out where it cannot be.
std::filesystem::path formaCanonica(const std::filesystem::path& p) {
    std::error_code ec;
    const auto absoluto = std::filesystem::absolute(p, ec);
    if (ec) return p.lexically_normal();
    // weakly_canonical resolves links in the existing part of the path and normalizes the rest, so
    // a file not yet created still compares by its folder's real place.
    auto c = std::filesystem::weakly_canonical(absoluto, ec);
    return ec ? absoluto.lexically_normal() : c;
}
}  // namespace

bool mesmoArquivo(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    // equivalent is false with an error when either path is missing; then the canonical names
    // decide, letter case counting.
    if (std::filesystem::equivalent(a, b, ec)) return true;
    return formaCanonica(a) == formaCanonica(b);
}

void recebePedidosEncerramento(std::function<void(int)> aviso) {
    // Blocked here, the signals stay blocked in every thread started afterwards (Qt's,
    // the Firebird client's, whose own handler would shut its attachments down and leave
    // the process running), and one thread takes them with sigwait: the program ends at
    // a point of its own choosing, with nothing half done.
    sigset_t sinais;
    sigemptyset(&sinais);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&sinais, s);
    // The mask is inherited by threads created later, hence the call before any other thread
    // starts.
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    std::thread([sinais, aviso = std::move(aviso)] {
        for (;;) {
            int s = 0;
            // sigwait returns an error number rather than setting errno; on failure the thread
            // waits again.
            if (sigwait(&sinais, &s) != 0) continue;
            const int codigo = s == SIGINT ? kSaidaInterrompido : s == SIGHUP ? kSaidaDesligado : kSaidaTerminado;
            pedeEncerramento(codigo);
            // aviso gets the first recorded code: SIGINT after SIGTERM still reports 143, and
            // aviso runs once per signal.
            if (aviso) aviso(pedidoEncerramento());
        }
    }).detach();
}

namespace {

struct flock byteTrava(short tipo) {
    struct flock fl{};
    fl.l_type = tipo;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(TravaArquivo::kByte);
    fl.l_len = 1;
    return fl;
}

// Open-file-description locks first: they belong to this open file only, so no other
// open and close of the file by the process can drop them. A file system that refuses
// them gets the classic per-process POSIX lock, which NFS and SMB clients pass to the
// server as well.
int travaFcntl(int fd, int ofd, int classico, struct flock& fl) {
    // A failed fcntl may alter fl, so the original request is restored for the retry.
    const struct flock pedido = fl;
    if (::fcntl(fd, ofd, &fl) == 0) return 0;
    // EINVAL is the refusal of OFD commands; other errors, a held lock among them, return with
    // errno intact.
    if (errno != EINVAL) return -1;
    fl = pedido;
    return ::fcntl(fd, classico, &fl);
}

}  // namespace

std::unique_ptr<TravaArquivo> TravaArquivo::obtem(const std::filesystem::path& caminho, Estado& estado, std::string& erro) {
    // A write lock needs the file open for writing, and escreve writes through this descriptor.
    const int fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        estado = Estado::Falhou;
        erro = std::strerror(errno);
        return nullptr;
    }
    struct flock fl = byteTrava(F_WRLCK);
    if (travaFcntl(fd, F_OFD_SETLK, F_SETLK, fl) == 0) {
        estado = Estado::Obtida;
        return std::unique_ptr<TravaArquivo>(new TravaArquivo(fd));
    }
    const int e = errno;
    ::close(fd);
    // POSIX allows EAGAIN or EACCES for a lock held elsewhere, so both mean Ocupada.
    estado = e == EAGAIN || e == EACCES ? Estado::Ocupada : Estado::Falhou;
    erro = std::strerror(e);
    return nullptr;
}

TravaArquivo::~TravaArquivo() { ::close(static_cast<int>(alca_)); }

bool TravaArquivo::escreve(const std::string& texto, std::string& erro) {
    const int fd = static_cast<int>(alca_);
    // Truncating first leaves no tail of a longer previous text.
    if (::ftruncate(fd, 0) != 0) {
        erro = std::strerror(errno);
        return false;
    }
    for (std::size_t feito = 0; feito < texto.size();) {
        // pwrite at an explicit offset starts at 0 whatever the descriptor's position; short
        // writes continue and EINTR retries.
        const ssize_t n = ::pwrite(fd, texto.data() + feito, texto.size() - feito, static_cast<off_t>(feito));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            erro = std::strerror(errno);
            return false;
        }
        feito += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        erro = std::strerror(errno);
        return false;
    }
    return true;
}

SituacaoTrava testaTrava(const std::filesystem::path& caminho, std::string& erro) {
    // Read-only and without O_CREAT: the test neither creates the file nor needs write permission.
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return SituacaoTrava::Livre;
        erro = std::strerror(errno);
        return SituacaoTrava::Falhou;
    }
    struct flock fl = byteTrava(F_WRLCK);
    // GETLK takes nothing; it rewrites fl with a conflicting lock, or sets l_type to F_UNLCK when
    // there is none.
    const int r = travaFcntl(fd, F_OFD_GETLK, F_GETLK, fl);
    const int e = errno;
    ::close(fd);
    if (r != 0) {
        erro = std::strerror(e);
        return SituacaoTrava::Falhou;
    }
    return fl.l_type == F_UNLCK ? SituacaoTrava::Livre : SituacaoTrava::Travada;
}

std::string usuarioSistema() {
    passwd pw{};
    passwd* r = nullptr;
    std::string buf(4096, '\0');
    // Without a password entry the USER variable is used, and empty text when that is unset too.
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &r) == 0 && r && r->pw_name) return r->pw_name;
    const char* v = std::getenv("USER");
    return v ? v : "";
}

std::string nomeEstacao() {
    char buf[256] = {};
    // One byte is kept back so a truncated name still ends at a zero of the cleared buffer.
    if (::gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

long processoAtual() { return static_cast<long>(::getpid()); }

}  // namespace kavi::plataforma
