#pragma once
// SELECTs run ahead, in a given order, on a thread of their own, while the caller does
// other work; the caller takes their answers in the same order. The caller must not use
// the attachment itself while this lives.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Dataset.h"

namespace kavi::db {

class Antecipacao {
public:
    Antecipacao(std::vector<std::string> consultas, std::function<Dataset(const std::string&)> executa);
    // Stops after the statement under way and waits for it.
    ~Antecipacao();
    Antecipacao(const Antecipacao&) = delete;
    Antecipacao& operator=(const Antecipacao&) = delete;

    // The answer to sql when it is the next one expected (waiting for it; its error is
    // thrown here); nothing when it is not, or when the thread stopped before it.
    std::optional<Dataset> toma(const std::string& sql);

private:
    struct Item {
        std::string sql;
        std::optional<Dataset> resposta;
        std::exception_ptr erro;
        bool pronta = false;
    };
    void trabalha();

    std::vector<Item> itens_;
    std::function<Dataset(const std::string&)> executa_;
    std::mutex mtx_;
    std::condition_variable cv_;
    std::size_t proxima_ = 0;  // the next one the caller may take
    bool parar_ = false, fim_ = false;
    std::thread thread_;
};

}  // namespace kavi::db
