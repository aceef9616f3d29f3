// kavi-siope-gerar: a generation run on an installation, without windows.
//
//   kavi-siope-gerar [--pasta DIR] [--arquivo FILE] [--empresa N] [--nome TEXT]
//                    [--receitas|--sem-receitas] [--despesas|--sem-despesas]
//                    [--relatorios pdf|nao] [--separador ,|.] [--tempos] [--resumo FILE]
//   kavi-siope-gerar [--pasta DIR] --pendencias FILE
//
//   kavi-siope-gerar --help | -h
//
// Exit: 0 "Arquivos Gerados Com Sucesso!", 3 "Nenhum Arquivo para Ser Exportado....!",
// 1 a stop or an error (its message is on standard error), 2 a wrong command line or an
// option value that cannot be used, 130/143/129 ended by SIGINT/SIGTERM/SIGHUP (Ctrl+C,
// closing the console) at the run's next step.
// --pendencias writes the records behind the run's checks and generates nothing:
// exit 0 when none is pending, 4 when some are, 6 when some checks could not be made
// (the file holds what could be listed).
// --resumo without any option of the run writes the summary of the files present and
// exits: 0, or 3 when none of the four files is there.
// 5: another run (of any station) holds the year's data folder: the run, --resumo and
// --pendencias are refused at once and touch nothing (the message names the holder).
#include <charconv>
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
#include "generation/ArquivosInstalacao.h"
#include "generation/GeracaoAnual.h"
#include "generation/ParametrosSiope.h"
#include "generation/Pendencias.h"
#include "generation/ResumoGeracao.h"
#include "generation/TravaGeracao.h"
#include "platform/Plataforma.h"

#ifdef KAVI_RELATORIO_PDF
#include "RelatorioPdf.h"
#endif

