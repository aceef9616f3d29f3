/*
 * Checks whether a database can be attached, either at once or on a background thread. sonda
 * builds the client library name and the database path from the environment and calls
 * ligaComoSonda, which turns every exception into a cause text. Destroying the returned Ligacao is
 * what detaches. SondaAntecipada's thread reports the result through a promise before it detaches.
 */
#include "db/TestaBaseDados.h"

#include "db/Ligacao.h"

namespace kavi::db {

std::unique_ptr<Ligacao> ligaComoSonda(const std::string& biblioteca, const std::string& local,
                                       const Credenciais& cred, std::string& causa) noexcept {
    try {
        return std::make_unique<Ligacao>(biblioteca, local, cred);
    } catch (const FalhaLigacao& e) {
        causa = e.causa();
    } catch (const std::exception& e) {
        causa = std::string("Causa: ") + e.what();
    } catch (...) {
        // An exception of unknown type leaves causa empty.
        causa.clear();
    }
    return nullptr;
}

namespace {

// The probe's attachment, left open for the caller.
std::unique_ptr<Ligacao> sonda(const config::Ambiente& amb, const std::string& fileName, const std::string& kind,
                               std::string& causa) noexcept {
    try {
        std::string dll = config::LeKavi(amb, "DLL");
        std::string tipo = kind;
        // Only the first 'D' changes: "D" becomes "B" and "DS" becomes "BS".
        if (auto p = tipo.find('D'); p != std::string::npos) tipo[p] = 'B';
        std::string local = config::MontaCaminho(amb, tipo) + fileName;
        return ligaComoSonda(dll.empty() ? bibliotecaPadraoSonda() : dll, local, credenciais(amb), causa);
    } catch (const std::exception& e) {
        causa = std::string("Causa: ") + e.what();
    } catch (...) {
        causa.clear();
    }
    return nullptr;
}

}  // namespace

bool TestaBaseDados(const config::Ambiente& amb, const std::string& fileName, const std::string& kind,
                    std::string& causa) {
    // The Ligacao is destroyed at the end of this expression, so the detach happens before the
    // answer is returned.
    return sonda(amb, fileName, kind, causa) != nullptr;
}

bool TestaBaseDados(const config::Ambiente& amb, const std::string& fileName, const std::string& kind) {
    std::string causa;
    return TestaBaseDados(amb, fileName, kind, causa);
}

SondaAntecipada::SondaAntecipada(const config::Ambiente& amb, std::string fileName, std::string kind)
    : resposta_(promessa_.get_future()) {
    // amb is copied into the lambda, so the thread never reads the caller's object after the
    // constructor returns.
    thread_ = std::thread([this, amb, fileName = std::move(fileName), kind = std::move(kind)] {
        std::string causa;
        auto l = sonda(amb, fileName, kind, causa);
        // The answer is published before the detach, so resposta() returns as soon as the attach
        // is known.
        promessa_.set_value(l != nullptr);
        // The detach, which the answer does not wait for.
        l.reset();
    });
}

// Waits for the thread and therefore for the detach to finish.
SondaAntecipada::~SondaAntecipada() { thread_.join(); }

// A std::future can be read only once, so a second call is not valid.
bool SondaAntecipada::resposta() { return resposta_.get(); }

}  // namespace kavi::db
