/*
 * Keeps one process-wide record of the UI, the reconnect callback and an optional handler;
 * InstalaTratadorErros sets it and DesinstalaTratadorErros clears it. executa runs an action and
 * routes what it throws: SilentCancel is dropped, EndProgram goes to encerraPrograma, and any
 * other std::exception goes to trata, which calls the installed handler or tratadorPadrao with a
 * reconnect closure. With no UI installed, the message only goes to stderr. AplicacaoSiope::notify
 * wraps each event delivery in executa.
 */
#include "ui/TratadorErros.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <cstdio>
#include <optional>

#include "core/Errors.h"
#include "errors/AppException.h"

namespace kavi::ui {

namespace {

struct Instalado {
    Interacao* ui = nullptr;
    std::function<void()> reconectar;
    TratadorAplicacao tratador;
};

Instalado& instalado() {
    static Instalado i;
    return i;
}

// An error with a message of its own, for the rare error of a reconnect.
void reporta(const std::exception& erro, const std::function<void()>& reconectar) {
    Instalado& i = instalado();
    if (!i.ui) {
        std::fprintf(stderr, "%s\n", erro.what());
        return;
    }
    // An empty handler falls back to tratadorPadrao, wrapped in a temporary that lasts for this
    // call.
    const TratadorAplicacao& t = i.tratador ? i.tratador : TratadorAplicacao(tratadorPadrao);
    t(erro, *i.ui, reconectar);
}

void trata(const std::exception& erro) {
    std::optional<int> fim;
    // The handler calls this after its message; a reconnect that fails again is reported
    // without a further reconnect, so a dead server cannot loop.
    const std::function<void()> reconectar = [&fim] {
        const auto& r = instalado().reconectar;
        if (!r) return;
        try {
            r();
        } catch (const SilentCancel&) {
        } catch (const EndProgram& e) {
            // The exit code is only recorded; the program ends at the last line of trata, after
            // the handler has returned.
            fim = e.code();
        } catch (const std::exception& e) {
            try {
                reporta(e, [] {});
            } catch (...) {
            }
        }
    };
    try {
        reporta(erro, reconectar);
    } catch (const EndProgram& e) {
        fim = e.code();
    } catch (...) {
    }
    if (fim) encerraPrograma(*fim);
}

}  // namespace

void InstalaTratadorErros(Interacao& ui, std::function<void()> reconectar, TratadorAplicacao tratador) {
    instalado() = Instalado{&ui, std::move(reconectar), std::move(tratador)};
}

void DesinstalaTratadorErros() { instalado() = Instalado{}; }

void tratadorPadrao(const std::exception& erro, Interacao& ui, const std::function<void()>& reconectar) {
    kavi::errors::AppException(erro, ui, reconectar);
}

void encerraPrograma(int codigo) {
    // Inside a running loop the exit happens now; otherwise it is queued and taken once a loop
    // starts.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(codigo);
    else
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [codigo] { QCoreApplication::exit(codigo); }, Qt::QueuedConnection);
}

bool executa(const std::function<void()>& acao) {
    try {
        acao();
        return true;
    } catch (const SilentCancel&) {
    } catch (const EndProgram& e) {
        encerraPrograma(e.code());
    } catch (const std::exception& e) {
        trata(e);
    } catch (...) {
        // Like an invalid memory access: nothing sensible to show.
    }
    return false;
}

AplicacaoSiope::AplicacaoSiope(int& argc, char** argv) : QApplication(argc, argv) {}

bool AplicacaoSiope::notify(QObject* receptor, QEvent* evento) {
    bool resultado = false;
    // resultado stays false when the event handler threw.
    executa([&] { resultado = QApplication::notify(receptor, evento); });
    return resultado;
}

}  // namespace kavi::ui
