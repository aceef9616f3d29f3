/*
 * Checks how a SIOPE template file is picked and located for a budget year, and how TemplateIndex
 * answers revenue-code and expense-account lookups over one loaded template. Before each indexed
 * test the fixture writes a small expense template into a temporary folder named for the process,
 * and it removes the folder afterwards, so loadTemplate reads a real file found through
 * templateNames and templatePath. The lookup cases tell exact matching, used for revenue codes,
 * apart from prefix matching against accounts, used for expenses, and both must ignore the
 * trailing blanks of fixed-width fields.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "datapacket/DataPacket.h"
#include "generation/Templates.h"

using namespace kavi;
using namespace kavi::generation;
namespace fs = std::filesystem;

TEST(Templates, NamesByYear) {
    // Each year maps to a pair of names; the 2017 and 2013 rows show years beyond either end
    // taking the names of the nearest listed year.
    const std::tuple<int, const char*, const char*> cases[] = {
        {2017, "SIOPE_RECEITA_2016.XML", "SIOPE_DESPESA_2016.XML"},
        {2016, "SIOPE_RECEITA_2016.XML", "SIOPE_DESPESA_2016.XML"},
        {2015, "SIOPE_RECEITA.XML", "SIOPE_DESPESA_2015.XML"},
        {2014, "SIOPE_RECEITA.XML", "SIOPE_DESPESA_2014.XML"},
        {2013, "SIOPE_RECEITA.XML", "SIOPE_DESPESA_2014.XML"},
    };
    for (auto [year, revenue, expense] : cases) {
        EXPECT_EQ(templateNames(year).revenue, revenue) << year;
        EXPECT_EQ(templateNames(year).expense, expense) << year;
    }
    // The folder and the name are joined with exactly one slash, whether or not the folder already
    // ends in one.
    EXPECT_EQ(templatePath("/dados/TABELAS/", "SIOPE_RECEITA.XML"), "/dados/TABELAS/SIOPE_RECEITA.XML");
    EXPECT_EQ(templatePath("/dados/TABELAS", "SIOPE_RECEITA.XML"), "/dados/TABELAS/SIOPE_RECEITA.XML");
}

class TemplateIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent test processes from sharing, or removing, one another's
        // folder.
        dir = fs::temp_directory_path() / ("kavi-tmpl-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // As the template files come: fixed-width fields whose values carry trailing blanks.
        Dataset t({Field::fixedText("TIPO", 30), Field::fixedText("CODIGO", 30), Field::fixedText("DESCRICAO", 255),
                   Field::fixedText("CHAVE", 30), Field::fixedText("TAG", 30)});
        // Pads to the 30-character width of TIPO, CODIGO and CHAVE, e.g. "3.3.90" (6 characters)
        // gains 24 blanks; values must be at most 30 characters.
        auto pad = [](std::string s) { return s + std::string(30 - s.size(), ' '); };
        const std::pair<const char*, const char*> rows[] = {
            {"3.3.90", "N"},          {"3.3.90.30", ""},      {"3.3.90.39.01", "#1"},
            {"1.1.1.2", "#"},         {"1.7.2.1.01.02", "#"}, {"4.4.90.52", "#"},
        };
        for (auto [codigo, chave] : rows) {
            t.insert();
            t.set("TIPO", pad("Despesa"));
            t.set("CODIGO", pad(codigo));
            t.set("DESCRICAO", "Conta " + std::string(codigo));
            t.set("CHAVE", pad(chave));
            t.post();
        }
        // Saved under the 2016 expense name, so that templatePath(dir,
        // templateNames(2016).expense) finds it.
        datapacket::save(t, (dir / "SIOPE_DESPESA_2016.XML").string());
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(TemplateIndexTest, RevenueNeedsEqualityExpenseTakesPrefixesOfAccounts) {
    TemplateIndex idx(loadTemplate(templatePath(dir.string(), templateNames(2016).expense)));
    struct Case {
        const char* code;
        bool revenue, expense;
    };
    const Case cases[] = {
        {"1.1.1.2", true, true},
        {"1.1.1.2     ", true, true},       // blanks of a fixed-width code
        {"1.7.2.1", false, true},           // only the beginning of a code
        {"3.3.90.39", false, true},         // the longer row takes values
        {"3.3.90.30", true, false},         // a title (CHAVE empty)
        {"3.3.90", true, true},             // a title itself, but an account begins with it
        {"4.4.90.52.01", false, false},     // longer than any code
        {"3.3.91", false, false},
        {"", false, false},
        {"   ", false, false},
        {"1.1.1.2 ", true, true},
    };
    // Blank and all-space codes match nothing, for revenue and expense alike, even though titles
    // and accounts are present.
    for (const Case& c : cases) {
        EXPECT_EQ(idx.hasRevenueCode(c.code), c.revenue) << '"' << c.code << '"';
        EXPECT_EQ(idx.hasExpenseAccount(c.code), c.expense) << '"' << c.code << '"';
    }
}

TEST_F(TemplateIndexTest, MissingTemplateIsTellable) {
    // No 2015 expense file was written, so loading it throws FileNotFoundError; an index over a
    // dataset with only a CODIGO field throws DatasetError.
    EXPECT_THROW(loadTemplate(templatePath(dir.string(), "SIOPE_DESPESA_2015.XML")), datapacket::FileNotFoundError);
    EXPECT_THROW(TemplateIndex(Dataset({Field::text("CODIGO", 5)})), DatasetError);
}
