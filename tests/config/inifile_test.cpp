/*
 * Checks that IniFile reads text in the way the comments name, finds a file whatever the case of
 * its name, and saves in Windows-1252 over the existing spelling while keeping the lines it did
 * not touch. When it cannot save, it throws FileError and leaves no file behind. Parsing a string
 * and loading a file go through the same value(), hasKey() and set() lookups.
 */
#include <gtest/gtest.h>

#include "PastaTemporaria.h"
#include "config/IniFile.h"
#include "core/Errors.h"

using kavi::config::IniFile;

TEST(IniFile, LeComoOWindows) {
    IniFile ini;
    // Sections and keys are matched without regard to case, and only the first [kavi] section
    // counts. Quotes around a value are dropped and the Windows-1252 bytes come back as UTF-8. A
    // line without '=' gives no key, while "Vazio=" gives a key whose value is empty.
    ini.parse("; comentario\r\n"
              "[Outra]\r\nAno=1999\r\n"
              "[kavi]\r\n"
              "  ANO = 2016  \r\n"
              "ano=2020\r\n"
              "Diretorio_Servidor=\"S:\\Sistemas\\KAVI_8\\\"\r\n"
              "Nome=Associa\xE7\xE3o\r\n"
              "SemIgual\r\n"
              "Vazio=\r\n"
              "[KAVI]\r\nServidor=segunda secao ignorada\n");
    EXPECT_EQ(ini.value("KAVI", "Ano"), "2016");  // first key wins, blanks trimmed
    EXPECT_EQ(ini.value("Outra", "ano"), "1999");
    EXPECT_EQ(ini.value("KAVI", "diretorio_servidor"), "S:\\Sistemas\\KAVI_8\\");
    EXPECT_EQ(ini.value("KAVI", "Nome"), "Associação");
    EXPECT_EQ(ini.value("KAVI", "Vazio", "def"), "");
    EXPECT_TRUE(ini.hasKey("KAVI", "VAZIO"));
    EXPECT_EQ(ini.value("KAVI", "SemIgual", "def"), "def");
    EXPECT_EQ(ini.value("KAVI", "Servidor", "def"), "def");
    EXPECT_EQ(ini.value("Falta", "Ano", "def"), "def");
}

TEST(IniFile, ArquivoAusenteDaOPadraoENomeSemCaixa) {
    PastaTemporaria t;
    IniFile ini;
    // A missing file makes load() return false, and value() then falls back to the default it is
    // given.
    EXPECT_FALSE(ini.load(t.pasta() + "KAVI.INI"));
    EXPECT_EQ(ini.value("KAVI", "Ano", "x"), "x");

    PastaTemporaria::grava(t.raiz() / "Kavi.ini", "[KAVI]\nAno=2016\n");
    EXPECT_TRUE(ini.load(t.pasta() + "KAVI.INI"));
    EXPECT_EQ(ini.value("KAVI", "Ano"), "2016");
    EXPECT_TRUE(ini.load(t.pasta() + "kavi.ini"));
}

TEST(IniFile, GravaInteiroPreservandoORestoEmWindows1252) {
    PastaTemporaria t;
    const auto arquivo = t.raiz() / "kavi.ini";
    PastaTemporaria::grava(arquivo, "; nota\r\n[KAVI]\r\nAno=2016\r\n\r\n[SIOPE]\r\nX=1\r\n");
    IniFile ini;
    ASSERT_TRUE(ini.load(t.pasta() + "KAVI.INI"));
    // Setting "ANO" rewrites the existing Ano key with the new spelling. The new key Nome goes at
    // the end of its section, before the blank line, and the new section [Nova] is appended after
    // a blank line of its own.
    ini.set("kavi", "ANO", "2017");
    ini.set("KAVI", "Nome", "Associação");
    ini.set("Nova", "Chave", "v");
    ini.save(t.pasta() + "KAVI.INI");

    // Written over the existing spelling, no second file, no temporary left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.raiz()), std::filesystem::directory_iterator()), 1);
    EXPECT_EQ(PastaTemporaria::le(arquivo),
              "; nota\r\n[KAVI]\r\nANO=2017\r\nNome=Associa\xE7\xE3o\r\n\r\n[SIOPE]\r\nX=1\r\n\r\n[Nova]\r\nChave=v\r\n");
}

TEST(IniFile, GravacaoImpossivelEErroDeArquivo) {
    PastaTemporaria t;
    PastaTemporaria::grava(t.raiz() / "arquivo", "x");
    IniFile ini;
    ini.set("A", "B", "C");
    // "arquivo" is a regular file, so no folder can exist below it and the save must fail.
    EXPECT_THROW(ini.save(t.pasta() + "arquivo/sub/KAVI.INI"), kavi::FileError);
    ini.set("A", "B", "\xE2\x82\xAC ok \xE4\xB8\xAD");  // the euro sign has a byte, the CJK letter none
    EXPECT_THROW(ini.save(t.pasta() + "KAVI.INI"), kavi::FileError);
    EXPECT_FALSE(std::filesystem::exists(t.raiz() / "KAVI.INI"));
}
