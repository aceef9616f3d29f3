// The platform layer and the core's file work on the system it runs on: the same tests
// run on Linux and, cross-built, under Wine, where paths are UTF-16, files are replaced
// with MoveFileExW and the client library is a DLL.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "common/InteracaoGravada.h"
#include "config/Arquivo.h"
#include "config/Config.h"
#include "core/Errors.h"
#include "datapacket/AtomicFile.h"
#include "datapacket/DataPacket.h"
#include "db/Conexao.h"
#include "db/Ligacao.h"
#include "generation/ArquivoTexto.h"
#include "generation/Regional.h"
#include "platform/Plataforma.h"

using namespace kavi;
namespace fs = std::filesystem;
namespace pl = kavi::plataforma;

namespace {

const std::string kSep = pl::separadorPasta();

// A fresh folder whose own name has accents, as "C:\Prefeitura\Exercício 2016\" has.
class Pasta {
public:
    Pasta() {
        std::random_device r;
        raiz_ = fs::temp_directory_path() / pl::caminho("kavi_plat_" + std::to_string(r()) + " Exercício ção");
        fs::create_directories(raiz_);
    }
    ~Pasta() {
        std::error_code ec;
        fs::remove_all(raiz_, ec);
    }
    // The folder as the program writes it: UTF-8 text with the system's separator.
    std::string texto(const std::string& nome = {}) const { return pl::texto(raiz_) + kSep + nome; }
    fs::path operator/(const std::string& nome) const { return raiz_ / pl::caminho(nome); }

private:
    fs::path raiz_;
};

std::string le(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void grava(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::size_t entradas(const fs::path& pasta) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(pasta), fs::directory_iterator()));
}

}  // namespace

