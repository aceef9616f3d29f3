#include "support/Sistema.h"

// winsock2 before windows.h, which would bring the old winsock.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <string>
#include <stdexcept>

#include "platform/Plataforma.h"
#include "support/Processo.h"
#include "support/TempDir.h"
#include "support/Unix.h"

namespace kavi::test {

namespace fs = std::filesystem;

namespace {

std::wstring largo(const std::string& utf8) { return plataforma::caminho(utf8).wstring(); }

// One argument as the MinGW and Microsoft C runtimes split the command line back:
// quotes around it, backslashes doubled only before a quote.
std::wstring argumento(const std::wstring& a) {
    if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) return a;
    std::wstring r = L"\"";
    for (auto i = a.begin();; ++i) {
        std::size_t barras = 0;
        while (i != a.end() && *i == L'\\') ++i, ++barras;
        if (i == a.end()) {
            r.append(barras * 2, L'\\');
            break;
        }
        if (*i == L'"')
            r.append(barras * 2 + 1, L'\\');
        else
            r.append(barras, L'\\');
        r += *i;
    }
    return r + L"\"";
}

// The environment block of a child: the test's own, with `ambiente` set over it. Names
// compare without case, as Windows does; the block is sorted, as Windows expects.
std::wstring blocoAmbiente(const Variaveis& ambiente) {
    const auto menor = [](const std::wstring& a, const std::wstring& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
            return std::towupper(x) < std::towupper(y);
        });
    };
    std::map<std::wstring, std::wstring, decltype(menor)> vars(menor);
    if (wchar_t* atual = ::GetEnvironmentStringsW()) {
        for (const wchar_t* v = atual; *v; v += std::wcslen(v) + 1) {
            const std::wstring s = v;
            const auto igual = s.find(L'=', 1);  // "=C:=C:\..." entries begin with '='
            if (igual != std::wstring::npos) vars[s.substr(0, igual)] = s.substr(igual + 1);
        }
        ::FreeEnvironmentStringsW(atual);
    }
    for (const auto& [nome, valor] : ambiente) vars[largo(nome)] = largo(valor);
    std::wstring bloco;
    for (const auto& [nome, valor] : vars) bloco += nome + L"=" + valor + L'\0';
    return bloco + L'\0';
}

HANDLE arquivoHerdado(const fs::path& p, bool escrita) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE h = ::CreateFileW(p.wstring().c_str(), escrita ? GENERIC_WRITE : GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, escrita ? CREATE_ALWAYS : OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + plataforma::texto(p));
    return h;
}

}  // namespace

fs::path programa(const std::string& nome) {
    const auto pasta = plataforma::pastaExecutavel();
    if (!pasta) throw std::runtime_error("the test program's folder is unknown");
    return *pasta / (nome + ".exe");
}

namespace {

// Starts `prog` with its standard handles; the caller closes the handles it gave. On failure
// hProcess is null and `falha` holds the system's error code. Under Wine a start now and then
// fails once while another process is starting or ending, so a failed start is tried again.
PROCESS_INFORMATION inicia(const fs::path& prog, const std::vector<std::string>& argumentos, const Variaveis& ambiente,
                           HANDLE entrada, HANDLE saida, HANDLE erro, DWORD& falha) {
    std::wstring linha = argumento(prog.wstring());
    for (const auto& a : argumentos) linha += L" " + argumento(largo(a));
    std::wstring bloco = blocoAmbiente(ambiente);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = entrada;
    si.hStdOutput = saida;
    si.hStdError = erro;
    PROCESS_INFORMATION pi{};
    falha = 0;
    for (int tentativa = 0; tentativa < 4; ++tentativa) {
        if (tentativa > 0) ::Sleep(250 * tentativa);
        if (::CreateProcessW(prog.wstring().c_str(), linha.data(), nullptr, nullptr, TRUE,
                             CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, bloco.data(), nullptr, &si, &pi))
            return pi;
        falha = ::GetLastError();
        pi = {};
        // A missing or unloadable program will not start on a second try either.
        if (falha == ERROR_FILE_NOT_FOUND || falha == ERROR_PATH_NOT_FOUND || falha == ERROR_BAD_EXE_FORMAT) break;
    }
    return pi;
}

std::runtime_error naoIniciou(const fs::path& prog, DWORD falha) {
    return std::runtime_error("could not start " + plataforma::texto(prog) + " (Windows error " +
                              std::to_string(falha) + ")");
}

}  // namespace

