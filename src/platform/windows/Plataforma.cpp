/*
 * Implements the platform interface on Windows through the wide-character API: UTF-8 text becomes
 * UTF-16 with largo and returns with utf8, every path handed to the system goes through longo,
 * which makes it absolute and long-path ready, and system error codes become text through
 * textoErro. File replacement retries a busy target with the classic and the POSIX-semantics
 * rename; library loading checks the PE machine type before LoadLibraryW; shutdown requests come
 * through a console control handler that records the exit code and calls the stored callback.
 */
#include "platform/Plataforma.h"

#include "platform/CabecalhoPe.h"
#include "platform/windows/CaminhoLongo.h"

#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavi::plataforma {

namespace {

// The first call measures the UTF-16 length, the second fills exactly that much; an explicit
// length counts no terminator.
std::wstring largo(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

// With tamanho -1 the count includes the terminating zero, which is then dropped: L"ab" measures 3
// bytes and gives "ab".
std::string utf8(const wchar_t* w, int tamanho = -1) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, tamanho, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, tamanho, s.data(), n, nullptr, nullptr);
    if (tamanho < 0) s.pop_back();  // the terminating zero
    return s;
}

std::string textoErro(DWORD codigo) {
    wchar_t* buf = nullptr;
    // The system allocates the text and stores its pointer through buf, hence the cast; LocalFree
    // releases it.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, codigo, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::string t = n && buf ? utf8(buf, static_cast<int>(n)) : std::string();
    if (buf) LocalFree(buf);
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' ' || t.back() == '.')) t.pop_back();
    // Trailing line breaks, spaces and periods are trimmed first: "Access is denied." plus a line
    // break, with code 5, gives "Access is denied (5)".
    return t.empty() ? "erro " + std::to_string(codigo) : t + " (" + std::to_string(codigo) + ")";
}

std::wstring longo(const std::filesystem::path& p) {
    // A name already in that form stays as it is: absolute() takes it for a relative one
    // and puts the current drive before it ("Z:\?\C:\...").
    std::wstring dado = p.wstring();
    if (dado.rfind(L"\\\\?\\", 0) == 0) return dado;
    return formaLonga(std::filesystem::absolute(p).make_preferred().wstring());
}

}  // namespace

const char* separadorPasta() { return "\\"; }

std::optional<std::string> variavel(const std::string& nome) {
    const wchar_t* v = _wgetenv(largo(nome).c_str());
    if (!v) return std::nullopt;
    return utf8(v);
}

std::optional<std::filesystem::path> pastaExecutavel() {
    // 32768 is the wide API's longest path; a result filling the buffer is truncated, so nullopt.
    std::wstring nome(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, nome.data(), static_cast<DWORD>(nome.size()));
    if (n == 0 || n >= nome.size()) return std::nullopt;
    nome.resize(n);
    return std::filesystem::path(nome).parent_path();
}

std::FILE* abreArquivo(const std::filesystem::path& caminho, const char* modo) {
    const std::wstring m(modo, modo + std::strlen(modo));
    return _wfopen(longo(caminho).c_str(), m.c_str());
}

