// The load that keeps numbers as written: r8 and r4 values as their text, everything
// else (states, log, other kinds) as load() gives them; bad numbers refused the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/Errors.h"
#include "datapacket/DataPacket.h"

using namespace kavi;
namespace fs = std::filesystem;

namespace {

fs::path escreve(const std::string& nome, const std::string& rows, const std::string& log = {}) {
    const fs::path p = fs::temp_directory_path() / ("kavi-nt-" + std::to_string(::getpid()) + "-" + nome + ".xml");
    std::ofstream(p, std::ios::binary)
        << "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
           "<FIELD attrname=\"CODIGO\" fieldtype=\"string\" WIDTH=\"20\"/><FIELD attrname=\"QTD\" fieldtype=\"i4\"/>"
           "<FIELD attrname=\"VALOR1\" fieldtype=\"r8\"/><FIELD attrname=\"VALOR2\" fieldtype=\"r4\"/></FIELDS>"
        << (log.empty() ? "<PARAMS/>" : "<PARAMS CHANGE_LOG=\"" + log + "\"/>") << "</METADATA><ROWDATA>" << rows
        << "</ROWDATA></DATAPACKET>";
    return p;
}

TEST(LoadKeepingNumberText, FloatsComeBackAsTheirTextAndTheRestAsLoadGivesIt) {
    const fs::path p = escreve("ok",
                               "<ROW RowState=\"5\" CODIGO=\"A\" QTD=\"1\" VALOR1=\"1234.5\"/>"
                               "<ROW RowState=\"12\" CODIGO=\"A\" QTD=\"2\" VALOR1=\" +5.e-002 \" VALOR2=\"2.5e+016\"/>"
                               "<ROW RowState=\"4\" CODIGO=\"B\" VALOR1=\"-1.234567890123457e+015\"/>",
                               "1 0 4 2 1 8 3 0 4");
    const Dataset texto = datapacket::loadKeepingNumberText(p.string());
    const Dataset numero = datapacket::load(p.string());
    ASSERT_EQ(texto.records().size(), 3u);
    EXPECT_EQ(texto.log(), numero.log());
    EXPECT_EQ(texto.currentRecords(), numero.currentRecords());
    const auto& r = texto.records();
    EXPECT_EQ(r[0].values[2], Value("1234.5"));
    EXPECT_EQ(r[1].values[2], Value("5.e-002"));
    EXPECT_EQ(r[1].values[3], Value("2.5e+016"));
    EXPECT_EQ(r[1].values[1], Value(std::int64_t{2}));
    EXPECT_TRUE(r[2].values[3].isNull());
    EXPECT_EQ(r[2].values[2], Value("-1.234567890123457e+015"));
    EXPECT_EQ(numero.records()[1].values[2], Value(0.05));
    fs::remove(p);
}

TEST(LoadKeepingNumberText, ANumberTheReaderRefusesIsRefusedHereToo) {
    for (const char* v : {"nan", "1,5", "abc", "1e999"}) {
        const fs::path p = escreve("bad", std::string("<ROW CODIGO=\"A\" VALOR1=\"") + v + "\"/>");
        std::string a, b;
        try { datapacket::load(p.string()); } catch (const FileError& e) { a = e.what(); }
        try { datapacket::loadKeepingNumberText(p.string()); } catch (const FileError& e) { b = e.what(); }
        EXPECT_FALSE(a.empty()) << v;
        EXPECT_EQ(a, b) << v;
        fs::remove(p);
    }
}

}  // namespace
