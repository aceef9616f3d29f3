// Windows only: the form a path takes for the wide file functions, by length and kind. A
// long path on a share (\\SERVIDOR\...) needs \\?\UNC\, not \\?\ before its own "\\".
#include <gtest/gtest.h>

#include <string>

#include "platform/windows/CaminhoLongo.h"

namespace {

// Appends the 16-character "\Pasta Exercício" until the text reaches at least tamanho, so it may
// run past it. The limit cases trim it with substr to an exact length.
std::wstring longoDe(const std::wstring& inicio, std::size_t tamanho) {
    std::wstring w = inicio;
    while (w.size() < tamanho) w += L"\\Pasta Exercício";
    return w;
}

}  // namespace

TEST(CaminhoLongoTest, EachKindOfPathGetsTheFormItsLengthNeeds) {
    const std::wstring driveLongo = longoDe(L"C:\\Prefeitura", 300);
    const std::wstring uncLongo = longoDe(L"\\\\SERVIDOR\\kavi\\ARQ2016", 300);
    const std::wstring jaLongo = L"\\\\?\\" + longoDe(L"C:\\Prefeitura", 300);
    const std::wstring jaUnc = L"\\\\?\\UNC\\" + longoDe(L"SERVIDOR\\kavi", 300);
    struct Caso {
        const char* nome;
        std::wstring entrada, esperado;
    };
    const Caso casos[] = {
        {"short drive path", L"C:\\Prefeitura\\ARQ2016\\KAVI2016.FDB", L"C:\\Prefeitura\\ARQ2016\\KAVI2016.FDB"},
        {"long drive path", driveLongo, L"\\\\?\\" + driveLongo},
        {"short UNC path", L"\\\\SERVIDOR\\kavi\\ARQ2016\\", L"\\\\SERVIDOR\\kavi\\ARQ2016\\"},
        {"long UNC path", uncLongo, L"\\\\?\\UNC\\" + uncLongo.substr(2)},
        {"already \\\\?\\", jaLongo, jaLongo},
        {"already \\\\?\\UNC\\", jaUnc, jaUnc},
        {"short \\\\?\\", L"\\\\?\\C:\\x", L"\\\\?\\C:\\x"},
        {"just under the limit", longoDe(L"C:\\P", 247).substr(0, 247), longoDe(L"C:\\P", 247).substr(0, 247)},
        {"at the limit", longoDe(L"C:\\P", 248).substr(0, 248), L"\\\\?\\" + longoDe(L"C:\\P", 248).substr(0, 248)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_TRUE(kavi::plataforma::formaLonga(c.entrada) == c.esperado);
    }
}
