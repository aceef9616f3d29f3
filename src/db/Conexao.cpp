#include "db/Conexao.h"

#include <charconv>

#include "core/Errors.h"
#include "db/Antecipacao.h"
#include "db/Ligacao.h"
#include "db/TestaBaseDados.h"
#include "db/Transacao.h"

namespace kavi::db {

namespace {

int anoInteiro(const std::string& ano) {
    std::size_t i = 0;
    while (i < ano.size() && ano[i] == ' ') ++i;
    int v = 0;
    const char* fim = ano.data() + ano.size();
    auto [p, ec] = std::from_chars(ano.data() + i, fim, v);
    if (ec != std::errc() || p != fim || i == ano.size())
        throw ConversionError("'" + ano + "' is not a valid integer value");
    return v;
}

}  // namespace

Conexao::Conexao(config::Ambiente amb, Interacao& ui, Exercicio exercicio)
    : amb_(std::move(amb)), ui_(ui), exercicio_(exercicio) {}

Conexao::~Conexao() { fecha(); }

bool Conexao::conectada() const { return ligacao_ != nullptr; }

void Conexao::prepara() {
    std::string ano = config::LeKavi(amb_, "Ano");
    std::string dll = config::LeKavi(amb_, "DLL");
    std::string arquivo;
    if (exercicio_ == Exercicio::Atual) {
        arquivo = "KAVI" + ano + ".FDB";
        if (!TestaBaseDados(amb_, arquivo, "D")) {
            ui_.mensagem("Erro na Base de Dados", "Base de Dados do Sistema não encontrada !!! O Sistema será finalizado.",
                         Icone::Erro);
            throw EndProgram();
        }
        local_ = config::MontaCaminho(amb_, "B") + arquivo;
    } else {
        std::string y1 = std::to_string(anoInteiro(ano) + 1);
        arquivo = "KAVI" + y1 + ".FDB";
        if (!TestaBaseDados(amb_, arquivo, "DS")) {
            ui_.mensagem("Atenção",
                         "Não foi encontrado a Base de dados do Exercicio Seguinte (" + y1 + ")\r\n\r\n" +
                             "Para gerar os Arquivos do SIOPE Anual será necessário o acesso ao Exercicio Seguinte \r\n" +
                             "Afim de encontrar os valores do Orçamento!\r\n\r\nOperação Cancelada!",
                         Icone::Aviso);
            throw SilentCancel();
        }
        local_ = config::MontaCaminho(amb_, "BS") + arquivo;
    }
    biblioteca_ = dll.empty() ? bibliotecaPadraoConexao() : dll;
}

void Conexao::abre() {
    if (ligacao_) return;
    prepara();
    ligacao_ = std::make_unique<Ligacao>(biblioteca_, local_, credenciais(amb_));
}

void Conexao::paraAntecipacao() noexcept { antecipacao_.reset(); }

void Conexao::fecha() {
    paraAntecipacao();
    if (transacao_) transacao_->rollback();
    if (ligacao_) ligacao_->desfaz(leitura_);
    ligacao_.reset();
}

void Conexao::leituraUnica(bool ligada) noexcept {
    paraAntecipacao();
    leituraUnica_ = ligada;
    if (!ligada && ligacao_) ligacao_->desfaz(leitura_);
}

void Conexao::antecipa(std::vector<std::string> consultas) {
    paraAntecipacao();
    if (!leituraUnica_ || consultas.empty()) return;
    abre();
    if (!leitura_) leitura_ = ligacao_->iniciaLeitura();
    antecipacao_ = std::make_unique<Antecipacao>(
        std::move(consultas), [l = ligacao_.get(), t = leitura_](const std::string& sql) {
            return l->consulta(t, sql, {});
        });
}

Dataset Conexao::query(const std::string& sql, const Parametros& params) {
    if (antecipacao_) {
        if (params.vazio())
            if (auto r = antecipacao_->toma(sql)) return std::move(*r);
        paraAntecipacao();
    }
    abre();
    if (transacao_) return ligacao_->consulta(transacao_->handle_, sql, params);
    if (leituraUnica_ && !leitura_) leitura_ = ligacao_->iniciaLeitura();
    return ligacao_->consulta(leitura_, sql, params);
}

std::uint64_t Conexao::execute(const std::string& sql, const Parametros& params) {
    paraAntecipacao();
    abre();
    return ligacao_->executa(transacao_ ? transacao_->handle_ : nullptr, sql, params);
}

}  // namespace kavi::db
