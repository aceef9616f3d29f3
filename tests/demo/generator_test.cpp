// The demo installation as a whole: reproducible from its seed, laid out as the
// program expects, with templates that agree with the data.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/Cp1252.h"
#include "core/Dataset.h"
#include "datapacket/DataPacket.h"
#include "support/Demo.h"
#include "support/Isql.h"
#include "support/TempDir.h"
#include "support/Unix.h"

namespace {

using kavi::test::demoDb;
using kavi::test::isql;
using kavi::test::isqlRows;
using kavi::test::makeDemo;
using kavi::test::TempDir;
namespace fs = std::filesystem;

// Reads the whole file in binary mode, so CR LF pairs and Windows-1252 bytes compare exactly as
// written. A file that cannot be opened gives an empty string, not an error.
std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The generator and the script are Linux programs: started on the Unix side.
int run(const std::string& cmd) {
    // The status starts at 0. Only the status comes back to the caller: whatever else executaUnix
    // returns is dropped here.
    int status = 0;
    // " 2>&1" merges the error output into the normal output of the command.
    kavi::test::executaUnix(cmd + " 2>&1", status);
    return status;
}

// Turns a local path into its Unix form and passes it through aspasShell before it is pasted into
// a command line for run.
std::string unix(const fs::path& p) { return kavi::test::aspasShell(kavi::test::caminhoUnix(p)); }

// Everything the generation and the editors read, row by row.
std::string dump(const fs::path& dir, int year) {
    // Every table is read in one isql call, and each one that has a key is ordered by it. Two
    // databases with the same rows therefore give identical text, whatever order the rows were
    // stored in.
    return isql(demoDb(dir, year),
                "SELECT * FROM CADCLI; SELECT * FROM TABEMPRESA ORDER BY EMPRESA;"
                "SELECT * FROM RECDIS ORDER BY FICHA; SELECT * FROM RECORC ORDER BY ID;"
                "SELECT * FROM RECORC_DEDUCOES ORDER BY FICHA, CODRE_REF; SELECT * FROM RECEIT ORDER BY LANC;"
                "SELECT * FROM TABCATEC ORDER BY CATEC; SELECT * FROM DESDIS ORDER BY FICHA;"
                "SELECT * FROM DESORC ORDER BY FICHA; SELECT * FROM DESALT ORDER BY ID;"
                "SELECT * FROM EMPENHO ORDER BY NUMEMP; SELECT * FROM LIQUIDACAO ORDER BY ID;"
                "SELECT * FROM PAGAMENTO ORDER BY ID;");
}

TEST(Demo, SameSeedGivesTheSameDataAndAnotherSeedOtherData) {
    TempDir a, b, c;
    // The script is started with the generator's Unix path in KAVI_MAKE_DEMO, set as an
    // environment prefix on the same command line.
    const std::string script = unix(kavi::test::makeDemoScript());
    const std::string env = "KAVI_MAKE_DEMO=" + unix(kavi::test::makeDemoGenerator()) + " ";
    ASSERT_EQ(run(env + script + " " + unix(a.path()) + " --seed 11"), 0);
    ASSERT_EQ(run(env + script + " " + unix(b.path()) + " --seed 11"), 0);
    ASSERT_EQ(run(env + script + " " + unix(c.path()) + " --seed 12"), 0);
    // Both yearly databases of an installation are compared, not only the first one.
    for (int year : {2016, 2017}) {
        SCOPED_TRACE(year);
        const std::string da = dump(a.path(), year);
        // A lower bound on the size, so that two empty or failed dumps cannot pass the equality
        // below.
        ASSERT_GT(da.size(), 10000u);
        EXPECT_EQ(da, dump(b.path(), year));
    }
    // A different seed only has to change the 2016 data.
    EXPECT_NE(dump(a.path(), 2016), dump(c.path(), 2016));
    // The SIOPE templates must also be byte-identical for the same seed.
    for (const char* t : {"SIOPE_RECEITA_2016.XML", "SIOPE_DESPESA_2016.XML"})
        EXPECT_EQ(readAll(a / "QUADREL" / t), readAll(b / "QUADREL" / t)) << t;
}

TEST(Demo, ScaleGrowsTheData) {
    TempDir dir;
    const std::string gen = unix(kavi::test::makeDemoGenerator());
    ASSERT_EQ(run(gen + " --saida " + unix(dir / "s1") + " --scale 1"), 0);
    ASSERT_EQ(run(gen + " --saida " + unix(dir / "s5") + " --scale 5"), 0);
    // Counts occurrences, restarting one character after each match. Overlapping matches therefore
    // count, for example "aa" in "aaa" counts 2. A statement prefix such as "INSERT INTO DESDIS"
    // cannot overlap itself.
    const auto count = [](const std::string& sql, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t p = sql.find(what); p != std::string::npos; p = sql.find(what, p + 1)) ++n;
        return n;
    };
    const std::string s1 = readAll(dir / "s1" / "KAVI2016.sql"), s5 = readAll(dir / "s5" / "KAVI2016.sql");
    EXPECT_GT(count(s1, "INSERT INTO DESDIS"), 200u);
    // Scale 5 must add more than 350 DESDIS and more than 35 RECDIS inserts over scale 1, not
    // merely a few.
    EXPECT_GT(count(s5, "INSERT INTO DESDIS"), count(s1, "INSERT INTO DESDIS") + 350);
    EXPECT_GT(count(s5, "INSERT INTO RECDIS"), count(s1, "INSERT INTO RECDIS") + 35);
    // Without --saida the generator must end with a nonzero status.
    EXPECT_NE(run(gen + " --scale 1"), 0) << "the output folder is required";
}

