/*
 * Shows a generation run on a terminal stream. InteracaoTerminal prints each message and question
 * with its title and answers every question with one fixed value. PainelTerminal keeps the
 * in-memory panel's state through its base, prints each step, times it, and draws both gauges on a
 * single line that is rewritten in place. Anything printed first clears that gauge line. A
 * test-only setting can pause a step until a request to end arrives.
 */
#include "TerminalGeracao.h"

#include <cstdlib>
#include <thread>

#include "platform/Plataforma.h"

namespace kavi::cli {

// A lone CR or a CR LF pair becomes one LF, and a lone LF is kept: "a\r\nb\rc" gives "a\nb\nc".
std::string textoTerminal(const std::string& texto) {
    std::string r;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '\r') {
            r += '\n';
            if (i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        } else {
            r += texto[i];
        }
    }
    return r;
}

void InteracaoTerminal::mensagem(const std::string& titulo, const std::string& texto, Icone) {
    if (painel) painel->limpaGauges();
    std::fprintf(saida_, "[%s] %s\n", titulo.c_str(), textoTerminal(texto).c_str());
    std::fflush(saida_);
}

bool InteracaoTerminal::pergunta(const std::string& titulo, const std::string& texto, Icone) {
    if (painel) painel->limpaGauges();
    // The fixed answer is printed under the question as "Sim" or "Não" and then returned.
    std::fprintf(saida_, "[%s] %s\n  -> %s\n", titulo.c_str(), textoTerminal(texto).c_str(), resposta ? "Sim" : "Não");
    std::fflush(saida_);
    return resposta;
}

void PainelTerminal::limpaGauges() {
    if (!gaugeNaTela_) return;
    // CR goes back to the first column and ESC[K erases the rest of the line, so the next text
    // starts on an empty line.
    std::fprintf(saida_, "\r\033[K");
    gaugeNaTela_ = false;
}

// The elapsed time is recorded under the newest row's title. passoAberto_ makes a second close of
// the same step do nothing, since a step can be closed by its counts, by an empty result and by
// the next step.
void PainelTerminal::fechaPasso() {
    if (!passoAberto_) return;
    passoAberto_ = false;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicioPasso_).count();
    tempos.emplace_back(linhas.back().titulo, s);
}

void PainelTerminal::novaLinha(const std::string& titulo, int icone) {
    // The previous step is closed before the base adds the new row, so its time goes under the old
    // title.
    fechaPasso();
    PainelMemoria::novaLinha(titulo, icone);
    limpaGauges();
    std::fprintf(saida_, "%s ...\n", titulo.c_str());
    std::fflush(saida_);
    passoAberto_ = true;
    inicioPasso_ = std::chrono::steady_clock::now();
    // Row 0 stands for the start of the step.
    talvezEspereSinal(0);
}

namespace {
// Waits at most 600 × 100 ms, that is 60 s, and stops sooner once a request to end is seen.
void esperaPedido(std::FILE* saida) {
    std::fprintf(saida, "aguardando sinal\n");
    std::fflush(saida);
    for (int i = 0; i < 600 && !plataforma::pedidoEncerramento(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}
}  // namespace

void PainelTerminal::esperaSinalNoInicio() {
    if (esperaSinal == "inicio") esperaPedido(saida_);
}

// Splits at the last '@': "Receitas@3" waits at row 3 of a step whose title contains "Receitas";
// with no '@' the whole text is the title and the row is 0, as is any row that is not a number.
void PainelTerminal::talvezEspereSinal(int linha) {
    if (esperaSinal.empty() || linhas.empty()) return;
    const auto arroba = esperaSinal.rfind('@');
    const std::string titulo = esperaSinal.substr(0, arroba);
    const int naLinha = arroba == std::string::npos ? 0 : std::atoi(esperaSinal.c_str() + arroba + 1);
    if (linha != naLinha || linhas.back().titulo.find(titulo) == std::string::npos) return;
    esperaPedido(saida_);
}

// subItens needs at least three entries, since at() throws std::out_of_range otherwise.
void PainelTerminal::subItensLinha(const std::vector<std::string>& subItens) {
    PainelMemoria::subItensLinha(subItens);
    fechaPasso();
    limpaGauges();
    std::fprintf(saida_, "  gerado: %s ocorrência(s) em %s, %s erro(s)\n", subItens.at(0).c_str(), subItens.at(1).c_str(),
                 subItens.at(2).c_str());
    std::fflush(saida_);
}

void PainelTerminal::iconeLinha(int icone) {
    PainelMemoria::iconeLinha(icone);
    // Only the "nothing found" icon ends the step here; other icons change just the state.
    if (icone != generation::icone::Nenhum) return;
    fechaPasso();
    limpaGauges();
    std::fprintf(saida_, "  nenhuma informação encontrada\n");
    std::fflush(saida_);
}

void PainelTerminal::gauge(generation::Gauge g, int maximo, int posicao) {
    PainelMemoria::gauge(g, maximo, posicao);
    desenhaGauges(false);
    // Only rows after the first are checked here; row 0 is handled when the step starts.
    if (g == generation::Gauge::Parte && posicao > 0) talvezEspereSinal(posicao);
}

void PainelTerminal::desenhaGauges(bool forca) {
    // On a non-terminal stream nothing is drawn, so gaugeNaTela_ stays false and clearing does
    // nothing.
    if (!interativo_) return;
    // Integer percent: 3 of 8 gives 37, and a maximum of 0 gives 0.
    auto pct = [](int pos, int max) { return max > 0 ? pos * 100 / max : 0; };
    const int p = pct(partePos, parteMax), t = pct(todosPos, todosMax);
    // Only a changed percentage is drawn: a row costs nothing on the terminal.
    if (!forca && p == ultimoParte_ && t == ultimoTodos_) return;
    ultimoParte_ = p;
    ultimoTodos_ = t;
    // Twenty cells of 5% each: 37 gives 7 '#' and 13 '.'.
    auto barra = [](int v) { return std::string(static_cast<std::size_t>(v / 5), '#') + std::string(static_cast<std::size_t>(20 - v / 5), '.'); };
    std::fprintf(saida_, "\r\033[KParte [%s] %3d%%  Todos [%s] %3d%%", barra(p).c_str(), p, barra(t).c_str(), t);
    std::fflush(saida_);
    gaugeNaTela_ = true;
}

}  // namespace kavi::cli
