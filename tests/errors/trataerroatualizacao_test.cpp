/*
 * Tests TrataErroAtualizacao, which takes the text of a failed update and shows one or more boxes
 * on a recording interaction. It may consult two injected queries, a configuration parameter and
 * the database lock state, supplied through ConsultasAtualizacao. Each table row gives the error
 * text, the queries and the exact list of boxes expected. The test also uses Gravador's ordem to
 * check that events are processed before each box. Two more tests check that a deadlock shows one
 * box and then throws EndProgram, and that an EndProgram thrown inside a query escapes instead of
 * being treated as a failed query.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Gravador.h"
#include "core/Errors.h"
#include "errors/TrataErroAtualizacao.h"

using namespace kavi;
using kavi::errors::BloqueioCadcli;
using kavi::errors::ConsultasAtualizacao;

namespace {

// These are fixed prefixes to which the code appends detail from the error text. For example, kFk
// is followed by "\n" and the text running from the constraint name through its closing quote.
const std::string kPk = "Atenção!!! \r\rViolação de Chave Primária! Registro já Existe...\r\rA Operação será cancelada.\r";
const std::string kFk =
    "Atenção!!! \r\rExistem Registros que dependem do Registro que você está tentando alterar ou excluir...\rA "
    "Operação será cancelada.\r\r Erro de chave estrangeira:";
const std::string kChecagem =
    "Atenção!!! \r\rErro de checagem! Com essa alteração o valor poderá ficar negativo devido já existir uma "
    "anulação! \rA Operação será cancelada.\r\r Checagem:";
const std::string kProblemas = "Ocorreram Problemas...\r";
const std::string kDetalhamento =
    "Violação de Chave Única de Detalhamento ao inserir descontos de pagamento!\r\rConforme parametrizado, o "
    "sistema está controlando o saldo financeiro do desconto pelo Detalhamento da Ficha de Receita. \r\rVerifique se "
    "existe Detalhamento da Conta Corrente igual o Detalhamento da Ficha de Receita. \r\rOBS: Esta verificação ocorre "
    "independente do Detalhamento da Conta Corrente possuir data de encerramento. \r\rDescrição do problema: \r";
const std::string kDesconto =
    "attempt to store duplicate value in unique index \"UNQ1_DESCON_DETALHE\" (FK_RECEIT_DESCON_DETALHE, "
    "DESCSUB_X_DESCSUB, Y_SUBORD)";
const std::string kBloqueado = "Operação não permitida, banco de dados bloqueado!";

// configKavi answers only module CONTAS with its two parameters and throws for anything else, so a
// case fails loudly if the code asks for another setting. bloqueio returns the given struct
// unchanged.
ConsultasAtualizacao consultas(std::string receitaDetalhe, std::string ctaPagDesco, BloqueioCadcli bloqueio) {
    ConsultasAtualizacao c;
    c.configKavi = [=](const std::string& modulo, const std::string& parametro) {
        if (modulo != "CONTAS") throw std::runtime_error("modulo");
        if (parametro == "RECEITA_DETALHE") return receitaDetalhe;
        if (parametro == "CTA_PAG_DESCO") return ctaPagDesco;
        throw std::runtime_error("parametro");
    };
    c.bloqueio = [=] { return bloqueio; };
    return c;
}

// Both parameters are "S" and the lock flag is "N", so no warning box or lock text is added.
const ConsultasAtualizacao kPadrao = consultas("S", "S", {"N", "", ""});
// Every query throws, which the expected boxes show as the fallback text kProblemas followed by
// the raw error text.
const ConsultasAtualizacao kFalham = [] {
    ConsultasAtualizacao c;
    c.configKavi = [](const std::string&, const std::string&) -> std::string { throw DatabaseError("sem conexão"); };
    c.bloqueio = []() -> BloqueioCadcli { throw std::runtime_error("sem conexão"); };
    return c;
}();

struct Caixa {
    std::string titulo, texto;
    Icone icone;
};

struct Caso {
    const char* nome;
    std::string erro;
    ConsultasAtualizacao consultas;
    std::vector<Caixa> caixas;
};

// For fk, the box keeps the text from FK_DESPES_1 through the next quote. For fkpk, the text holds
// both FK_ and PK_, giving two boxes, the foreign-key box first; the primary-key box repeats the
// whole text in uppercase. In lockMaiusc only the ASCII letters are capitals, and it is still
// recognised as the lock text.
std::vector<Caso> casos() {
    const std::string fk = "violation of FOREIGN KEY constraint \"FK_DESPES_1\" on table \"DESPES\"";
    const std::string fkpk = "FK_A\" and \"PK_B\"";
    const std::string anulado = "Operation violates CHECK constraint valor_menor_anulado_2 on view or table \"ANU\"";
    const std::string lock = kBloqueado + "\nAt trigger 'X'";
    const std::string lockMaiusc = "OPERAçãO NãO PERMITIDA, BANCO DE DADOS BLOQUEADO!";
    // In BloqueadoS the box names the lock's user and message and ends with the raw text. In
    // BloqueioN the lock flag is N, so only the raw text is shown.
    return {
        {"ChaveEstrangeira", fk, kPadrao, {{"Erro", kFk + "\nFK_DESPES_1\"", Icone::Erro}}},
        {"EstrangeiraEPrimariaNaOrdem", fkpk, kPadrao,
         {{"Erro", kFk + "\nFK_A\"", Icone::Erro}, {"Erro", kPk + "FK_A\" AND \"PK_B\"", Icone::Erro}}},
        {"EstrangeiraSemAspas", "fk_x sem aspas", kPadrao, {{"Erro", kFk + "\nfk_x sem aspas", Icone::Erro}}},
        {"IndiceUnico", "attempt to store duplicate value in unique index \"IX\"", kPadrao,
         {{"Erro", kPk + "ATTEMPT TO STORE DUPLICATE VALUE IN UNIQUE INDEX \"IX\"", Icone::Erro}}},
        {"ValorMenorAnulado", anulado, kPadrao,
         {{"Erro", kChecagem + "\nvalor_menor_anulado_2 on view or table \"", Icone::Erro}}},
        {"Obrigatorio", "Field 'X' must have a value", kPadrao,
         {{"Erro", "Atenção!!! \r\rCampo de Preenchimento Obrigatório!!!\r\rFavor Informar um Valor", Icone::Erro}}},
        {"ColunaDesconhecida", "Column unknown\nx.nome", kPadrao,
         {{"Erro",
           "Atenção!!! \r\rCampo não encontrado na Tabela do Banco de Dados...\rEfetuar Atualização do QUADREL...\r\r"
           "Pode ser Necessário Atualizar o Banco do Exercicio Anterior\r\rErro Campo Não Encontrado:COLUMN "
           "UNKNOWN\nX.NOME",
           Icone::Erro}}},
        {"BloqueadoS", lock, consultas("S", "S", {"S", "ANA", "backup"}),
         {{"Erro",
           "Atenção!!! \r\rOperação não permitida, banco de dados bloqueado para manutenção!\r\rA Operação será "
           "cancelada.\r\rUsuário responsável pelo bloqueio: ANA\rMensagem do usuário: backup\r\rErro:" + lock,
           Icone::Erro}}},
        {"BloqueadoMaiusculasAscii", lockMaiusc, consultas("S", "S", {"S", "ANA", "m"}),
         {{"Erro",
           "Atenção!!! \r\rOperação não permitida, banco de dados bloqueado para manutenção!\r\rA Operação será "
           "cancelada.\r\rUsuário responsável pelo bloqueio: ANA\rMensagem do usuário: m\r\rErro:" + lockMaiusc,
           Icone::Erro}}},
        {"BloqueioN", lock, kPadrao, {{"Erro", lock, Icone::Erro}}},
        {"FalhaCatastrofica", "Falha catastrófica", kPadrao, {{"Erro", "Falha catastrófica", Icone::Erro}}},
        // An accented capital is not the server's text: no lock check.
        {"AcentoMaiusculoNaoEBloqueio", "OPERAÇÃO NÃO PERMITIDA, BANCO DE DADOS BLOQUEADO!", kPadrao,
         {{"Erro", kProblemas + "OPERAÇÃO NÃO PERMITIDA, BANCO DE DADOS BLOQUEADO!", Icone::Erro}}},
        {"BloqueioConsultaFalha", lock, kFalham, {{"Erro", kProblemas + lock, Icone::Erro}}},
        {"DetalhamentoN", kDesconto, consultas("S", " N ", {}),
         {{"Atenção", kDetalhamento + kDesconto, Icone::Aviso},
          {"Erro", kFk + "\nFK_RECEIT_DESCON_DETALHE, DESCSUB_X_DESCSUB, Y_SUBORD)", Icone::Erro},
          {"Erro", kPk + "ATTEMPT TO STORE DUPLICATE VALUE IN UNIQUE INDEX \"UNQ1_DESCON_DETALHE\" "
                         "(FK_RECEIT_DESCON_DETALHE, DESCSUB_X_DESCSUB, Y_SUBORD)",
           Icone::Erro}}},
        {"DetalhamentoSemN", kDesconto + " x", consultas("S", "S", {}),
         {{"Erro", kFk + "\nFK_RECEIT_DESCON_DETALHE, DESCSUB_X_DESCSUB, Y_SUBORD) x", Icone::Erro},
          {"Erro", kPk + "ATTEMPT TO STORE DUPLICATE VALUE IN UNIQUE INDEX \"UNQ1_DESCON_DETALHE\" "
                         "(FK_RECEIT_DESCON_DETALHE, DESCSUB_X_DESCSUB, Y_SUBORD) X",
           Icone::Erro}}},
        {"DetalhamentoConsultaFalha", "UNQ1_DESCON_DETALHE _RECEIT_DESCON_DETALHE _DESCSUB _SUBORD", kFalham,
         {{"Erro", kProblemas + "UNQ1_DESCON_DETALHE _RECEIT_DESCON_DETALHE _DESCSUB _SUBORD", Icone::Erro}}},
        {"DetalhamentoSemConsultas", "UNQ1_DESCON_DETALHE _RECEIT_DESCON_DETALHE _DESCSUB _SUBORD",
         ConsultasAtualizacao{},
         {{"Erro", kProblemas + "UNQ1_DESCON_DETALHE _RECEIT_DESCON_DETALHE _DESCSUB _SUBORD", Icone::Erro}}},
        {"Outro", "lock conflict on no wait transaction", kPadrao,
         {{"Erro", kProblemas + "lock conflict on no wait transaction", Icone::Erro}}},
        {"Vazio", "", kPadrao, {{"Erro", kProblemas, Icone::Erro}}},
    };
}

class TrataErroAtualizacaoTest : public ::testing::TestWithParam<Caso> {};

TEST_P(TrataErroAtualizacaoTest, Caixas) {
    const Caso& c = GetParam();
    Gravador ui;
    TrataErroAtualizacao(c.erro, ui, c.consultas);
    // Sizes are compared first so that the loop below never indexes past the recorded boxes.
    ASSERT_EQ(ui.caixas.size(), c.caixas.size());
    for (std::size_t i = 0; i < c.caixas.size(); ++i) {
        // Labels each failure with the index of the box being compared.
        SCOPED_TRACE(i);
        EXPECT_EQ(ui.caixas[i].titulo, c.caixas[i].titulo);
        EXPECT_EQ(ui.caixas[i].texto, c.caixas[i].texto);
        EXPECT_EQ(ui.caixas[i].icone, c.caixas[i].icone);
    }
    // Windows behind repaint before every box.
    std::vector<std::string> esperado;
    // Builds one "eventos","caixa" pair per expected box. So processaEventos must run right before
    // each mensagem and at no other point recorded by Gravador.
    for (std::size_t i = 0; i < c.caixas.size(); ++i) esperado.insert(esperado.end(), {"eventos", "caixa"});
    EXPECT_EQ(ui.ordem, esperado);
}

INSTANTIATE_TEST_SUITE_P(Tabela, TrataErroAtualizacaoTest, ::testing::ValuesIn(casos()),
                         [](const auto& info) { return std::string(info.param.nome); });

// The text also holds FK_X", but only the deadlock box appears before EndProgram is thrown, so
// this path ends processing at once.
TEST(TrataErroAtualizacao, DeadlockMostraEEncerra) {
    const std::string erro = "deadlock\nupdate conflicts with concurrent update\nFK_X\"";
    Gravador ui;
    EXPECT_THROW(TrataErroAtualizacao(erro, ui, kPadrao), EndProgram);
    ASSERT_EQ(ui.caixas.size(), 1u);  // nothing after the deadlock box
    EXPECT_EQ(ui.caixas[0].titulo, "Atenção");
    EXPECT_EQ(ui.caixas[0].icone, Icone::Aviso);
    EXPECT_EQ(ui.caixas[0].texto,
              "Ocorreram Problemas e o sistema será finalizado!\r\rTente novamente! Se persistir o problema entre em "
              "contato com seu representante ou suporte técnico, informando o problema abaixo.\r\rDescrição do "
              "problema: \r" + erro);
}

// A runtime_error from a query falls back to a plain box (see kFalham), but an EndProgram must
// propagate. kBloqueado alone is enough to make the code consult the lock.
TEST(TrataErroAtualizacao, FimDoProgramaNaConsultaNaoEEngolido) {
    ConsultasAtualizacao c = kPadrao;
    c.bloqueio = []() -> BloqueioCadcli { throw EndProgram(2); };
    Gravador ui;
    EXPECT_THROW(TrataErroAtualizacao(kBloqueado, ui, c), EndProgram);
}

}  // namespace
