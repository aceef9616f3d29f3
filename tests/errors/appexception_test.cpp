/*
 * Tests AppException, which turns a caught exception into at most one message box on a recording
 * interaction and, for connection failures, calls a reconnect function after that box. A table of
 * cases pairs a throwing lambda with the exact title, text and icon expected. A parameterized test
 * runs each case through a try/catch. Separate tests check ClassificaErro's numeric kind for each
 * exception class, that a reconnect with an empty function still shows its box, and that every
 * prefix of a set of error texts is classified without throwing.
 */
#include <gtest/gtest.h>

#include "Gravador.h"
#include "core/Errors.h"
#include "errors/AppException.h"

using namespace kavi;
using kavi::errors::ClassificaErro;

namespace {

// The expected structure-error texts embed this address, so they match whatever
// errors::kEnderecoDownload holds. The boxes break lines with \r, and the next two fragments are
// shared by several expected texts.
const std::string kD(errors::kEnderecoDownload);
const std::string kAtualize = "\rAtualize a estrutura dos arquivos!!!\r";
const std::string kComo = "Como: \"Módulo Principal\"- Menu \"Utilitarios\"-\"Atualização da Base de Dados\" !!!\r\r";

// One row of the table: nome becomes the gtest name, lanca throws the error, and the other fields
// describe the single box that must appear.
struct Caso {
    const char* nome;
    std::function<void()> lanca;
    std::string titulo;
    std::string texto;  // empty: nothing shown
    // Defaults let most rows stop after the text; only rows expecting another icon or a reconnect
    // fill the last two fields.
    Icone icone = Icone::Informacao;
    // True when the reconnect callback must run exactly once; false when it must not run at all.
    bool reconecta = false;
};

// The lambda captures the text by value, so it stays valid after casos() returns, and each call
// throws a fresh E carrying that text.
template <typename E>
std::function<void()> erro(std::string texto) {
    return [texto] { throw E(texto); };
}

// The "kind" comments match the tipo values checked in TiposPorClasse. For example, "cdsX: Field
// 'NOME' not found" yields field NOME and table cdsX. Without the closing quote, the field name
// runs to the end of the text, giving "NOME not found".
std::vector<Caso> casos() {
    // In the range cases, the value and the bounds go between angle brackets, and a % is added
    // after the value and the upper bound. PercConsumo and PercPerda are shown under longer names,
    // while Total is kept as is. A range text cut after "field" leaves every bracket empty. An
    // empty DatasetError, SilentCancel and EndProgram show nothing.
    return {
        // kind 1: the dataset layer
        {"CampoNaoEncontrado", erro<DatasetError>("cdsX: Field 'NOME' not found"), "ERRO DE ESTRUTURA",
         "O Campo \"NOME\" não foi encontrado na tabela cdsX!! " + kAtualize + kComo +
             "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\"-\"QUADREL\" pelo "
             "\"ATUALIZADOR AUTOMÁTICO\" ou pela internet no site \"" + kD + "\" - \"Downloads\"."},
        {"CampoNaoEncontradoSemAspaFinal", erro<DatasetError>("cdsX: Field 'NOME not found"), "ERRO DE ESTRUTURA",
         "O Campo \"NOME not found\" não foi encontrado na tabela cdsX!! " + kAtualize + kComo +
             "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\"-\"QUADREL\" pelo "
             "\"ATUALIZADOR AUTOMÁTICO\" ou pela internet no site \"" + kD + "\" - \"Downloads\"."},
        {"TipoModificado", erro<DatasetError>("cdsY: Field 'VALOR' is not of the expected type"), "ERRO DE ESTRUTURA",
         "O Tipo do Campo \"VALOR\" foi modificado !!  " + kAtualize +
             "Entre no \"Módulo Principal\"- Menu \"Utilitarios\"-\"Correção da Base de Dados\" - \"Correção da "
             "Estrutura\"!!!\r\rCaso a atualização não resolver o problema, atualize a \"Definição das tabelas\" pela "
             "internet no site \"" + kD + "\" - \"Downloads\"."},
        {"KeyViolationExato", erro<DatasetError>("Key violation"), "Atenção",
         "Não foi possível inserir este Registro. Violação de Chave!!", Icone::Aviso},
        {"KeyViolationContido", erro<DatasetError>("Key violation.\nPRIMARY"), "Atenção",
         "Violação de chave primária! Código já existe! Verifique! \rKey violation.\nPRIMARY"},
        {"MestreComDetalhes", erro<DatasetError>("Master has detail records. Cannot delete or modify."), "Atenção",
         "Não é possivel deletar este registro.\rEstá sendo utilizado em outro(s) cadastro(s).\r\rVerifique e tente "
         "novamente..."},
        {"DataInvalida", erro<DatasetError>("'31/02/2016' is not a valid date"), "Atenção",
         "Data inválida, favor redigitá-la."},
        {"DeveTerValor", erro<DatasetError>("Field 'NOME' must have a value"), "Atenção",
         "O Campo 'NOME' deve ser preenchido!!"},
        {"DeveTerValorAcentuado", erro<DatasetError>("Field 'AÇÃO' must have a value"), "Atenção",
         "O Campo 'AÇÃO' deve ser preenchido!!"},
        {"ValorRequerido", erro<DatasetError>("Field value required.\nField: NOME"), "Atenção",
         "O Campo NOME deve ser preenchido!!"},
        {"RegistroExcluido", erro<DatasetError>("Record/Key deleted"), "Atenção",
         "Este registro foi excluído por outro usuário!!"},
        {"TabelaNaoExiste", erro<DatasetError>("Table does not exist.\nFile: CLIENTE.DB"), "Atenção",
         "O Arquivo não existe. -> CLIENTE.DB"},
        {"TabelaNaoExisteSemArquivo", erro<DatasetError>("Table does not exist"), "Atenção",
         "O Arquivo não existe. -> Table does not exist"},
        {"ForaDeEdicao", erro<DatasetError>("cdsX: Dataset not in edit or insert mode"), "Atenção",
         "O Arquivo não está em modo edição ou inserção!!"},
        {"NumeroInvalidoNoCampo", erro<DatasetError>("'1,2,3' is not a valid floating point value"), "Atenção",
         "Número inválido favor redigitá-lo!"},
        {"FaixaRenomeada", erro<DatasetError>("12 is not a valid value for field 'PercConsumo'. The allowed range is 0 to 100"),
         "Atenção",
         "O Valor Informado de: <12%> é Inválido!!  O Valor do Campo  <Percentual de Consumo>  deve estar entre  <0>  "
         "e  <100%>"},
        {"FaixaCampoComTo", erro<DatasetError>("7 is not a valid value for field 'Total'. The allowed range is 1 to 5"),
         "Atenção",
         "O Valor Informado de: <7%> é Inválido!!  O Valor do Campo  <Total>  deve estar entre  <1>  e  <5%>"},
        {"FaixaPerda", erro<DatasetError>("-1 is not a valid value for field 'PercPerda'. The allowed range is 0 to 50"),
         "Atenção",
         "O Valor Informado de: <-1%> é Inválido!!  O Valor do Campo  <Percentual da Perda>  deve estar entre  <0>  "
         "e  <50%>"},
        {"FaixaTruncada", erro<DatasetError>("12 is not a valid value for field"), "Atenção",
         "O Valor Informado de: <12%> é Inválido!!  O Valor do Campo  <>  deve estar entre  <>  e  <%>"},
        {"ConexaoNoDataset", erro<DatasetError>("Unable to complete network request to host \"srv\""), "Atenção",
         "FALHA DE CONEXÃO. TENTE NOVAMENTE!!Unable to complete network request to host \"srv\"", Icone::Informacao,
         true},
        {"OutroTextoDoDataset", erro<DatasetError>("Algo estranho"), "Atenção", "Algo estranho"},
        {"DatasetSemTexto", erro<DatasetError>(""), "", ""},
        // kind 2
        {"Conversao", erro<ConversionError>("'20x6' is not a valid integer value"), "Atenção",
         "Data ou Número Inválido.\r Verifique se os dados digitados estão dentro da faixa permitida! O seguinte Erro "
         "Ocorreu:'20x6' is not a valid integer value"},
        // kind 4
        {"TabelaDesconhecidaFirebird",
         erro<DatabaseError>("Dynamic SQL Error\nSQL error code = -204\nTable unknown\nTABLE_X\nAt line 1, column 15"),
         "ERRO DE ESTRUTURA",
         "A Tabela \"TABLE_X\" não foi encontrada no banco de dados !! " + kAtualize + kComo +
             "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\"-\"QUADREL\" pelo "
             "atualizador automático ou pela internet no site \"" + kD + "\" - \"Downloads\". "},
        {"TabelaDesconhecidaNoInicio", erro<DatabaseError>("Table unknown\nTABLE_X\nAt line 1, column 15"),
         "ERRO DE ESTRUTURA",
         "A Tabela \"TABLE_X\" não foi encontrada no banco de dados !! " + kAtualize + kComo +
             "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\"-\"QUADREL\" pelo "
             "atualizador automático ou pela internet no site \"" + kD + "\" - \"Downloads\". "},
        {"TabelaDesconhecidaSemQuebra", erro<std::runtime_error>("table unknown\nTABLE_Y"), "ERRO DE ESTRUTURA",
         "A Tabela \"TABLE_Y\" não foi encontrada no banco de dados !! " + kAtualize + kComo +
             "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\"-\"QUADREL\" pelo "
             "atualizador automático ou pela internet no site \"" + kD + "\" - \"Downloads\". "},
        {"ColunaDesconhecida",
         erro<DatabaseError>("Dynamic SQL Error\nSQL error code = -206\nColumn unknown\nA.NOME\nAt line 1, column 8"),
         "ERRO DE ESTRUTURA",
         "O Campo \"A.NOME\" não foi encontrado na tabela !! " + kAtualize + kComo +
             "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\"-\"QUADREL\" através do "
             "módulo \"atualizador automático via internet\" ou pelo site \"" + kD + "\" - \"Downloads\"."},
        {"ConexaoNoServidor", erro<DatabaseError>("Unable to complete network request to host \"srv\".\nFailed"),
         "Atenção", "FALHA DE CONEXÃO. TENTE NOVAMENTE!!Unable to complete network request to host \"srv\".\nFailed",
         Icone::Informacao, true},
        {"ArquivoNaoCriado", erro<FileError>("Não é possível criar o diretório: /x/"), "Atenção",
         "O seguinte erro ocorreu...\rErro:Não é possível criar o diretório: /x/"},
        {"ErroQualquer", [] { throw std::logic_error("Key violation"); }, "Atenção",
         "O seguinte erro ocorreu...\rErro:Key violation"},
        {"CancelamentoSilencioso", [] { throw SilentCancel(); }, "", ""},
        {"FimDoPrograma", [] { throw EndProgram(3); }, "", ""},
    };
}

// The fixture holds no state; each case comes only from GetParam().
class AppExceptionTest : public ::testing::TestWithParam<Caso> {};

TEST_P(AppExceptionTest, MostraEReconecta) {
    const Caso& c = GetParam();
    Gravador ui;
    int reconexoes = 0;
    try {
        c.lanca();
    } catch (const std::exception& e) {
        // The reconnect lambda checks that the box is already recorded when it runs. So each case
        // with reconecta set also proves the order: message first, reconnect second.
        AppException(e, ui, [&] {
            EXPECT_EQ(ui.caixas.size(), 1u) << "reconnect comes after the message";
            ++reconexoes;
        });
    }
    // An empty expected text means no box may appear; the title and icon of such a case are then
    // ignored.
    if (c.texto.empty()) {
        EXPECT_TRUE(ui.caixas.empty());
    } else {
        // ASSERT stops the test before caixas[0] is read when no box was recorded.
        ASSERT_EQ(ui.caixas.size(), 1u);
        EXPECT_EQ(ui.caixas[0].titulo, c.titulo);
        EXPECT_EQ(ui.caixas[0].texto, c.texto);
        EXPECT_EQ(ui.caixas[0].icone, c.icone);
    }
    // Every case is checked, so errors that are not connection failures must never call the
    // reconnect function.
    EXPECT_EQ(reconexoes, c.reconecta ? 1 : 0);
}

// The name generator uses nome, so each nome must be a unique, valid gtest name made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tabela, AppExceptionTest, ::testing::ValuesIn(casos()),
                         [](const auto& info) { return std::string(info.param.nome); });

