/*
 * Keeps the first shutdown request's exit code in one atomic; a later request never replaces a
 * nonzero recorded code.
 */
#include <atomic>

#include "platform/Plataforma.h"

namespace kavi::plataforma {

namespace {
std::atomic<int> pedido{0};
}  // namespace

int pedidoEncerramento() { return pedido.load(); }

void pedeEncerramento(int codigo) {
    int nenhum = 0;
    pedido.compare_exchange_strong(nenhum, codigo);
}

}  // namespace kavi::plataforma
