/*
 * Loads the early-childhood budget records into an in-memory dataset and lets clicks flip their
 * day-care and pre-school marks. Each touched row remembers its marks as first read, and salvar
 * writes only the changed columns of those rows in one transaction. abrir must run before valor,
 * alterna or salvar, because it sets the dataset and the column indexes they read. A successful
 * save reloads through abrir, which also empties the pending map. A refused save leaves dados_ and
 * originais_ as they are, so a second click on the button retries the same marks.
 */
#include "parameters/ClassificacaoInfantil.h"

#include <set>
#include <string>
#include <vector>

#include "core/Aguarde.h"
#include "core/Errors.h"
#include "db/Transacao.h"

namespace kavi::parameters {

// Keeps records whose CFPRO starts with 12.365 and whose TIPO is FM or FO, or EI/ED when the
// linked code's TIPO is R or there is no linked code. The LEFT JOINs let EI/ED rows without a
// DESPES or VINCODIGO match pass through the IS NULL branch. DISTINCT collapses the repeats that
// several DESPES rows for one FICHA would give.
const char* const ClassificacaoInfantil::SQL_Q_FICHA =
    "SELECT\r\n  DISTINCT\r\n  DESDIS.EDCRECHE,\r\n  DESDIS.EDPREESCOLA,\r\n  DESDIS.FICHA,\r\n  DESDIS.TIPO,\r\n"
    "  TABPROGRAMA.NOME AS \"PROGRAMA\",\r\n  TABPROJATIV.NOME AS \"PROJ/ATIV.\"\r\nFROM DESDIS\r\n"
    "INNER JOIN TABPROGRAMA ON TABPROGRAMA.PROGRAMA = DESDIS.PROGRAMA\r\n"
    "INNER JOIN TABPROJATIV ON TABPROJATIV.PROJATIV = DESDIS.PROJATIV\r\n"
    "LEFT JOIN DESPES ON DESDIS.FICHA=DESPES.FICHA\r\n"
    "LEFT JOIN VINCODIGO ON VINCODIGO.VINGRUPO=DESPES.VINGRUPO AND VINCODIGO.VINCODIGO=DESPES.VINCODIGO\r\n"
    "WHERE\r\n    (DESDIS.CFPRO LIKE '12.365%')\r\nAND (\r\n"
    "      (DESDIS.TIPO LIKE 'FM' OR DESDIS.TIPO LIKE 'FO') OR\r\n"
    "     ((DESDIS.TIPO LIKE 'EI' OR DESDIS.TIPO LIKE 'ED') AND (VINCODIGO.TIPO = 'R' OR VINCODIGO.TIPO IS NULL))\r\n"
    "   )\r\nORDER BY DESDIS.FICHA";

namespace {
// Only the exact text "S" counts as checked; "N", NULL and any other text do not.
bool marcado(const Value& v) { return !v.isNull() && v.asText() == "S"; }
// Null and empty text both mean the record was never classified.
bool vazio(const Value& v) { return v.isNull() || v.asText().empty(); }
}  // namespace

ClassificacaoInfantil::ClassificacaoInfantil(db::Conexao& conexao, Interacao& ui,
                                             errors::ConsultasAtualizacao consultas)
    : con_(conexao), ui_(ui), consultas_(std::move(consultas)) {}

void ClassificacaoInfantil::abrir() {
    Dataset d;
    {
        // The Aguarde object lives only around the query, so the wait ends as soon as the records
        // are read.
        Aguarde aguarde(ui_);
        d = con_.query(SQL_Q_FICHA);
    }
    d.setName("Q_FICHA");
    // The column indexes are fixed here; campo() and valor() use them for every later access.
    creche_ = d.field("EDCRECHE");
    preEscola_ = d.field("EDPREESCOLA");
    ficha_ = d.field("FICHA");
    dados_ = std::move(d);
    // Reading afresh drops every pending row, so the next save starts with none.
    originais_.clear();
}

const Value& ClassificacaoInfantil::valor(std::size_t linha, Coluna c) const {
    // at() throws on a row or column out of range instead of reading past the records.
    return dados_.records().at(linha).values.at(static_cast<std::size_t>(campo(c)));
}

bool ClassificacaoInfantil::naoClassificada(std::size_t linha) const {
    return vazio(valor(linha, Coluna::Creche)) && vazio(valor(linha, Coluna::PreEscola));
}

void ClassificacaoInfantil::alterna(std::size_t linha, Coluna c) {
    const Coluna outra = c == Coluna::Creche ? Coluna::PreEscola : Coluna::Creche;
    Value proprio = valor(linha, c), oposto = valor(linha, outra);
    // Only the first click on a row records its marks, so salvar compares with what was read.
    // Clicking back to the original keeps the row pending, but salvar then skips it as unchanged.
    if (!originais_.count(linha))
        originais_[linha] = {valor(linha, Coluna::Creche), valor(linha, Coluna::PreEscola)};
    // Checking a mark clears the other one; unchecking writes "N" and leaves the other as it was.
    // Example: Creche NULL, PreEscola "S". A click on Creche gives "S"/"N", and a second click
    // gives "N"/"N".
    if (marcado(proprio)) {
        proprio = Value("N");
    } else {
        proprio = Value("S");
        oposto = Value("N");
    }
    dados_.moveTo(linha);
    dados_.edit();
    dados_.set(campo(c), proprio);
    dados_.set(campo(outra), oposto);
    dados_.post();
}

namespace {

std::string semBrancosFinais(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

std::string ClassificacaoInfantil::descreveLinha(std::size_t linha) const {
    const auto& v = dados_.records().at(linha).values;
    const int projAtiv = dados_.field("PROJ/ATIV.");
    std::string d = "Ficha " + v.at(static_cast<std::size_t>(ficha_)).asText();
    // The project/activity name is added only when that column exists, with trailing blanks cut,
    // as in "Ficha 12 - MANUTENCAO".
    if (projAtiv >= 0) d += " - " + semBrancosFinais(v.at(static_cast<std::size_t>(projAtiv)).asText());
    return d;
}

// Two stations classifying the same record is not a fault of the program: the person
// learns which records and keeps every pending mark (the refused-update explanations
// would end the program on a deadlock).
std::string ClassificacaoInfantil::mensagemConflito(const std::vector<std::size_t>& linhas) const {
    // At most ten records are named: with 13 conflicts the message lists ten and ends "... e mais
    // 3.".
    constexpr std::size_t kListadas = 10;
    const std::size_t n = linhas.size();
    std::string m = n == 1 ? std::string("Outra estação alterou ao mesmo tempo a ficha abaixo, e a gravação foi recusada:\r")
                           : "Outra estação alterou ao mesmo tempo as " + std::to_string(n) +
                                 " fichas abaixo, e a gravação foi recusada:\r";
    for (std::size_t i = 0; i < n && i < kListadas; ++i) m += "\r" + descreveLinha(linhas[i]);
    if (n > kListadas) m += "\r... e mais " + std::to_string(n - kListadas) + ".";
    m += "\r\rNenhuma marcação foi gravada; todas continuam pendentes.\r\r"
         "Se a outra estação ainda estiver gravando, espere que ela termine.\r"
         "Para gravar as suas marcações por cima das da outra estação, clique em \"Confirmar\" novamente.\r"
         "Para ver o que a outra estação gravou, feche e abra a janela; as marcações pendentes serão descartadas.";
    return m;
}

bool ClassificacaoInfantil::salvar() {
    std::vector<std::string> erros;
    std::vector<std::size_t> conflitos;
    db::gravaComEspera(con_, ui_, [&](db::Transacao& transacao) {
        // Both lists are cleared at the start of each run of the body, so after the call they hold
        // only the outcome of the last run.
        erros.clear();
        conflitos.clear();
        for (const auto& [linha, original] : originais_) {
            const Value& creche = valor(linha, Coluna::Creche);
            const Value& preEscola = valor(linha, Coluna::PreEscola);
            std::string sets;
            db::Parametros params;
            std::size_t n = 0;
            // Only columns that differ from the values read go into SET. With just Creche changed,
            // the statement is "UPDATE DESDIS SET EDCRECHE = ? WHERE FICHA = ?", with parameter 0
            // the mark and parameter 1 the FICHA.
            if (!(creche == original.first)) {
                sets += "EDCRECHE = ?";
                params.set(n++, creche);
            }
            if (!(preEscola == original.second)) {
                sets += sets.empty() ? "EDPREESCOLA = ?" : ", EDPREESCOLA = ?";
                params.set(n++, preEscola);
            }
            if (sets.empty()) continue;
            // FICHA is bound after the SET values, at index n.
            params.set(n, dados_.records().at(linha).values.at(static_cast<std::size_t>(ficha_)));
            // A refused row does not stop the loop; every row is tried, so one message can name
            // all the conflicting records.
            try {
                con_.execute("UPDATE DESDIS SET " + sets + " WHERE FICHA = ?", params);
            } catch (const AppError& e) {
                if (errors::ConflitoEntreEstacoes(e.what()))
                    conflitos.push_back(linha);
                else
                    erros.emplace_back(e.what());
            }
        }
        // Any refusal rolls back every row, so the database never holds part of a save.
        if (erros.empty() && conflitos.empty())
            transacao.commit();
        else
            transacao.rollback();
    });
    if (erros.empty() && conflitos.empty()) {
        abrir();
        return true;
    }
    // Only now, with the transaction ended, may a message wait for a click.
    if (!conflitos.empty()) ui_.mensagem("Atenção", mensagemConflito(conflitos), Icone::Aviso);
    // An error text raised by several rows is explained only once.
    std::set<std::string> explicados;
    for (const auto& e : erros)
        if (explicados.insert(e).second) TrataErroAtualizacao(e, ui_, consultas_);
    return false;
}

}  // namespace kavi::parameters
