#pragma once
// Another station on the same database: its own attachment, holding an uncommitted
// update for as long as a test wants, and a look at the monitoring tables to know when
// the program's save is waiting on it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "common/InteracaoGravada.h"
#include "core/Errors.h"
#include "db/Conexao.h"
#include "db/Transacao.h"

namespace kavi::test {

class OutraEstacao {
public:
    explicit OutraEstacao(const config::Ambiente& amb)
        : con_(amb, ui_, db::Exercicio::Atual), monitor_(amb, ui_, db::Exercicio::Atual) {}

    db::Conexao& con() { return con_; }

    // Runs the update in a transaction left open; returns the rows it changed.
    std::uint64_t segura(const std::string& sql, const db::Parametros& p = {}) {
        if (!transacao_) transacao_ = std::make_unique<db::Transacao>(con_);
        return con_.execute(sql, p);
    }
    void confirma() {
        if (transacao_) transacao_->commit();
        transacao_.reset();
    }
    void desfaz() { transacao_.reset(); }

    // True once an UPDATE of another attachment is running while `acao` has not ended:
    // the program's save waits on a row this station holds.
    template <class T>
    bool esperaPeloBloqueio(std::future<T>& acao) {
        for (int i = 0; i < 600; ++i) {
            Dataset d = monitor_.query(
                "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND MON$ATTACHMENT_ID <> "
                "CURRENT_CONNECTION AND MON$SQL_TEXT STARTING WITH 'UPDATE '");
            d.first();
            if (d.get(0).asInt() > 0 && acao.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
                return true;
            if (acao.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready) return false;
        }
        return false;
    }

    // Whether this station can update now, without waiting, rows the program wrote: false
    // while the program's transaction still holds them. What it wrote is undone.
    bool atualizaSemEsperar(const std::string& sql, const db::Parametros& p = {}) {
        try {
            db::Transacao t(monitor_, db::Transacao::Espera::Nenhuma);
            monitor_.execute(sql, p);
            return true;
        } catch (const db::RegistroEmUso&) {
            return false;
        }
    }

private:
    InteracaoGravada ui_;
    db::Conexao con_, monitor_;
    std::unique_ptr<db::Transacao> transacao_;
};

// How a save run beside another station ended.
enum class Fim { Gravou, Recusou, EncerrouPrograma, OutroErro };

// Runs `salva` (true: written, false: refused and said) on a thread of its own, so that
// the test can act as the other station while the save waits.
template <class F>
std::future<Fim> salvaAoLado(F salva) {
    return std::async(std::launch::async, [salva = std::move(salva)]() mutable {
        try {
            return salva() ? Fim::Gravou : Fim::Recusou;
        } catch (const EndProgram&) {
            return Fim::EncerrouPrograma;
        } catch (...) {
            return Fim::OutroErro;
        }
    });
}

// Sets a key of section KAVI in the installation's KAVI.INI (added after the section's
// header line).
inline void defineChaveKavi(const std::filesystem::path& ini, const std::string& chave, const std::string& valor) {
    std::ifstream in(ini, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    const auto p = s.find("[KAVI]");
    ASSERT_NE(p, std::string::npos) << ini;
    const auto fim = s.find('\n', p);
    s.insert(fim == std::string::npos ? s.size() : fim + 1, chave + "=" + valor + "\r\n");
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << s;
}

}  // namespace kavi::test