std::FILE* criaArquivoNovo(const std::filesystem::path& caminho, bool& existia, std::string& erro) {
    // _O_EXCL fails with EEXIST on an existing name; _O_NOINHERIT keeps the handle from child
    // processes.
    const int fd = _wopen(longo(caminho).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
    // existia reads the CRT's errno, while the message comes from the system's last error.
    existia = fd < 0 && errno == EEXIST;
    if (fd < 0) {
        erro = textoErro(GetLastError());
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, "wb");
    if (!f) {
        erro = std::strerror(errno);
        _close(fd);
        _wremove(longo(caminho).c_str());
    }
    return f;
}

bool gravaNoDisco(std::FILE* f, std::string& erro) {
    // _commit is the CRT's fsync: after fflush, it flushes the system's buffers for the descriptor
    // to disk.
    if (std::fflush(f) != 0 || _commit(_fileno(f)) != 0) {
        erro = std::strerror(errno);
        return false;
    }
    return true;
}

namespace {

// FILE_RENAME_INFO with the Windows 10 flags, whatever the headers' target version.
struct InfoRenomeia {
    // Same layout as FILE_RENAME_INFO, whose first member is a union of a BOOLEAN and a DWORD of
    // flags.
    DWORD flags;
    HANDLE raiz;
    DWORD tamanho;
    // The name runs on past the struct into the buffer allocated for it.
    WCHAR nome[1];
};

// The rename of POSIX semantics (Windows 10 1809 and later): it replaces a target that
// others hold open when they let it be deleted, as backup and antivirus tools do; the
// classic rename refuses that. False where the system does not have it.
bool renomeiaPosix(const std::wstring& de, const std::wstring& para) {
    HANDLE h = CreateFileW(de.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // The zero-filled WCHAR inside the struct stays after the copied name as its terminator.
    std::vector<unsigned char> buf(sizeof(InfoRenomeia) + para.size() * sizeof(WCHAR), 0);
    auto* info = reinterpret_cast<InfoRenomeia*>(buf.data());
    // 1 replaces an existing target; 2 unlinks it even while others hold it open with delete
    // sharing.
    info->flags = 0x1 | 0x2;  // FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS
    info->tamanho = static_cast<DWORD>(para.size() * sizeof(WCHAR));
    std::memcpy(info->nome, para.c_str(), info->tamanho);
    // 22 is FileRenameInfoEx's class number, so older headers compile; systems without it reject
    // the call.
    const BOOL ok = SetFileInformationByHandle(h, static_cast<FILE_INFO_BY_HANDLE_CLASS>(22 /* FileRenameInfoEx */),
                                               info, static_cast<DWORD>(buf.size()));
    CloseHandle(h);
    return ok != FALSE;
}

}  // namespace

bool substituiArquivo(const std::filesystem::path& novo, const std::filesystem::path& destino, std::string& erro) {
    const std::wstring de = longo(novo), para = longo(destino);
    DWORD codigo = 0;
    // At most 20 rounds 50 ms apart while another program holds the target; other errors end the
    // loop at once.
    for (int tentativa = 0; tentativa < 20; ++tentativa) {
        if (MoveFileExW(de.c_str(), para.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        codigo = GetLastError();
        if (codigo != ERROR_ACCESS_DENIED && codigo != ERROR_SHARING_VIOLATION && codigo != ERROR_LOCK_VIOLATION) break;
        // A failed POSIX-semantics rename leaves the reported code as MoveFileExW's.
        if (renomeiaPosix(de, para)) return true;
        Sleep(50);
    }
    erro = textoErro(codigo);
    return false;
}

Copia copiaSemSobrescrever(const std::filesystem::path& origem, const std::filesystem::path& destino) {
    // TRUE makes CopyFileW refuse an existing destino instead of overwriting it.
    if (CopyFileW(longo(origem).c_str(), longo(destino).c_str(), TRUE)) return Copia::Feita;
    const DWORD codigo = GetLastError();
    return codigo == ERROR_FILE_EXISTS || codigo == ERROR_ALREADY_EXISTS ? Copia::JaExiste : Copia::Falhou;
}

namespace {

// The file LoadLibraryW would take for a name: the name itself when it holds a folder,
// else the first one of the usual search (the program's folder first).
std::optional<std::wstring> arquivoDaBiblioteca(const std::wstring& nome) {
    // A name with a separator or drive colon is loaded as given, so it only needs to exist.
    if (nome.find_first_of(L"\\/:") != std::wstring::npos)
        return GetFileAttributesW(nome.c_str()) == INVALID_FILE_ATTRIBUTES ? std::nullopt
                                                                            : std::optional<std::wstring>(nome);
    std::wstring achado(32768, L'\0');
    const DWORD n = SearchPathW(nullptr, nome.c_str(), nullptr, static_cast<DWORD>(achado.size()), achado.data(), nullptr);
    if (n == 0 || n >= achado.size()) return std::nullopt;
    achado.resize(n);
    return achado;
}

constexpr std::uint16_t kMaquinaDoPrograma = sizeof(void*) == 8 ? kMaquinaX64 : kMaquinaX86;

}  // namespace

void* carregaBiblioteca(const std::string& nome, std::string& erro) {
    // A client library of another architecture is named as such before the system loads
    // it, where the system would only say "not a valid Win32 application".
    const std::wstring largoNome = largo(nome);
    // A library not found beforehand skips the check and LoadLibraryW decides.
    const auto arquivo = arquivoDaBiblioteca(largoNome);
    if (arquivo) {
        const auto maquina = maquinaPeArquivo(*arquivo);
        if (maquina && *maquina != kMaquinaDoPrograma) {
            erro = "o arquivo \"" + utf8(arquivo->c_str()) + "\" é uma biblioteca " + nomeMaquinaPe(*maquina) +
                   ", e este programa é " + nomeMaquinaPe(kMaquinaDoPrograma) +
                   ": ele precisa de um cliente do Firebird 3 de 64 bits (fbclient.dll de 64 bits)";
            return nullptr;
        }
    }
    // No "cannot find the DLL" box of the system: the caller reports it in its own words.
    const UINT antes = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE h = LoadLibraryW(largoNome.c_str());
    // Read before SetErrorMode, which could change the last error.
    const DWORD codigo = GetLastError();
    SetErrorMode(antes);
    // ERROR_MOD_NOT_FOUND also means a needed DLL is missing, so a library found beforehand is
    // reported as a missing dependency.
    if (!h && codigo == ERROR_MOD_NOT_FOUND)
        erro = (arquivo ? "uma biblioteca de que ela depende não foi encontrada (" : "o arquivo não foi encontrado (") +
               textoErro(codigo) + ")";
    else if (!h)
        erro = textoErro(codigo);
    return reinterpret_cast<void*>(h);
}

void* simbolo(void* biblioteca, const char* nome) {
    // GetProcAddress returns a function pointer; callers cast the void* to the signature they
    // expect.
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(biblioteca), nome));
}

void liberaBiblioteca(void* biblioteca) { FreeLibrary(static_cast<HMODULE>(biblioteca)); }

std::string bibliotecaClienteConexao() { return "gds32.DLL"; }
std::string bibliotecaClienteSonda() { return "fbclient.dll"; }

std::string nomeBaseParaCliente(const std::string& nome) {
    const auto comeca = [&](std::string_view prefixo) {
        return nome.size() >= prefixo.size() &&
               std::equal(prefixo.begin(), prefixo.end(), nome.begin(),
                          [](char p, char c) { return p == std::toupper(static_cast<unsigned char>(c)); });
    };
    // \\?\UNC\srv\base.fdb drops its 8-character prefix and becomes \\srv\base.fdb.
    if (comeca("\\\\?\\UNC\\")) return "\\\\" + nome.substr(8);
    if (comeca("\\\\?\\") && nome.size() > 6 && nome[5] == ':') return nome.substr(4);
    return nome;
}

Separadores separadoresRegionais() {
    auto le = [](LCTYPE tipo) -> char {
        wchar_t buf[8] = {};
        // The count includes the terminating zero, so 2 means one character, kept only when ASCII:
        // "," gives ','.
        const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, tipo, buf, 8);
        return n == 2 && buf[0] > 0 && buf[0] < 0x80 ? static_cast<char>(buf[0]) : 0;
    };
    return {le(LOCALE_SDECIMAL), le(LOCALE_STHOUSAND)};
}

std::tm horaLocal(std::time_t t) {
    std::tm tm{};
    localtime_s(&tm, &t);
    return tm;
}

std::optional<std::string> versaoArquivo(const std::filesystem::path& executavel) {
    const std::wstring nome = longo(executavel);
    DWORD h = 0;
    const DWORD tamanho = GetFileVersionInfoSizeW(nome.c_str(), &h);
    // A size of 0 means no version resource, or the file cannot be read.
    if (tamanho == 0) return std::nullopt;
    std::string dados(tamanho, '\0');
    if (!GetFileVersionInfoW(nome.c_str(), 0, tamanho, dados.data())) return std::nullopt;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT n = 0;
    if (!VerQueryValueW(dados.data(), L"\\", reinterpret_cast<void**>(&info), &n) || !info) return std::nullopt;
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(info->dwFileVersionLS)) + "." + std::to_string(LOWORD(info->dwFileVersionLS));
}

