// The machine type read from a PE header, on small crafted files: what names a 32-bit
// client library for a 64-bit program before the system refuses to load it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "platform/CabecalhoPe.h"

namespace fs = std::filesystem;
namespace pl = kavi::plataforma;

namespace {

// "MZ", the PE header's offset at 0x3C, "PE\0\0" there, then the machine field.
std::string pe(std::uint32_t posicao, std::uint16_t maquina, std::size_t tamanho = 0) {
    std::string b(std::max<std::size_t>(posicao + 24, tamanho), '\0');
    b[0] = 'M';
    b[1] = 'Z';
    for (int i = 0; i < 4; ++i) b[0x3C + i] = static_cast<char>((posicao >> (8 * i)) & 0xFF);
    b.replace(posicao, 4, std::string("PE\0\0", 4));
    b[posicao + 4] = static_cast<char>(maquina & 0xFF);
    b[posicao + 5] = static_cast<char>(maquina >> 8);
    return b;
}

}  // namespace

TEST(CabecalhoPeTest, ReadsTheMachineOrRefusesWhatIsNotAPeFile) {
    std::string semAssinatura = pe(0x80, pl::kMaquinaX86);
    semAssinatura[0x81] = 'X';
    std::string alemDoFim = pe(0x80, pl::kMaquinaX86);
    alemDoFim[0x3D] = 0x7F;  // the offset now points far past the end
    struct Caso {
        const char* nome;
        std::string bytes;
        std::optional<std::uint16_t> esperado;
    };
    const Caso casos[] = {
        {"32-bit DLL", pe(0x80, pl::kMaquinaX86), pl::kMaquinaX86},
        {"64-bit DLL", pe(0xF8, pl::kMaquinaX64), pl::kMaquinaX64},
        {"ARM64 DLL", pe(0x40, pl::kMaquinaArm64), pl::kMaquinaArm64},
        {"header right after the DOS header's field", pe(0x40, pl::kMaquinaX64), pl::kMaquinaX64},
        {"no MZ", std::string("ELF") + std::string(200, '\0'), std::nullopt},
        {"shorter than the DOS header", std::string("MZ") + std::string(10, '\0'), std::nullopt},
        {"no PE signature", semAssinatura, std::nullopt},
        {"offset past the end", alemDoFim, std::nullopt},
        {"cut inside the machine field", pe(0x80, pl::kMaquinaX86).substr(0, 0x85), std::nullopt},
        {"empty", std::string(), std::nullopt},
    };
    const fs::path arquivo = fs::temp_directory_path() / ("kavi_pe_" + std::to_string(std::random_device{}()) + ".dll");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(pl::maquinaPe(c.bytes), c.esperado);
        std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(pl::maquinaPeArquivo(arquivo), c.esperado);
    }
    fs::remove(arquivo);
    EXPECT_EQ(pl::maquinaPeArquivo(arquivo), std::nullopt);  // missing file

    EXPECT_EQ(pl::nomeMaquinaPe(pl::kMaquinaX86), "x86 (32 bits)");
    EXPECT_EQ(pl::nomeMaquinaPe(pl::kMaquinaX64), "x64 (64 bits)");
    EXPECT_EQ(pl::nomeMaquinaPe(0x01F0), "tipo de máquina 0x01F0");
}