TEST(PlataformaTest, AccentedPathsRoundTripAndOpen) {
    Pasta t;
    const std::string nome = t.texto("Relatório Março.txt");
    EXPECT_EQ(pl::texto(pl::caminho(nome)), nome);
    std::FILE* f = pl::abreArquivo(pl::caminho(nome), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("ação", f);
    std::fclose(f);
    // The name on disk is the accented one, not its bytes read in another code page.
    EXPECT_TRUE(fs::is_regular_file(t / "Relatório Março.txt"));
    EXPECT_EQ(le(t / "Relatório Março.txt"), "ação");
    EXPECT_EQ(pl::abreArquivo(t / "não existe.txt", "rb"), nullptr);
}

// One file by other names: the guard against an output replacing an installation file
// rests on it. (Letter case: tests/platform/windows.)
TEST(PlataformaTest, SameFileAsTheFileSystemSeesIt) {
    Pasta p;
    grava(p / "Exercício/KAVI.INI", "[KAVI]");
    grava(p / "outro.ini", "[KAVI]");
    fs::create_directories(p / "vazia");
    const fs::path ini = p / "Exercício/KAVI.INI";
    struct Caso {
        fs::path outro;
        bool mesmo;
    };
    const Caso casos[] = {
        {ini, true},
        {p / "Exercício/./KAVI.INI", true},
        {p / "vazia/../Exercício/KAVI.INI", true},
        {p / "outro.ini", false},
        {p / "Exercício/KAVI.INI.bak", false},
        {p / "Exercício", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(pl::texto(c.outro));
        EXPECT_EQ(pl::mesmoArquivo(c.outro, ini), c.mesmo);
    }
    // Names of files not written yet compare by their folders as they are.
    EXPECT_TRUE(pl::mesmoArquivo(p / "vazia/novo.csv", p / "Exercício/../vazia/novo.csv"));
    EXPECT_FALSE(pl::mesmoArquivo(p / "vazia/novo.csv", p / "vazia/novo.csv.tmp"));
    // Through a link, where the system lets one be made.
    std::error_code ec;
    fs::create_symlink(ini, p / "atalho.ini", ec);
    if (!ec) {
        EXPECT_TRUE(pl::mesmoArquivo(p / "atalho.ini", ini));
    }
}

// The lock of one generation at a time, in an accented folder: a second handle (another
// run) is refused while the first is open, the holder's text stays readable by the
// others, and the file left behind decides nothing. The other process and the killed
// holder are in trava_test.cpp (Linux) and tests/windows/estacoes_test.sh (Wine).
TEST(PlataformaTest, FileLockExcludesAnotherHandleAndKeepsTheTextReadable) {
    Pasta t;
    const fs::path arq = t / "SIOPE_GERACAO.LCK";
    std::string erro;
    EXPECT_EQ(pl::testaTrava(arq, erro), pl::SituacaoTrava::Livre) << erro;
    EXPECT_FALSE(fs::exists(arq));  // testing creates nothing
    using Estado = pl::TravaArquivo::Estado;
    Estado e = Estado::Falhou;
    {
        auto primeira = pl::TravaArquivo::obtem(arq, e, erro);
        ASSERT_NE(primeira, nullptr) << erro;
        EXPECT_EQ(e, Estado::Obtida);
        ASSERT_TRUE(primeira->escreve("USUARIO=joão\r\nESTACAO=CONTAB-02\r\n", erro)) << erro;
        ASSERT_TRUE(primeira->escreve("USUARIO=maria\r\n", erro)) << erro;  // rewritten whole
        EXPECT_EQ(pl::TravaArquivo::obtem(arq, e, erro), nullptr);
        EXPECT_EQ(e, Estado::Ocupada);
        EXPECT_EQ(pl::testaTrava(arq, erro), pl::SituacaoTrava::Travada) << erro;
        EXPECT_EQ(le(arq), "USUARIO=maria\r\n");
        // Still held after the test's own open and close of the file.
        EXPECT_EQ(pl::TravaArquivo::obtem(arq, e, erro), nullptr);
        EXPECT_EQ(e, Estado::Ocupada);
    }
    EXPECT_EQ(le(arq), "USUARIO=maria\r\n");
    EXPECT_EQ(pl::testaTrava(arq, erro), pl::SituacaoTrava::Livre) << erro;
    auto depois = pl::TravaArquivo::obtem(arq, e, erro);
    EXPECT_NE(depois, nullptr) << erro;

    EXPECT_EQ(pl::TravaArquivo::obtem(t / "não existe" / "SIOPE_GERACAO.LCK", e, erro), nullptr);
    EXPECT_EQ(e, Estado::Falhou);
    EXPECT_FALSE(erro.empty());
}

TEST(PlataformaTest, ExecutableFolderAndEnvironment) {
    const auto pasta = pl::pastaExecutavel();
    ASSERT_TRUE(pasta.has_value());
    EXPECT_TRUE(fs::is_directory(*pasta));
    EXPECT_FALSE(pl::variavel("KAVI_VARIAVEL_QUE_NINGUEM_DEFINE").has_value());
    EXPECT_TRUE(pl::variavel("PATH").has_value());
}

TEST(PlataformaTest, NewFileRefusesAnExistingName) {
    Pasta t;
    bool existia = false;
    std::string erro;
    std::FILE* f = pl::criaArquivoNovo(t / "novo.tmp", existia, erro);
    ASSERT_NE(f, nullptr) << erro;
    EXPECT_TRUE(pl::gravaNoDisco(f, erro)) << erro;
    std::fclose(f);
    EXPECT_EQ(pl::criaArquivoNovo(t / "novo.tmp", existia, erro), nullptr);
    EXPECT_TRUE(existia);
    EXPECT_EQ(pl::criaArquivoNovo(t / "sem pasta" / "novo.tmp", existia, erro), nullptr);
    EXPECT_FALSE(existia);
    EXPECT_FALSE(erro.empty());
}

TEST(PlataformaTest, CopyNeverOverwrites) {
    Pasta t;
    grava(t / "origem.ini", "novo");
    EXPECT_EQ(pl::copiaSemSobrescrever(t / "origem.ini", t / "cópia.ini"), pl::Copia::Feita);
    EXPECT_EQ(le(t / "cópia.ini"), "novo");
    grava(t / "outra.ini", "da outra sessão");
    EXPECT_EQ(pl::copiaSemSobrescrever(t / "origem.ini", t / "outra.ini"), pl::Copia::JaExiste);
    EXPECT_EQ(le(t / "outra.ini"), "da outra sessão");
    EXPECT_EQ(pl::copiaSemSobrescrever(t / "ausente.ini", t / "x.ini"), pl::Copia::Falhou);
    EXPECT_FALSE(fs::exists(t / "x.ini"));
}

// The data packet saved over an existing file with an accented name, then read back.
TEST(PlataformaTest, DataPacketSavedOverAnAccentedFileAndLoaded) {
    Pasta t;
    const std::string arquivo = t.texto("Previsão Orçamentária.xml");
    grava(pl::caminho(arquivo), "antigo");
    Dataset d({Field::text("CODIGO", 10), Field::text("NOME", 30), Field::float64("VALOR")});
    d.setChangeLog(true);
    d.insert();
    d.set("CODIGO", "1.1");
    d.set("NOME", "Educação Básica");
    d.set("VALOR", 1234.5);
    d.post();
    datapacket::save(d, arquivo);
    EXPECT_EQ(le(pl::caminho(arquivo)), datapacket::write(d));
    EXPECT_EQ(entradas(pl::caminho(t.texto())), 1u) << "a temporary file was left behind";
    Dataset lido = datapacket::load(arquivo);
    ASSERT_TRUE(lido.first());
    EXPECT_EQ(lido.value("NOME").text(), "Educação Básica");
    EXPECT_EQ(lido.value("VALOR").real(), 1234.5);
}

TEST(PlataformaTest, FailedSaveNamesTheFileAndKeepsTheOldOne) {
    Pasta t;
    // The target's name is taken by a folder: the replace itself fails.
    fs::create_directories(t / "Balanço.xml");
    try {
        writeFileAtomically(t.texto("Balanço.xml"), "novo");
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("Balanço.xml"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_directory(t / "Balanço.xml"));
    EXPECT_EQ(entradas(pl::caminho(t.texto())), 1u);
    // A folder that does not exist: the temporary file cannot be made.
    EXPECT_THROW(writeFileAtomically(t.texto("não há" + kSep + "x.xml"), "novo"), FileError);
    EXPECT_THROW(config::gravaArquivoInteiro(t / "Balanço.xml", "novo"), FileError);
}

// Longer than MAX_PATH (260): Windows needs the \\?\ form for such a path.
TEST(PlataformaTest, SaveAndLoadPastTheOldPathLimit) {
    Pasta t;
    std::string pasta = t.texto();
    for (int i = 0; i < 3; ++i) pasta += std::string(70, 'p') + "ã" + kSep;
    const std::string arquivo = pasta + std::string(40, 'a') + ".xml";
    ASSERT_GT(arquivo.size(), 260u);
    fs::create_directories(pl::caminho(pasta));
    writeFileAtomically(arquivo, "<x/>");
    writeFileAtomically(arquivo, "<y/>");
    std::FILE* f = pl::abreArquivo(pl::caminho(arquivo), "rb");
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 4u);
    std::fclose(f);
    EXPECT_EQ(std::string(buf), "<y/>");
}

// Replacing a file another program holds open for reading (a backup or antivirus scan):
// where the system allows it the reader keeps the old bytes and the name gets the new
// ones; where it does not, the save fails naming the file and the old file stays whole.
TEST(PlataformaTest, ReplaceWhileTheOldFileIsOpenForReading) {
    Pasta t;
    const std::string arquivo = t.texto("Exercício.xml");
    writeFileAtomically(arquivo, "antigo");
    std::FILE* leitor = pl::abreArquivo(pl::caminho(arquivo), "rb");
    ASSERT_NE(leitor, nullptr);
    bool substituido = true;
    try {
        writeFileAtomically(arquivo, "novo conteúdo");
    } catch (const FileError& e) {
        substituido = false;
        EXPECT_NE(std::string(e.what()).find("Exercício.xml"), std::string::npos) << e.what();
    }
    char buf[16] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, leitor), 6u);
    EXPECT_EQ(std::string(buf), "antigo");
    std::fclose(leitor);
    EXPECT_EQ(le(pl::caminho(arquivo)), substituido ? "novo conteúdo" : "antigo");
    EXPECT_EQ(entradas(pl::caminho(t.texto())), 1u);
    // Once the reader is gone the save goes through.
    writeFileAtomically(arquivo, "depois");
    EXPECT_EQ(le(pl::caminho(arquivo)), "depois");
}

