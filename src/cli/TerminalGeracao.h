#pragma once
// The command-line generator's person and window: every message and question on
// standard error with its title, questions answered from the options, the steps and
// both gauges drawn on the terminal.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/Interacao.h"
#include "generation/PainelGeracao.h"

namespace kavi::cli {

class PainelTerminal;

class InteracaoTerminal : public Interacao {
public:
    explicit InteracaoTerminal(std::FILE* saida) : saida_(saida) {}
    // The panel whose gauge line a message first clears.
    PainelTerminal* painel = nullptr;
    // The answer to every question (the report questions: write the report or not).
    bool resposta = false;

    void mensagem(const std::string& titulo, const std::string& texto, Icone icone) override;
    bool pergunta(const std::string& titulo, const std::string& texto, Icone icone) override;

private:
    std::FILE* saida_;
};

class PainelTerminal : public generation::PainelMemoria {
public:
    PainelTerminal(std::FILE* saida, bool interativo) : saida_(saida), interativo_(interativo) {}

    void novaLinha(const std::string& titulo, int icone) override;
    void subItensLinha(const std::vector<std::string>& subItens) override;
    void iconeLinha(int icone) override;
    void gauge(generation::Gauge g, int maximo, int posicao) override;

    void limpaGauges();

    // Test seam for stopping a run from outside at a chosen point: with
    // KAVI_TESTE_ESPERA_SINAL="<part of a step title>[@<row>]" the step (at that row of its
    // gauge) prints "aguardando sinal" and waits, at most a minute, for a request to end.
    std::string esperaSinal;
    // The same before the run starts, for KAVI_TESTE_ESPERA_SINAL="inicio".
    void esperaSinalNoInicio();

    // Seconds spent in each step, in order (for the benchmark's breakdown).
    std::vector<std::pair<std::string, double>> tempos;

private:
    void desenhaGauges(bool forca);
    void talvezEspereSinal(int linha);
    void fechaPasso();

    std::FILE* saida_;
    bool interativo_;
    int ultimoParte_ = -1, ultimoTodos_ = -1;
    bool gaugeNaTela_ = false;
    bool passoAberto_ = false;
    std::chrono::steady_clock::time_point inicioPasso_;
};

// "\r" and "\r\n" of the stored texts as line breaks of the terminal.
std::string textoTerminal(const std::string& texto);

}  // namespace kavi::cli
