#include "db/TestaBaseDados.h"

#include "db/Ligacao.h"

namespace kavi::db {

bool TestaBaseDados(const config::Ambiente& amb, const std::string& fileName, const std::string& kind,
                    std::string& causa) {
    try {
        std::string dll = config::LeKavi(amb, "DLL");
        std::string tipo = kind;
        if (auto p = tipo.find('D'); p != std::string::npos) tipo[p] = 'B';
        std::string local = config::MontaCaminho(amb, tipo) + fileName;
        Ligacao l(dll.empty() ? bibliotecaPadraoSonda() : dll, local, credenciais(amb));
        l.desliga();
        return true;
    } catch (const FalhaLigacao& e) {
        causa = e.causa();
    } catch (const std::exception& e) {
        causa = std::string("Causa: ") + e.what();
    } catch (...) {
        causa.clear();
    }
    return false;
}

bool TestaBaseDados(const config::Ambiente& amb, const std::string& fileName, const std::string& kind) {
    std::string causa;
    return TestaBaseDados(amb, fileName, kind, causa);
}

}  // namespace kavi::db
