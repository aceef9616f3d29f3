#pragma once
// Small installations for the database tests: a temporary program folder with its
// KAVI.INI and year databases made by isql-fb (embedded, no server).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "config/Config.h"

namespace kavi::dbteste {

namespace fs = std::filesystem;

// Runs isql-fb on a script; db empty when the script creates its database. Returns the
// output; a failing statement throws with it.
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

class PastaTemp {
public:
    PastaTemp() {
        std::random_device rd;
        raiz_ = fs::temp_directory_path() / ("kavi_db_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(raiz_);
    }
    ~PastaTemp() {
        std::error_code ec;
        fs::remove_all(raiz_, ec);
    }
    PastaTemp(const PastaTemp&) = delete;
    PastaTemp& operator=(const PastaTemp&) = delete;
    const fs::path& raiz() const { return raiz_; }

private:
    fs::path raiz_;
};

// A program folder with KAVI.INI in local mode: Caminho_Base_Dados = <root>/dados/.
class Instalacao {
public:
    Instalacao() {
        amb.pastaPrograma = (pasta.raiz() / "prog").string() + "/";
        fs::create_directories(amb.pastaPrograma);
        ini("Ano=2016\r\n");
    }
    // Rewrites KAVI.INI: the given keys, then (local mode) SO_Servidor and Caminho_Base_Dados.
    void ini(const std::string& chaves, bool local = true) {
        std::ofstream f(amb.pastaPrograma + "KAVI.INI", std::ios::binary);
        f << "[KAVI]\r\n" << chaves;
        if (local) f << "SO_Servidor=LINUX\r\nCaminho_Base_Dados=" << dados().string() << "/\r\n";
    }
    fs::path dados() const { return pasta.raiz() / "dados"; }
    fs::path base(int ano) const {
        return dados() / ("ARQ" + std::to_string(ano)) / ("KAVI" + std::to_string(ano) + ".FDB");
    }
    void criaAno(int ano, const std::string& script) { criaBase(base(ano), script); }

    PastaTemp pasta;
    config::Ambiente amb;
};

}  // namespace kavi::dbteste