std::vector<std::string> argumentos(int argc, char** argv) {
    int n = 0;
    wchar_t** largos = CommandLineToArgvW(GetCommandLineW(), &n);
    // A count differing from argc keeps the ANSI argv, so indexes still match the caller's.
    if (!largos || n != argc) {
        if (largos) LocalFree(largos);
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> r;
    for (int i = 0; i < n; ++i) r.push_back(utf8(largos[i]));
    LocalFree(largos);
    return r;
}

// Only output is switched; console input keeps its code page.
void preparaTerminal() { SetConsoleOutputCP(CP_UTF8); }

namespace {

// Windows knows encodings by code page number: the names an XML declaration uses for the
// code pages it has.
std::optional<UINT> paginaDeCodigo(std::string nome) {
    // Upper case first, so "windows-1252" and "WINDOWS-1252" match.
    for (char& c : nome) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* prefixo : {"WINDOWS-", "CP", "IBM", "IBM-"}) {
        const std::size_t n = std::strlen(prefixo);
        // A prefix followed only by one to five digits: CP850 gives 850; "IBM-850" fails "IBM" on
        // its dash and matches "IBM-".
        if (nome.size() > n && nome.compare(0, n, prefixo) == 0 &&
            nome.find_first_not_of("0123456789", n) == std::string::npos && nome.size() - n <= 5) {
            const unsigned long cp = std::stoul(nome.substr(n));
            // An invalid number gives nullopt without trying the table.
            if (IsValidCodePage(static_cast<UINT>(cp))) return static_cast<UINT>(cp);
            return std::nullopt;
        }
    }
    struct Nome { const char* nome; UINT cp; };
    static const Nome tabela[] = {
        {"ISO-8859-1", 28591}, {"ISO-8859-2", 28592}, {"ISO-8859-3", 28593}, {"ISO-8859-4", 28594},
        {"ISO-8859-5", 28595}, {"ISO-8859-6", 28596}, {"ISO-8859-7", 28597}, {"ISO-8859-8", 28598},
        {"ISO-8859-9", 28599}, {"ISO-8859-13", 28603}, {"ISO-8859-15", 28605}, {"LATIN1", 28591},
        {"LATIN-9", 28605}, {"US-ASCII", 20127}, {"ASCII", 20127}, {"KOI8-R", 20866}, {"KOI8-U", 21866},
        {"SHIFT_JIS", 932}, {"SHIFT-JIS", 932}, {"SJIS", 932}, {"GB2312", 936}, {"GBK", 936},
        {"BIG5", 950}, {"EUC-KR", 949}, {"EUC-JP", 20932}, {"MACINTOSH", 10000},
    };
    for (const Nome& n : tabela)
        if (nome == n.nome) return IsValidCodePage(n.cp) ? std::optional<UINT>(n.cp) : std::nullopt;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> paraUtf8(const std::string& codificacao, const char* dados, std::size_t tamanho,
                                    std::size_t& byteRuim) {
    const auto cp = paginaDeCodigo(codificacao);
    if (!cp) return std::nullopt;
    byteRuim = std::string::npos;
    // The windows-125x pages leave a few bytes undefined; Windows maps them to C1 controls
    // where other converters refuse them.
    const bool paginaWindows = *cp >= 1250 && *cp <= 1258;
    std::wstring largoTexto;
    largoTexto.reserve(tamanho);
    wchar_t w[4];
    for (std::size_t i = 0; i < tamanho;) {
        // One character per step: two bytes when the first is a lead byte of a double-byte page
        // and a second exists, else one.
        const std::size_t n = (i + 1 < tamanho && IsDBCSLeadByteEx(*cp, static_cast<BYTE>(dados[i]))) ? 2 : 1;
        // MB_ERR_INVALID_CHARS fails on an undefined byte instead of inserting a default
        // character.
        const int k = MultiByteToWideChar(*cp, MB_ERR_INVALID_CHARS, dados + i, static_cast<int>(n), w, 4);
        if (k <= 0 || (paginaWindows && w[0] >= 0x80 && w[0] <= 0x9F)) {
            // The offset of the character's first byte; the empty string with byteRuim set is the
            // bad-input result.
            byteRuim = i;
            return std::string();
        }
        largoTexto.append(w, static_cast<std::size_t>(k));
        i += n;
    }
    return utf8(largoTexto.data(), static_cast<int>(largoTexto.size()));
}

bool ehTerminal(std::FILE* f) { return _isatty(_fileno(f)) != 0; }

namespace {

OVERLAPPED byteTrava() {
    OVERLAPPED ov{};
    // The offset splits into the 32-bit halves LockFileEx takes; kByte fits the low one, so
    // OffsetHigh is 0.
    ov.Offset = static_cast<DWORD>(TravaArquivo::kByte & 0xFFFFFFFFu);
    ov.OffsetHigh = static_cast<DWORD>(TravaArquivo::kByte >> 32);
    return ov;
}

}  // namespace

// The file is shared for reading and writing, so other stations can open it to read who
// holds it; the byte-range lock, which the file server enforces, is what excludes them.
// Not shared for deletion: nobody removes or renames the file under a holder.
std::unique_ptr<TravaArquivo> TravaArquivo::obtem(const std::filesystem::path& caminho, Estado& estado, std::string& erro) {
    // OPEN_ALWAYS creates a missing file and opens an existing one.
    HANDLE h = CreateFileW(longo(caminho).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        estado = Estado::Falhou;
        erro = textoErro(GetLastError());
        return nullptr;
    }
    OVERLAPPED ov = byteTrava();
    // One byte at kByte, exclusive, failing at once instead of waiting.
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov)) {
        estado = Estado::Obtida;
        // The lock lasts as long as the handle kept in alca_ stays open.
        return std::unique_ptr<TravaArquivo>(new TravaArquivo(reinterpret_cast<std::intptr_t>(h)));
    }
    const DWORD codigo = GetLastError();
    CloseHandle(h);
    // ERROR_LOCK_VIOLATION means another handle holds the byte; any other code is Falhou.
    estado = codigo == ERROR_LOCK_VIOLATION ? Estado::Ocupada : Estado::Falhou;
    erro = textoErro(codigo);
    return nullptr;
}

