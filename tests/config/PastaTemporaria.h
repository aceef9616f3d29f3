/*
 * Test helper that creates a uniquely named folder under the system's temporary folder and deletes
 * it, with all it holds, in the destructor. Copying is deleted, so only one object removes each
 * folder. grava writes and le reads whole files as raw bytes, and grava first creates any missing
 * parent folders.
 */
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

// A fresh folder under the system's temporary folder, removed with everything in it.
class PastaTemporaria {
public:
    PastaTemporaria() {
        std::random_device aleatorio;
        // Up to 100 random names: create_directory returns false when the name already exists, so
        // a clash tries another, and the 100th clash throws.
        for (int tentativa = 0; tentativa < 100; ++tentativa) {
            raiz_ = std::filesystem::temp_directory_path() / ("kavi_cfg_" + std::to_string(aleatorio()));
            if (std::filesystem::create_directory(raiz_)) return;
        }
        throw std::runtime_error("no temporary folder");
    }
    ~PastaTemporaria() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(raiz_, ec);
    }
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;

    // The folder (or a path below it) as text with a trailing "/".
    std::string pasta(const std::string& sub = {}) const {
        auto p = sub.empty() ? raiz_ : raiz_ / sub;
        // The trailing "/" lets the tests add file names by plain concatenation.
        return p.string() + "/";
    }
    std::filesystem::path raiz() const { return raiz_; }

    static void grava(const std::filesystem::path& arquivo, const std::string& bytes) {
        std::filesystem::create_directories(arquivo.parent_path());
        std::ofstream(arquivo, std::ios::binary) << bytes;
    }
    static std::string le(const std::filesystem::path& arquivo) {
        std::ifstream in(arquivo, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path raiz_;
};