class Instalacao : public ::testing::Test {
protected:
    // The demo is built once, before the first test of the suite, and every test of Instalacao
    // reads the same folder. The tests only read from it, so they can share it.
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        makeDemo(dir_->path());
    }
    static void TearDownTestSuite() { delete dir_; }
    static TempDir* dir_;
};
TempDir* Instalacao::dir_ = nullptr;

TEST_F(Instalacao, IniIsLocalModeOnTheInstallationFolder) {
    const std::string ini = readAll(dir_->path() / "KAVI.INI");
    // The whole INI is compared byte for byte: CR LF line ends, the local-mode keys for this
    // folder and the client library line, all converted to Windows-1252.
    EXPECT_EQ(ini, kavi::cp1252::fromUtf8Lossy("[KAVI]\r\nAno=2016\r\n" + kavi::test::chavesLocais(dir_->path()) +
                                              "DLL=" + kavi::test::bibliotecaCliente() + "\r\n"));
    EXPECT_EQ(ini.find("\nServidor="), std::string::npos) << "no Servidor key: local mode";
    EXPECT_TRUE(fs::is_directory(dir_->path() / "QUADREL"));
    // The 2017 database carries its own year in CADCLI.MEXER.
    EXPECT_EQ(isqlRows(demoDb(dir_->path(), 2017), "SELECT MEXER FROM CADCLI").at(0).at("MEXER"), "2017");
}

TEST_F(Instalacao, EntityNamesAreWindows1252BytesInTheColumnWithoutCharacterSet) {
    // Two columns are read: the entity name from TABEMPRESA and the client name from CADCLI.
    const std::string out = isql(demoDb(dir_->path(), 2016), "SELECT NOME FROM TABEMPRESA WHERE EMPRESA = 2;"
                                                             "SELECT CLNT1 FROM CADCLI;");
    // The name must come back as the raw single bytes, not as a UTF-8 sequence.
    EXPECT_NE(out.find("C\xE2mara Municipal de Ribeir\xE3o Azul"), std::string::npos) << "raw Windows-1252 bytes";
    // This text is UTF-8 in the source, so CLNT1 must reach the client already converted from
    // WIN1252.
    EXPECT_NE(out.find("Prefeitura Municipal de Ribeirão Azul"), std::string::npos) << "WIN1252 column read as UTF-8";
    // A character set id of 0 is what the test expects for a column declared without a character
    // set.
    EXPECT_EQ(isqlRows(demoDb(dir_->path(), 2016),
                       "SELECT RDB$CHARACTER_SET_ID AS CS FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
                       "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = 'TABEMPRESA' AND RF.RDB$FIELD_NAME = 'NOME'")
                  .at(0)
                  .at("CS"),
              "0");
}

