/*
 * Tests how ParametrosSiope reads and writes SIOPEKAVI.INI in a temporary folder made for each
 * test. A missing file, or a [SIOPE] section without some keys, reads as empty fields. Writing
 * gives exact CRLF bytes in Windows-1252 and reads back equal. In an existing file only that
 * section's keys are rewritten and everything else is kept. A value the file cannot hold raises a
 * FileError naming the file and leaves the old bytes in place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Errors.h"
#include "generation/ParametrosSiope.h"

using namespace kavi;
using namespace kavi::generation;
namespace fs = std::filesystem;

namespace {
// The folder name joins the process id and the running test's name, so parallel processes and
// separate tests never share an INI. The constructor creates the folder and the destructor removes
// it with all it holds.
struct Pasta {
    fs::path path = fs::temp_directory_path() /
                    ("kavi-ini-" + std::to_string(::getpid()) + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Pasta() { fs::create_directories(path); }
    ~Pasta() { fs::remove_all(path); }
    fs::path ini() const { return path / "SIOPEKAVI.INI"; }
    // Read in binary so the CRLF line ends are compared exactly as written.
    std::string bytes() const {
        std::ifstream in(ini(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void put(const std::string& b) const { std::ofstream(ini(), std::ios::binary) << b; }
};
}  // namespace

TEST(ParametrosSiope, MissingFileOrKeysReadEmpty) {
    Pasta p;
    EXPECT_EQ(ParametrosSiope::ler(p.path.string()), ParametrosSiope{});
    // Only the [SIOPE] section counts: the NOME under [OUTRA] is ignored, and keys the section
    // lacks read as empty strings.
    p.put("[OUTRA]\r\nNOME=x\r\n[SIOPE]\r\nEMPRESA=7\r\n");
    EXPECT_EQ(ParametrosSiope::ler(p.path.string()), (ParametrosSiope{"7", "", "", ""}));
}

TEST(ParametrosSiope, WritesWindows1252AndReadsBack) {
    Pasta p;
    ParametrosSiope v{"001", "Prefeitura Municipal de São João", "12 - Dezembro", "C:\\SIOPE\\AÇÃO.TXT"};
    // Passed with a trailing slash here and without one in the other tests; both forms must reach
    // the same file.
    v.gravar(p.path.string() + "/");
    EXPECT_EQ(p.bytes(),
              "[SIOPE]\r\nEMPRESA=001\r\nNOME=Prefeitura Municipal de S\xE3o Jo\xE3o\r\nREFERENCIA=12 - Dezembro\r\n"
              "CAMINHO=C:\\SIOPE\\A\xC7\xC3O.TXT\r\n");
    EXPECT_EQ(ParametrosSiope::ler(p.path.string()), v);
}

TEST(ParametrosSiope, KeepsTheRestOfAnExistingFile) {
    Pasta p;
    // Section and key names match whatever their case and any spaces around '='. NOME is replaced
    // where it stands, the missing keys go after OUTRA and before the blank line, LF ends become
    // CRLF, and EMPRESA=9 under [FIM] is untouched.
    p.put("; notas\n[siope]\nnome = Antiga\nOUTRA=1\n\n[FIM]\nEMPRESA=9\n");
    ParametrosSiope{"002", "Nova", "12 - Dezembro", "/tmp/x.txt"}.gravar(p.path.string());
    EXPECT_EQ(p.bytes(),
              "; notas\r\n[siope]\r\nNOME=Nova\r\nOUTRA=1\r\nEMPRESA=002\r\nREFERENCIA=12 - Dezembro\r\n"
              "CAMINHO=/tmp/x.txt\r\n\r\n[FIM]\r\nEMPRESA=9\r\n");
    EXPECT_EQ(ParametrosSiope::ler(p.path.string()).empresa, "002");
}

TEST(ParametrosSiope, RefusesWhatTheFileCannotHoldAndKeepsTheOldFile) {
    Pasta p;
    ParametrosSiope{"1", "A", "12 - Dezembro", "c"}.gravar(p.path.string());
    const std::string before = p.bytes();
    // A name the file's encoding cannot hold, and a path with a line break that would start a new
    // [SIOPE] section.
    for (const ParametrosSiope& bad : {ParametrosSiope{"1", "Rublo \xE2\x82\xBD", "", ""},
                                       ParametrosSiope{"1", "A", "", "linha\r\n[SIOPE]"}}) {
        try {
            bad.gravar(p.path.string());
            // Reached only when gravar did not throw.
            FAIL();
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(p.ini().string()), std::string::npos) << e.what();
        }
        // Every refused write leaves the previous file byte for byte.
        EXPECT_EQ(p.bytes(), before);
    }
}
