#pragma once
// The generation window as a run sees it: the inputs it reads when a step needs them,
// and the status list, status label, two gauges and start button it drives. The
// window, the command-line generator and the tests each implement it.
#include <string>
#include <vector>

namespace kavi::generation {

// Icons of a status line.
namespace icone {
inline constexpr int Gerado = 1;       // "Gerado com Sucesso"
inline constexpr int Preenchendo = 2;  // "Sendo Preenchido"
inline constexpr int Nenhum = 3;       // "Nenhuma Informação Encontrada"
}  // namespace icone

enum class Gauge { Parte, Todos };  // GParte, GTodos
enum class Controle { Caminho, Empresa, Status };  // edCaminho, edEmpresa, lstStatus

class PainelGeracao {
public:
    virtual ~PainelGeracao() = default;

    // --- inputs, read when the step that uses them comes
    virtual std::string caminho() const = 0;      // edCaminho
    virtual std::string empresa() const = 0;      // edEmpresa, as typed
    virtual std::string nomeEmpresa() const = 0;  // lblNome
    virtual bool receitas() const = 0;            // chReceitas
    virtual bool despesas() const = 0;            // chDespesas

    // --- the status list
    virtual void limpaStatus() = 0;
    // A new line that becomes the current one, scrolled into view.
    virtual void novaLinha(const std::string& titulo, int icone) = 0;
    virtual void iconeLinha(int icone) = 0;
    // Sub-items 'Ocorrência', 'Data', 'Erros' of the current line.
    virtual void subItensLinha(const std::vector<std::string>& subItens) = 0;

    // --- the rest of the window
    virtual void status(const std::string& texto) = 0;  // lblStatus
    virtual void gauge(Gauge g, int maximo, int posicao) = 0;
    virtual void botaoGerar(bool habilitado) = 0;
    virtual void foco(Controle c) = 0;
    virtual void repinta() = 0;
};

struct LinhaStatus {
    std::string titulo;
    int icone = 0;
    std::vector<std::string> subItens;
    friend bool operator==(const LinhaStatus&, const LinhaStatus&) = default;
};

// A panel kept in memory: the inputs are plain fields, every output is recorded. Tests
// use it as it is; the command-line generator adds its terminal display on top.
class PainelMemoria : public PainelGeracao {
public:
    std::string edCaminho, edEmpresa, lblNome;
    bool chReceitas = true, chDespesas = true;

    std::vector<LinhaStatus> linhas;
    std::string lblStatus;
    int parteMax = 100, partePos = 0, todosMax = 100, todosPos = 0;
    bool botaoHabilitado = true;
    int repinturas = 0;
    std::vector<Controle> focos;

    std::string caminho() const override { return edCaminho; }
    std::string empresa() const override { return edEmpresa; }
    std::string nomeEmpresa() const override { return lblNome; }
    bool receitas() const override { return chReceitas; }
    bool despesas() const override { return chDespesas; }

    void limpaStatus() override { linhas.clear(); }
    void novaLinha(const std::string& titulo, int icone) override { linhas.push_back({titulo, icone, {}}); }
    void iconeLinha(int icone) override {
        if (!linhas.empty()) linhas.back().icone = icone;
    }
    void subItensLinha(const std::vector<std::string>& subItens) override {
        if (!linhas.empty()) linhas.back().subItens = subItens;
    }
    void status(const std::string& texto) override { lblStatus = texto; }
    void gauge(Gauge g, int maximo, int posicao) override {
        (g == Gauge::Parte ? parteMax : todosMax) = maximo;
        (g == Gauge::Parte ? partePos : todosPos) = posicao;
    }
    void botaoGerar(bool habilitado) override { botaoHabilitado = habilitado; }
    void foco(Controle c) override { focos.push_back(c); }
    void repinta() override { ++repinturas; }
};

}  // namespace kavi::generation