Execucao executa(const fs::path& prog, const std::vector<std::string>& argumentos, const Variaveis& ambiente,
                 Saidas saidas) {
    const TempDir t;
    HANDLE entrada = arquivoHerdado(L"NUL", false);
    HANDLE saida = arquivoHerdado(t / "saida", true);
    HANDLE erro = saidas == Saidas::Juntas ? saida : arquivoHerdado(t / "erro", true);
    DWORD falha = 0;
    const PROCESS_INFORMATION pi = inicia(prog, argumentos, ambiente, entrada, saida, erro, falha);
    Execucao e;
    if (pi.hProcess) {
        ::WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD codigo = 0;
        if (::GetExitCodeProcess(pi.hProcess, &codigo)) e.codigo = static_cast<int>(codigo);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
    ::CloseHandle(entrada);
    ::CloseHandle(saida);
    if (erro != saida) ::CloseHandle(erro);
    if (!pi.hProcess) throw naoIniciou(prog, falha);
    e.saida = leArquivo(t / "saida");
    if (saidas == Saidas::Separadas) e.erro = leArquivo(t / "erro");
    return e;
}

int portaLivre() {
    static const bool iniciado = [] {
        WSADATA d;
        return ::WSAStartup(MAKEWORD(2, 2), &d) == 0;
    }();
    if (!iniciado) return 0;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    int n = sizeof a;
    const bool ok = s != INVALID_SOCKET && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0;
    if (s != INVALID_SOCKET) ::closesocket(s);
    return ok ? ntohs(a.sin_port) : 0;
}

fs::path pastaTemporariaBase() {
    const fs::path p = plataforma::caminho("C:\\Prefeitura de São João\\KAVI 8\\testes");
    fs::create_directories(p);
    return p;
}

std::string chavesLocais(const fs::path& dados, FormaCaminho forma) {
    std::string p = plataforma::texto(fs::absolute(dados).make_preferred());
    if (forma == FormaCaminho::Longo && p.rfind("\\\\", 0) != 0) p = "\\\\?\\" + p;
    if (forma != FormaCaminho::SemSeparador) p += "\\";
    return "Caminho_Base_Dados=" + p + "\r\n";
}

NomesBiblioteca nomesBiblioteca() {
    // The bridge stands in for fbclient.dll (found through WINEDLLPATH), not for gds32.dll,
    // the program's default for its connections.
    return {"fbclient.dll", bibliotecaCliente(), "naoexiste_fb.dll", "kernel32.dll", false};
}

void defineVariavel(const std::string& nome, const std::optional<std::string>& valor) {
    // Through the C runtime, whose copy getenv reads; an empty value removes the variable.
    ::_wputenv_s(largo(nome).c_str(), valor ? largo(*valor).c_str() : L"");
}

std::optional<std::string> semLocalesPosix() {
    return "o Windows não tem locales POSIX (LC_ALL, LOCPATH): as configurações regionais do Windows têm testes "
           "próprios (platform.regional.*)";
}

// A killed process ends with this code, which no program of ours uses.
constexpr DWORD kMorto = 0xC000013A;

std::optional<std::string> Processo::semCopia() {
    return "o Windows não copia um processo em execução (fork): a outra estação é um segundo "
           "kavi-siope-gerar.exe (Estacoes.*, windows.estacoes)";
}

std::optional<std::string> Processo::semFimImediato() {
    return "sob o Wine, um processo encerrado (TerminateProcess) é dado por terminado antes que o processo Unix "
           "solte as travas dos arquivos: windows.estacoes encerra o processo Unix (kill -9) e cobre este caso";
}

Processo Processo::copia(const std::function<void()>&) { throw std::logic_error(*semCopia()); }

Processo Processo::executa(const fs::path& prog, const std::vector<std::string>& argumentos, const fs::path& saida,
                           const std::vector<std::string>& ambiente) {
    Variaveis vars;
    for (const std::string& v : ambiente) {
        const auto igual = v.find('=');
        vars.emplace_back(v.substr(0, igual), igual == std::string::npos ? "" : v.substr(igual + 1));
    }
    HANDLE entrada = arquivoHerdado(L"NUL", false);
    HANDLE s = arquivoHerdado(saida, true);
    DWORD falha = 0;
    const PROCESS_INFORMATION pi = inicia(prog, argumentos, vars, entrada, s, s, falha);
    ::CloseHandle(entrada);
    ::CloseHandle(s);
    if (!pi.hProcess) throw naoIniciou(prog, falha);
    ::CloseHandle(pi.hThread);
    return Processo(static_cast<long>(pi.dwProcessId), pi.hProcess);
}

Processo::~Processo() {
    if (h_) mata();
}

int Processo::espera() {
    if (!h_) return -1;
    ::WaitForSingleObject(h_, INFINITE);
    DWORD codigo = kMorto;
    ::GetExitCodeProcess(h_, &codigo);
    ::CloseHandle(h_);
    h_ = nullptr;
    id_ = -1;
    return codigo == kMorto ? -1 : static_cast<int>(codigo);
}

void Processo::mata() {
    if (!h_) return;
    ::TerminateProcess(h_, kMorto);
    espera();
}

}  // namespace kavi::test
