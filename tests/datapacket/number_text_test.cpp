// The load that hands numbers over as written: r8 and r4 values as their text, the
// dataset otherwise (states, log, other kinds) as load() gives it; bad numbers refused
// the same way.
#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "core/Errors.h"
#include "datapacket/DataPacket.h"

using namespace kavi;
namespace fs = std::filesystem;

namespace {

// Writes a packet into the temporary folder whose file name carries the process id and the given
// name. Its fields are CODIGO, QTD, VALOR1 and VALOR2 at indexes 0 to 3, so the r8 field is 2 and
// the r4 field is 3. An empty log writes a PARAMS element with no CHANGE_LOG.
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

using Numeros = std::map<std::pair<std::size_t, int>, std::string>;

// The callback receives the record index, the field index and the number's text. Each (record,
// field) pair must be reported only once.
Dataset carrega(const fs::path& p, Numeros& n) {
    return datapacket::loadNumbersApart(p.string(), [&n](std::size_t r, int f, std::string_view t) {
        EXPECT_TRUE(n.emplace(std::make_pair(r, f), std::string(t)).second);
    });
}

TEST(LoadNumbersApart, FloatsComeAsTheirTextAndTheRestAsLoadGivesIt) {
    const fs::path p = escreve("ok",
                               "<ROW RowState=\"5\" CODIGO=\"A\" QTD=\"1\" VALOR1=\"1234.5\"/>"
                               "<ROW RowState=\"12\" CODIGO=\"A\" QTD=\"2\" VALOR1=\" +5.e-002 \" VALOR2=\"2.5e+016\"/>"
                               "<ROW RowState=\"4\" CODIGO=\"B\" VALOR1=\"-1.234567890123457e+015\"/>",
                               "1 0 4 2 1 8 3 0 4");
    Numeros n;
    const Dataset texto = carrega(p, n);
    const Dataset numero = datapacket::load(p.string());
    ASSERT_EQ(texto.records().size(), 3u);
    EXPECT_EQ(texto.log(), numero.log());
    EXPECT_EQ(texto.currentRecords(), numero.currentRecords());
    // Absent numbers are not reported. The text comes without the blanks and the plus sign around
    // it, " +5.e-002 " gives "5.e-002", but its exponent form is kept.
    EXPECT_EQ(n, (Numeros{{{0, 2}, "1234.5"}, {{1, 2}, "5.e-002"}, {{1, 3}, "2.5e+016"}, {{2, 2}, "-1.234567890123457e+015"}}));
    const auto& r = texto.records();
    // A number handed to the callback is left null in the returned dataset, while load() stores it
    // parsed, as 0.05 below shows.
    EXPECT_TRUE(r[0].values[2].isNull());
    EXPECT_EQ(r[1].values[1], Value(std::int64_t{2}));
    EXPECT_EQ(r[1].values[0], Value("A"));
    EXPECT_EQ(numero.records()[1].values[2], Value(0.05));
    fs::remove(p);
}

// For each bad number, load() must refuse the file and loadNumbersApart() must refuse it with the
// same message. The list includes values past the double range, such as "1e309" and
// 1.797693134862317e+308.
TEST(LoadNumbersApart, ANumberTheReaderRefusesIsRefusedHereToo) {
    for (const char* v : {"nan", "1,5", "abc", "1e999", "1e-999", "-", ".", "1e", "1.2.3", "++1", "0x10", "1e309",
                          "1.797693134862317e+308", "1.7976931348623161e308", "-1797693134862316.1e293"}) {
        const fs::path p = escreve("bad", std::string("<ROW CODIGO=\"A\" VALOR1=\"") + v + "\"/>");
        std::string a, b;
        try { datapacket::load(p.string()); } catch (const FileError& e) { a = e.what(); }
        Numeros n;
        try { carrega(p, n); } catch (const FileError& e) { b = e.what(); }
        EXPECT_FALSE(a.empty()) << v;
        EXPECT_EQ(a, b) << v;
        fs::remove(p);
    }
}

// The writer gives the largest doubles 16 digits, a little more than the largest double:
// what it writes must read back.
TEST(LoadNumbersApart, TheLargestDoublesAsWrittenReadBack) {
    // The digits 1797693134862316 followed by 293 zeros, which is 1.797693134862316e308 written
    // out in full; a further "0" is added after the point in the case below.
    const std::string maior = "1797693134862316" + std::string(293, '0') + ".";  // the same, 309 digits
    const std::pair<std::string, double> casos[] = {
        {"1.797693134862316e+308", DBL_MAX}, {"-1.797693134862316E308", -DBL_MAX},
        {"0.001797693134862316e311", DBL_MAX}, {" +" + maior + "0 ", DBL_MAX}, {"1.7976931348623157e308", DBL_MAX}};
    for (const auto& [texto, valor] : casos) {
        const fs::path p = escreve("maior", "<ROW CODIGO=\"A\" VALOR1=\"" + texto + "\"/>");
        EXPECT_EQ(datapacket::load(p.string()).records()[0].values[2], Value(valor)) << texto;
        Numeros n;
        carrega(p, n);
        std::string_view semBrancos = texto;
        // The expected text is the written one without its leading blanks and plus sign and
        // without its trailing blanks. A minus sign stays.
        semBrancos.remove_prefix(semBrancos.find_first_not_of(" +"));
        semBrancos.remove_suffix(semBrancos.size() - semBrancos.find_last_not_of(' ') - 1);
        EXPECT_EQ(n, (Numeros{{{0, 2}, std::string(semBrancos)}})) << texto;
        fs::remove(p);
    }
}

}  // namespace
