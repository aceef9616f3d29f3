#include "db/Conexao.h"

#include <charconv>
#include <future>
#include <utility>

#include "core/Errors.h"
#include "db/Antecipacao.h"
#include "db/Ligacao.h"
#include "db/TestaBaseDados.h"
#include "db/Transacao.h"
#include "errors/TrataErroAtualizacao.h"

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

Conexao::Destino Conexao::destino() const {
    const std::string ano = config::LeKavi(amb_, "Ano");
    const std::string dll = config::LeKavi(amb_, "DLL");
    Destino d;
    if (exercicio_ == Exercicio::Atual) {
        d.ano = ano;
        d.arquivo = "KAVI" + ano + ".FDB";
        d.local = config::MontaCaminho(amb_, "B") + d.arquivo;
    } else {
        d.ano = std::to_string(anoInteiro(ano) + 1);
        d.arquivo = "KAVI" + d.ano + ".FDB";
        d.local = config::MontaCaminho(amb_, "BS") + d.arquivo;
    }
    d.biblioteca = dll.empty() ? bibliotecaPadraoConexao() : dll;
    d.bibliotecaSonda = dll.empty() ? bibliotecaPadraoSonda() : dll;
    const Credenciais c = credenciais(amb_);
    d.usuario = c.usuario;
    d.senha = c.senha;
    return d;
}

void Conexao::sondaFalhou(const Destino& d, const std::string& causa) {
    if (exercicio_ == Exercicio::Atual) {
        // The database may well exist: what the client reported says why it did not open.
        ui_.mensagem("Erro na Base de Dados",
                     "Base de Dados do Sistema não encontrada !!! O Sistema será finalizado." +
                         (causa.empty() ? std::string() : "\r\r" + causa),
                     Icone::Erro);
        throw EndProgram();
    }
    ui_.mensagem("Atenção",
                 "Não foi encontrado a Base de dados do Exercicio Seguinte (" + d.ano + ")\r\n\r\n" +
                     "Para gerar os Arquivos do SIOPE Anual será necessário o acesso ao Exercicio Seguinte \r\n" +
                     "Afim de encontrar os valores do Orçamento!\r\n\r\nOperação Cancelada!" +
                     (causa.empty() ? std::string() : "\r\n\r\n" + causa),
                 Icone::Aviso);
    throw SilentCancel();
}

void Conexao::abre() {
    if (ligacao_) return;
    const Destino d = destino();
    std::string causa;
    // The probe would attach to this very file with these credentials: through the same
    // client library, the connection's own attachment answers it, a connect and a detach
    // saved. Another library (the Windows defaults) probes first, as ever: two libraries
    // may be two embedded engines, which must not hold the file at once.
    std::unique_ptr<Ligacao> l;
    if (d.bibliotecaSonda == d.biblioteca) {
        l = ligaComoSonda(d.biblioteca, d.local, Credenciais{d.usuario, d.senha}, causa);
        if (!l) sondaFalhou(d, causa);
    } else if (!ligaComoSonda(d.bibliotecaSonda, d.local, Credenciais{d.usuario, d.senha}, causa)) {
        sondaFalhou(d, causa);
    }
    local_ = d.local;
    biblioteca_ = d.biblioteca;
    usuario_ = d.usuario;
    senha_ = d.senha;
    if (!l) l = std::make_unique<Ligacao>(d.biblioteca, d.local, Credenciais{d.usuario, d.senha});
    ligacao_ = std::move(l);
}

void Conexao::confere() noexcept {
    if (!ligacao_) return;
    try {
        const Destino d = destino();
        if (!transacao_ && !leituraUnica_ && d.local == local_ && d.biblioteca == biblioteca_ &&
            d.usuario == usuario_ && d.senha == senha_) {
            // A save's statement lived until here, as with the close.
            encerraSegundoPlano();
            ligacao_->esquecePreparado();
            verificar_ = true;
            return;
        }
    } catch (...) {
    }
    fecha();
}

void Conexao::encerraSegundoPlano() noexcept {
    antecipacao_.reset();
    if (fimLeitura_.valid()) fimLeitura_.get();
}

void Conexao::fecha() {
    encerraSegundoPlano();
    if (transacao_) transacao_->rollback();
    if (ligacao_) ligacao_->desfaz(leitura_);
    ligacao_.reset();
    verificar_ = false;
}

void Conexao::leituraUnica(bool ligada) noexcept {
    encerraSegundoPlano();
    leituraUnica_ = ligada;
    if (ligada || !ligacao_ || !leitura_) return;
    // Ending the snapshot is a round trip that nothing waits for: it goes on while the
    // caller does, and the next use of the connection waits for it first.
    Firebird::ITransaction* t = std::exchange(leitura_, nullptr);
    try {
        fimLeitura_ = std::async(std::launch::async, [l = ligacao_.get(), t]() mutable { l->desfaz(t); });
    } catch (...) {
        ligacao_->desfaz(t);  // no thread to be had
    }
}

void Conexao::antecipa(std::vector<std::string> consultas) {
    encerraSegundoPlano();
    verificar_ = false;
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
        encerraSegundoPlano();
    }
    if (std::exchange(verificar_, false) && !transacao_) {
        // A kept attachment whose server went away since is what a fresh connection
        // would have replaced unseen: the read is made again on one.
        try {
            return consulta(sql, params);
        } catch (const DatabaseError& e) {
            if (!ligacaoPerdida(e)) throw;
        }
        fecha();
    }
    return consulta(sql, params);
}

Dataset Conexao::consulta(const std::string& sql, const Parametros& params) {
    encerraSegundoPlano();
    abre();
    if (transacao_) return ligacao_->consulta(transacao_->handle_, sql, params);
    if (leituraUnica_ && !leitura_) leitura_ = ligacao_->iniciaLeitura();
    return ligacao_->consulta(leitura_, sql, params);
}

std::uint64_t Conexao::execute(const std::string& sql, const Parametros& params) {
    encerraSegundoPlano();
    verificar_ = false;
    abre();
    try {
        return ligacao_->executa(transacao_ ? transacao_->handle_ : nullptr, sql, params);
    } catch (const DatabaseError& e) {
        if (transacao_ && transacao_->espera() == Transacao::Espera::Nenhuma && errors::ConflitoEntreEstacoes(e.what()))
            throw RegistroEmUso();
        throw;
    }
}

}  // namespace kavi::db
