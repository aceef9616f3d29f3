// Windows only: how a save meets a target that another program holds open, by the
// sharing that program asked for (backup and antivirus tools open files for reading,
// usually letting others delete or rename them; an editor may lock the file whole). A
// refused save names the file and leaves the old one whole, with no temporary file.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "core/Errors.h"
#include "datapacket/AtomicFile.h"
#include "platform/Plataforma.h"

namespace fs = std::filesystem;
namespace pl = kavi::plataforma;

namespace {

std::string le(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

enum class Esperado { Recusa, ConformeSistema };

struct Caso {
    const char* nome;
    DWORD compartilhamento;
    Esperado esperado;
};

}  // namespace

TEST(CompartilhamentoWindows, SaveOverAFileHeldByAnotherProgram) {
    const Caso casos[] = {
        // Windows 10 1809 and later replace it (POSIX rename); Wine and older systems refuse.
        {"leitura que deixa renomear", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, Esperado::ConformeSistema},
        {"leitura comum", FILE_SHARE_READ | FILE_SHARE_WRITE, Esperado::Recusa},
        {"bloqueado", 0, Esperado::Recusa},
    };
    std::random_device r;
    const fs::path pasta = fs::temp_directory_path() / pl::caminho("kavi_comp_" + std::to_string(r()) + " Orçamento");
    fs::create_directories(pasta);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const fs::path alvo = pasta / pl::caminho("Previsão.xml");
        kavi::writeFileAtomically(pl::texto(alvo), "antigo");
        HANDLE h = CreateFileW(alvo.c_str(), GENERIC_READ, c.compartilhamento, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        bool substituiu = true;
        try {
            kavi::writeFileAtomically(pl::texto(alvo), "novo");
        } catch (const kavi::FileError& e) {
            substituiu = false;
            EXPECT_NE(std::string(e.what()).find("Previsão.xml"), std::string::npos) << e.what();
        }
        char buf[16] = {};
        DWORD lidos = 0;
        EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &lidos, nullptr));
        EXPECT_EQ(std::string(buf, lidos), "antigo");
        CloseHandle(h);
        if (c.esperado == Esperado::Recusa) {
            EXPECT_FALSE(substituiu);
        }
        // Whole, old or new: never partial or missing.
        EXPECT_EQ(le(alvo), substituiu ? "novo" : "antigo");
        EXPECT_EQ(std::distance(fs::directory_iterator(pasta), fs::directory_iterator()), 1) << "temporary file left";
        fs::remove(alvo);
    }
    fs::remove_all(pasta);
}

// NTFS and the shares ignore letter case: so does the guard of the installation's files,
// for files that exist and names not written yet.
TEST(CaixaDasLetras, SameFileIgnoringLetterCase) {
    const fs::path pasta = fs::temp_directory_path() / pl::caminho("kavi_caixa_" + std::to_string(GetCurrentProcessId()) + " Exercício");
    fs::create_directories(pasta);
    { std::ofstream(pasta / "KAVI.INI") << "[KAVI]"; }
    EXPECT_TRUE(pl::mesmoArquivo(pasta / "kavi.ini", pasta / "KAVI.INI"));
    EXPECT_TRUE(pl::mesmoArquivo(pasta / pl::caminho("EXERCÍCIO.CSV"), pasta / pl::caminho("exercício.csv")));
    EXPECT_FALSE(pl::mesmoArquivo(pasta / "kavi.ini", pasta / "kavi.in"));
    fs::remove_all(pasta);
}
