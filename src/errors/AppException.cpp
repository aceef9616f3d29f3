/*
 * Turns an uncaught exception into a Tratamento and then shows it. ClassificaErro picks the kind
 * from the error's dynamic type and passes the text to tipo1 or tipo4. Those test the original
 * text M and its ASCII upper-case copy U in a fixed else-if order, so each kind gives at most one
 * message. AppException shows each message through ui and, when the text reported a lost
 * connection, calls reconectar last. Positions found in U are used to cut M, which works because
 * the two differ only in ASCII letters.
 */
#include "errors/AppException.h"

#include "core/Errors.h"
#include "errors/Texto.h"

namespace kavi::errors {

namespace {

const char* const kAtencao = "Atenção";
const char* const kEstrutura = "ERRO DE ESTRUTURA";
const std::string kAtualize = "Atualize a estrutura dos arquivos!!!";
const std::string kComo = "Como: \"Módulo Principal\"- Menu \"Utilitarios\"-\"Atualização da Base de Dados\" !!!";
const std::string kFalhaConexao = "FALHA DE CONEXÃO. TENTE NOVAMENTE!!";

std::string D() { return std::string(kEnderecoDownload); }

// The closing advice of the four structure messages, one wording each: S1 follows a missing field,
// S2 a changed field type, S3 a missing table and S4 a missing column.
std::string S1() {
    return "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\"-\"QUADREL\" pelo "
           "\"ATUALIZADOR AUTOMÁTICO\" ou pela internet no site \"" + D() + "\" - \"Downloads\".";
}
std::string S2() {
    return "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\" pela internet no site \"" +
           D() + "\" - \"Downloads\".";
}
std::string S3() {
    return "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\"-\"QUADREL\" pelo "
           "atualizador automático ou pela internet no site \"" + D() + "\" - \"Downloads\". ";
}
std::string S4() {
    return "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\"-\"QUADREL\" através do "
           "módulo \"atualizador automático via internet\" ou pelo site \"" + D() + "\" - \"Downloads\".";
}

// The name between the quotes after "Field ": from 7 characters past "Field" to the next quote.
std::string nomeDoCampo(const Texto& m) {
    const long p = m.pos("Field");
    // Skips the five letters of "Field", a blank and the opening quote. With "CAD Field 'NOME' not
    // found", "Field" is at 5, the name starts at 12 and the closing quote is at 16, so 4
    // characters give NOME. Without a closing quote the rest of the text is taken.
    const long inicio = p + 7;
    const long aspa = m.pos("'", inicio);
    return aspa == 0 ? m.resto(inicio) : m.copia(inicio, aspa - inicio);
}

// Text from `inicio` up to the next line feed (or the end).
std::string ateQuebra(const Texto& m, long inicio, long maximo) {
    const long lf = m.pos("\n", inicio);
    // lf - inicio characters stop just before the line feed. With no line feed, maximo characters
    // are asked for, and Texto cuts that at the end of the text.
    return m.copia(inicio, lf == 0 ? maximo : std::min(lf - inicio, maximo));
}

std::string mensagemF(const Texto& m) {
    const long p = m.pos("Field");
    // The table name is the text before "Field" less the two characters just ahead of it: with
    // "Field" at 8, characters 1 to 5.
    return "O Campo \"" + nomeDoCampo(m) + "\" não foi encontrado na tabela " + m.copia(1, p - 3) + "!! " + "\r" +
           kAtualize + "\r" + kComo + "\r\r" + S1();
}

std::string mensagemT(const Texto& m) {
    return "O Tipo do Campo \"" + nomeDoCampo(m) + "\" foi modificado !!  " + "\r" + kAtualize + "\r" +
           "Entre no \"Módulo Principal\"- Menu \"Utilitarios\"-\"Correção da Base de Dados\" - \"Correção da "
           "Estrutura\"!!!" + "\r\r" + S2();
}

// The table name follows "Table unknown" and its line feed: 15 characters from its start,
// wherever the server's status lines put it.
std::string mensagemA(const Texto& m, const Texto& u) {
    // A position found with u.pos is valid in m because maiusculasAscii changes only ASCII
    // letters, one byte for one byte, so both texts have the same characters at the same
    // positions. t + 14 passes the 13 characters of "TABLE UNKNOWN" and the one character after
    // them.
    const long t = u.pos("TABLE UNKNOWN");
    return "A Tabela \"" + ateQuebra(m, t + 14, m.tamanho()) + "\" não foi encontrada no banco de dados !! " + "\r" +
           kAtualize + "\r" + kComo + "\r\r" + S3();
}

std::string mensagemC(const Texto& m, const Texto& u) {
    const long p = u.pos("COLUMN UNKNOWN") + 7;  // the "UNKNOWN" of it
    // p + 8 passes the 7 letters of UNKNOWN and one more character; the name is then read up to
    // the next line feed, at most 19999 characters.
    return "O Campo \"" + ateQuebra(m, p + 8, 19999) + "\" não foi encontrado na tabela !! " + "\r" + kAtualize +
           "\r" + kComo + "\r\r" + S4();
}

std::string nomeAmigavel(const std::string& campo) {
    if (campo == "PercConsumo") return "Percentual de Consumo";
    if (campo == "PercPerda") return "Percentual da Perda";
    return campo;
}

// "12 is not a valid value for field 'PercConsumo'. The allowed range is 0 to 100"
std::string mensagemR(const Texto& m) {
    const long a = m.pos("is not a valid value for field");
    const long b = m.pos("The allowed range is");
    // The "to" of the range, not one inside the field's name.
    const long c = b == 0 ? 0 : m.pos("to", b + 20);
    // With the text shown above, a is 4 and b is 50, so valor is characters 1 to 3 trimmed, "12".
    // The 30 characters of the phrase, a blank and the quote put the name at a + 32 = 36, and b -
    // a - 35 = 11 characters leave out the closing quote, period and blank, giving PercConsumo.
    const std::string valor = apara(m.copia(1, a - 1));
    const std::string campo = nomeAmigavel(apara(b == 0 ? m.resto(a + 32) : m.copia(a + 32, b - a - 35)));
    // "The allowed range is" ends at b + 19 and c is 73, so menor is characters 70 to 72 trimmed,
    // "0", and maior is the rest from 75, "100". Without a range both stay empty; without a "to",
    // menor runs to the end of the text.
    const std::string menor = apara(b == 0 ? std::string() : c == 0 ? m.resto(b + 20) : m.copia(b + 20, c - b - 20));
    const std::string maior = apara(c == 0 ? std::string() : m.resto(c + 2));
    return "O Valor Informado de: <" + valor + "%> é Inválido!!  O Valor do Campo  <" + campo +
           ">  deve estar entre  <" + menor + ">  e  <" + maior + "%>";
}

Mensagem atencao(std::string texto, Icone icone = Icone::Informacao) { return {kAtencao, std::move(texto), icone}; }

void tipo1(const std::string& M, const std::string& U, Tratamento& t) {
    const Texto m(M), u(U);
    auto mostra = [&t](std::string texto) { t.mensagens.push_back(atencao(std::move(texto))); };

    // Only the first matching test below gives a message, so their order decides which message a
    // text gets.
    if (contem(M, "Field") && contem(U, "NOT FOUND")) {
        t.mensagens.push_back({kEstrutura, mensagemF(m), Icone::Informacao});
    } else if (contem(M, "Field") && contem(U, "IS NOT OF THE EXPECTED TYPE")) {
        t.mensagens.push_back({kEstrutura, mensagemT(m), Icone::Informacao});
    } else if (M == "Key violation") {
        t.mensagens.push_back(atencao("Não foi possível inserir este Registro. Violação de Chave!!", Icone::Aviso));
    } else if (M == "Master has detail records. Cannot delete or modify.") {
        mostra("Não é possivel deletar este registro.\rEstá sendo utilizado em outro(s) cadastro(s).\r\rVerifique e "
               "tente novamente...");
    } else if (contem(M, "a valid date")) {
        mostra("Data inválida, favor redigitá-la.");
    } else if (contem(M, "must have a value")) {
        // Takes the text from character 7 up to the blank before "must have a value": with "Field
        // 'NOME' must have a value" that is characters 7 to 12, the name with its quotes.
        mostra("O Campo " + m.copia(7, m.pos("must have a value") - 8) + " deve ser preenchido!!");
    } else if (contem(M, "Record locked by another user")) {
        mostra("Acesso ao registro foi negado.\r\rO mesmo esta em uso por outro usuário.\r\rVerifique, ou tente mais "
               "tarde.");
    } else if (M == "Record/Key deleted") {
        mostra("Este registro foi excluído por outro usuário!!");
    } else if (contem(M, "Field value required")) {
        const long p = m.pos("Field:");
        mostra("O Campo " + m.copia(p + 7, p + 27) + " deve ser preenchido!!");
    } else if (M == "Cannot perform this operation on a closed dataset") {
        mostra("Um Arquivo utilizado por esta janela não está Aberto!!");
    } else if (contem(M, "There is no default printer currently selected")) {
        mostra("ATENÇÃO! Não existe impressora instala ou definida como padrão.");
    } else if (contem(M, "Table does not exist")) {
        const long p = m.pos("File:");
        mostra("O Arquivo não existe. -> " + (p == 0 ? M : m.resto(p + 6)));
    } else if (contem(M, "Dataset not in edit or insert mode")) {
        mostra("O Arquivo não está em modo edição ou inserção!!");
    } else if (contem(M, "Cannot focus a disable")) {
        mostra("Não é possível focar uma janela invisível ou inexistente!!");
    } else if (contem(M, "empty dataset")) {
        mostra("Operação inválida em uma tabela vazia!!");
    } else if (contem(M, "Circular datalinks are not")) {
        mostra("Ocorreu um Circular Datalink!!");
    } else if (contem(M, "is not a valid floating point")) {
        mostra("Número inválido favor redigitá-lo!");
    } else if (contem(M, "Key violation")) {
        mostra("Violação de chave primária! Código já existe! Verifique! \r" + M);
    } else if (contem(M, "Invalid input value.")) {
        mostra("Conteúdo do campo informado Inválido!! Após [Ok], Pressione [Esc] para retornar o conteúdo anterior");
    } else if (contem(M, "is not a valid value for field")) {
        mostra(mensagemR(m));
    } else if (contem(U, "UNABLE TO COMPLETE")) {
        mostra(kFalhaConexao + M);
        // Marks a lost connection, so AppException calls reconectar after showing the message.
        t.reconecta = true;
    } else if (!M.empty()) {
        mostra(M);
    }
}

void tipo4(const std::string& M, const std::string& U, Tratamento& t) {
    const Texto m(M), u(U);
    if (contem(U, "TABLE UNKNOWN")) {
        t.mensagens.push_back({kEstrutura, mensagemA(m, u), Icone::Informacao});
    } else if (contem(U, "COLUMN UNKNOWN")) {
        t.mensagens.push_back({kEstrutura, mensagemC(m, u), Icone::Informacao});
    } else if (contem(U, "UNABLE TO COMPLETE")) {
        t.mensagens.push_back(atencao(kFalhaConexao + M));
        t.reconecta = true;
    } else {
        t.mensagens.push_back(atencao("O seguinte erro ocorreu...\rErro:" + M));
    }
}

}  // namespace

Tratamento ClassificaErro(const std::exception& erro) {
    Tratamento t;
    // These two are tested before any other cast, so they show nothing and leave tipo at 0.
    if (dynamic_cast<const SilentCancel*>(&erro) || dynamic_cast<const EndProgram*>(&erro)) return t;
    const std::string M = erro.what();
    const std::string U = maiusculasAscii(M);
    if (dynamic_cast<const DatasetError*>(&erro)) {
        t.tipo = 1;
        tipo1(M, U, t);
    } else if (dynamic_cast<const ConversionError*>(&erro)) {
        t.tipo = 2;
        t.mensagens.push_back(atencao("Data ou Número Inválido.\r Verifique se os dados digitados estão dentro da "
                                      "faixa permitida! O seguinte Erro Ocorreu:" + M));
    } else {
        t.tipo = 4;
        tipo4(M, U, t);
    }
    return t;
}

void AppException(const std::exception& erro, Interacao& ui, const std::function<void()>& reconectar) {
    const Tratamento t = ClassificaErro(erro);
    // Messages are shown in the order they were pushed. reconectar runs only after the last one,
    // and only when it is not empty.
    for (const auto& m : t.mensagens) ui.mensagem(m.titulo, m.texto, m.icone);
    if (t.reconecta && reconectar) reconectar();
}

}  // namespace kavi::errors
