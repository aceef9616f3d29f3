#pragma once
// Test classes register themselves; main runs the one named on the command line.
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kavi::test {

using FabricaTeste = std::function<std::unique_ptr<QObject>()>;
std::map<std::string, FabricaTeste>& testesRegistrados();

struct RegistraTeste {
    RegistraTeste(const char* nome, FabricaTeste f) { testesRegistrados()[nome] = std::move(f); }
};

}  // namespace kavi::test

#define KAVI_TESTE_UI(Classe) \
    static const ::kavi::test::RegistraTeste registra##Classe(#Classe, [] { return std::make_unique<Classe>(); })