TEST(PlataformaTest, TextFileInAnAccentedFolder) {
    Pasta t;
    const std::string arquivo = t.texto("SIOPE Exercício.csv");
    generation::ArquivoTexto txt;
    txt.abre(arquivo);
    ASSERT_TRUE(txt.adicionaLinha("10;001;Receita;Educação"));
    ASSERT_TRUE(txt.adicionaLinha("fim"));
    EXPECT_EQ(le(pl::caminho(arquivo)), "10;001;Receita;Educa\xE7\xE3o\r\nfim\r\n");
    txt.abre(arquivo);  // starts over
    EXPECT_EQ(le(pl::caminho(arquivo)), "");
}

TEST(PlataformaTest, FolderCreationWithTheSystemSeparator) {
    Pasta t;
    const std::string pasta = t.texto("Prefeitura" + kSep + "Exercício 2016" + kSep);
    config::CriaPasta(pasta, config::CriacaoPasta::ComPais);
    EXPECT_TRUE(fs::is_directory(t / ("Prefeitura" + kSep + "Exercício 2016")));
    EXPECT_THROW(config::CriaPasta(t.texto("a" + kSep + "b" + kSep), config::CriacaoPasta::UltimoNivel), FileError);
}

// KAVI.INI beside the program, copied to the per-user folder under APPDATA with terminal
// services on; APPDATA naming a folder that cannot be made keeps the program's file.
TEST(PlataformaTest, ConfigurationCopiedThroughAppdata) {
    Pasta t;
    grava(t / ("Programa" + kSep + "KAVI.INI"), "[KAVI]\r\nTERMINAL_SERVICES=S\r\nAno=2016\r\n");
    config::Ambiente amb;
    amb.separadorLocal = kSep;
    amb.pastaPrograma = t.texto("Programa" + kSep);
    amb.appdata = t.texto("Usuário") + "Roaming";
    const std::string porUsuario = *amb.appdata + kSep + "Tremanto" + kSep + "KAVI_8" + kSep;
    EXPECT_EQ(config::LocalizaPastaIni(amb), porUsuario);
    EXPECT_EQ(le(pl::caminho(porUsuario + "KAVI.INI")), le(t / ("Programa" + kSep + "KAVI.INI")));
    EXPECT_EQ(config::LeKavi(amb, "Ano"), "2016");

    grava(t / "arquivo", "x");
    amb.appdata = t.texto("arquivo") + kSep + "dentro";
    EXPECT_EQ(config::LocalizaPastaIni(amb), amb.pastaPrograma);
}

