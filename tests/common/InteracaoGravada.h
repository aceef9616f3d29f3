#pragma once
// A scripted person for tests: records every message and question, answers questions
// from a queue (default No), and file dialogs from another.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Interacao.h"

namespace kavi::test {

struct Caixa {
    std::string titulo, texto;
    Icone icone;
    bool pergunta = false;
};

class InteracaoGravada : public Interacao {
public:
    std::vector<Caixa> caixas;
    std::deque<bool> respostas;                      // answers to questions, in order
    std::deque<std::optional<std::string>> arquivos;  // answers to file dialogs
    int aguardeMostrado = 0, aguardeEscondido = 0, eventos = 0;
    std::vector<std::string> textosAguarde;  // what the wait window said it waits for
    std::function<void()> aoMostrar;          // runs as each message box appears

    void mensagem(const std::string& titulo, const std::string& texto, Icone icone) override {
        if (aoMostrar) aoMostrar();
        caixas.push_back({titulo, texto, icone, false});
    }
    bool pergunta(const std::string& titulo, const std::string& texto, Icone icone) override {
        caixas.push_back({titulo, texto, icone, true});
        if (respostas.empty()) return false;
        bool r = respostas.front();
        respostas.pop_front();
        return r;
    }
    std::optional<std::string> escolheArquivoSalvar(const std::string&, const FiltroArquivo&, const std::string&) override {
        return proximoArquivo();
    }
    std::optional<std::string> escolheArquivoAbrir(const std::string&, const FiltroArquivo&) override {
        return proximoArquivo();
    }
    void mostraAguarde(int) override { ++aguardeMostrado; }
    void escondeAguarde() override { ++aguardeEscondido; }
    void textoAguarde(const std::string& texto) override { textosAguarde.push_back(texto); }
    void processaEventos() override { ++eventos; }
    // A request to end the program, as a signal would make it; none unless scripted (the
    // process's own requests never reach a test's run).
    std::function<int()> encerramento;
    int pedidoEncerramento() const override { return encerramento ? encerramento() : 0; }

    std::vector<std::string> textos() const {
        std::vector<std::string> t;
        for (const auto& c : caixas) t.push_back(c.texto);
        return t;
    }

private:
    std::optional<std::string> proximoArquivo() {
        if (arquivos.empty()) return std::nullopt;
        auto a = arquivos.front();
        arquivos.pop_front();
        return a;
    }
};

}  // namespace kavi::test
