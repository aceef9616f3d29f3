#pragma once
// Small installations for the database tests: a temporary program folder with its
// KAVI.INI and year databases made by isql-fb (embedded, no server).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "config/Config.h"
#include "core/Cp1252.h"
#include "platform/Plataforma.h"
#include "support/Sistema.h"
#include "support/TempDir.h"
#include "support/Unix.h"

namespace kavi::dbteste {

namespace fs = std::filesystem;

// Runs isql-fb on a script; db empty when the script creates its database. The connection
// character set is NONE, so text bytes in the script reach the columns as they are (the
// shared helper talks UTF8). Returns the output; a failing statement throws with it.
inline std::string isql(const fs::path& db, const std::string& script) {
    const test::TempDir t;
    {
        std::ofstream f(t / "s.sql", std::ios::binary);
        f << script << "\n";
    }
    std::string cmd = "isql-fb -q -b -i " + test::aspasShell(test::caminhoUnix(t / "s.sql"));
    if (!db.empty()) cmd += " " + test::aspasShell(test::caminhoUnix(db));
    int rc = 0;
    const std::string out = test::executaUnix(cmd + " 2>&1", rc);
    if (rc != 0) throw std::runtime_error("isql-fb failed: " + out);
    return out;
}

// A database with the product's default character set; script runs inside it.
inline void criaBase(const fs::path& arquivo, const std::string& script) {
    fs::create_directories(arquivo.parent_path());
    isql({}, "CREATE DATABASE '" + test::caminhoUnix(arquivo) +
                 "' USER 'TVKKAVI8' PASSWORD 'tevo' DEFAULT CHARACTER SET WIN1252;\n" + script + "\nCOMMIT;");
}

// A program folder with KAVI.INI in local mode: Caminho_Base_Dados = <root>/dados/.
class Instalacao {
public:
    Instalacao() {
        amb.pastaPrograma = plataforma::texto(pasta / "prog") + plataforma::separadorPasta();
        fs::create_directories(pasta / "prog");
        ini("Ano=2016\r\n");
    }
    // Rewrites KAVI.INI (Windows-1252, as the product writes it): the given keys, the tests'
    // client library unless they name one, then (local mode) the keys that place the data
    // folder, in the form `forma`.
    void ini(const std::string& chaves, bool local = true) {
        std::string texto = "[KAVI]\r\n" + chaves;
        if (chaves.find("DLL=") == std::string::npos) texto += "DLL=" + test::bibliotecaCliente() + "\r\n";
        if (local) texto += test::chavesLocais(dados(), forma);
        std::ofstream f(plataforma::caminho(amb.pastaPrograma + "KAVI.INI"), std::ios::binary);
        f << cp1252::fromUtf8Lossy(texto);
    }
    fs::path dados() const { return pasta / "dados"; }
    fs::path base(int ano) const {
        return dados() / ("ARQ" + std::to_string(ano)) / ("KAVI" + std::to_string(ano) + ".FDB");
    }
    void criaAno(int ano, const std::string& script) { criaBase(base(ano), script); }

    test::FormaCaminho forma = test::FormaCaminho::ComSeparador;
    test::TempDir pasta;
    config::Ambiente amb;
};

}  // namespace kavi::dbteste