TravaArquivo::~TravaArquivo() { CloseHandle(reinterpret_cast<HANDLE>(alca_)); }

bool TravaArquivo::escreve(const std::string& texto, std::string& erro) {
    HANDLE h = reinterpret_cast<HANDLE>(alca_);
    LARGE_INTEGER zero{};
    DWORD escrito = 0;
    // Moving to the start and setting the end there empties the file before the text is written at
    // offset 0.
    if (!SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) || !SetEndOfFile(h) ||
        !WriteFile(h, texto.data(), static_cast<DWORD>(texto.size()), &escrito, nullptr) || escrito != texto.size() ||
        !FlushFileBuffers(h)) {
        erro = textoErro(GetLastError());
        return false;
    }
    return true;
}

SituacaoTrava testaTrava(const std::filesystem::path& caminho, std::string& erro) {
    // Full sharing so the file opens while a holder has it; OPEN_EXISTING never creates it.
    HANDLE h = CreateFileW(longo(caminho).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD codigo = GetLastError();
        // A missing file is Livre; a missing folder gives ERROR_PATH_NOT_FOUND and so Falhou.
        if (codigo == ERROR_FILE_NOT_FOUND) return SituacaoTrava::Livre;
        erro = textoErro(codigo);
        return SituacaoTrava::Falhou;
    }
    // Windows has no test without taking: a shared lock for an instant, which a run that
    // meets it retries past.
    OVERLAPPED ov = byteTrava();
    SituacaoTrava r = SituacaoTrava::Livre;
    // Without LOCKFILE_EXCLUSIVE_LOCK this is a shared lock, which any exclusive lock on the byte
    // refuses.
    if (LockFileEx(h, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov)) {
        OVERLAPPED ov2 = byteTrava();
        // UnlockFileEx must name the same range, hence a fresh OVERLAPPED for the same byte.
        UnlockFileEx(h, 0, 1, 0, &ov2);
    } else {
        const DWORD codigo = GetLastError();
        if (codigo == ERROR_LOCK_VIOLATION) {
            r = SituacaoTrava::Travada;
        } else {
            erro = textoErro(codigo);
            r = SituacaoTrava::Falhou;
        }
    }
    CloseHandle(h);
    return r;
}

