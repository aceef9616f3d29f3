#pragma once
#include <future>
#include <string>
#include <thread>

#include "config/Config.h"

namespace kavi::db {

// True when the database fileName in the location of kind (a workstation kind, "D" or
// "DS", whose first "D" becomes "B") can be attached and detached with the client
// library of DLL (or the platform's default). Never throws, shows nothing.
bool TestaBaseDados(const config::Ambiente& amb, const std::string& fileName, const std::string& kind);
// The same, with the cause of a failure in `causa` (one line for the person, see
// FalhaLigacao in Ligacao.h); `causa` is left as it was on success.
bool TestaBaseDados(const config::Ambiente& amb, const std::string& fileName, const std::string& kind,
                    std::string& causa);

// TestaBaseDados begun now on a thread of its own, for an answer wanted later: the answer
// is there once the attachment is made, and the detach goes on meanwhile (the destructor
// waits for it), so that a caller on a slow link waits for neither longer than it must.
class SondaAntecipada {
public:
    SondaAntecipada(const config::Ambiente& amb, std::string fileName, std::string kind);
    ~SondaAntecipada();
    SondaAntecipada(const SondaAntecipada&) = delete;
    SondaAntecipada& operator=(const SondaAntecipada&) = delete;
    // Waits for the attachment; asked once.
    bool resposta();

private:
    std::promise<bool> promessa_;
    std::future<bool> resposta_;
    std::thread thread_;
};

}  // namespace kavi::db
