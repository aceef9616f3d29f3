/*
 * Tests the upper-cased error text against each known database refusal in turn and shows a box for
 * every test that matches. reportado records whether any box was shown, so the generic box at the
 * end appears only when none was. The two checks that need database values read them through the
 * ConsultasAtualizacao functions wrapped in semErro, so a missing or failing read drops only that
 * check. A deadlock shows its box and throws EndProgram, which skips every later check and the
 * generic box.
 */
#include "errors/TrataErroAtualizacao.h"

#include <optional>

#include "core/Errors.h"
#include "errors/Texto.h"

namespace kavi::errors {

namespace {

// A look-up that fails counts as no answer; only the end of the program gets through.
template <typename F>
auto semErro(F&& consulta) -> std::optional<decltype(consulta())> {
    try {
        return consulta();
    } catch (const EndProgram&) {
        throw;
    } catch (...) {
        return std::nullopt;
    }
}

// A line feed, then M from the position of `marca` up to and including the next double quote.
std::string detalhe(const std::string& M, const std::string& U, const char* marca) {
    const Texto m(M), u(U);
    const long p = u.pos(marca);
    const long aspa = m.pos("\"", p);
    // m is cut at a position found in u, which works because the two differ only in ASCII letter
    // case. The cut keeps the original case: for constraint "FK_A" on, the result is a line feed,
    // FK_A and its closing double quote.
    return "\n" + (aspa == 0 ? m.resto(p) : m.copia(p, aspa - p + 1));
}

}  // namespace

bool ConflitoEntreEstacoes(const std::string& erro) {
    // Upper-casing first makes the four tests ignore ASCII letter case.
    const std::string U = maiusculasAscii(erro);
    return contem(U, "DEADLOCK") || contem(U, "UPDATE CONFLICTS WITH CONCURRENT UPDATE") ||
           contem(U, "LOCK CONFLICT ON NO WAIT TRANSACTION") || contem(U, "LOCK TIME-OUT ON WAIT TRANSACTION");
}

void TrataErroAtualizacao(const std::string& erro, Interacao& ui, const ConsultasAtualizacao& consultas) {
    const std::string& M = erro;
    const std::string U = maiusculasAscii(M);
    bool reportado = false;
    auto mostra = [&](const char* titulo, const std::string& texto, Icone icone) {
        // Lets pending window events run before each box.
        ui.processaEventos();
        ui.mensagem(titulo, texto, icone);
        reportado = true;
    };
    auto erroBox = [&](const std::string& texto) { mostra("Erro", texto, Icone::Erro); };

    if (contem(U, "UNQ1_DESCON_DETALHE") && contem(U, "_RECEIT_DESCON_DETALHE") && contem(U, "_DESCSUB") &&
        contem(U, "_SUBORD")) {
        const auto algumN = semErro([&] {
            // A missing function is turned into a throw so that semErro treats it as a failed
            // read.
            if (!consultas.configKavi) throw std::bad_function_call();
            const std::string receita = apara(consultas.configKavi("CONTAS", "RECEITA_DETALHE"));
            const std::string desconto = apara(consultas.configKavi("CONTAS", "CTA_PAG_DESCO"));
            return receita == "N" || desconto == "N";
        });
        // Shown only when the read succeeded and either parameter is N. Otherwise this check adds
        // nothing and the later checks still run.
        if (algumN.value_or(false))
            mostra("Atenção",
                   "Violação de Chave Única de Detalhamento ao inserir descontos de pagamento!\r\rConforme "
                   "parametrizado, o sistema está controlando o saldo financeiro do desconto pelo Detalhamento da "
                   "Ficha de Receita. \r\rVerifique se existe Detalhamento da Conta Corrente igual o Detalhamento da "
                   "Ficha de Receita. \r\rOBS: Esta verificação ocorre independente do Detalhamento da Conta Corrente "
                   "possuir data de encerramento. \r\rDescrição do problema: \r" + M,
                   Icone::Aviso);
    }
    if (contem(U, "DEADLOCK")) {
        mostra("Atenção",
               "Ocorreram Problemas e o sistema será finalizado!\r\rTente novamente! Se persistir o problema entre em "
               "contato com seu representante ou suporte técnico, informando o problema abaixo.\r\rDescrição do "
               "problema: \r" + M,
               Icone::Aviso);
        throw EndProgram();
    }
    if (contem(U, "VALOR_MENOR_ANULADO"))
        erroBox("Atenção!!! \r\rErro de checagem! Com essa alteração o valor poderá ficar negativo devido já existir "
                "uma anulação! \rA Operação será cancelada.\r\r Checagem:" + detalhe(M, U, "VALOR_MENOR_ANULADO"));
    if (contem(U, "FK_"))
        erroBox("Atenção!!! \r\rExistem Registros que dependem do Registro que você está tentando alterar ou "
                "excluir...\rA Operação será cancelada.\r\r Erro de chave estrangeira:" + detalhe(M, U, "FK_"));
    if (contem(U, "UNIQUE INDEX") || contem(U, "PK_"))
        erroBox("Atenção!!! \r\rViolação de Chave Primária! Registro já Existe...\r\rA Operação será cancelada.\r" + U);
    if (contem(U, "MUST HAVE A VALUE"))
        erroBox("Atenção!!! \r\rCampo de Preenchimento Obrigatório!!!\r\rFavor Informar um Valor");
    if (contem(U, "COLUMN UNKNOWN"))
        erroBox("Atenção!!! \r\rCampo não encontrado na Tabela do Banco de Dados...\rEfetuar Atualização do "
                "QUADREL...\r\rPode ser Necessário Atualizar o Banco do Exercicio Anterior\r\rErro Campo Não "
                "Encontrado:" + U);
    // The accented letters are written in lower case because maiusculasAscii leaves them
    // unchanged, so these literals match the upper-cased text.
    if (contem(U, "OPERAçãO NãO PERMITIDA, BANCO DE DADOS BLOQUEADO!") || contem(U, "FALHA CATASTRóFICA")) {
        const auto b = semErro([&] {
            if (!consultas.bloqueio) throw std::bad_function_call();
            return consultas.bloqueio();
        });
        // There are three outcomes. A read with BLOQBANCO "S" gives the detailed box, and any
        // other read gives the bare text. A failed read gives nothing here, which leaves the
        // generic box if no other check matched.
        if (b && apara(b->bloqBanco) == "S")
            erroBox("Atenção!!! \r\rOperação não permitida, banco de dados bloqueado para manutenção!\r\rA Operação "
                    "será cancelada.\r\rUsuário responsável pelo bloqueio: " + b->bloqNome + "\r" +
                    "Mensagem do usuário: " + b->bloqMsg + "\r\r" + "Erro:" + M);
        else if (b)
            erroBox(M);
    }
    if (!reportado) erroBox("Ocorreram Problemas...\r" + M);
}

}  // namespace kavi::errors
