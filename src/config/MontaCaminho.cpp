/*
 * Turns the stored path keys of section KAVI and a path kind into a location string, plus the
 * workstation folder to create and how to create it. PlanejaCaminho completes Caminho_Base_Dados
 * and picks the server separator, then Montagem uses server() when Servidor is set and local()
 * when it is empty. Kinds are tested in a fixed order, and the first match wins. Ano and the
 * kind's trailing number become integers only for kinds that do year arithmetic, so a bad Ano
 * throws only for those. CriaPasta then creates the planned folder, if any.
 */
#include <climits>
#include <system_error>

#include "config/Arquivo.h"
#include "config/Config.h"
#include "core/Errors.h"
#include "core/Value.h"
#include "platform/Plataforma.h"

namespace kavi::config {

namespace {

// ASCII letters only; other bytes, such as UTF-8 sequences, are unchanged.
std::string maiusculas(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

bool terminaCom(const std::string& s, const std::string& fim) {
    return s.size() >= fim.size() && s.compare(s.size() - fim.size(), fim.size(), fim) == 0;
}

std::string semBrancos(const std::string& s) {
    std::size_t i = 0, f = s.size();
    while (i < f && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    while (f > i && static_cast<unsigned char>(s[f - 1]) <= ' ') --f;
    return s.substr(i, f - i);
}

// The product folder: x cut just after its first "KAVI_8" (any case), spelt in upper case.
std::string K(const std::string& x) {
    // When the name is absent, x is returned whole, with no separator added or removed.
    const auto p = maiusculas(x).find("KAVI_8");
    return p == std::string::npos ? x : x.substr(0, p) + "KAVI_8";
}

// Extension as a Windows program sees it: from the last dot after the last delimiter.
std::string extensao(const std::string& nome) {
    const auto ponto = nome.find_last_of('.');
    // ':' counts as a delimiter too, so "a.b\\c" and "x.y:z" have no extension.
    if (ponto == std::string::npos) return {};
    const auto delim = nome.find_last_of("\\/:");
    if (delim != std::string::npos && delim > ponto) return {};
    return nome.substr(ponto);
}

// 32-bit like the product's integer conversion, so year arithmetic cannot overflow.
long long inteiro(const std::string& texto) {
    const long long v = Value(texto).asInt();
    // Values outside int are rejected, so y() plus or minus a few years stays in range.
    if (v < INT_MIN || v > INT_MAX) throw ConversionError("'" + texto + "' is not a valid integer value");
    return v;
}

struct Montagem {
    // A reference to the completed copy made in PlanejaCaminho; a Montagem lives only within that
    // call.
    const ValoresCaminho& v;
    std::string tipo;
    // L is the workstation separator and SEP the server's; folders use L, while database paths on
    // the server use SEP.
    std::string L;
    std::string SEP;

    long long y() const { return inteiro(v.ano); }
    // The number after the two letters; 1 when nothing follows them.
    long long n() const { return tipo.size() > 2 ? inteiro(tipo.substr(2)) : 1; }
    std::string ano(long long a) const { return std::to_string(a); }

    std::string DIRQ() const {
        // A Quadrel folder of only blanks falls back to Diretorio_Servidor, whereas SRVQ and CBQ
        // fall back only when their key is empty.
        return semBrancosVazio(v.diretorioServidorQuadrel) ? v.diretorioServidor : v.diretorioServidorQuadrel;
    }
    std::string DIRF() const {
        return semBrancosVazio(v.diretorioServidorFotos) ? v.diretorioServidor : v.diretorioServidorFotos;
    }
    std::string SRVQ() const { return v.servidorQuadrel.empty() ? v.servidor : v.servidorQuadrel; }
    std::string CBQ() const { return v.caminhoBaseDadosQuadrel.empty() ? K(v.caminhoBaseDados) : v.caminhoBaseDadosQuadrel; }
    std::string fotos() const {
        // A Caminho_Base_Fotos whose extension is ".fdb" in any case names the database itself;
        // otherwise "FOTOS" is appended directly, with no separator added.
        if (maiusculas(semBrancos(extensao(v.caminhoBaseFotos))) == ".FDB") return v.caminhoBaseFotos;
        return v.caminhoBaseFotos + "FOTOS" + SEP + "KAVIFOTOS.FDB";
    }
    static bool semBrancosVazio(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }
    static std::string comFim(const std::string& s, const std::string& sep) { return terminaCom(s, sep) ? s : s + sep; }

    // The size check makes a shorter kind fail, so "B" never matches "BA".
    bool primeiros2(const char* c) const { return tipo.compare(0, 2, c) == 0 && tipo.size() >= 2; }
    bool primeiros3(const char* c) const { return tipo.compare(0, 3, c) == 0 && tipo.size() >= 3; }

    Localizacao servidor() const {
        const std::string& DIR = v.diretorioServidor;
        const std::string& CBD = v.caminhoBaseDados;
        const std::string SRVCBD = v.servidor + ":" + CBD;
        const std::string& Y = v.ano;
        using C = CriacaoPasta;
        // The returned path and the folder to create are the same string.
        auto criada = [](std::string p, C modo) { return Localizacao{p, p, modo}; };
        // Returns the path only, with nothing to create.
        auto so = [](std::string p) { return Localizacao{std::move(p), {}, C::Nenhuma}; };

        // Exact kinds are tested before the prefix kinds; DA, DS, BA, BS and B2A to B4A match by
        // prefix, so anything after those letters is kept in tipo.
        if (tipo == "D") return so(DIR + "ARQ" + Y + L);
        if (tipo == "DF") return so(DIRF() + "FOTOS" + L);
        if (tipo == "B") return so(SRVCBD + "ARQ" + Y + SEP);
        if (tipo == "BF") return so(v.servidorFotos + ":" + fotos());
        // With Ano 2000, "DA2" gives DIR + "ARQ1998" + L.
        if (primeiros2("DA")) return so(DIR + "ARQ" + ano(y() - n()) + L);
        // DS and BS ignore any trailing number and always name the following year.
        if (primeiros2("DS")) return so(DIR + "ARQ" + ano(y() + 1) + L);
        if (primeiros2("BA")) return so(SRVCBD + "ARQ" + ano(y() - n()) + SEP);
        if (primeiros2("BS")) return so(SRVCBD + "ARQ" + ano(y() + 1) + SEP);
        if (primeiros3("B2A")) return so(SRVCBD + "ARQ" + ano(y() - 2) + SEP);
        if (primeiros3("B3A")) return so(SRVCBD + "ARQ" + ano(y() - 3) + SEP);
        if (primeiros3("B4A")) return so(SRVCBD + "ARQ" + ano(y() - 4) + SEP);
        // Built on the workstation from the product folder of DIRQ, then created with its parents.
        if (tipo == "TD") return criada(comFim(K(DIRQ()), L) + "QUADREL" + L, C::ComPais);
        if (tipo == "TB") return so(comFim(SRVQ() + ":" + CBQ(), SEP) + "QUADREL" + SEP);
        if (tipo == "BK") return so(CBD + "ARQ" + Y + SEP);
        if (tipo == "BKF") return so(fotos());
        if (tipo == "BKA") return so(CBD + "ARQ" + ano(y() - 1) + SEP);
        if (tipo == "BKT") return so(CBD + "ARQ" + Y + SEP + "TEMP" + SEP);
        // Computed once for BKAD and BKAB; BKAB returns the database-side path but still creates
        // this workstation folder.
        const std::string bck = DIR + "ARQ" + Y + L + "BCK" + L;
        if (tipo == "BKAD") return criada(bck, C::ComPais);
        if (tipo == "BKAB") return {CBD + "ARQ" + Y + L + "BCK" + L, bck, C::ComPais};
        if (tipo == "AP") return so(DIR);
        const std::string temp = DIR + "ARQ" + Y + L + "TEMP" + L;
        if (tipo == "TPD") return criada(temp, C::UltimoNivel);
        // As with BKAB, the returned path is database-side while the workstation temp folder is
        // created, only its last level.
        if (tipo == "TPB") return {CBD + "ARQ" + Y + L + "TEMP" + L, temp, C::UltimoNivel};
        if (tipo == "DE") return criada(DIR + "ARQ" + Y + L + "EXPORTA" + L, C::ComPais);
        if (tipo == "DI") return criada(DIR + "ARQ" + Y + L + "IMPORTA" + L, C::ComPais);
        if (tipo == "RTM") return criada(DIR + "RTM" + L, C::UltimoNivel);
        if (tipo == "EXE") return so(comFim(K(DIR), L));
        // An unknown kind gives an empty location and nothing to create.
        return {};
    }

    Localizacao local() const {
        const std::string& CBD = v.caminhoBaseDados;
        const std::string& Y = v.ano;
        using C = CriacaoPasta;
        auto criada = [](std::string p, C modo) { return Localizacao{p, p, modo}; };
        auto so = [](std::string p) { return Localizacao{std::move(p), {}, C::Nenhuma}; };

        // Without a server, D, B and BK all name the database year folder, with SEP.
        if (tipo == "B" || tipo == "D" || tipo == "BK") return so(CBD + "ARQ" + Y + SEP);
        if (primeiros2("BA") || primeiros2("DA")) return so(CBD + "ARQ" + ano(y() - n()) + SEP);
        if (primeiros3("B2A")) return so(CBD + "ARQ" + ano(y() - 2) + SEP);
        if (primeiros3("B3A")) return so(CBD + "ARQ" + ano(y() - 3) + SEP);
        if (primeiros3("B4A")) return so(CBD + "ARQ" + ano(y() - 4) + SEP);
        if (tipo == "AP") return so(CBD);
        if (tipo == "BKAD" || tipo == "BKAB") return criada(CBD + "ARQ" + Y + SEP + "BCK" + SEP, C::ComPais);
        if (tipo == "TPB" || tipo == "TPD") return criada(CBD + "ARQ" + Y + SEP + "TEMP" + SEP, C::UltimoNivel);
        if (tipo == "DE") return criada(CBD + "ARQ" + Y + SEP + "EXPORTA" + SEP, C::ComPais);
        if (tipo == "DI") return criada(CBD + "ARQ" + Y + SEP + "IMPORTA" + SEP, C::ComPais);
        if (tipo == "RTM") return criada(CBD + "RTM" + SEP, C::UltimoNivel);
        if (tipo == "EXE") return so(comFim(K(CBD), SEP));
        // The following year, so that a local installation finds its next-year database.
        if (tipo == "DS" || tipo == "BS") return so(CBD + "ARQ" + ano(y() + 1) + SEP);
        // Every other kind ends here, unknown ones included, as do TD, TB, DF, BF, BKF, BKA and
        // BKT.
        return so(comFim(K(CBD), SEP) + "QUADREL" + SEP);
    }
};

}  // namespace

Localizacao PlanejaCaminho(const ValoresCaminho& v, const std::string& tipo, const std::string& separadorLocal) {
    // Only exactly "LINUX" selects '/': any other case or surrounding blanks give a backslash.
    const std::string sep = v.soServidor == "LINUX" ? "/" : "\\";
    // The key asks for a final separator; one forgotten would glue the year folder to the
    // entity's name ("...\DadosARQ2016\"), and the databases would be "not found".
    ValoresCaminho w = v;
    std::string& cbd = w.caminhoBaseDados;
    // "c:\\dados" becomes "c:\\dados\\"; an empty key stays empty.
    if (!cbd.empty() && cbd.back() != '\\' && cbd.back() != '/') cbd += sep;
    // The kind is upper-cased, so kinds match in any case.
    const Montagem m{w, maiusculas(tipo), separadorLocal, sep};
    // A Servidor of only blanks counts as set.
    return w.servidor.empty() ? m.local() : m.servidor();
}

void CriaPasta(const std::string& pasta, CriacaoPasta modo) {
    if (modo == CriacaoPasta::Nenhuma || pasta.empty()) return;
    std::string semFim = pasta;
    const char local = plataforma::separadorPasta()[0];
    while (semFim.size() > 1 && (semFim.back() == '/' || semFim.back() == local)) semFim.pop_back();
    const auto p = caminhoFs(semFim);
    std::error_code ec;
    // An existing folder counts as success without creating anything.
    if (std::filesystem::is_directory(p, ec)) return;
    if (modo == CriacaoPasta::ComPais)
        std::filesystem::create_directories(p, ec);
    else
        std::filesystem::create_directory(p, ec);
    // Errors from the create calls are ignored; only this check decides, so a folder another
    // process created meanwhile counts as success.
    if (!std::filesystem::is_directory(p, ec)) throw FileError("Não é possível criar o diretório: " + pasta);
}

}  // namespace kavi::config
