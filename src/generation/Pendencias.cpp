/*
 * Lists the records behind the seven generation checks and writes them as a semicolon-separated
 * Windows-1252 file. definicao maps a check number to its count query, the columns to select, a
 * type and a title, and consulta splices those columns onto the count query's text from " FROM "
 * on. listagem reads the year from qrCliente and tests whether the next-year database exists. It
 * then runs each check's listing against the current-year or next-year database and sorts the
 * result. naoFeitas and motivoNaoFeitas explain which checks were skipped because that database
 * was missing. linha and arquivo render the rows, and grava writes the whole file in one go.
 */
#include "generation/Pendencias.h"

#include <algorithm>
#include <string_view>
#include <tuple>

#include "core/Cp1252.h"
#include "core/Dataset.h"
#include "datapacket/AtomicFile.h"
#include "db/Tdm.h"
#include "db/TestaBaseDados.h"
#include "generation/GeracaoAnual.h"

namespace kavi::generation::pendencias {

namespace {

struct Definicao {
    const char* contagem;  // the check's count query
    const char* colunas;
    const char* tipo;
    const char* titulo;
};

const Definicao& definicao(int verificacao) {
    // Entries go in pairs because an odd check runs on the current year and the even check after
    // it runs the same query on the next year.
    static const Definicao d[kVerificacoes] = {
        {GeracaoAnual::Q1, "RECDIS.FICHA AS FICHA, RECDIS.CODRE AS CODIGO, RECTAB.NOMRE AS DESCRICAO", "RECEITA",
         "Receita Adm Direta"},
        {GeracaoAnual::Q1, "RECDIS.FICHA AS FICHA, RECDIS.CODRE AS CODIGO, RECTAB.NOMRE AS DESCRICAO", "RECEITA",
         "Receita Adm Direta"},
        {GeracaoAnual::Q2, "D.FICHA AS FICHA, T.CATEC AS CHAVE, T.CATEC AS CODIGO, T.NOME AS DESCRICAO", "DESPESA",
         "Despesa Adm Direta"},
        {GeracaoAnual::Q2, "D.FICHA AS FICHA, T.CATEC AS CHAVE, T.CATEC AS CODIGO, T.NOME AS DESCRICAO", "DESPESA",
         "Despesa Adm Direta"},
        {GeracaoAnual::Q3, "D.FICHA AS FICHA, D.CODRE_REF AS CHAVE, D.CODRE AS CODIGO, T.NOMRE AS DESCRICAO",
         "DEDUCAO", "Receita de Dedução Adm Direta"},
        {GeracaoAnual::Q3, "D.FICHA AS FICHA, D.CODRE_REF AS CHAVE, D.CODRE AS CODIGO, T.NOMRE AS DESCRICAO",
         "DEDUCAO", "Receita de Dedução Adm Direta"},
        {GeracaoAnual::Q4, "DESDIS.FICHA AS FICHA, DESDIS.CFPRO AS CODIGO, TABPROJATIV.NOME AS DESCRICAO", "INFANTIL",
         "Educação Infantil sem Creche/Pré-Escola"},
    };
    // Out-of-range numbers are clamped to a valid entry instead of indexing outside the table: 0
    // reads check 1 and 9 reads check 7.
    return d[std::clamp(verificacao, 1, kVerificacoes) - 1];
}

std::string texto(const Value& v) { return v.isNull() ? std::string() : (v.isText() ? v.text() : v.asText()); }

// A field of the file: nothing in it may end the field or the line.
void campo(std::string& out, std::string_view s) {
    for (char c : s) out += (c == ';' || c == '\r' || c == '\n') ? ' ' : c;
}

}  // namespace

const char* tipo(int verificacao) { return definicao(verificacao).tipo; }
const char* titulo(int verificacao) { return definicao(verificacao).titulo; }

std::string consulta(int verificacao) {
    const std::string contagem = definicao(verificacao).contagem;
    // The count query must contain " FROM " with a blank on each side. Its first occurrence marks
    // where the listing columns are spliced in.
    return std::string("SELECT ") + definicao(verificacao).colunas + contagem.substr(contagem.find(" FROM "));
}

std::vector<Pendencia> lista(db::Tdm& dm, int ateVerificacao) { return listagem(dm, ateVerificacao).linhas; }

Listagem listagem(db::Tdm& dm, int ateVerificacao) {
    Listagem l;
    Dataset cliente = dm.qrCliente();
    cliente.first();
    // The year is kept in the listing so that motivoNaoFeitas can name the next-year database.
    const int ano = l.ano = static_cast<int>(cliente.inteiro("MEXER"));
    const bool comSeguinte = l.seguinte =
        db::TestaBaseDados(dm.ambiente(), "KAVI" + std::to_string(ano + 1) + ".FDB", "DS");

    std::vector<Pendencia>& r = l.linhas;
    // Check numbers above kVerificacoes are ignored.
    for (int v = 1; v <= std::min(ateVerificacao, kVerificacoes); ++v) {
        const bool seg = seguinte(v);
        // Without the next-year database, checks 2, 4 and 6 add no rows; naoFeitas reports them.
        if (seg && !comSeguinte) continue;
        const Dataset d = seg ? dm.qrAux_Seg(consulta(v)) : dm.qrAux_Atu(consulta(v));
        // Checks that select no CHAVE column get -1 from fieldIndex, and their rows keep an empty
        // chave.
        const int ficha = d.field("FICHA"), chave = d.fieldIndex("CHAVE"), codigo = d.field("CODIGO"),
                  descricao = d.field("DESCRICAO");
        for (const Record& rec : d.records()) {
            Pendencia p;
            p.verificacao = v;
            p.exercicio = ano + (seg ? 1 : 0);
            p.tipo = definicao(v).tipo;
            p.ficha = rec.values[static_cast<std::size_t>(ficha)].asInt();
            if (chave >= 0) p.chave = texto(rec.values[static_cast<std::size_t>(chave)]);
            p.codigo = texto(rec.values[static_cast<std::size_t>(codigo)]);
            p.descricao = texto(rec.values[static_cast<std::size_t>(descricao)]);
            r.push_back(std::move(p));
        }
    }
    // Ties on check, FICHA and CHAVE fall to code and then description, so equal keys always come
    // out in one order.
    std::sort(r.begin(), r.end(), [](const Pendencia& a, const Pendencia& b) {
        return std::tie(a.verificacao, a.ficha, a.chave, a.codigo, a.descricao) <
               std::tie(b.verificacao, b.ficha, b.chave, b.codigo, b.descricao);
    });
    return l;
}

std::vector<int> naoFeitas(const Listagem& l, int ateVerificacao) {
    std::vector<int> r;
    // Works from the stored flag and runs no query.
    for (int v = 1; v <= std::min(ateVerificacao, kVerificacoes); ++v)
        if (seguinte(v) && !l.seguinte) r.push_back(v);
    return r;
}

std::string motivoNaoFeitas(const Listagem& l, int ateVerificacao) {
    const std::vector<int> v = naoFeitas(l, ateVerificacao);
    if (v.empty()) return {};
    std::string lista;
    for (std::size_t i = 0; i < v.size(); ++i)
        lista += (i == 0 ? "" : i + 1 == v.size() ? " e " : ", ") + std::to_string(v[i]);
    const std::string base = "KAVI" + std::to_string(l.ano + 1) + ".FDB";
    return std::string(v.size() > 1 ? "Verificações " : "Verificação ") + lista + (v.size() > 1 ? " não feitas" : " não feita") +
           ": o banco de dados do exercício seguinte (" + base +
           ") não foi encontrado, e os registros pendentes desse exercício não estão na lista. Instale ou "
           "restaure o banco de dados do exercício seguinte e liste as pendências de novo.";
}

std::vector<std::size_t> contagens(const std::vector<Pendencia>& p) {
    // Rows whose check number lies outside 1 to kVerificacoes are not counted.
    std::vector<std::size_t> n(kVerificacoes, 0);
    for (const Pendencia& x : p)
        if (x.verificacao >= 1 && x.verificacao <= kVerificacoes) ++n[static_cast<std::size_t>(x.verificacao - 1)];
    return n;
}

std::string linha(const Pendencia& p) {
    // Only chave, codigo and descricao pass through campo; the type and the numbers are written as
    // they are.
    std::string s = std::to_string(p.verificacao) + ';' + std::to_string(p.exercicio) + ';' + p.tipo + ';' +
                    std::to_string(p.ficha) + ';';
    campo(s, p.chave);
    s += ';';
    campo(s, p.codigo);
    s += ';';
    campo(s, p.descricao);
    return s;
}

std::string arquivo(const std::vector<Pendencia>& p) {
    // The header line is always written, even when there are no rows.
    std::string utf8 = std::string(kCabecalho) + "\r\n";
    for (const Pendencia& x : p) utf8 += linha(x) + "\r\n";
    // A character Windows-1252 has no byte for is written "?", as on the text file's lines.
    return cp1252::fromUtf8Lossy(utf8);
}

// The whole file is built in memory and then handed to writeFileAtomically.
void grava(const std::string& caminho, const std::vector<Pendencia>& p) { writeFileAtomically(caminho, arquivo(p)); }

}  // namespace kavi::generation::pendencias
