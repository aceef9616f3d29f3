// test_ui [Classe] [Qt Test options]: runs one test class, or all of them in turn.
#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Registro.h"

namespace kavi::test {
// A function-local static is built on first use, so registrations run from other files' static
// initializers find the map ready whatever the initialization order.
std::map<std::string, FabricaTeste>& testesRegistrados() {
    static std::map<std::string, FabricaTeste> r;
    return r;
}
}  // namespace kavi::test

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto& testes = kavi::test::testesRegistrados();
    std::vector<char*> args(argv, argv + argc);
    // A first argument not starting with '-' names one class; the rest go to Qt Test unchanged.
    if (args.size() > 1 && args[1][0] != '-') {
        const auto it = testes.find(args[1]);
        if (it == testes.end()) {
            std::fprintf(stderr, "classe de teste desconhecida: %s\n", args[1]);
            return 2;
        }
        // Removed so that Qt Test does not read the class name as a test function.
        args.erase(args.begin() + 1);
        auto obj = it->second();
        return QTest::qExec(obj.get(), static_cast<int>(args.size()), args.data());
    }
    int falhas = 0;
    for (auto& [nome, fabrica] : testes) {
        auto obj = fabrica();
        falhas += QTest::qExec(obj.get(), static_cast<int>(args.size()), args.data());
    }
    // Sum of the failure counts from each class's qExec; 0 only when every class passed.
    return falhas;
}
