#pragma once
// The shared recording interaction, plus the order of repaints and boxes.
#include <string>
#include <vector>

#include "common/InteracaoGravada.h"

class Gravador : public kavi::test::InteracaoGravada {
public:
    std::vector<std::string> ordem;  // "eventos" and "caixa", as they happened
    void mensagem(const std::string& titulo, const std::string& texto, kavi::Icone icone) override {
        ordem.push_back("caixa");
        InteracaoGravada::mensagem(titulo, texto, icone);
    }
    void processaEventos() override {
        ordem.push_back("eventos");
        InteracaoGravada::processaEventos();
    }
};
