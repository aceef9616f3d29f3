/*
 * Runs a fixed list of queries, in order, on a worker thread, and hands each result or exception
 * to a caller that takes them in that same order. The worker and toma share the items, proxima_,
 * parar_ and fim_ under mtx_, and cv_ signals each finished item and the end of the work.
 */
#include "db/Antecipacao.h"

#include <utility>

namespace kavi::db {

Antecipacao::Antecipacao(std::vector<std::string> consultas, std::function<Dataset(const std::string&)> executa)
    : executa_(std::move(executa)) {
    itens_.reserve(consultas.size());
    for (auto& c : consultas) itens_.push_back({std::move(c), std::nullopt, nullptr, false});
    // The thread starts last, once itens_ is filled; itens_ is never resized afterwards, so the
    // worker's references to it stay valid.
    thread_ = std::thread([this] { trabalha(); });
}

Antecipacao::~Antecipacao() {
    {
        std::lock_guard lock(mtx_);
        parar_ = true;
    }
    thread_.join();
}

void Antecipacao::trabalha() {
    for (Item& item : itens_) {
        {
            std::lock_guard lock(mtx_);
            if (parar_) break;
        }
        std::optional<Dataset> resposta;
        std::exception_ptr erro;
        try {
            // The query runs without holding the lock, so toma can wait meanwhile.
            resposta = executa_(item.sql);
        } catch (...) {
            erro = std::current_exception();
        }
        std::lock_guard lock(mtx_);
        item.resposta = std::move(resposta);
        item.erro = erro;
        item.pronta = true;
        cv_.notify_all();
        // After an error the caller meets it at its place; what follows is not run.
        if (erro) break;
    }
    std::lock_guard lock(mtx_);
    fim_ = true;
    cv_.notify_all();
}

std::optional<Dataset> Antecipacao::toma(const std::string& sql) {
    std::unique_lock lock(mtx_);
    if (proxima_ >= itens_.size() || itens_[proxima_].sql != sql) return std::nullopt;
    Item& item = itens_[proxima_];
    cv_.wait(lock, [&] { return item.pronta || fim_; });
    // Woken by fim_ alone, the item was never run; proxima_ stays put and the caller runs the
    // query itself.
    if (!item.pronta) return std::nullopt;
    ++proxima_;
    if (item.erro) std::rethrow_exception(item.erro);
    return std::move(item.resposta);
}

}  // namespace kavi::db
