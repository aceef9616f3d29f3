/*
 * Forwards each ModuloDados call to a Tdm it owns, built from the environment and interaction it
 * receives.
 */
#include "db/Tdm.h"
#include "ui/ModuloDados.h"

namespace kavi::ui {

ModuloDadosTdm::ModuloDadosTdm(config::Ambiente amb, Interacao& ui)
    : ui_(ui), tdm_(std::make_unique<kavi::db::Tdm>(std::move(amb), ui)) {}

ModuloDadosTdm::~ModuloDadosTdm() = default;

kavi::Dataset ModuloDadosTdm::qrCliente() { return tdm_->qrCliente(); }

void ModuloDadosTdm::reconectar() { tdm_->reconectar(); }

}  // namespace kavi::ui
