#pragma once
// What the windows need of the data module dm; tests put a stand-in in its place.
#include <memory>

#include "config/Config.h"
#include "core/Dataset.h"
#include "core/Interacao.h"

namespace kavi::db {
class Tdm;
}

namespace kavi::ui {

class ModuloDados {
public:
    virtual ~ModuloDados() = default;
    virtual kavi::Dataset qrCliente() = 0;
    virtual void reconectar() = 0;
    // The real module, for the windows that query the databases; null in stand-ins.
    virtual kavi::db::Tdm* tdm() { return nullptr; }
    // The person the module talks to (the windows' message boxes); null in stand-ins.
    virtual Interacao* interacao() { return nullptr; }
};

// The program's dm.
class ModuloDadosTdm : public ModuloDados {
public:
    ModuloDadosTdm(config::Ambiente amb, Interacao& ui);
    ~ModuloDadosTdm() override;
    kavi::Dataset qrCliente() override;
    void reconectar() override;
    kavi::db::Tdm* tdm() override { return tdm_.get(); }
    Interacao* interacao() override { return &ui_; }

private:
    Interacao& ui_;
    std::unique_ptr<kavi::db::Tdm> tdm_;
};

}  // namespace kavi::ui