namespace {

using namespace kavi;

const char* const kUso =
    "uso: kavi-siope-gerar [--pasta DIR] [--arquivo ARQUIVO] [--empresa N] [--nome TEXTO]\n"
    "                      [--receitas|--sem-receitas] [--despesas|--sem-despesas]\n"
    "                      [--relatorios pdf|nao] [--separador ,|.] [--tempos] [--resumo ARQUIVO]\n"
    "       kavi-siope-gerar [--pasta DIR] --pendencias ARQUIVO\n"
    "       kavi-siope-gerar --help\n"
    "  --pasta       pasta do programa, onde está o KAVI.INI (padrão: a do executável ou KAVI_PASTA_PROGRAMA)\n"
    "  --arquivo     arquivo texto (CSV) a gerar (padrão: o último usado, de SIOPEKAVI.INI)\n"
    "  --pendencias  grava em ARQUIVO os registros pendentes das verificações e sai sem gerar\n"
    "                (saída 0: nada pendente; 4: há pendências; 6: alguma verificação não pôde ser feita)\n"
    "  --empresa     código da entidade contábil; vazio gera todas (padrão: o último usado)\n"
    "  --nome        nome da entidade impresso nos relatórios (padrão: o último usado)\n"
    "  --relatorios  pdf: grava cada relatório de não importadas em PDF na pasta dos arquivos; nao: não (padrão)\n"
    "  --separador   separador decimal das linhas do arquivo texto (padrão: o das configurações regionais)\n"
    "  --tempos      mostra o tempo de cada passo\n"
    "  --resumo      grava em ARQUIVO o resumo dos arquivos gerados (totais por planilha e subfunção, ou por\n"
    "                grupo de receita); sem outra opção da geração, só grava o resumo, sem gerar\n"
    "  --help, -h    mostra este texto\n"
    "Saída: 0 gerado; 1 parada ou erro (a mensagem sai acima); 2 linha de comando errada; 3 nada a exportar\n"
    "       (--resumo: nenhum arquivo); 4 há pendências; 6 pendências incompletas; 130/143 interrompido\n"
    "       (Ctrl+C, SIGTERM).\n";

constexpr int kSaidaUso = 2;
constexpr int kSaidaPendenciasIncompletas = 6;

struct Opcoes {
    bool ajuda = false;
    std::optional<std::string> pendencias;
    std::optional<std::string> pasta, arquivo, empresa, nome;
    bool receitas = true, despesas = true, pdf = false, tempos = false;
    std::optional<char> separador;
    std::optional<std::string> resumo;
    bool geracao = false;  // an option of the run was given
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
        if (a == "--help" || a == "-h") {
            o.ajuda = true;
            continue;
        }
        if (a != "--pasta" && a != "--resumo" && a != "--pendencias") o.geracao = true;
        if (a == "--resumo") { if (!valor(o.resumo)) return std::nullopt; }
        else if (a == "--pasta") { if (!valor(o.pasta)) return std::nullopt; }
        else if (a == "--arquivo") { if (!valor(o.arquivo)) return std::nullopt; }
        else if (a == "--empresa") { if (!valor(o.empresa)) return std::nullopt; }
        else if (a == "--nome") { if (!valor(o.nome)) return std::nullopt; }
        else if (a == "--receitas") o.receitas = true;
        else if (a == "--sem-receitas") o.receitas = false;
        else if (a == "--despesas") o.despesas = true;
        else if (a == "--sem-despesas") o.despesas = false;
        else if (a == "--tempos") o.tempos = true;
        else if (a == "--pendencias") { if (!valor(o.pendencias)) return std::nullopt; }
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

// After a check's stop: every check's records, so one run shows all there is to do.
void imprimePendencias(std::FILE* saida, const std::vector<generation::Pendencia>& p) {
    namespace pd = generation::pendencias;
    std::fprintf(saida, "Pendências: %zu registro(s)\n", p.size());
    if (p.empty()) return;
    const auto n = pd::contagens(p);
    for (const auto& x : p)
        if (&x == &p.front() || x.verificacao != (&x - 1)->verificacao)
            std::fprintf(saida, "  verificação %d, %s %d: %zu\n", x.verificacao, pd::titulo(x.verificacao), x.exercicio,
                         n[static_cast<std::size_t>(x.verificacao - 1)]);
    std::fprintf(saida, "%s\n", pd::kCabecalho);
    for (const auto& x : p) std::fprintf(saida, "%s\n", pd::linha(x).c_str());
    std::fflush(saida);
}

// A value that cannot be used, in words for the person; nullopt when every value can.
// Checked before anything else happens: nothing is read, opened or written before.
std::optional<std::string> valorInvalido(const Opcoes& o) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto aspas = [](const std::string& t) { return "\"" + t + "\""; };
    if (o.pasta) {
        const auto p = config::caminhoFs(*o.pasta);
        if (o.pasta->empty()) return "--pasta: informe a pasta do programa, onde está o KAVI.INI.";
        if (!fs::exists(p, ec)) return "--pasta: a pasta " + aspas(*o.pasta) + " não existe. Informe a pasta do programa, onde está o KAVI.INI.";
        if (!fs::is_directory(p, ec)) return "--pasta: " + aspas(*o.pasta) + " é um arquivo, não uma pasta. Informe a pasta do programa, onde está o KAVI.INI.";
    }
    // A file to write: a name, in a folder that exists.
    auto arquivo = [&](const char* opcao, const std::optional<std::string>& v) -> std::optional<std::string> {
        if (!v) return std::nullopt;
        const std::string o = opcao;
        if (v->empty()) return o + ": informe o nome do arquivo a gravar.";
        const auto p = config::caminhoFs(*v);
        if (fs::is_directory(p, ec)) return o + ": " + aspas(*v) + " é uma pasta. Informe o nome do arquivo a gravar nela.";
        const auto pasta = p.parent_path();
        if (pasta.empty()) return std::nullopt;  // the current folder
        if (!fs::exists(pasta, ec))
            return o + ": a pasta " + aspas(config::textoCaminho(pasta)) + " não existe. Crie-a ou escolha outra.";
        if (!fs::is_directory(pasta, ec))
            return o + ": " + aspas(config::textoCaminho(pasta)) + " é um arquivo, não uma pasta. Escolha outra pasta.";
        return std::nullopt;
    };
    for (const auto& [opcao, v] : {std::pair{"--arquivo", &o.arquivo}, std::pair{"--resumo", &o.resumo},
                                   std::pair{"--pendencias", &o.pendencias}})
        if (auto erro = arquivo(opcao, *v)) return erro;
    if (o.empresa) {
        bool ok = false;
        generation::GeracaoAnual::interpretaEmpresa(*o.empresa, ok);
        if (!ok)
            return "--empresa: informe o código numérico da entidade contábil, ou vazio para gerar todas (valor dado: " +
                   aspas(*o.empresa) + ").";
    }
    return std::nullopt;
}

// An output file named on the command line may not replace a file of the installation.
// True when `arquivo` may be written; otherwise the message is on standard error.
bool destinoLivre(const config::Ambiente& amb, const char* opcao, const std::string& arquivo,
                  const std::optional<std::string>& arquivoTexto) {
    const auto protegido = generation::arquivoDaInstalacao(amb, arquivo, arquivoTexto);
    if (!protegido) return true;
    std::fprintf(stderr, "kavi-siope-gerar: %s: \"%s\" é %s e não pode ser substituído. Escolha outro nome.\n", opcao,
                 arquivo.c_str(), protegido->c_str());
    return false;
}

// The run ended at a request from outside: say what the files are.
void avisaEncerramento(int codigo) {
    std::fprintf(stderr,
                 "kavi-siope-gerar: encerrado a pedido do sistema (saída %d). A geração não terminou: os arquivos "
                 "gravados até aqui são os de uma geração interrompida; gere de novo.\n",
                 codigo);
}

// Exit code: 0 written, 3 written without any of the four files.
int gravaResumo(const generation::ResumoGeracao& r, const std::string& pastaDados, const std::string& arquivo) {
    for (const auto& a : r.arquivos)
        if (!a.presente) std::fprintf(stderr, "Resumo: %s não encontrado em %s\n", a.nome.c_str(), pastaDados.c_str());
    r.gravaCsv(arquivo);
    std::fprintf(stderr, "Resumo gravado em %s\n", arquivo.c_str());
    return r.algumPresente() ? 0 : 3;
}

// Seconds with three decimals and a point: the process's locale may be a regional one
// once the graphics session has started.
std::string segundos(double s) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, s, std::chars_format::fixed, 3);
    return std::string(buf, r.ptr);
}

}  // namespace