// DatasetError maps to 1 and ConversionError to 2. DatabaseError and a plain std::bad_alloc both
// map to 4, and SilentCancel maps to 0.
TEST(ClassificaErro, TiposPorClasse) {
    EXPECT_EQ(ClassificaErro(DatasetError("x")).tipo, 1);
    EXPECT_EQ(ClassificaErro(ConversionError("x")).tipo, 2);
    EXPECT_EQ(ClassificaErro(DatabaseError("x", -204, 335544580)).tipo, 4);
    EXPECT_EQ(ClassificaErro(std::bad_alloc()).tipo, 4);
    EXPECT_EQ(ClassificaErro(SilentCancel()).tipo, 0);
}

// This text is lowercase and the reconnect argument is an empty std::function. The box must still
// appear and the call must not fail, even though invoking an empty std::function would throw
// std::bad_function_call.
TEST(ClassificaErro, ReconexaoSemFuncaoNaoFalha) {
    Gravador ui;
    AppException(DatabaseError("unable to complete network request"), ui, {});
    EXPECT_EQ(ui.caixas.size(), 1u);
}

// Any text, however cut, builds a message without throwing or reading past the end.
TEST(ClassificaErro, TextosTruncadosNaoLancam) {
    // Each base exercises one of the patterns parsed above, including the quoted field, the range
    // sentence and the Table/Column unknown lines. The last base also mixes escaped bytes into the
    // text.
    const std::string bases[] = {
        "cdsX: Field 'NOME' not found",
        "Field 'NOME' is not of the expected type",
        "Field 'NOME' must have a value",
        "Field value required.\nField: NOME",
        "Table does not exist.\nFile: X.DB",
        "12 is not a valid value for field 'PercConsumo'. The allowed range is 0 to 100",
        "Dynamic SQL Error\nTable unknown\nTABLE_X\nAt line 1",
        "Dynamic SQL Error\nColumn unknown\nA.NOME\nAt line 1",
        "\xC3\xA7\xC3 Field 'Ç\xA7' not found \xFF",
    };
    // Every prefix length from 0 to the full size is tried, so each parser sees the text cut
    // before, inside and after every quote, newline and keyword. The third call puts the same cut
    // text on two lines.
    for (const auto& base : bases)
        for (std::size_t n = 0; n <= base.size(); ++n) {
            const std::string t = base.substr(0, n);
            EXPECT_NO_THROW(ClassificaErro(DatasetError(t)));
            EXPECT_NO_THROW(ClassificaErro(DatabaseError(t)));
            EXPECT_NO_THROW(ClassificaErro(DatasetError(t + "\n" + t)));
        }
}

}  // namespace
