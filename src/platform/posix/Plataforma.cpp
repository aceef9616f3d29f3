#include "platform/Plataforma.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

namespace kavi::plataforma {

const char* separadorPasta() { return "/"; }

std::optional<std::string> variavel(const std::string& nome) {
    const char* v = std::getenv(nome.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

std::optional<std::filesystem::path> pastaExecutavel() {
    std::error_code ec;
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
    existia = fd < 0 && errno == EEXIST;
    if (fd < 0) {
        erro = std::strerror(errno);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        erro = std::strerror(errno);
        ::close(fd);
        ::unlink(caminho.c_str());
    }
    return f;
}

bool gravaNoDisco(std::FILE* f, std::string& erro) {
    if (std::fflush(f) != 0 || ::fsync(::fileno(f)) != 0) {
        erro = std::strerror(errno);
        return false;
    }
    return true;
}

bool substituiArquivo(const std::filesystem::path& novo, const std::filesystem::path& destino, std::string& erro) {
    if (std::rename(novo.c_str(), destino.c_str()) == 0) return true;
    erro = std::strerror(errno);
    return false;
}

Copia copiaSemSobrescrever(const std::filesystem::path& origem, const std::filesystem::path& destino) {
    std::error_code ec;
    if (std::filesystem::copy_file(origem, destino, std::filesystem::copy_options::none, ec)) return Copia::Feita;
    return std::filesystem::exists(destino, ec) ? Copia::JaExiste : Copia::Falhou;
}

void* carregaBiblioteca(const std::string& nome, std::string& erro) {
    void* h = ::dlopen(nome.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = ::dlerror();
        erro = e ? e : "?";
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
    locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (!loc) return s;
    const char* d = ::nl_langinfo_l(RADIXCHAR, loc);
    const char* m = ::nl_langinfo_l(THOUSEP, loc);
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
    iconv_t cd = iconv_open("UTF-8", codificacao.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);
    std::string out(tamanho + tamanho / 2 + 16, '\0');
    char* in = const_cast<char*>(dados);
    std::size_t inLeft = tamanho, used = 0;
    byteRuim = std::string::npos;
    while (inLeft > 0) {
        char* o = out.data() + used;
        std::size_t oLeft = out.size() - used;
        const std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        used = out.size() - oLeft;
        if (r != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        byteRuim = static_cast<std::size_t>(in - dados);  // EILSEQ, or EINVAL for a cut sequence
        return std::string();
    }
    // Shift states end here, as the end of the text ends them.
    for (;;) {
        char* o = out.data() + used;
        std::size_t oLeft = out.size() - used;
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

}  // namespace kavi::plataforma