int main(int argc, char** argv) {
    // First: before the Firebird client or Qt start threads of their own.
    plataforma::recebePedidosEncerramento();
    plataforma::preparaTerminal();
    const auto op = leOpcoes(plataforma::argumentos(argc, argv));
    if (!op) {
        std::fputs(kUso, stderr);
        return kSaidaUso;
    }
    if (op->ajuda) {
        std::fputs(kUso, stdout);
        return 0;
    }
    if (const auto erro = valorInvalido(*op)) {
        std::fprintf(stderr, "kavi-siope-gerar: %s\n", erro->c_str());
        return kSaidaUso;
    }
#ifndef KAVI_RELATORIO_PDF
    if (op->pdf) {
        std::fputs("kavi-siope-gerar: esta compilação não grava relatórios em PDF (sem Qt)\n", stderr);
        return kSaidaUso;
    }
#endif

    config::Ambiente amb = config::Ambiente::doProcesso();
    if (op->pasta) {
        std::string p = config::textoCaminho(std::filesystem::absolute(config::caminhoFs(*op->pasta)));
        if (!p.empty() && p.back() != '/' && p.back() != '\\') p += amb.separadorLocal;
        amb.pastaPrograma = p;
    }
    // The text file's path is kept in the parameter file and read by the window: whole.
    const std::optional<std::string> arquivoTexto =
        op->arquivo ? std::optional(config::textoCaminho(std::filesystem::absolute(config::caminhoFs(*op->arquivo))))
                    : std::nullopt;
    for (const auto& [opcao, v] : {std::pair{"--resumo", &op->resumo}, std::pair{"--pendencias", &op->pendencias}})
        if (*v && !destinoLivre(amb, opcao, **v, arquivoTexto)) return kSaidaUso;

    // Decided once, before the graphics session (which sets the process's locale from the
    // environment) starts: the text lines and the reports use these separators throughout.
    const generation::Regional regional =
        op->separador ? generation::Regional::comDecimal(*op->separador) : generation::Regional::doSistema();
#ifdef KAVI_RELATORIO_PDF
    std::unique_ptr<cli::SessaoGrafica> grafico;
    if (op->pdf) grafico = std::make_unique<cli::SessaoGrafica>();
#endif
    cli::InteracaoTerminal ui(stderr);
    cli::PainelTerminal painel(stderr, plataforma::ehTerminal(stderr));
    ui.painel = &painel;
    ui.resposta = op->pdf;
    painel.esperaSinal = plataforma::variavel("KAVI_TESTE_ESPERA_SINAL").value_or("");

    db::Tdm dm(amb, ui);
    int codigo = 1;
    try {
        if (const int pedido = plataforma::pedidoEncerramento()) return pedido;
        if (op->pendencias) {
            namespace pd = generation::pendencias;
            pd::Listagem l;
            generation::TravaGeracao::semGeracao(config::MontaCaminho(amb, "D"), "As pendências não foram listadas",
                                                 [&] { l = pd::listagem(dm); });
            if (const int pedido = plataforma::pedidoEncerramento()) return pedido;
            pd::grava(*op->pendencias, l.linhas);
            std::fprintf(stderr, "Pendências: %zu registro(s) gravados em %s\n", l.linhas.size(), op->pendencias->c_str());
            if (const std::string motivo = pd::motivoNaoFeitas(l); !motivo.empty()) {
                std::fprintf(stderr, "kavi-siope-gerar: %s\n", motivo.c_str());
                return kSaidaPendenciasIncompletas;
            }
            return l.linhas.empty() ? 0 : 4;
        }
        // The window restores the last choices when shown; so does the generator.
        const auto salvos = generation::ParametrosSiope::ler(config::MontaCaminho(amb, "D"));
        painel.edCaminho = arquivoTexto ? *arquivoTexto : salvos.caminho;
        painel.edEmpresa = op->empresa ? *op->empresa : salvos.empresa;
        painel.lblNome = op->nome ? *op->nome : (op->empresa && *op->empresa != salvos.empresa ? std::string() : salvos.nome);
        painel.chReceitas = op->receitas;
        painel.chDespesas = op->despesas;
        if (op->resumo && !op->geracao) {
            const std::string pastaDados = config::MontaCaminho(amb, "D");
            generation::ResumoGeracao r;
            generation::TravaGeracao::semGeracao(
                pastaDados, "O resumo não foi gravado, para não somar arquivos gerados pela metade",
                [&] { r = generation::ResumoGeracao::le(pastaDados); });
            return gravaResumo(r, pastaDados, *op->resumo);
        }
        generation::GeracaoAnual::Ganchos ganchos;
        ganchos.secaoDespesa = generation::despesa::GeracaoDespesa::secao;
        ganchos.programa = "kavi-siope-gerar";
        // The summary after the run reads this run's files: the folder stays held until then.
        ganchos.mantemTrava = op->resumo.has_value();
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
        painel.esperaSinalNoInicio();
        const auto inicio = std::chrono::steady_clock::now();
        const auto resultado = geracao.btnGeraArqClick();
        const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        if (op->tempos) {
            for (const auto& [passo, s] : painel.tempos)
                std::fprintf(stderr, "tempo %9s s  %s\n", segundos(s).c_str(), passo.c_str());
            std::fprintf(stderr, "tempo %9s s  execução inteira\n", segundos(total).c_str());
        }
        switch (resultado) {
            case generation::GeracaoAnual::Resultado::Gerado:
                std::fprintf(stderr, "Arquivos em %s e %s\n", geracao.pastaDados().c_str(), painel.edCaminho.c_str());
                codigo = 0;
                break;
            case generation::GeracaoAnual::Resultado::Nenhum: codigo = 3; break;
            case generation::GeracaoAnual::Resultado::Parada: codigo = 1; break;
            case generation::GeracaoAnual::Resultado::EmAndamento: codigo = 5; break;
        }
        if (geracao.verificacaoParada() > 0) imprimePendencias(stderr, generation::pendencias::lista(dm));
        // After a stop the files are half of a run, and a refused run has none: no summary.
        if (op->resumo && (codigo == 0 || codigo == 3)) {
            const std::string pastaDados = config::MontaCaminho(amb, "D");
            gravaResumo(generation::ResumoGeracao::le(pastaDados), pastaDados, *op->resumo);
        }
        geracao.soltaTrava();
    } catch (const generation::GeracaoEmAndamento& e) {
        painel.limpaGauges();
        ui.mensagem("Atenção", e.what(), Icone::Aviso);
        codigo = 5;
    } catch (const SilentCancel&) {
        codigo = 1;  // the user was told why
    } catch (const EndProgram& e) {
        codigo = e.code() ? e.code() : 1;
        if (codigo == plataforma::pedidoEncerramento()) {
            painel.limpaGauges();
            avisaEncerramento(codigo);
        }
    } catch (const std::exception& e) {
        painel.limpaGauges();
        AppException(e, ui, [] {});
        codigo = 1;
    }
    return codigo;
}
