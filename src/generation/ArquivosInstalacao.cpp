/*
 * Gathers pairs of a protected path and the words that name it. It then compares destino with each
 * path through plataforma::mesmoArquivo and returns the words of the first pair that is the same
 * file. Every part read from configuration is guarded: local gives an empty path when the year's
 * paths cannot be planned, and protege drops empty paths, so an unreadable part only shortens the
 * list.
 */
#include "generation/ArquivosInstalacao.h"

#include <utility>
#include <vector>

#include "config/Arquivo.h"
#include "generation/GeracaoAnual.h"
#include "generation/ParametrosSiope.h"
#include "generation/Templates.h"
#include "generation/expense/GeracaoDespesa.h"
#include "platform/Plataforma.h"

namespace kavi::generation {

std::optional<std::string> arquivoDaInstalacao(const config::Ambiente& amb, const std::string& destino,
                                               const std::optional<std::string>& arquivoTexto) {
    std::vector<std::pair<std::string, std::string>> protegidos;  // path, words
    auto protege = [&](std::string caminho, std::string palavras) {
        if (!caminho.empty()) protegidos.emplace_back(std::move(caminho), std::move(palavras));
    };
    // The name as written and the file the program would find under it (the data folder
    // and the templates are looked up ignoring letter case).
    auto protegeNaPasta = [&](const std::string& pasta, const std::string& nome, const std::string& palavras) {
        protege(juntaCaminho(pasta, nome), palavras);
        // When the folder holds the name under another letter case, the file found there is
        // protected as well as the name as written.
        if (const auto achado = config::encontraArquivo(config::caminhoFs(pasta), nome))
            protege(config::textoCaminho(*achado), palavras);
    };
    protegeNaPasta(config::LocalizaPastaIni(amb), "KAVI.INI", "o arquivo de configuração KAVI.INI");
    if (arquivoTexto) protege(*arquivoTexto, "o arquivo texto da geração");

    // A KAVI.INI without a usable year has no year folders to protect.
    const auto local = [&](const std::string& tipo) -> std::string {
        try {
            return config::PlanejaCaminho(config::ValoresCaminho::doArquivo(amb), tipo, amb.separadorLocal).caminho;
        } catch (const std::exception&) {
            return {};
        }
    };
    if (const std::string dados = local("D"); !dados.empty()) {
        for (const char* nome : {GeracaoAnual::ARQ_RECEITA, GeracaoAnual::ARQ_REC_NAO, despesa::GeracaoDespesa::ARQ_DESPESA,
                                 despesa::GeracaoDespesa::ARQ_DEP_NAO})
            protegeNaPasta(dados, nome, std::string("o arquivo gerado ") + nome);
        protegeNaPasta(dados, ParametrosSiope::kArquivo, std::string("o arquivo de parâmetros ") + ParametrosSiope::kArquivo);
        // A parameter file that cannot be read only leaves its text file unprotected.
        try {
            protege(ParametrosSiope::ler(dados).caminho, "o arquivo texto da geração");
        } catch (const std::exception&) {
        }
    }
    if (const std::string modelos = local("TD"); !modelos.empty())
        for (const int ano : {2014, 2015, 2016}) {
            const TemplateNames n = templateNames(ano);
            for (const std::string& nome : {n.revenue, n.expense})
                protegeNaPasta(modelos, nome, "o modelo do SIOPE " + nome);
        }
    // Databases are protected only when no server is configured. A year that cannot be read skips
    // both of them.
    if (config::LeKavi(amb, "Servidor").empty()) {
        try {
            const int ano = config::AnoKavi(amb);
            for (const auto& [tipo, a] : {std::pair{"B", ano}, std::pair{"BS", ano + 1}}) {
                // Year N gives the name KAVI, then N, then .FDB, looked for in the B folder; the
                // same name with N + 1 is looked for in the BS folder.
                const std::string nome = "KAVI" + std::to_string(a) + ".FDB";
                if (const std::string pasta = local(tipo); !pasta.empty())
                    protegeNaPasta(pasta, nome, "o banco de dados " + nome);
            }
        } catch (const std::exception&) {
        }
    }

    const auto alvo = config::caminhoFs(destino);
    for (const auto& [caminho, palavras] : protegidos)
        if (plataforma::mesmoArquivo(alvo, config::caminhoFs(caminho))) return palavras;
    return std::nullopt;
}

}  // namespace kavi::generation
