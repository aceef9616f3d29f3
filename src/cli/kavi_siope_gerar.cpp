// kavi-siope-gerar: a generation run on an installation, without windows.
//
//   kavi-siope-gerar [--pasta DIR] [--arquivo FILE] [--empresa N] [--nome TEXT]
//                    [--receitas|--sem-receitas] [--despesas|--sem-despesas]
//                    [--relatorios pdf|nao] [--separador ,|.] [--tempos]
//
// Exit: 0 "Arquivos Gerados Com Sucesso!", 3 "Nenhum Arquivo para Ser Exportado....!",
// 1 a stop or an error (its message is on standard error), 2 a wrong command line.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TerminalGeracao.h"
#include "config/Arquivo.h"
#include "config/Config.h"
#include "core/Errors.h"
#include "db/Tdm.h"
#include "errors/AppException.h"
#include "generation/expense/GeracaoDespesa.h"
#include "generation/GeracaoAnual.h"
#include "generation/ParametrosSiope.h"
#include "platform/Plataforma.h"

#ifdef KAVI_RELATORIO_PDF
#include "RelatorioPdf.h"
#endif

namespace {

using namespace kavi;

const char* const kUso =
    "uso: kavi-siope-gerar [--pasta DIR] [--arquivo ARQUIVO] [--empresa N] [--nome TEXTO]\n"
    "                      [--receitas|--sem-receitas] [--despesas|--sem-despesas]\n"
    "                      [--relatorios pdf|nao] [--separador ,|.] [--tempos]\n"
    "  --pasta       pasta do programa, onde está o KAVI.INI (padrão: a do executável ou KAVI_PASTA_PROGRAMA)\n"
    "  --arquivo     arquivo texto (CSV) a gerar (padrão: o último usado, de SIOPEKAVI.INI)\n"
    "  --empresa     código da entidade contábil; vazio gera todas (padrão: o último usado)\n"
    "  --nome        nome da entidade impresso nos relatórios (padrão: o último usado)\n"
    "  --relatorios  pdf: grava cada relatório de não importadas em PDF na pasta dos arquivos; nao: não (padrão)\n"
    "  --separador   separador decimal das linhas do arquivo texto (padrão: o das configurações regionais)\n"
    "  --tempos      mostra o tempo de cada passo\n";

struct Opcoes {
    std::optional<std::string> pasta, arquivo, empresa, nome;
    bool receitas = true, despesas = true, pdf = false, tempos = false;
    std::optional<char> separador;
};

std::optional<Opcoes> leOpcoes(const std::vector<std::string>& args) {
    Opcoes o;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto valor = [&](std::optional<std::string>& destino) {
            if (i + 1 >= args.size()) return false;
            destino = args[++i];
            return true;
        };
        if (a == "--pasta") { if (!valor(o.pasta)) return std::nullopt; }
        else if (a == "--arquivo") { if (!valor(o.arquivo)) return std::nullopt; }
        else if (a == "--empresa") { if (!valor(o.empresa)) return std::nullopt; }
        else if (a == "--nome") { if (!valor(o.nome)) return std::nullopt; }
        else if (a == "--receitas") o.receitas = true;
        else if (a == "--sem-receitas") o.receitas = false;
        else if (a == "--despesas") o.despesas = true;
        else if (a == "--sem-despesas") o.despesas = false;
        else if (a == "--tempos") o.tempos = true;
        else if (a == "--relatorios") {
            std::optional<std::string> r;
            if (!valor(r) || (*r != "pdf" && *r != "nao")) return std::nullopt;
            o.pdf = *r == "pdf";
        } else if (a == "--separador") {
            std::optional<std::string> s;
            if (!valor(s) || (*s != "," && *s != ".")) return std::nullopt;
            o.separador = (*s)[0];
        } else {
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    plataforma::preparaTerminal();
    const auto op = leOpcoes(plataforma::argumentos(argc, argv));
    if (!op) {
        std::fputs(kUso, stderr);
        return 2;
    }
#ifndef KAVI_RELATORIO_PDF
    if (op->pdf) {
        std::fputs("kavi-siope-gerar: esta compilação não grava relatórios em PDF (sem Qt)\n", stderr);
        return 2;
    }
#endif

    config::Ambiente amb = config::Ambiente::doProcesso();
    if (op->pasta) {
        std::string p = std::filesystem::absolute(config::caminhoFs(*op->pasta)).string();
        if (!p.empty() && p.back() != '/' && p.back() != '\\') p += amb.separadorLocal;
        amb.pastaPrograma = p;
    }

#ifdef KAVI_RELATORIO_PDF
    std::unique_ptr<cli::SessaoGrafica> grafico;
    if (op->pdf) grafico = std::make_unique<cli::SessaoGrafica>();
#endif
    cli::InteracaoTerminal ui(stderr);
    cli::PainelTerminal painel(stderr, plataforma::ehTerminal(stderr));
    ui.painel = &painel;
    ui.resposta = op->pdf;

    db::Tdm dm(amb, ui);
    int codigo = 1;
    try {
        // The window restores the last choices when shown; so does the generator.
        const auto salvos = generation::ParametrosSiope::ler(config::MontaCaminho(amb, "D"));
        painel.edCaminho = op->arquivo ? *op->arquivo : salvos.caminho;
        painel.edEmpresa = op->empresa ? *op->empresa : salvos.empresa;
        painel.lblNome = op->nome ? *op->nome : (op->empresa && *op->empresa != salvos.empresa ? std::string() : salvos.nome);
        painel.chReceitas = op->receitas;
        painel.chDespesas = op->despesas;

        const generation::Regional regional =
            op->separador ? generation::Regional::comDecimal(*op->separador) : generation::Regional::doSistema();
        generation::GeracaoAnual::Ganchos ganchos;
        ganchos.secaoDespesa = generation::despesa::GeracaoDespesa::secao;
#ifdef KAVI_RELATORIO_PDF
        ganchos.mostraRelatorio = [&](const generation::RelatorioNaoImportado& r) {
            const std::string nome = r.tipo == generation::RelatorioNaoImportado::Tipo::Receita ? "REC_NAO_CSV_SIOPE.PDF"
                                                                                               : "DEP_NAO_CSV_SIOPE.PDF";
            const std::string arquivo = generation::juntaCaminho(config::MontaCaminho(amb, "D"), nome);
            cli::gravaRelatorioPdf(r, regional, arquivo);
            std::fprintf(stderr, "Relatório gravado em %s\n", arquivo.c_str());
        };
#endif
        generation::GeracaoAnual geracao(dm, ui, painel, regional, ganchos);
        const auto inicio = std::chrono::steady_clock::now();
        const auto resultado = geracao.btnGeraArqClick();
        const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        if (op->tempos) {
            for (const auto& [passo, s] : painel.tempos) std::fprintf(stderr, "tempo %9.3f s  %s\n", s, passo.c_str());
            std::fprintf(stderr, "tempo %9.3f s  execução inteira\n", total);
        }
        switch (resultado) {
            case generation::GeracaoAnual::Resultado::Gerado:
                std::fprintf(stderr, "Arquivos em %s e %s\n", geracao.pastaDados().c_str(), painel.edCaminho.c_str());
                codigo = 0;
                break;
            case generation::GeracaoAnual::Resultado::Nenhum: codigo = 3; break;
            case generation::GeracaoAnual::Resultado::Parada: codigo = 1; break;
        }
    } catch (const SilentCancel&) {
        codigo = 1;  // the user was told why
    } catch (const EndProgram& e) {
        codigo = e.code() ? e.code() : 1;
    } catch (const std::exception& e) {
        painel.limpaGauges();
        AppException(e, ui, [] {});
        codigo = 1;
    }
    return codigo;
}