// The revenue test is equality, the expense test a prefix with CHAVE beginning "#".
bool inTemplate(const kavi::Dataset& t, const std::string& code, bool expense) {
    // Scans every record in turn, so each lookup costs one pass over the template. The field
    // positions are looked up by name on each record.
    for (const auto& r : t.records()) {
        const std::string codigo = r.values[static_cast<std::size_t>(t.field("CODIGO"))].asText();
        const std::string chave = r.values[static_cast<std::size_t>(t.field("CHAVE"))].asText();
        // rfind(x, 0) == 0 is a starts-with test. For example, code "3339" matches an expense
        // CODIGO "33390" only when that record's CHAVE starts with "#". A revenue code must equal
        // CODIGO in full.
        if (expense ? (codigo.rfind(code, 0) == 0 && chave.rfind("#", 0) == 0) : codigo == code) return true;
    }
    return false;
}

TEST_F(Instalacao, TemplatesHoldTheDemoCodesButThoseLeftOutOnPurpose) {
    for (const char* name : {"SIOPE_RECEITA_2016.XML", "SIOPE_DESPESA_2016.XML", "SIOPE_RECEITA.XML",
                             "SIOPE_DESPESA_2015.XML", "SIOPE_DESPESA_2014.XML"}) {
        SCOPED_TRACE(name);
        const kavi::Dataset t = kavi::datapacket::load((dir_->path() / "QUADREL" / name).string());
        // Each template must have exactly five FixedChar fields, in the order and with the widths
        // listed below.
        ASSERT_EQ(t.fields().size(), 5u);
        const std::pair<const char*, int> expected[] = {{"TIPO", 30}, {"CODIGO", 30}, {"DESCRICAO", 255}, {"CHAVE", 30}, {"TAG", 30}};
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(t.fields()[i].name, expected[i].first);
            EXPECT_EQ(t.fields()[i].width, expected[i].second);
            EXPECT_EQ(t.fields()[i].subtype, "FixedChar");
        }
    }
    const auto db = demoDb(dir_->path(), 2016);
    // Collects every code from the query that the template does not hold. r.begin()->second is the
    // first column of the row, the only one in these selects.
    const auto missing = [&](const char* name, const std::string& sql, bool expense) {
        const kavi::Dataset t = kavi::datapacket::load((dir_->path() / "QUADREL" / name).string());
        std::set<std::string> out;
        for (const auto& r : isqlRows(db, sql))
            if (!inTemplate(t, r.begin()->second, expense)) out.insert(r.begin()->second);
        return out;
    };
    // Codes come from revenue records and from deductions. UNION merges duplicates, and the result
    // must be exactly the two codes left out on purpose.
    EXPECT_EQ(missing("SIOPE_RECEITA_2016.XML",
                      "SELECT DISTINCT CONTA_SIOPE FROM RECDIS WHERE CONTA_SIOPE IS NOT NULL "
                      "UNION SELECT DISTINCT CONTA_SIOPE FROM RECORC_DEDUCOES",
                      false),
              (std::set<std::string>{"41699000000", "47210290000"}));
    EXPECT_EQ(missing("SIOPE_DESPESA_2016.XML", "SELECT DISTINCT CONTA_SIOPE FROM TABCATEC", true),
              (std::set<std::string>{"33390920000", "33390930000", "34690710000"}));
    // The 2014 template lacks two more expense codes than the 2016 one.
    EXPECT_EQ(missing("SIOPE_DESPESA_2014.XML", "SELECT DISTINCT CONTA_SIOPE FROM TABCATEC", true),
              (std::set<std::string>{"33190160000", "33390460000", "33390920000", "33390930000", "34690710000"}));
}

}  // namespace
