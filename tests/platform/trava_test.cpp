// The system's lock on a file, on which one generation at a time per data folder rests:
// another process holding it, and the system letting it go when that process is killed.
// (One process's own handles: plataforma_test.cpp, which runs under Wine too.)
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/Plataforma.h"
#include "support/Processo.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
namespace pl = kavi::plataforma;
using Estado = pl::TravaArquivo::Estado;

pl::SituacaoTrava situacao(const fs::path& arq) {
    std::string erro;
    const auto s = pl::testaTrava(arq, erro);
    EXPECT_NE(s, pl::SituacaoTrava::Falhou) << erro;
    return s;
}

Estado tenta(const fs::path& arq, std::unique_ptr<pl::TravaArquivo>* guarda = nullptr) {
    Estado e = Estado::Falhou;
    std::string erro;
    auto t = pl::TravaArquivo::obtem(arq, e, erro);
    EXPECT_NE(e, Estado::Falhou) << erro;
    if (guarda) *guarda = std::move(t);
    return e;
}

bool esperaSituacao(const fs::path& arq, pl::SituacaoTrava s) {
    for (int i = 0; i < 6000; ++i) {  // a minute, for a loaded machine
        if (situacao(arq) == s) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(TravaArquivo, HeldByItsOpenFileAndLetGoWhenItsProcessIsKilled) {
    if (auto r = kavi::test::Processo::semCopia()) GTEST_SKIP() << *r;
    kavi::test::TempDir dir;
    const fs::path arq = dir / "SIOPE_GERACAO.LCK";

    // Another process holds it, and opens and closes the file once more itself: the lock
    // is the open file's, so that close drops nothing.
    auto outro = kavi::test::Processo::copia([&arq] {
        Estado e = Estado::Falhou;
        std::string erro;
        auto t = pl::TravaArquivo::obtem(arq, e, erro);
        if (!t || !t->escreve("USUARIO=outro\r\n", erro)) std::_Exit(3);
        pl::testaTrava(arq, erro);
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    });
    ASSERT_TRUE(esperaSituacao(arq, pl::SituacaoTrava::Travada));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(situacao(arq), pl::SituacaoTrava::Travada);
    EXPECT_EQ(tenta(arq), Estado::Ocupada);
    // The holder's text stays readable by the others.
    EXPECT_EQ(kavi::test::leArquivo(arq), "USUARIO=outro\r\n");

    // Killed without a chance to clean up: the system lets the lock go.
    outro.mata();
    EXPECT_EQ(situacao(arq), pl::SituacaoTrava::Livre);
    std::unique_ptr<pl::TravaArquivo> depois;
    EXPECT_EQ(tenta(arq, &depois), Estado::Obtida);
}
