// kavi-siope [--pasta DIR] [--captura FILE.png] [USUARIO]
#include <cstdio>
#include <memory>

#include "config/Config.h"
#include "db/Tdm.h"
#include "ui/ColoreFoco.h"
#include "ui/Inicio.h"
#include "ui/TratadorErros.h"

namespace {

class Dm : public kavi::ui::ModuloDados {
public:
    Dm(kavi::config::Ambiente amb, kavi::Interacao& ui) : tdm_(std::move(amb), ui) {}
    kavi::Dataset qrCliente() override { return tdm_.qrCliente(); }
    void reconectar() override { tdm_.reconectar(); }
    kavi::db::Tdm& tdm() { return tdm_; }

private:
    kavi::db::Tdm tdm_;
};

}  // namespace

int main(int argc, char** argv) {
    kavi::ui::AplicacaoSiope app(argc, argv);
    QString erro;
    const auto op = kavi::ui::leOpcoes(app.arguments(), &erro);
    if (!op) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(erro), qPrintable(kavi::ui::usoLinha()));
        return 2;
    }
    kavi::ui::aplicaAparencia(app);
    kavi::ui::preparaAmbiente(*op);
    const kavi::config::Ambiente amb = kavi::config::Ambiente::doProcesso();
    return kavi::ui::executaPrograma(*op, [&amb](kavi::Interacao& ui) { return std::make_unique<Dm>(amb, ui); });
}
