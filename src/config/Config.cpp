/*
 * Finds the folder of the configuration file and reads section KAVI from it, loading the file
 * afresh through IniFile on each call. Ambiente supplies the program folder, APPDATA and the local
 * separator. LocalizaPastaIni chooses between the program folder and a per-user folder under
 * APPDATA, copying the file there when the program folder's copy asks for terminal services. Each
 * reader below goes through that choice, and MontaCaminho passes the values it reads to
 * PlanejaCaminho and then to CriaPasta.
 */
#include "config/Config.h"

#include <charconv>
#include <system_error>

#include "config/Arquivo.h"
#include "config/IniFile.h"
#include "core/Errors.h"
#include "platform/Plataforma.h"

namespace kavi::config {

namespace {
const char* const kNomeIni = "KAVI.INI";
const char* const kSecao = "KAVI";

bool terminaComSeparador(const std::string& s) {
    // Both separators are accepted, so a folder spelt for either platform does not get a second
    // separator.
    return !s.empty() && (s.back() == '/' || s.back() == '\\');
}

std::string comSeparador(std::string pasta, const std::string& sep) {
    if (!terminaComSeparador(pasta)) pasta += sep;
    return pasta;
}

// Only spaces and tabs count; an empty string is blank.
bool blank(const std::string& s) {
    for (char c : s)
        if (c != ' ' && c != '\t') return false;
    return true;
}

std::string semBrancos(const std::string& s) {
    const auto i = s.find_first_not_of(" \t");
    if (i == std::string::npos) return {};
    // Trims spaces and tabs at both ends; an all-blank string gives an empty result.
    return s.substr(i, s.find_last_not_of(" \t") - i + 1);
}

bool contemArquivo(const std::string& pasta, const std::string& nome) {
    return encontraArquivo(caminhoFs(pasta), nome).has_value();
}

}  // namespace

Ambiente Ambiente::doProcesso() {
    Ambiente a;
    a.separadorLocal = plataforma::separadorPasta();
    a.appdata = plataforma::variavel("APPDATA");
    auto pasta = plataforma::variavel("KAVI_PASTA_PROGRAMA");
    // An empty variable counts as unset; with no executable folder either, "." is used.
    if (!pasta || pasta->empty()) {
        const auto exe = plataforma::pastaExecutavel();
        pasta = exe ? textoCaminho(*exe) : std::string(".");
    }
    a.pastaPrograma = comSeparador(*pasta, a.separadorLocal);
    return a;
}

std::string LocalizaPastaIni(const Ambiente& amb, const std::string& nomeArquivo) {
    // Re-added because an Ambiente built by hand may lack the trailing separator.
    const std::string programa = comSeparador(amb.pastaPrograma, amb.separadorLocal);

    std::string porUsuario;
    if (amb.appdata && !blank(*amb.appdata)) {
        // The per-user path follows APPDATA's own spelling: any '/' in it selects '/', otherwise a
        // backslash is used.
        const std::string s = amb.appdata->find('/') != std::string::npos ? "/" : "\\";
        porUsuario = *amb.appdata + s + "Tremanto" + s + "KAVI_8" + s;
    }

    IniFile ini;
    // The program folder's copy decides the mode; a missing file reads the default "N", so the
    // program folder is returned.
    ini.load(programa + nomeArquivo);
    // The value must be exactly "S" after trimming; values are compared with case, so "s" does not
    // enable it.
    if (semBrancos(ini.value(kSecao, "TERMINAL_SERVICES", "N")) != "S") return programa;
    // Terminal services without a per-user folder: nothing to copy to.
    if (porUsuario.empty()) return programa;

    if (!contemArquivo(porUsuario, nomeArquivo)) {
        std::error_code ec;
        const auto destino = caminhoFs(porUsuario);
        std::filesystem::create_directories(destino, ec);
        // Failure to create the per-user folder falls back to the program folder instead of
        // throwing.
        if (ec || !std::filesystem::is_directory(destino, ec)) return programa;
        const auto origem = encontraArquivo(caminhoFs(programa), nomeArquivo);
        if (!origem) return programa;
        // Never over a file another session made meanwhile.
        if (plataforma::copiaSemSobrescrever(*origem, destino / caminhoFs(nomeArquivo)) == plataforma::Copia::Falhou &&
            !contemArquivo(porUsuario, nomeArquivo))
            return programa;
    }
    // Checked again so the per-user folder is chosen only when a file really exists there now.
    return contemArquivo(porUsuario, nomeArquivo) ? porUsuario : programa;
}

std::string LeKavi(const Ambiente& amb, const std::string& chave, const std::string& def) {
    IniFile ini;
    // LocalizaPastaIni may create a folder and copy the file, so every reader here can write to
    // disk.
    ini.load(LocalizaPastaIni(amb, kNomeIni) + kNomeIni);
    return ini.value(kSecao, chave, def);
}

int AnoKavi(const Ambiente& amb) {
    const std::string arquivo = LocalizaPastaIni(amb, kNomeIni) + kNomeIni;
    IniFile ini;
    ini.load(arquivo);
    const std::string ano = ini.value(kSecao, "Ano");
    // Exactly four ASCII digits: "+200", "02000" and a missing key (empty) all throw.
    if (ano.size() != 4 || ano.find_first_not_of("0123456789") != std::string::npos)
        throw ConversionError("A chave Ano do arquivo " + arquivo + " não é um ano: \"" + ano +
                              "\".\rInforme nela o ano do exercício com quatro dígitos, por exemplo Ano=2016.");
    // The digits are combined by hand; "0987" gives 987.
    return (ano[0] - '0') * 1000 + (ano[1] - '0') * 100 + (ano[2] - '0') * 10 + (ano[3] - '0');
}

int EsperaBloqueio(const Ambiente& amb) {
    const std::string arquivo = LocalizaPastaIni(amb, kNomeIni) + kNomeIni;
    IniFile ini;
    ini.load(arquivo);
    // Trimmed, so "10 " is accepted; a missing or blank key gives kEsperaBloqueioPadrao.
    const std::string valor = semBrancos(ini.value(kSecao, "Tempo_Espera_Bloqueio"));
    if (valor.empty()) return kEsperaBloqueioPadrao;
    int s = 0;
    // from_chars rejects a leading '+' or blank; "10s" stops at 's', so the end-pointer check
    // throws.
    const auto [p, ec] = std::from_chars(valor.data(), valor.data() + valor.size(), s);
    // The server takes from 1 to 32767 seconds.
    if (ec != std::errc() || p != valor.data() + valor.size() || s < 1 || s > 32767)
        throw ConversionError("A chave Tempo_Espera_Bloqueio do arquivo " + arquivo + " não é um número de segundos: \"" +
                              valor + "\".\rInforme nela quantos segundos uma gravação espera por outra estação, de 1 a "
                              "32767 (por exemplo Tempo_Espera_Bloqueio=10), ou apague a chave para usar 10 segundos.");
    return s;
}

// A missing key falls back to the built-in default, as with SenhaBanco.
std::string UsuarioBanco(const Ambiente& amb) { return LeKavi(amb, "Usuario_Base_Dados", "TVKKAVI8"); }

std::string SenhaBanco(const Ambiente& amb) { return LeKavi(amb, "Senha_Base_Dados", "tevo"); }

ValoresCaminho ValoresCaminho::doArquivo(const Ambiente& amb) {
    IniFile ini;
    ini.load(LocalizaPastaIni(amb, kNomeIni) + kNomeIni);
    ValoresCaminho v;
    v.ano = ini.value(kSecao, "Ano");
    v.servidor = ini.value(kSecao, "Servidor");
    v.servidorFotos = ini.value(kSecao, "ServidorFOTOS");
    v.servidorQuadrel = ini.value(kSecao, "ServidorQUADREL");
    // The "WINDOWS" default selects the backslash in PlanejaCaminho, which picks '/' only for
    // exactly "LINUX".
    v.soServidor = ini.value(kSecao, "SO_Servidor", "WINDOWS");
    v.caminhoBaseDados = ini.value(kSecao, "Caminho_Base_Dados");
    v.caminhoBaseFotos = ini.value(kSecao, "Caminho_Base_Fotos");
    v.caminhoBaseDadosQuadrel = ini.value(kSecao, "Caminho_Base_Dados_QUADREL");
    v.diretorioServidor = ini.value(kSecao, "Diretorio_Servidor");
    v.diretorioServidorQuadrel = ini.value(kSecao, "Diretorio_Servidor_QUADREL");
    v.diretorioServidorFotos = ini.value(kSecao, "Diretorio_Servidor_FOTOS");
    return v;
}

std::string MontaCaminho(const Ambiente& amb, const std::string& tipo) {
    // The file is read once for all values, and the folder is created only after planning, so a
    // ConversionError from PlanejaCaminho leaves the disk untouched.
    const Localizacao l = PlanejaCaminho(ValoresCaminho::doArquivo(amb), tipo, amb.separadorLocal);
    CriaPasta(l.pasta, l.criacao);
    return l.caminho;
}

}  // namespace kavi::config
