#pragma once
// The action boundary. Qt lets no exception cross its event loop, so every user action
// of every window runs through executa(): this is the program's InstalaTratadorErros.
#include <QApplication>
#include <exception>
#include <functional>

#include "core/Interacao.h"

namespace kavi::ui {

// Shows the message(s) for one uncaught error; calls reconectar for a lost connection.
using TratadorAplicacao =
    std::function<void(const std::exception& erro, Interacao& ui, const std::function<void()>& reconectar)>;

// Makes the application-wide handler the one that executa() reports to. reconectar closes
// and reopens the current-year connection (Tdm::reconectar). An empty tratador means the
// error module's AppException.
void InstalaTratadorErros(Interacao& ui, std::function<void()> reconectar, TratadorAplicacao tratador = {});
void DesinstalaTratadorErros();

// Runs one user action; nothing escapes. SilentCancel ends it quietly, EndProgram ends the
// application with its code, any other error goes to the installed handler. True when the
// action ran to its end.
bool executa(const std::function<void()>& acao);

// The error module's AppException.
void tratadorPadrao(const std::exception& erro, Interacao& ui, const std::function<void()>& reconectar);

// Leaves the event loop with codigo, now when one runs or as soon as one starts.
void encerraPrograma(int codigo);

// Last safety net: an exception thrown by an event handler that did not go through
// executa() is reported the same way instead of ending the program.
class AplicacaoSiope : public QApplication {
public:
    AplicacaoSiope(int& argc, char** argv);
    bool notify(QObject* receptor, QEvent* evento) override;
};

}  // namespace kavi::ui
