#pragma once
// KAVI.INI: where it is, what it says, and the locations built from it. Nothing is
// cached: every call reads the file again, so an edited file takes effect at once.
#include <optional>
#include <string>

namespace kavi::config {

// What the program knows of its surroundings; tests build their own.
struct Ambiente {
    std::string pastaPrograma;            // folder holding KAVI.INI by default, with trailing separator
    std::optional<std::string> appdata;   // value of APPDATA; nullopt when unset
    std::string separadorLocal = "/";     // the workstation separator ("\\" on Windows)

    // The running process: the executable's folder, or the folder named by the
    // environment variable KAVI_PASTA_PROGRAMA (tests, the demo) when it is set.
    static Ambiente doProcesso();
};

// The folder (with trailing separator) holding the configuration file to use.
std::string LocalizaPastaIni(const Ambiente& amb, const std::string& nomeArquivo = "KAVI.INI");

// A value of section KAVI of the configuration file in use; def when missing.
std::string LeKavi(const Ambiente& amb, const std::string& chave, const std::string& def = {});

// The year of the Ano key, four digits. Throws ConversionError naming the file when the
// key is missing or not a year: every year folder and database name is built from it.
int AnoKavi(const Ambiente& amb);

// The location a path kind selects ("D", "TD", "B", "BS", ...); may create a folder.
// Throws FileError "Não é possível criar o diretório: <folder>" and ConversionError for
// a year that is not a number.
std::string MontaCaminho(const Ambiente& amb, const std::string& tipo);

// How long, in seconds, a save waits for a row that another station holds before it gives
// up and reports the conflict (key Tempo_Espera_Bloqueio; 10 when missing or empty).
// Throws ConversionError naming the file for anything but a whole number from 1 to 32767.
constexpr int kEsperaBloqueioPadrao = 10;
int EsperaBloqueio(const Ambiente& amb);

// Database credentials (keys Usuario_Base_Dados and Senha_Base_Dados). Secrets: never
// log them or put them in a message.
std::string UsuarioBanco(const Ambiente& amb);
std::string SenhaBanco(const Ambiente& amb);

// --- the pieces of MontaCaminho, for callers that already hold the values

// The keys of section KAVI that path building reads, as stored.
struct ValoresCaminho {
    std::string ano;                       // Ano
    std::string servidor;                  // Servidor
    std::string servidorFotos;             // ServidorFOTOS
    std::string servidorQuadrel;           // ServidorQUADREL
    std::string soServidor = "WINDOWS";    // SO_Servidor
    std::string caminhoBaseDados;          // Caminho_Base_Dados
    std::string caminhoBaseFotos;          // Caminho_Base_Fotos
    std::string caminhoBaseDadosQuadrel;   // Caminho_Base_Dados_QUADREL
    std::string diretorioServidor;         // Diretorio_Servidor
    std::string diretorioServidorQuadrel;  // Diretorio_Servidor_QUADREL
    std::string diretorioServidorFotos;    // Diretorio_Servidor_FOTOS

    static ValoresCaminho doArquivo(const Ambiente& amb);
};

enum class CriacaoPasta {
    Nenhuma,
    ComPais,      // every missing level is created
    UltimoNivel,  // only the last level; fails when its parent is missing
};

struct Localizacao {
    std::string caminho;                        // what MontaCaminho returns
    std::string pasta;                          // workstation folder to create, with trailing separator
    CriacaoPasta criacao = CriacaoPasta::Nenhuma;
};

// The location of a kind without touching the disk. Throws ConversionError.
Localizacao PlanejaCaminho(const ValoresCaminho& v, const std::string& tipo, const std::string& separadorLocal);

// Creates the folder when missing; throws FileError "Não é possível criar o diretório: " + pasta.
void CriaPasta(const std::string& pasta, CriacaoPasta modo);

}  // namespace kavi::config
