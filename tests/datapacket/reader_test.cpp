/*
 * Exercises the DATAPACKET XML reader and writer: fields and values written by other producers,
 * declared encodings, and byte-identical save and load round trips. It also covers replacing a
 * file whole or not at all, missing files, encodings through the C library converter, and
 * agreement between load() from disk and read() from memory. A table of damaged files closes it,
 * each one refused with the path and the fault named. TempDir gives each test its own empty
 * folder, and packet() wraps one CODIGO value in a minimal packet after any declaration.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "datapacket/DataPacket.h"

using namespace kavi;
namespace dp = kavi::datapacket;
namespace fs = std::filesystem;

namespace {

// KAVI_SOURCE_DIR comes from the build, so the fixtures are found whatever folder the tests run
// from.
const fs::path kFixtures = fs::path(KAVI_SOURCE_DIR) / "tests/fixtures/datapacket";

// Reads the whole file in binary, so comparisons see every byte, carriage returns included.
std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TempDir {
    fs::path path;
    // The folder is named after the process and the current test, and anything left from an
    // earlier run is removed before it is created again.
    TempDir() {
        path = fs::temp_directory_path() /
               ("kavi-dp-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    // Lists the folder's entries, so tests can check that no temporary file was left next to the
    // target.
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(path)) n.push_back(e.path().filename().string());
        return n;
    }
};

// The declaration is pasted in unchanged, so callers can vary it, add a byte order mark or leave
// it empty.
std::string packet(const std::string& decl, const std::string& codigo) {
    return decl + "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"CODIGO\" fieldtype=\"string\" "
                  "WIDTH=\"20\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW CODIGO=\"" +
           codigo + "\"/></ROWDATA></DATAPACKET>";
}

// A little-endian UTF-16 byte order mark, then each character followed by a zero byte. This is
// correct only for ASCII input, so the UTF-16 case writes its accents as character references.
std::string utf16le(const std::string& ascii) {
    std::string r = "\xFF\xFE";
    for (char c : ascii) {
        r += c;
        r += '\0';
    }
    return r;
}

}  // namespace

TEST(DataPacketReader, AcceptsTheFormsOfOtherProducers) {
    Dataset d = dp::load((kFixtures / "good_foreign.xml").string());
    ASSERT_EQ(d.fields().size(), 22u);  // the nested field is skipped with its rows
    EXPECT_FALSE(d.hasField("ITENS"));
    EXPECT_EQ(d.fields()[0].subtype, "FixedChar");
    EXPECT_TRUE(d.fields()[1].required);
    EXPECT_EQ(d.fields()[21].name, "OBS 1");
    EXPECT_TRUE(d.changeLogOn());
    ASSERT_EQ(d.recordCount(), 2u);
    ASSERT_TRUE(d.first());
    EXPECT_EQ(d.get("TIPO").text(), "Receita                       ");
    EXPECT_EQ(d.get("DESCRICAO").text(), "Ação & \"réus\" €\rÇ<>'");
    EXPECT_EQ(d.get("N1").integer(), -8);
    EXPECT_EQ(d.get("N8").integer(), -9000000000000000000LL);
    EXPECT_EQ(d.get("U4").integer(), 4294967295LL);
    EXPECT_EQ(d.get("F4").real(), 1.5);
    EXPECT_EQ(d.get("BCD").text(), "-1234.56");
    EXPECT_EQ(d.get("ATIVO").boolean(), true);
    EXPECT_EQ(d.get("DIA").date(), (Date{2016, 2, 29}));
    // 23:59:59.999 is 86,399,999 ms, the last millisecond of the day.
    EXPECT_EQ(d.get("HORA").time().msecs, (23 * 60 + 59) * 60000 + 59999);
    EXPECT_EQ(d.get("QUANDO").dateTime(), (DateTime{{2015, 12, 31}, {(8 * 60 + 30) * 60000 + 500}}));
    EXPECT_EQ(d.get("TS").dateTime(), (DateTime{{2016, 1, 1}, {0}}));
    // A timestamp with a zone offset is kept as its text.
    EXPECT_EQ(d.get("TSO").text(), "2016-01-01T00:00:00-03:00");
    EXPECT_EQ(d.get("MEMO").text(), "linha1\nlinha2 é");
    EXPECT_EQ(d.get("FOTO").text(), "R0lGODlh\xFF");  // blob bytes kept as they are
    EXPECT_EQ(d.get("OBS 1").text(), "x");
    ASSERT_TRUE(d.next());
    EXPECT_EQ(d.get("HORA").time().msecs, (7 * 60 + 5) * 60000 + 3000);
    EXPECT_TRUE(d.get("TIPO").isNull());

    // What we write of it reads back to the same bytes.
    std::string once = dp::write(d);
    EXPECT_EQ(dp::write(dp::read(once, "again.xml")), once);
}

TEST(DataPacketReader, DecodesTheDeclaredEncoding) {
    const std::string xml = "<?xml version=\"1.0\" standalone=\"yes\"?>  ";
    // The first case has no encoding attribute and must be read as Windows-1252. The others arrive
    // as Windows-1252, Latin-1, UTF-8, a UTF-8 mark and UTF-16.
    const std::pair<std::string, std::string> cases[] = {
        {packet(xml, "A\xE7\xE3o \x80"), "no encoding: Windows-1252"},
        {packet("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n", "A\xE7\xE3o \x80"), "windows-1252"},
        {packet("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", "A\xE7\xE3o \x80"), "ISO-8859-1"},
        {packet("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", "A\xC3\xA7\xC3\xA3o \xE2\x82\xAC"), "UTF-8"},
        {packet("\xEF\xBB\xBF<?xml version=\"1.0\"?>", "A\xC3\xA7\xC3\xA3o \xE2\x82\xAC"), "UTF-8 mark"},
        {utf16le(packet("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "A&#231;&#227;o &#8364;")), "UTF-16 mark"},
    };
    for (const auto& [bytes, what] : cases) {
        Dataset d = dp::read(bytes, what);
        ASSERT_TRUE(d.first()) << what;
        EXPECT_EQ(d.get("CODIGO").text(), "Ação €") << what;
        // Whatever came in, the file written is Windows-1252.
        EXPECT_EQ(dp::write(d), packet(xml, "A\xE7\xE3o \x80")) << what;
    }
}

// Builds five records, leaving VALOR1 null in record 2, then edits the second row so the log gains
// a version. Saving, loading and saving again must then give the same bytes, log and record
// states.
TEST(DataPacketReader, LoadThenSaveIsByteIdentical) {
    TempDir tmp;
    Dataset d({Field::text("CODIGO", 20), Field::text("DESCRICAO", 80), Field::float64("VALOR1")});
    d.setChangeLog(true);
    for (int i = 0; i < 5; ++i) {
        d.insert();
        d.set("CODIGO", "3.3.90." + std::to_string(i));
        d.set("DESCRICAO", i % 2 ? "Educação & \"Cultura\"" : "Manutenção\tEnsino");
        // For i = 0 the value is -0.05, and for i = 4 it is 4937.95.
        if (i != 2) d.set("VALOR1", 1234.5 * i - 0.05);
        d.post();
    }
    d.first();
    d.next();
    d.edit();
    d.set("VALOR1", 99.99);
    d.post();
    const std::string a = (tmp.path / "A.XML").string(), b = (tmp.path / "B.XML").string();
    dp::save(d, a);
    EXPECT_EQ(bytesOf(a), dp::write(d));
    Dataset loaded = dp::load(a);
    EXPECT_EQ(loaded.log(), d.log());
    ASSERT_EQ(loaded.records().size(), d.records().size());
    for (std::size_t i = 0; i < d.records().size(); ++i) EXPECT_EQ(loaded.records()[i].state, d.records()[i].state);
    dp::save(loaded, b);
    EXPECT_EQ(bytesOf(b), bytesOf(a));
    // Current rows keep their places: the edited second row is still second.
    loaded.first();
    loaded.next();
    EXPECT_EQ(loaded.get("VALOR1").real(), 99.99);

    Dataset named({Field::text("X", 1)}, "cdsGERAR_CSV");
    // loadInto() fills an existing dataset and leaves its name as it was.
    dp::loadInto(named, a);
    EXPECT_EQ(named.name(), "cdsGERAR_CSV");
    EXPECT_EQ(named.recordCount(), 5u);
}

TEST(DataPacketReader, SaveReplacesWholeOrNotAtAll) {
    TempDir tmp;
    Dataset d({Field::text("CODIGO", 20)});
    const std::string target = (tmp.path / "OUT.XML").string();
    dp::save(d, target);
    dp::save(d, target);  // replacing an existing file
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"OUT.XML"});

    // A value the file cannot hold: the old file stays and no temporary file is left.
    d.insert();
    // The ruble sign has no byte in Windows-1252, so the save must fail.
    d.set("CODIGO", "\xE2\x82\xBD");
    d.post();
    try {
        dp::save(d, target);
        FAIL();
    } catch (const FileError& e) {
        // The record number in the message is counted from 1.
        EXPECT_NE(std::string(e.what()).find(target + ": field 'CODIGO' of record 1"), std::string::npos) << e.what();
    }
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"OUT.XML"});
    // The file from the first save, with no records, is still intact.
    EXPECT_EQ(dp::load(target).recordCount(), 0u);

    // Folders that do not exist and targets that are folders are named in the error.
    fs::create_directory(tmp.path / "DIR.XML");
    for (const fs::path& bad : {tmp.path / "missing" / "X.XML", tmp.path / "DIR.XML"}) {
        try {
            dp::save(Dataset({Field::text("A", 1)}), bad.string());
            FAIL() << bad;
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << e.what();
        }
    }
    // OUT.XML and the folder DIR.XML, with no temporary file beside them.
    EXPECT_EQ(tmp.names().size(), 2u);
}

TEST(DataPacketReader, MissingFileIsItsOwnError) {
    TempDir tmp;
    const std::string path = (tmp.path / "NADA.XML").string();
    // Only an absent path gives FileNotFoundError.
    EXPECT_THROW(dp::load(path), dp::FileNotFoundError);
    try {
        // A folder exists at this path, so the error must be a plain FileError naming the path.
        dp::load(tmp.path.string());
        FAIL();
    } catch (const dp::FileNotFoundError&) {
        FAIL() << "a folder exists";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(tmp.path.string()), std::string::npos);
    }
}

TEST(DataPacketReader, ReadsEveryEncodingTheCLibraryConverts) {
    struct Caso {
        const char* encoding;
        std::string bytes, texto;
    };
    const Caso casos[] = {
        {"ISO-8859-15", "A\xE7\xE3o \xA4", "Ação €"},
        {"windows-1250", "\x8A\xE8\xED", "Ščí"},
        {"IBM850", "\x87\xC6o", "ção"},
        {"KOI8-R", "\xE1\xC2\xD7", "Абв"},
        {"Shift_JIS", "\x93\xFA\x96\x7B", "日本"},  // a second byte that is '{' in ASCII
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.encoding);
        // The encoding is given in single quotes, which must be accepted as well.
        const std::string decl = std::string("<?xml version=\"1.0\" encoding='") + c.encoding + "' standalone=\"yes\"?>\n";
        Dataset d = dp::read(packet(decl, c.bytes), c.encoding);
        ASSERT_TRUE(d.first());
        EXPECT_EQ(d.get("CODIGO").text(), c.texto);
    }
    // Unknown to the converter, or bytes the named encoding does not have: refused.
    const std::pair<std::string, std::string> recusados[] = {
        {packet("<?xml version=\"1.0\" encoding=\"x-kavi-inexistente\"?>", "A"),
         "f.xml: codificação 'x-kavi-inexistente' não suportada"},
        {packet("<?xml version=\"1.0\" encoding=\"../../etc/x\"?>", "A"), "f.xml: codificação '../../etc/x' não suportada"},
        {packet("<?xml version=\"1.0\" encoding=\"windows-1250\"?>", "a\x81"), "f.xml: bytes que não são windows-1250 no byte "},
    };
    for (const auto& [bytes, falha] : recusados) {
        try {
            dp::read(bytes, "f.xml");
            ADD_FAILURE() << "read: " << falha;
        } catch (const FileError& e) {
            // rfind(falha, 0) == 0 checks only that the message starts with the expected text; for
            // windows-1250 the byte offset that follows is left unchecked.
            EXPECT_EQ(std::string(e.what()).rfind(falha, 0), 0u) << e.what();
        }
    }
}

// A file loaded from disk (parsed in place) and the same bytes read from memory: the same
// dataset or the same refusal, zero bytes in the file included.
TEST(DataPacketReader, LoadAndReadAgreeOnTheSameBytes) {
    TempDir tmp;
    // Inserts a zero byte before the final '>', so the bytes end in "</DATAPACKET\0>".
    auto zeroAntesDoFim = [](std::string s) { return s.insert(s.size() - 1, 1, '\0'); };  // "</DATAPACKET\0>"
    struct Caso {
        const char* nome;
        std::string bytes;
        bool carrega;
    };
    const Caso casos[] = {
        {"zero before the last '>'", zeroAntesDoFim(packet("", "A")), false},
        {"zero before the last '>', converted",
         zeroAntesDoFim(packet("<?xml version=\"1.0\" encoding=\"windows-1250\"?>", "A")), false},
        {"zeros after the packet", packet("", "A") + std::string(3, '\0'), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string path = (tmp.path / "Z.XML").string();
        std::ofstream(path, std::ios::binary) << c.bytes;
        std::string doDisco, daMemoria;
        try {
            EXPECT_EQ(dp::load(path).records().size(), 1u);
        } catch (const FileError& e) {
            // Both calls report the same path, so the messages are compared from the first
            // character after it.
            doDisco = std::string(e.what()).substr(path.size());
        }
        try {
            EXPECT_EQ(dp::read(c.bytes, path).records().size(), 1u);
        } catch (const FileError& e) {
            daMemoria = std::string(e.what()).substr(path.size());
        }
        EXPECT_EQ(doDisco, daMemoria);
        // An empty message means the file loaded, which only the case with zeros after the packet
        // expects.
        EXPECT_EQ(doDisco.empty(), c.carrega) << doDisco;
    }
}

// --- damaged files: each refused with the file and the fault named

struct BadFile {
    // The fixture file, relative to kFixtures.
    const char* file;
    // Text that must appear somewhere in the error message.
    const char* fault;
};

class DataPacketBadFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(DataPacketBadFile, IsRefusedNamingFileAndFault) {
    const std::string path = (kFixtures / GetParam().file).string();
    try {
        dp::load(path);
        FAIL() << "loaded " << path;
    } catch (const FileError& e) {
        // The message must start with the file's path followed by ": ".
        EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find(GetParam().fault), std::string::npos) << e.what();
    }
}

// Each fixture breaks the packet in one way, from an empty file to a bad field or row, a bad
// CHANGE_LOG, a bad WIDTH or RowState, or a bad encoding or text. The expected texts are the
// reader's own messages in Portuguese.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, DataPacketBadFile,
    ::testing::Values(
        BadFile{"bad_empty.xml", "o arquivo está vazio"},
        BadFile{"bad_truncated.xml", "não é um arquivo XML bem formado"},
        BadFile{"bad_not_xml.xml", "não é um arquivo XML bem formado"},
        BadFile{"bad_other_root.xml", "sem o elemento DATAPACKET"},
        BadFile{"bad_no_metadata.xml", "sem o elemento METADATA"},
        BadFile{"bad_no_fields.xml", "sem o elemento FIELDS"},
        BadFile{"bad_unknown_fieldtype.xml", "o campo 'VALOR1' tem o fieldtype desconhecido 'r16'"},
        BadFile{"bad_row_unknown_attribute.xml", "registro 1: o atributo 'VALOR9' não é nenhum campo"},
        BadFile{"bad_row_field_twice.xml", "registro 1: o campo 'VALOR1' aparece duas vezes"},
        BadFile{"bad_number.xml", "registro 1, campo 'VALOR1': '10,50' não é um valor r8 válido"},
        BadFile{"bad_number_nan.xml", "'nan' não é um valor r8 válido"},
        BadFile{"bad_date.xml", "registro 1, campo 'VALOR1': '20150229' não é um valor date válido"},
        BadFile{"bad_changelog_missing_record.xml", "CHANGE_LOG cita o registro 7, mas o arquivo tem 2 registros"},
        BadFile{"bad_changelog_replaces_missing.xml", "CHANGE_LOG cita o registro 9"},
        BadFile{"bad_changelog_not_triples.xml", "CHANGE_LOG tem 5 números, e não um múltiplo de 3"},
        BadFile{"bad_changelog_not_numbers.xml", "CHANGE_LOG não é uma lista de números"},
        BadFile{"bad_width_absurd.xml", "o campo 'CODIGO' tem um WIDTH inválido '99999999999'"},
        BadFile{"bad_width_negative.xml", "o campo 'CODIGO' tem um WIDTH inválido '-5'"},
        BadFile{"bad_width_missing.xml", "o campo texto 'CODIGO' não tem WIDTH"},
        BadFile{"bad_rowstate.xml", "registro 1: RowState inválido '400'"},
        BadFile{"bad_encoding.xml", "codificação 'EBCDIC-CP-US' não suportada"},
        BadFile{"bad_utf8.xml", "registro 1, campo 'CODIGO': texto que não é UTF-8 válido"},
        BadFile{"bad_char_reference.xml", "registro 1, campo 'CODIGO': referência de caractere inválida"},
        BadFile{"bad_duplicate_field.xml", "dois campos se chamam 'CODIGO'"},
        BadFile{"bad_field_without_name.xml", "um elemento FIELD não tem attrname"}),
    [](const ::testing::TestParamInfo<BadFile>& i) {
        // gtest allows only letters, digits and '_' in instance names, so "bad_empty.xml" becomes
        // "bad_empty" and any other character becomes '_'.
        std::string n = fs::path(i.param.file).stem().string();
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });
