#pragma once
// Small installations for the database tests: a temporary program folder with its
// KAVI.INI and year databases made by isql-fb (embedded, no server).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "config/Config.h"
#include "support/TempDir.h"

namespace kavi::dbteste {

namespace fs = std::filesystem;

// Runs isql-fb on a script; db empty when the script creates its database. The connection
// character set is NONE, so text bytes in the script reach the columns as they are (the
// shared helper talks UTF8). Returns the output; a failing statement throws with it.
inline std::string isql(const std::string& db, const std::string& script) {
    static int n = 0;
    fs::path arq = fs::temp_directory_path() / ("kavi_isql_" + std::to_string(::getpid()) + "_" + std::to_string(++n) + ".sql");
    {
        std::ofstream f(arq, std::ios::binary);
        f << script << "\n";
    }
    std::string cmd = "isql-fb -q -b -i '" + arq.string() + "'" + (db.empty() ? "" : " '" + db + "'") + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) throw std::runtime_error("isql-fb did not start");
    std::array<char, 4096> buf{};
    while (std::size_t k = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), k);
    int rc = pclose(p);
    fs::remove(arq);
    if (rc != 0) throw std::runtime_error("isql-fb failed: " + out);
    return out;
}

// A database with the product's default character set; script runs inside it.
inline void criaBase(const fs::path& arquivo, const std::string& script) {
    fs::create_directories(arquivo.parent_path());
    isql("", "CREATE DATABASE '" + arquivo.string() +
                 "' USER 'TVKKAVI8' PASSWORD 'tevo' DEFAULT CHARACTER SET WIN1252;\n" + script + "\nCOMMIT;");
}

// A program folder with KAVI.INI in local mode: Caminho_Base_Dados = <root>/dados/.
class Instalacao {
public:
    Instalacao() {
        amb.pastaPrograma = (pasta / "prog").string() + "/";
        fs::create_directories(amb.pastaPrograma);
        ini("Ano=2016\r\n");
    }
    // Rewrites KAVI.INI: the given keys, then (local mode) SO_Servidor and Caminho_Base_Dados.
    void ini(const std::string& chaves, bool local = true) {
        std::ofstream f(amb.pastaPrograma + "KAVI.INI", std::ios::binary);
        f << "[KAVI]\r\n" << chaves;
        if (local) f << "SO_Servidor=LINUX\r\nCaminho_Base_Dados=" << dados().string() << "/\r\n";
    }
    fs::path dados() const { return pasta / "dados"; }
    fs::path base(int ano) const {
        return dados() / ("ARQ" + std::to_string(ano)) / ("KAVI" + std::to_string(ano) + ".FDB");
    }
    void criaAno(int ano, const std::string& script) { criaBase(base(ano), script); }

    test::TempDir pasta;
    config::Ambiente amb;
};

}  // namespace kavi::dbteste
