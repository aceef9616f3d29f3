// Path kinds without touching the disk: every row of both modes that the system can
// get wrong, with the folder each kind asks to create.
#include <gtest/gtest.h>

#include <functional>

#include "config/Config.h"
#include "core/Errors.h"

using namespace kavi::config;

namespace {

// The installation of a municipality with a Windows server, seen from a Windows workstation.
ValoresCaminho servidorWindows() {
    // Only ano, the two servers and the three folders are set here, and every other field keeps
    // its default. Rows that need a Linux server, a QUADREL folder of their own or a different
    // year change a copy through com().
    ValoresCaminho v;
    v.ano = "2016";
    v.servidor = "srv/3050";
    v.servidorFotos = "srvf";
    v.caminhoBaseDados = "C:\\KAVI_8\\CIDADES\\X\\";
    v.caminhoBaseFotos = "F:\\IMAGENS\\";
    v.diretorioServidor = "S:\\Sistemas\\KAVI_8\\CIDADES\\X\\";
    return v;
}

// A Linux machine holding its own databases.
ValoresCaminho localLinux() {
    // With servidor left unset, the ModoLocal rows expect paths with no "server:" prefix, and
    // every kind that names the year folder builds it under caminhoBaseDados.
    ValoresCaminho v;
    v.ano = "2016";
    v.soServidor = "LINUX";
    v.caminhoBaseDados = "/dados/KAVI_8/x/";
    return v;
}

// One row of a suite: the factory for the values, the kind text passed to PlanejaCaminho, the
// workstation's separator, and the expected caminho, pasta and criacao. Kinds that create no
// folder leave the last two at their defaults of empty and Nenhuma.
struct Caso {
    const char* nome;
    std::function<ValoresCaminho()> valores;
    const char* tipo;
    const char* separadorLocal;
    const char* caminho;
    const char* pasta = "";
    CriacaoPasta criacao = CriacaoPasta::Nenhuma;
};

// Prints only the row's name, so a failing row is reported by name rather than by its
// std::function member.
std::ostream& operator<<(std::ostream& o, const Caso& c) { return o << c.nome; }

// Builds a factory that calls base afresh and applies muda to that copy, so each row changes only
// its own values. For example, com(W, set ano to "20x6") yields W's values with just ano changed.
template <typename F>
std::function<ValoresCaminho()> com(ValoresCaminho (*base)(), F muda) {
    return [base, muda] {
        ValoresCaminho v = base();
        muda(v);
        return v;
    };
}

// Each row of the two suites below becomes one instance of the Localizacao test.
class PlanejaCaminhoTest : public ::testing::TestWithParam<Caso> {};

// Each row's values are built at the moment the test runs, so no two rows share a ValoresCaminho.
TEST_P(PlanejaCaminhoTest, Localizacao) {
    const Caso& c = GetParam();
    const Localizacao l = PlanejaCaminho(c.valores(), c.tipo, c.separadorLocal);
    EXPECT_EQ(l.caminho, c.caminho);
    EXPECT_EQ(l.pasta, c.pasta);
    EXPECT_EQ(l.criacao, c.criacao);
}

using C = CriacaoPasta;
// These are short aliases for the two factories so the rows fit on one line; com takes them as
// plain function pointers.
const auto W = servidorWindows;
const auto Lx = localLinux;

// In server mode a B kind prefixes servidor and a colon to caminhoBaseDados, BK drops that prefix
// and D uses diretorioServidor. S moves the year one ahead and A moves it back by its count, which
// defaults to one: with ano 2016, DA gives ARQ2015 and DA2 gives ARQ2014. B2A and BA3 read the
// count on either side of the A, and B3A9 keeps only the 3. Folder-creating kinds name the
// diretorioServidor copy even when caminho is the workstation's, as BKAB and TPB show, and unknown
// or empty kinds give an empty path.
INSTANTIATE_TEST_SUITE_P(
    ModoServidor, PlanejaCaminhoTest,
    ::testing::Values(
        Caso{"B", W, "B", "\\", "srv/3050:C:\\KAVI_8\\CIDADES\\X\\ARQ2016\\"},
        Caso{"BS_AnoSeguinte", W, "BS", "\\", "srv/3050:C:\\KAVI_8\\CIDADES\\X\\ARQ2017\\"},
        Caso{"BS_ComNumeroIgnorado", W, "BS5", "\\", "srv/3050:C:\\KAVI_8\\CIDADES\\X\\ARQ2017\\"},
        Caso{"MinusculasIguaisMaiusculas", W, "bs", "\\", "srv/3050:C:\\KAVI_8\\CIDADES\\X\\ARQ2017\\"},
        Caso{"B_Linux", com(W, [](auto& v) { v.soServidor = "LINUX"; v.caminhoBaseDados = "/dados/kavi_8/x/"; }),
             "B", "\\", "srv/3050:/dados/kavi_8/x/ARQ2016/"},
        Caso{"B_LinuxMinusculoFicaBarraInvertida",
             com(W, [](auto& v) { v.soServidor = "linux"; v.caminhoBaseDados = "/dados/kavi_8/x/"; }), "B", "\\",
             "srv/3050:/dados/kavi_8/x/ARQ2016\\"},
        Caso{"B_LinuxComBrancoNaoELinux", com(W, [](auto& v) { v.soServidor = "LINUX "; }), "BK", "\\",
             "C:\\KAVI_8\\CIDADES\\X\\ARQ2016\\"},
        Caso{"D", W, "D", "\\", "S:\\Sistemas\\KAVI_8\\CIDADES\\X\\ARQ2016\\"},
        Caso{"D_AnoNaoConvertido", com(W, [](auto& v) { v.ano = "20x6"; }), "d", "\\",
             "S:\\Sistemas\\KAVI_8\\CIDADES\\X\\ARQ20x6\\"},
        Caso{"DA2", W, "DA2", "\\", "S:\\Sistemas\\KAVI_8\\CIDADES\\X\\ARQ2014\\"},
        Caso{"DA", W, "DA", "\\", "S:\\Sistemas\\KAVI_8\\CIDADES\\X\\ARQ2015\\"},
        Caso{"DS", W, "DS", "\\", "S:\\Sistemas\\KAVI_8\\CIDADES\\X\\ARQ2017\\"},
        Caso{"BA3", W, "BA3", "\\", "srv/3050:C:\\KAVI_8\\CIDADES\\X\\ARQ2013\\"},
        Caso{"B3A9_IgnoraOResto", W, "B3A9", "\\", "srv/3050:C:\\KAVI_8\\CIDADES\\X\\ARQ2013\\"},
        Caso{"B2A", W, "B2A", "\\", "srv/3050:C:\\KAVI_8\\CIDADES\\X\\ARQ2014\\"},
        Caso{"BKA", W, "BKA", "\\", "C:\\KAVI_8\\CIDADES\\X\\ARQ2015\\"},
        Caso{"BKT", W, "BKT", "\\", "C:\\KAVI_8\\CIDADES\\X\\ARQ2016\\TEMP\\"},
        Caso{"TD", W, "td", "\\", "S:\\Sistemas\\KAVI_8\\QUADREL\\", "S:\\Sistemas\\KAVI_8\\QUADREL\\", C::ComPais},
        Caso{"TD_Kavi8Minusculo", com(W, [](auto& v) { v.diretorioServidor = "S:\\Sistemas\\kavi_8\\CIDADES\\X\\"; }),
             "TD", "\\", "S:\\Sistemas\\KAVI_8\\QUADREL\\", "S:\\Sistemas\\KAVI_8\\QUADREL\\", C::ComPais},
        Caso{"TD_SemKavi8", com(W, [](auto& v) { v.diretorioServidor = "S:\\Dados\\X"; }), "TD", "\\",
             "S:\\Dados\\X\\QUADREL\\", "S:\\Dados\\X\\QUADREL\\", C::ComPais},
        Caso{"TD_QuadrelEmBrancoUsaDir", com(W, [](auto& v) { v.diretorioServidorQuadrel = "  "; }), "TD", "\\",
             "S:\\Sistemas\\KAVI_8\\QUADREL\\", "S:\\Sistemas\\KAVI_8\\QUADREL\\", C::ComPais},
        Caso{"TD_QuadrelProprio", com(W, [](auto& v) { v.diretorioServidorQuadrel = "Q:\\kavi_8\\"; }), "TD", "\\",
             "Q:\\KAVI_8\\QUADREL\\", "Q:\\KAVI_8\\QUADREL\\", C::ComPais},
        Caso{"TB_PadraoK", W, "TB", "\\", "srv/3050:C:\\KAVI_8\\QUADREL\\"},
        Caso{"TB_Proprio", com(W, [](auto& v) { v.servidorQuadrel = "q"; v.caminhoBaseDadosQuadrel = "E:\\P\\"; }),
             "TB", "\\", "q:E:\\P\\QUADREL\\"},
        Caso{"BF_ArquivoComBrancos", com(W, [](auto& v) { v.caminhoBaseFotos = " fotos.fdb "; }), "BF", "\\",
             "srvf: fotos.fdb "},
        Caso{"BF_Pasta", W, "BF", "\\", "srvf:F:\\IMAGENS\\FOTOS\\KAVIFOTOS.FDB"},
        Caso{"BF_PontoSoNaPasta", com(W, [](auto& v) { v.caminhoBaseFotos = "F:\\a.fdb\\x\\"; }), "BF", "\\",
             "srvf:F:\\a.fdb\\x\\FOTOS\\KAVIFOTOS.FDB"},
        Caso{"BKF_Arquivo", com(W, [](auto& v) { v.caminhoBaseFotos = "F:\\F.Fdb"; }), "BKF", "\\", "F:\\F.Fdb"},
        Caso{"DF_VazioUsaDir", W, "DF", "\\", "S:\\Sistemas\\KAVI_8\\CIDADES\\X\\FOTOS\\"},
        Caso{"BKAD", W, "BKAD", "\\", "S:\\Sistemas\\KAVI_8\\CIDADES\\X\\ARQ2016\\BCK\\",
             "S:\\Sistemas\\KAVI_8\\CIDADES\\X\\ARQ2016\\BCK\\", C::ComPais},
        Caso{"BKAB_CriaAPastaDaEstacao", W, "BKAB", "\\", "C:\\KAVI_8\\CIDADES\\X\\ARQ2016\\BCK\\",
             "S:\\Sistemas\\KAVI_8\\CIDADES\\X\\ARQ2016\\BCK\\", C::ComPais},
        Caso{"TPB_CriaSoOUltimoNivel", W, "TPB", "\\", "C:\\KAVI_8\\CIDADES\\X\\ARQ2016\\TEMP\\",
             "S:\\Sistemas\\KAVI_8\\CIDADES\\X\\ARQ2016\\TEMP\\", C::UltimoNivel},
        Caso{"DE", W, "DE", "\\", "S:\\Sistemas\\KAVI_8\\CIDADES\\X\\ARQ2016\\EXPORTA\\",
             "S:\\Sistemas\\KAVI_8\\CIDADES\\X\\ARQ2016\\EXPORTA\\", C::ComPais},
        Caso{"RTM", W, "RTM", "\\", "S:\\Sistemas\\KAVI_8\\CIDADES\\X\\RTM\\",
             "S:\\Sistemas\\KAVI_8\\CIDADES\\X\\RTM\\", C::UltimoNivel},
        Caso{"AP", W, "AP", "\\", "S:\\Sistemas\\KAVI_8\\CIDADES\\X\\"},
        Caso{"EXE", W, "EXE", "\\", "S:\\Sistemas\\KAVI_8\\"},
        Caso{"EstacaoLinux", com(W, [](auto& v) { v.diretorioServidor = "/mnt/KAVI_8/X/"; }), "D", "/",
             "/mnt/KAVI_8/X/ARQ2016/"},
        Caso{"Desconhecido", W, "XYZ", "\\", ""},
        Caso{"Vazio", W, "", "\\", ""}),
    [](const auto& info) { return std::string(info.param.nome); });

// In local mode B, D and BK all give caminhoBaseDados plus the year folder, and S and A shift the
// year as in server mode. An S with a number, an unknown kind and the T kinds land in the QUADREL
// folder inside KAVI_8, or directly under the base when there is no KAVI_8. AP gives the base
// itself and EXE gives the folder up to KAVI_8. A missing final separator is added before the
// year: "/dados/x" with BS gives "/dados/x/ARQ2017/".
INSTANTIATE_TEST_SUITE_P(
    ModoLocal, PlanejaCaminhoTest,
    ::testing::Values(
        Caso{"B", Lx, "B", "/", "/dados/KAVI_8/x/ARQ2016/"},
        Caso{"D", Lx, "d", "/", "/dados/KAVI_8/x/ARQ2016/"},
        Caso{"BK", Lx, "BK", "/", "/dados/KAVI_8/x/ARQ2016/"},
        Caso{"DA2", Lx, "DA2", "/", "/dados/KAVI_8/x/ARQ2014/"},
        Caso{"BA", Lx, "ba", "/", "/dados/KAVI_8/x/ARQ2015/"},
        Caso{"B3A9", Lx, "B3A9", "/", "/dados/KAVI_8/x/ARQ2013/"},
        Caso{"DS_AnoSeguinte", Lx, "DS", "/", "/dados/KAVI_8/x/ARQ2017/"},
        Caso{"BS_AnoSeguinte", Lx, "bs", "/", "/dados/KAVI_8/x/ARQ2017/"},
        Caso{"DS_ComNumeroEQuadrel", Lx, "DS5", "/", "/dados/KAVI_8/QUADREL/"},
        Caso{"BS_ComNumeroEQuadrel", Lx, "BS1", "/", "/dados/KAVI_8/QUADREL/"},
        Caso{"Desconhecido", Lx, "XYZ", "/", "/dados/KAVI_8/QUADREL/"},
        Caso{"TD", Lx, "TD", "/", "/dados/KAVI_8/QUADREL/"},
        Caso{"QuadrelSemKavi8", com(Lx, [](auto& v) { v.caminhoBaseDados = "/srv/x"; }), "TB", "/",
             "/srv/x/QUADREL/"},
        Caso{"AP", Lx, "AP", "/", "/dados/KAVI_8/x/"},
        Caso{"EXE", Lx, "EXE", "/", "/dados/KAVI_8/"},
        Caso{"BKAB", Lx, "BKAB", "/", "/dados/KAVI_8/x/ARQ2016/BCK/", "/dados/KAVI_8/x/ARQ2016/BCK/", C::ComPais},
        Caso{"TPD", Lx, "TPD", "/", "/dados/KAVI_8/x/ARQ2016/TEMP/", "/dados/KAVI_8/x/ARQ2016/TEMP/", C::UltimoNivel},
        Caso{"DI", Lx, "DI", "/", "/dados/KAVI_8/x/ARQ2016/IMPORTA/", "/dados/KAVI_8/x/ARQ2016/IMPORTA/", C::ComPais},
        Caso{"RTM", Lx, "RTM", "/", "/dados/KAVI_8/x/RTM/", "/dados/KAVI_8/x/RTM/", C::UltimoNivel},
        Caso{"ServidorWindows", com(Lx, [](auto& v) { v.soServidor = "WINDOWS"; v.caminhoBaseDados = "C:\\K\\"; }),
             "B", "\\", "C:\\K\\ARQ2016\\"},
        // A forgotten final separator: the year folder still goes inside the entity's.
        Caso{"SemSeparadorFinal_Windows",
             com(Lx, [](auto& v) { v.soServidor = ""; v.caminhoBaseDados = "C:\\Prefeitura de São João\\KAVI 8\\Dados"; }),
             "D", "\\", "C:\\Prefeitura de São João\\KAVI 8\\Dados\\ARQ2016\\"},
        Caso{"SemSeparadorFinal_Linux", com(Lx, [](auto& v) { v.caminhoBaseDados = "/dados/x"; }), "BS", "/",
             "/dados/x/ARQ2017/"},
        Caso{"SemSeparadorFinal_Servidor", com(W, [](auto& v) { v.caminhoBaseDados = "C:\\KAVI_8\\X"; }), "B", "\\",
             "srv/3050:C:\\KAVI_8\\X\\ARQ2016\\"}),
    [](const auto& info) { return std::string(info.param.nome); });

// A non-numeric year only matters when a kind does arithmetic on it, since row D_AnoNaoConvertido
// copies "20x6" as text. Here DA, BS, DS and BA must convert the year and throw ConversionError,
// including for an empty year. The count is refused as well: "dax" reports 'X' in upper case,
// "1.5" is refused, and so is a year of eleven digits.
TEST(PlanejaCaminho, AnoOuNumeroNaoInteiroEErroDeConversao) {
    struct {
        ValoresCaminho v;
        const char* tipo;
        const char* texto;
    } casos[] = {
        {com(W, [](auto& v) { v.ano = "20x6"; })(), "DA", "'20x6' is not a valid integer value"},
        {com(W, [](auto& v) { v.ano = "20x6"; })(), "BS", "'20x6' is not a valid integer value"},
        {com(Lx, [](auto& v) { v.ano = "20x6"; })(), "DS", "'20x6' is not a valid integer value"},
        {com(Lx, [](auto& v) { v.ano = ""; })(), "BA", "'' is not a valid integer value"},
        {W(), "dax", "'X' is not a valid integer value"},
        {Lx(), "BA1.5", "'1.5' is not a valid integer value"},
        {com(W, [](auto& v) { v.ano = "99999999999"; })(), "BKA", "'99999999999' is not a valid integer value"},
    };
    // SCOPED_TRACE tags any failure with the kind. A call that returns normally is a failure, and
    // an exception of another type escapes and fails the whole test.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        try {
            PlanejaCaminho(c.v, c.tipo, "\\");
            ADD_FAILURE() << "no error";
        } catch (const kavi::ConversionError& e) {
            EXPECT_STREQ(e.what(), c.texto);
        }
    }
}

}  // namespace