std::string usuarioSistema() {
    wchar_t nome[257] = {};
    DWORD n = 257;
    if (GetUserNameW(nome, &n)) return utf8(nome);
    return variavel("USERNAME").value_or("");
}

std::string nomeEstacao() {
    wchar_t nome[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
    if (GetComputerNameW(nome, &n)) return utf8(nome);
    return variavel("COMPUTERNAME").value_or("");
}

long processoAtual() { return static_cast<long>(GetCurrentProcessId()); }

}  // namespace kavi::plataforma

namespace kavi::plataforma {

namespace {
// Where absolute fails, the path as given still goes to weakly_canonical; backslashes put both
// sides in one form.
std::wstring formaCanonica(const std::filesystem::path& p) {
    std::error_code ec;
    auto absoluto = std::filesystem::absolute(p, ec);
    if (ec) absoluto = p;
    auto c = std::filesystem::weakly_canonical(absoluto, ec);
    if (ec) c = absoluto.lexically_normal();
    return c.make_preferred().wstring();
}
}  // namespace

bool mesmoArquivo(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    // NTFS and the shares compare names without letter case.
    const std::wstring ca = formaCanonica(a), cb = formaCanonica(b);
    // Ordinal upper-casing without locale rules: C:\Dados\a.xml and c:\dados\A.XML match.
    return CompareStringOrdinal(ca.c_str(), static_cast<int>(ca.size()), cb.c_str(), static_cast<int>(cb.size()),
                                TRUE) == CSTR_EQUAL;
}

namespace {

// A function-local static hands the callback to the handler, which receives no user data.
std::function<void(int)>& avisoConsole() {
    static std::function<void(int)> a;
    return a;
}

// The system runs this handler on a thread of its own, so aviso runs there.
BOOL WINAPI trataConsole(DWORD evento) {
    const bool interrompe = evento == CTRL_C_EVENT || evento == CTRL_BREAK_EVENT;
    // Ctrl+C and Ctrl+Break give 130; close, logoff and shutdown give 143.
    pedeEncerramento(interrompe ? kSaidaInterrompido : kSaidaTerminado);
    if (avisoConsole()) avisoConsole()(pedidoEncerramento());
    // Closing the console, logoff and shutdown end the process as soon as this returns:
    // it waits instead, and the program ends itself at its next step (ExitProcess stops
    // this thread too), within the time the system grants.
    if (!interrompe) Sleep(INFINITE);
    // TRUE tells the system the event is handled, so Ctrl+C does not end the process.
    return TRUE;
}

}  // namespace

void recebePedidosEncerramento(std::function<void(int)> aviso) {
    avisoConsole() = std::move(aviso);
    // The callback is stored before the handler is installed, so an immediate event finds it.
    SetConsoleCtrlHandler(trataConsole, TRUE);
}

}  // namespace kavi::plataforma
