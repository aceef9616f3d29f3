#pragma once
// The one way the core talks to the person: the desktop windows, the command-line
// generator and the tests each implement it. The core never opens a window itself.
#include <optional>
#include <string>

#include "platform/Plataforma.h"

namespace kavi {

enum class Icone { Nenhum, Informacao, Aviso, Erro, Pergunta };

struct FiltroArquivo {
    std::string descricao;  // "Arquivo CSV"
    std::string mascara;    // "*.csv"
};

class Interacao {
public:
    virtual ~Interacao() = default;

    // A modal message box. Texts use "\r" for a line break, as stored.
    virtual void mensagem(const std::string& titulo, const std::string& texto, Icone icone) = 0;
    // A Yes/No question; true for Yes.
    virtual bool pergunta(const std::string& titulo, const std::string& texto, Icone icone) = 0;

    // File choice; nullopt when the user cancels.
    virtual std::optional<std::string> escolheArquivoSalvar(const std::string& titulo, const FiltroArquivo& filtro,
                                                            const std::string& extensaoPadrao) {
        (void)titulo; (void)filtro; (void)extensaoPadrao;
        return std::nullopt;
    }
    virtual std::optional<std::string> escolheArquivoAbrir(const std::string& titulo, const FiltroArquivo& filtro) {
        (void)titulo; (void)filtro;
        return std::nullopt;
    }

    // Wait window for long database work.
    virtual void mostraAguarde(int maximo) { (void)maximo; }
    virtual void escondeAguarde() {}
    // What the shown wait window waits for, when it is more than the work itself.
    virtual void textoAguarde(const std::string& texto) { (void)texto; }

    // Lets windows repaint between rows and steps.
    virtual void processaEventos() {}

    // A request from outside to end the program (a signal, the end of the session): its
    // exit code, 0 while none came. Long work stops at its next step when it is set.
    virtual int pedidoEncerramento() const { return plataforma::pedidoEncerramento(); }
};

}  // namespace kavi