TEST(PlataformaTest, ProcessEnvironmentUsesTheSystemSeparator) {
    const config::Ambiente amb = config::Ambiente::doProcesso();
    EXPECT_EQ(amb.separadorLocal, kSep);
    ASSERT_FALSE(amb.pastaPrograma.empty());
    EXPECT_EQ(amb.pastaPrograma.back(), kSep.back());
    EXPECT_EQ(amb.appdata, pl::variavel("APPDATA"));
}

// The separator of the regional settings the process was started with: the test runs
// once per setting with the expected separator in KAVI_TESTE_DECIMAL.
TEST(PlataformaTest, RegionalDecimalSeparator) {
    const auto esperado = pl::variavel("KAVI_TESTE_DECIMAL");
    if (!esperado || esperado->size() != 1) GTEST_SKIP() << "runs with KAVI_TESTE_DECIMAL and a locale";
    EXPECT_EQ(pl::separadoresRegionais().decimal, (*esperado)[0]);
    const auto r = generation::Regional::doSistema();
    EXPECT_EQ(r.decimal, (*esperado)[0]);
    EXPECT_EQ(generation::formataMilhar(-1234567.891, r),
              r.decimal == ',' ? "-1.234.567,89" : "-1,234,567.89");
}

TEST(PlataformaTest, ClientLibraryMissingOrNotFirebird) {
    const db::Credenciais cred{"TVKKAVI8", "x"};
    try {
        db::Ligacao l("kavi-biblioteca-ausente.dll", "x.fdb", cred);
        FAIL() << "loaded";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Não foi possível carregar a biblioteca cliente do Firebird "
                                             "\"kavi-biblioteca-ausente.dll\""),
                  std::string::npos)
            << e.what();
    }
    // A library every system has, which is no Firebird client.
    const std::string outra = kSep == "\\" ? "kernel32.dll" : "libm.so.6";
    try {
        db::Ligacao l(outra, "x.fdb", cred);
        FAIL() << "loaded";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("não é um cliente do Firebird"), std::string::npos) << e.what();
    }
}

// Without its client library the program cannot reach the database: the message of a
// missing database, then the end of the program.
TEST(PlataformaTest, MissingClientLibraryEndsAtTheDatabaseMessage) {
    Pasta t;
    const std::string base = t.texto("Base") + kSep;
    grava(t / ("Programa" + kSep + "KAVI.INI"),
          "[KAVI]\r\nAno=2016\r\nDLL=kavi-biblioteca-ausente.dll\r\nCaminho_Base_Dados=" + base + "\r\n");
    grava(pl::caminho(base + "ARQ2016" + kSep + "KAVI2016.FDB"), "");
    config::Ambiente amb;
    amb.separadorLocal = kSep;
    amb.pastaPrograma = t.texto("Programa" + kSep);
    test::InteracaoGravada ui;
    db::Conexao c(amb, ui, db::Exercicio::Atual);
    EXPECT_THROW(c.abre(), EndProgram);
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].titulo, "Erro na Base de Dados");
    // The product's message, then why: the library named by DLL is not there.
    EXPECT_EQ(ui.caixas[0].texto.rfind("Base de Dados do Sistema não encontrada !!! O Sistema será finalizado.\r\r"
                                       "Causa: Não foi possível carregar a biblioteca cliente do Firebird "
                                       "\"kavi-biblioteca-ausente.dll\": o arquivo não foi encontrado",
                                       0),
              0u)
        << ui.caixas[0].texto;
    EXPECT_EQ(ui.caixas[0].icone, Icone::Erro);
}
