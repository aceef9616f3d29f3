#pragma once
// The desktop side of kavi::Interacao: message boxes, file dialogs and the wait window.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "core/Interacao.h"

namespace kavi::ui {

class TfrmAguardeVista;

// "\r" (and "\r\n") of the stored texts become the line breaks of a message box.
QString textoDeMensagem(const std::string& texto);

class InteracaoQt : public kavi::Interacao {
public:
    InteracaoQt();
    ~InteracaoQt() override;

    // The window that owns the boxes (the main window once it exists).
    void setJanelaPai(QWidget* pai) { pai_ = pai; }
    QWidget* janelaPai() const { return pai_; }

    void mensagem(const std::string& titulo, const std::string& texto, Icone icone) override;
    bool pergunta(const std::string& titulo, const std::string& texto, Icone icone) override;
    std::optional<std::string> escolheArquivoSalvar(const std::string& titulo, const FiltroArquivo& filtro,
                                                    const std::string& extensaoPadrao) override;
    std::optional<std::string> escolheArquivoAbrir(const std::string& titulo, const FiltroArquivo& filtro) override;
    void mostraAguarde(int maximo) override;
    void escondeAguarde() override;
    void textoAguarde(const std::string& texto) override;
    void processaEventos() override;

    TfrmAguardeVista* aguarde() const { return aguarde_.get(); }

private:
    QPointer<QWidget> pai_;
    std::unique_ptr<TfrmAguardeVista> aguarde_;
};

}  // namespace kavi::ui
