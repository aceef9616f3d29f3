#include "parameters/ClassificacaoInfantil.h"

#include <string>
#include <vector>

#include "core/Aguarde.h"
#include "core/Errors.h"
#include "db/Transacao.h"

namespace kavi::parameters {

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
bool marcado(const Value& v) { return !v.isNull() && v.asText() == "S"; }
bool vazio(const Value& v) { return v.isNull() || v.asText().empty(); }
}  // namespace

ClassificacaoInfantil::ClassificacaoInfantil(db::Conexao& conexao, Interacao& ui,
                                             errors::ConsultasAtualizacao consultas)
    : con_(conexao), ui_(ui), consultas_(std::move(consultas)) {}

void ClassificacaoInfantil::abrir() {
    Dataset d;
    {
        Aguarde aguarde(ui_);
        d = con_.query(SQL_Q_FICHA);
    }
    d.setName("Q_FICHA");
    creche_ = d.field("EDCRECHE");
    preEscola_ = d.field("EDPREESCOLA");
    ficha_ = d.field("FICHA");
    dados_ = std::move(d);
    originais_.clear();
}

const Value& ClassificacaoInfantil::valor(std::size_t linha, Coluna c) const {
    return dados_.records().at(linha).values.at(static_cast<std::size_t>(campo(c)));
}

bool ClassificacaoInfantil::naoClassificada(std::size_t linha) const {
    return vazio(valor(linha, Coluna::Creche)) && vazio(valor(linha, Coluna::PreEscola));
}

void ClassificacaoInfantil::alterna(std::size_t linha, Coluna c) {
    const Coluna outra = c == Coluna::Creche ? Coluna::PreEscola : Coluna::Creche;
    Value proprio = valor(linha, c), oposto = valor(linha, outra);
    if (!originais_.count(linha))
        originais_[linha] = {valor(linha, Coluna::Creche), valor(linha, Coluna::PreEscola)};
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

bool ClassificacaoInfantil::salvar() {
    db::Transacao transacao(con_);
    int falhas = 0;
    for (const auto& [linha, original] : originais_) {
        const Value& creche = valor(linha, Coluna::Creche);
        const Value& preEscola = valor(linha, Coluna::PreEscola);
        std::string sets;
        db::Parametros params;
        std::size_t n = 0;
        if (!(creche == original.first)) {
            sets += "EDCRECHE = ?";
            params.set(n++, creche);
        }
        if (!(preEscola == original.second)) {
            sets += sets.empty() ? "EDPREESCOLA = ?" : ", EDPREESCOLA = ?";
            params.set(n++, preEscola);
        }
        if (sets.empty()) continue;
        params.set(n, dados_.records().at(linha).values.at(static_cast<std::size_t>(ficha_)));
        try {
            con_.execute("UPDATE DESDIS SET " + sets + " WHERE FICHA = ?", params);
        } catch (const AppError& e) {
            ++falhas;
            TrataErroAtualizacao(e.what(), ui_, consultas_);
        }
    }
    if (falhas > 0) {
        transacao.rollback();
        return false;
    }
    transacao.commit();
    abrir();
    return true;
}

}  // namespace kavi::parameters
