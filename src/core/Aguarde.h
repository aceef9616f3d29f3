#pragma once
// The wait window for the span of a scope, hidden however the scope ends: work that may
// take more than a moment (database reads, whole files) shows it, so the window never
// looks dead.
#include "core/Interacao.h"

namespace kavi {

class Aguarde {
public:
    explicit Aguarde(Interacao& ui) : ui_(ui) { ui_.mostraAguarde(1); }
    ~Aguarde() { ui_.escondeAguarde(); }
    Aguarde(const Aguarde&) = delete;
    Aguarde& operator=(const Aguarde&) = delete;

private:
    Interacao& ui_;
};

}  // namespace kavi
