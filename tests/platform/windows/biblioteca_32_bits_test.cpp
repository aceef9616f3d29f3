// Windows only: a 32-bit client library named by DLL for this 64-bit program is named as
// such, its file and architecture, with what is needed instead, from its PE header.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/InteracaoGravada.h"
#include "config/Config.h"
#include "core/Errors.h"
#include "db/Conexao.h"
#include "platform/Plataforma.h"

namespace pl = kavi::plataforma;

TEST(Biblioteca32BitsTest, IsNamedWithItsArchitectureBeforeLoading) {
#ifndef KAVI_DLL_32_BITS
    GTEST_SKIP() << "no 32-bit MinGW compiler here (Debian package gcc-mingw-w64-i686-win32)";
#else
    std::string erro;
    EXPECT_EQ(pl::carregaBiblioteca(KAVI_DLL_32_BITS, erro), nullptr);
    EXPECT_NE(erro.find("fbclient.dll\" é uma biblioteca x86 (32 bits)"), std::string::npos) << erro;
    EXPECT_NE(erro.find("este programa é x64 (64 bits)"), std::string::npos) << erro;
    EXPECT_NE(erro.find("cliente do Firebird 3 de 64 bits"), std::string::npos) << erro;

    // The start of the program: the database message, then this cause on its own line.
    const std::filesystem::path pasta =
        std::filesystem::temp_directory_path() / ("kavi_dll32_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(pasta / "ARQ2016");
    {
        std::FILE* f = pl::abreArquivo(pasta / "KAVI.INI", "wb");
        ASSERT_NE(f, nullptr);
        const std::string ini = "[KAVI]\r\nAno=2016\r\nDLL=" + std::string(KAVI_DLL_32_BITS) +
                                "\r\nCaminho_Base_Dados=" + pl::texto(pasta) + "\\\r\n";
        std::fwrite(ini.data(), 1, ini.size(), f);
        std::fclose(f);
    }
    kavi::config::Ambiente amb;
    amb.separadorLocal = "\\";
    amb.pastaPrograma = pl::texto(pasta) + "\\";
    kavi::test::InteracaoGravada ui;
    kavi::db::Conexao c(amb, ui, kavi::db::Exercicio::Atual);
    EXPECT_THROW(c.abre(), kavi::EndProgram);
    ASSERT_EQ(ui.caixas.size(), 1u);
    const std::string& t = ui.caixas[0].texto;
    EXPECT_EQ(t.rfind("Base de Dados do Sistema não encontrada !!! O Sistema será finalizado.\r\rCausa: ", 0), 0u) << t;
    EXPECT_NE(t.find("x86 (32 bits)"), std::string::npos) << t;
    std::error_code ec;
    std::filesystem::remove_all(pasta, ec);
#endif
}
