// The configuration file's location, its values and the folders path kinds create,
// on real folders.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PastaTemporaria.h"
#include "config/Config.h"
#include "core/Errors.h"

using namespace kavi::config;

namespace {

// A temporary folder whose "programa" subfolder serves as the program folder; ini writes the
// configuration file there under the given name.
struct Instalacao {
    PastaTemporaria t;
    Ambiente amb;
    Instalacao() { amb.pastaPrograma = t.pasta("programa"); std::filesystem::create_directories(t.raiz() / "programa"); }
    void ini(const std::string& conteudo, const std::string& nome = "KAVI.INI") {
        PastaTemporaria::grava(t.raiz() / "programa" / nome, conteudo);
    }
    // APPDATA is set below as the folder + "/appdata", so the per-user folder uses "/".
    std::string porUsuario() const { return t.raiz().string() + "/appdata/Tremanto/KAVI_8/"; }
};

// The per-user folder is used only when the program folder's TERMINAL_SERVICES is "S" once blanks
// are trimmed (a lower-case "s" does not count) and APPDATA is set, not blank and creatable;
// otherwise the program folder is used.
TEST(LocalizaPastaIni, ServicosDeTerminal) {
    struct Caso {
        const char* nome;
        const char* ts;                  // TERMINAL_SERVICES in the program's file; nullptr: no key
        bool comAppdata;
        const char* appdata = nullptr;   // relative to the temporary folder; nullptr: "appdata"
        bool usaPorUsuario = false;
    } casos[] = {
        {"sem chave", nullptr, true},
        {"N", "N", true},
        {"s minusculo", "s", true},
        {"S", "S", true, nullptr, true},
        {"S com brancos", "  S ", true, nullptr, true},
        {"S sem APPDATA", "S", false},
        {"S com APPDATA em branco", "S", true, "   "},
        {"S com pasta impossivel", "S", true, "arquivo/appdata"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Instalacao i;
        // A regular file named "arquivo" makes "arquivo/appdata" impossible to create.
        PastaTemporaria::grava(i.t.raiz() / "arquivo", "x");
        i.ini(std::string("[KAVI]\r\nAno=2016\r\n") + (c.ts ? std::string("TERMINAL_SERVICES=") + c.ts + "\r\n" : ""));
        // nullptr means the folder + "/appdata"; a blank value is passed as it is; any other value
        // is taken relative to the temporary folder.
        if (c.comAppdata)
            i.amb.appdata = c.appdata == nullptr ? i.t.raiz().string() + "/appdata"
                            : std::string(c.appdata).find_first_not_of(' ') == std::string::npos
                                ? std::string(c.appdata)
                                : i.t.raiz().string() + "/" + c.appdata;
        const std::string pasta = LocalizaPastaIni(i.amb, "KAVI.INI");
        EXPECT_EQ(pasta, c.usaPorUsuario ? i.porUsuario() : i.amb.pastaPrograma);
        // When the per-user folder is chosen, the program folder's file has been copied there byte
        // for byte; otherwise the per-user folder is never created.
        if (c.usaPorUsuario)
            EXPECT_EQ(PastaTemporaria::le(i.porUsuario() + "KAVI.INI"),
                      PastaTemporaria::le(i.amb.pastaPrograma + "KAVI.INI"));
        else
            EXPECT_FALSE(std::filesystem::exists(i.porUsuario()));
    }
}

// An existing per-user copy, here named in lower case, is kept as it is: its Ano still reads 2016
// while the program folder's file says 2017. Once the program folder's file says N, values are
// read from the program folder again.
TEST(LocalizaPastaIni, CopiaPorUsuarioNaoEAtualizada) {
    Instalacao i;
    i.amb.appdata = i.t.raiz().string() + "/appdata";
    i.ini("[KAVI]\r\nTERMINAL_SERVICES=S\r\nAno=2017\r\n");
    PastaTemporaria::grava(i.porUsuario() + "kavi.ini", "[KAVI]\r\nTERMINAL_SERVICES=N\r\nAno=2016\r\n");
    EXPECT_EQ(LocalizaPastaIni(i.amb), i.porUsuario());
    EXPECT_EQ(LeKavi(i.amb, "ANO"), "2016");
    EXPECT_EQ(PastaTemporaria::le(i.porUsuario() + "kavi.ini"), "[KAVI]\r\nTERMINAL_SERVICES=N\r\nAno=2016\r\n");

    // The per-user copy's own TERMINAL_SERVICES never decides.
    i.ini("[KAVI]\r\nTERMINAL_SERVICES=N\r\nAno=2017\r\n");
    EXPECT_EQ(LeKavi(i.amb, "Ano"), "2017");
}

// Without a file, the requested default and the fixed database defaults come back. The file named
// in lower case, with its section and keys in other cases, is still found, so the lookups ignore
// case.
TEST(LeKavi, ArquivoOuChaveAusenteDaOPadrao) {
    Instalacao i;
    EXPECT_EQ(LeKavi(i.amb, "Ano", "x"), "x");
    EXPECT_EQ(UsuarioBanco(i.amb), "TVKKAVI8");
    EXPECT_EQ(SenhaBanco(i.amb), "tevo");
    EXPECT_EQ(MontaCaminho(i.amb, "XYZ"), "\\QUADREL\\");  // all empty: incomplete, no error

    i.ini("[Kavi]\r\nano=2016\r\nSenha_Base_Dados=segredo\r\nusuario_base_dados=OUTRO\r\n", "kavi.ini");
    EXPECT_EQ(LeKavi(i.amb, "Ano"), "2016");
    EXPECT_EQ(LeKavi(i.amb, "DLL", "padrao"), "padrao");
    EXPECT_EQ(UsuarioBanco(i.amb), "OUTRO");
    EXPECT_EQ(SenhaBanco(i.amb), "segredo");
}

// With Servidor set, "td" (the type's case does not matter) gives QUADREL two levels above
// Diretorio_Servidor and creates it; "D" gives the ARQ folder for the year under it and creates
// nothing.
TEST(MontaCaminho, CriaAsPastasDaEstacao) {
    Instalacao i;
    const std::string dir = i.t.pasta("S/KAVI_8/CIDADES/X");
    i.ini("[KAVI]\r\nServidor=srv\r\nAno=2016\r\nCaminho_Base_Dados=/d/\r\nDiretorio_Servidor=" + dir + "\r\n");

    EXPECT_EQ(MontaCaminho(i.amb, "td"), i.t.pasta("S/KAVI_8/QUADREL"));
    EXPECT_TRUE(std::filesystem::is_directory(i.t.raiz() / "S/KAVI_8/QUADREL"));
    EXPECT_EQ(MontaCaminho(i.amb, "D"), dir + "ARQ2016/");
    EXPECT_FALSE(std::filesystem::exists(dir + "ARQ2016"));

    // Last level only: TEMP needs its year folder, which BKAD creates with its parents.
    try {
        // Only the last level is created, so TEMP fails while ARQ2016 is missing.
        MontaCaminho(i.amb, "TPD");
        ADD_FAILURE() << "no error";
    } catch (const kavi::FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Não é possível criar o diretório: " + dir + "ARQ2016/TEMP/");
    }
    // BKAB returns the path under Caminho_Base_Dados but creates the matching folder under
    // Diretorio_Servidor, parents included; after it, both TEMP requests succeed.
    EXPECT_EQ(MontaCaminho(i.amb, "BKAB"), "/d/ARQ2016/BCK/");
    EXPECT_TRUE(std::filesystem::is_directory(dir + "ARQ2016/BCK"));
    EXPECT_EQ(MontaCaminho(i.amb, "TPB"), "/d/ARQ2016/TEMP/");
    EXPECT_TRUE(std::filesystem::is_directory(dir + "ARQ2016/TEMP"));
    // A folder that already exists is returned without error.
    EXPECT_EQ(MontaCaminho(i.amb, "tpd"), dir + "ARQ2016/TEMP/");  // already there
}

TEST(MontaCaminho, PastaImpossivelEErroDeArquivo) {
    Instalacao i;
    PastaTemporaria::grava(i.t.raiz() / "arquivo.txt", "x");
    // Under a regular file nothing can be created, not even by root.
    const std::string dir = i.t.pasta("arquivo.txt/X");
    struct {
        const char* ini;
        const char* tipo;
        std::string pasta;
    } casos[] = {
        {"Servidor=srv", "TD", dir + "QUADREL/"},
        {"Servidor=srv", "DE", dir + "ARQ2016/EXPORTA/"},
        {"Servidor=srv", "RTM", dir + "RTM/"},
        {"SO_Servidor=LINUX", "BKAD", dir + "ARQ2016/BCK/"},
        {"SO_Servidor=LINUX", "RTM", dir + "RTM/"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        // The file is rewritten for each case, with both folder keys set to the impossible folder;
        // the error names the full path of the folder that could not be created.
        i.ini(std::string("[KAVI]\r\nAno=2016\r\n") + c.ini + "\r\nCaminho_Base_Dados=" + dir +
              "\r\nDiretorio_Servidor=" + dir + "\r\n");
        try {
            MontaCaminho(i.amb, c.tipo);
            ADD_FAILURE() << "no error";
        } catch (const kavi::FileError& e) {
            EXPECT_EQ(std::string(e.what()), "Não é possível criar o diretório: " + c.pasta);
        }
    }
}

TEST(MontaCaminho, AnoNaoNumericoNoArquivo) {
    Instalacao i;
    i.ini("[KAVI]\r\nAno=20x6\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=/d/\r\n");
    // "B" only joins the year as text, while "BS" converts it to a number and throws
    // ConversionError.
    EXPECT_EQ(MontaCaminho(i.amb, "B"), "/d/ARQ20x6/");
    EXPECT_THROW(MontaCaminho(i.amb, "BS"), kavi::ConversionError);
}

#ifdef __linux__
TEST(Ambiente, PastaDoProgramaPorVariavelOuExecutavel) {
    const char* antes = std::getenv("KAVI_PASTA_PROGRAMA");
    const std::string guardado = antes ? antes : "";
    // The variable wins and gets a trailing "/"; once it is removed, the executable's own folder
    // is used. Both are read by separate calls, and the variable is restored at the end if it had
    // been set.
    setenv("KAVI_PASTA_PROGRAMA", "/opt/kavi", 1);
    EXPECT_EQ(Ambiente::doProcesso().pastaPrograma, "/opt/kavi/");
    EXPECT_EQ(Ambiente::doProcesso().separadorLocal, "/");
    unsetenv("KAVI_PASTA_PROGRAMA");
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
    EXPECT_EQ(Ambiente::doProcesso().pastaPrograma, exe);
    if (antes) setenv("KAVI_PASTA_PROGRAMA", guardado.c_str(), 1);
}
#endif

}  // namespace
