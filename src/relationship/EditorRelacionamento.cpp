#include "relationship/EditorRelacionamento.h"

#include <filesystem>
#include <optional>
#include <set>

#include "config/Arquivo.h"
#include "config/Config.h"
#include "core/Errors.h"
#include "db/TestaBaseDados.h"
#include "db/Transacao.h"
#include "generation/Templates.h"
#include "relationship/Aguarde.h"

namespace kavi::relationship {

namespace {

std::string semBrancosFinais(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string filtroInicial(Modo modo, const std::string& codigo) {
    switch (modo) {
        case Modo::Receita:
            return !codigo.empty() && codigo[0] == '9' ? "49" : "4" + codigo.substr(0, 4);
        case Modo::Deducao:
            return "49";
        case Modo::Despesa:
            break;
    }
    std::string semPontos;
    for (char c : codigo)
        if (c != '.') semPontos += c;
    return "3" + semPontos.substr(0, 6);
}

std::string mensagemFalhas(std::size_t falhas) {
    const std::string n = std::to_string(falhas);
    return "Alteração Não Salva! " + n +
           (falhas == 1 ? " Registro Não Pôde Ser Gravado." : " Registros Não Puderam Ser Gravados.") +
           "\rNenhuma alteração foi gravada; todas continuam pendentes.";
}

// How the person finds a row in the grid: the record and its code, or the category.
std::string descreveLinha(const GradeRelacionamento& g, std::size_t l) {
    const std::string codigo = semBrancosFinais(g.codigo(l)), nome = semBrancosFinais(g.descricao(l));
    if (g.modo() == Modo::Despesa) return "Categoria " + codigo + " - " + nome;
    return "Ficha " + g.valor(l, 1).asText() + " - " + codigo + " - " + nome;
}

// Two stations saving the same row is an everyday event in server mode, not a fault:
// the person learns which rows and keeps every pending change.
// A wait that ran out reads as the same conflict (the server words both alike), with the
// other station still holding its change.
std::string mensagemConflito(const GradeRelacionamento& g, const std::vector<std::size_t>& linhas) {
    constexpr std::size_t kListados = 10;
    const std::size_t n = linhas.size();
    std::string m = n == 1 ? std::string("Outra estação alterou ao mesmo tempo o registro abaixo, e a gravação foi recusada:\r")
                           : "Outra estação alterou ao mesmo tempo os " + std::to_string(n) +
                                 " registros abaixo, e a gravação foi recusada:\r";
    for (std::size_t i = 0; i < n && i < kListados; ++i) m += "\r" + descreveLinha(g, linhas[i]);
    if (n > kListados) m += "\r... e mais " + std::to_string(n - kListados) + ".";
    m += "\r\rNenhuma alteração desta página foi gravada; todas continuam pendentes.\r\r"
         "Se a outra estação ainda estiver gravando, espere que ela termine.\r"
         "Para ver o que a outra estação gravou, recarregue a página (passe para o outro exercício e volte, ou feche "
         "e abra a janela); as alterações pendentes desta página serão descartadas.\r"
         "Para gravar as suas alterações por cima das da outra estação, clique em \"Salvar\" novamente.";
    return m;
}

}  // namespace

EditorRelacionamento::EditorRelacionamento(db::Tdm& dm, Interacao& ui, Modo modo,
                                           errors::ConsultasAtualizacao consultas)
    : dm_(dm),
      ui_(ui),
      modo_(modo),
      consultas_(std::move(consultas)),
      grades_{GradeRelacionamento(modo, kPaginaAtual), GradeRelacionamento(modo, kPaginaSeguinte)} {
    dm_.conexao().confere();
}

EditorRelacionamento::~EditorRelacionamento() = default;

int EditorRelacionamento::leAno() {
    Dataset cliente = dm_.qrCliente();
    cliente.first();
    return static_cast<int>(cliente.inteiro("MEXER"));
}

db::Conexao& EditorRelacionamento::conexaoDa(int pagina) {
    return pagina == kPaginaAtual ? dm_.conexao() : dm_.conexaoSeg();
}

std::string EditorRelacionamento::caminhoModelo() const {
    const generation::TemplateNames nomes = generation::templateNames(ano_);
    return generation::templatePath(config::MontaCaminho(dm_.ambiente(), "TD"),
                                    modo_ == Modo::Despesa ? nomes.expense : nomes.revenue);
}

void EditorRelacionamento::carregaModelo() {
    const std::string caminho = caminhoModelo();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(config::caminhoFs(caminho), ec)) {
        // The template already held, if any, stays in use.
        modeloExiste_ = false;
        ui_.mensagem(texto::kAtencao, texto::kModeloAusente, Icone::Informacao);
        return;
    }
    modeloExiste_ = true;
    indice_ = std::make_unique<generation::TemplateIndex>(generation::loadTemplate(caminho));
}

void EditorRelacionamento::carregaPagina(int pagina) {
    const int ano = ano_ + (pagina == kPaginaSeguinte ? 1 : 0);
    Dataset resultado;
    switch (modo_) {
        case Modo::Receita: resultado = conexaoDa(pagina).query(sql::RECEITA); break;
        case Modo::Deducao: resultado = conexaoDa(pagina).query(sql::DEDUZ); break;
        case Modo::Despesa:
            resultado = conexaoDa(pagina).query(
                sql::DESPESA, db::Parametros().set("DATAINI", Date{ano, 1, 1}).set("DATAFIM", Date{ano, 12, 31}));
            break;
    }
    grade(pagina).carrega(resultado);
    aplicaFiltro(grade(pagina));
    status_ = std::to_string(grade(pagina).linhas()) + texto::kRegistrosEncontrados;
}

bool EditorRelacionamento::contaInvalida(const GradeRelacionamento& g, std::size_t linha) const {
    // Exactly the rows the grid paints invalid.
    return pintaCelulaGrade(0, 1, g.conta(linha), modeloExiste_, indice_.get(), false).fundo == cor::kContaInvalida;
}

void EditorRelacionamento::aplicaFiltro(GradeRelacionamento& g) {
    switch (filtro_) {
        case Filtro::Todos: g.limpaFiltro(); break;
        case Filtro::SemCodigo: g.filtra([&g](std::size_t l) { return g.semConta(l); }); break;
        case Filtro::Invalidos: g.filtra([this, &g](std::size_t l) { return contaInvalida(g, l); }); break;
    }
}

void EditorRelacionamento::defineFiltro(Filtro filtro) {
    filtro_ = filtro;
    for (GradeRelacionamento& g : grades_)
        if (g.carregada()) aplicaFiltro(g);
}

void EditorRelacionamento::FormShow() {
    // Both years' records and the year's template: seconds on a server across the network.
    Aguarde aguarde(ui_);
    // Over a slow link every round trip shows: the year and the page are read in one
    // transaction, and the next-year probe, an attachment of its own, runs meanwhile,
    // begun at once for the year KAVI.INI names, which CADCLI's is but for a mistake
    // (then the probe is made again for the year read).
    auto sondaSeguinte = [this](int ano) {
        return std::make_unique<db::SondaAntecipada>(dm_.ambiente(), "KAVI" + std::to_string(ano + 1) + ".FDB", "DS");
    };
    std::optional<int> anoSondado;
    std::unique_ptr<db::SondaAntecipada> descartada;  // one whose year was not CADCLI's
    try {
        anoSondado = config::AnoKavi(dm_.ambiente());
        sonda_ = sondaSeguinte(*anoSondado);
    } catch (const AppError&) {
    }
    const db::LeituraUnica leitura(dm_.conexao());
    ano_ = leAno();
    if (anoSondado != ano_) {
        descartada = std::move(sonda_);
        sonda_ = sondaSeguinte(ano_);
    }
    pagina_ = kPaginaAtual;
    carregaPagina(kPaginaAtual);
    seguinte_ = sonda_->resposta();
    carregaModelo();
}

PinturaCelula EditorRelacionamento::pinta(std::size_t linha, int coluna, bool selecionada) const {
    const GradeRelacionamento& g = grade();
    return pintaCelulaGrade(coluna, linha + 1, coluna == 0 ? g.conta(linha) : std::string(), modeloExiste_,
                            indice_.get(), selecionada);
}

void EditorRelacionamento::teclaF2(SeletorConta& seletor) {
    const std::string caminho = caminhoModelo();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(config::caminhoFs(caminho), ec)) {
        ui_.mensagem(texto::kAtencao, texto::kModeloAusente, Icone::Informacao);
        return;
    }
    GradeRelacionamento& g = grade();
    // A view that shows nothing is treated as an empty grid: no hidden row is touched.
    const bool vazia = g.linhasVista() == 0;
    const std::size_t linha = vazia ? 0 : std::min(g.atual, g.linhas() - 1);
    const std::string codigo = vazia ? std::string() : g.codigo(linha);
    const std::string descricao = vazia ? std::string() : g.descricao(linha);

    ListaCodigos lista(generation::loadTemplate(caminho));
    lista.titulo = modo_ == Modo::Despesa ? "Lista de Códigos da Despesa do SIOPE" : "Lista de Códigos da Receita do SIOPE";
    lista.defineCodigo(filtroInicial(modo_, codigo));
    lista.status = codigo + " - " + descricao;
    if (!seletor.escolhe(lista) || vazia) return;

    if (chaveDeTitulo(lista.chaveAtual())) {
        ui_.mensagem(texto::kAtencao, texto::kContaTitulo, Icone::Informacao);
        return;
    }
    // Fixed-width template values carry blanks that the database column must not keep.
    const std::string conta = semBrancosFinais(lista.codigoAtual());
    if (modo_ == Modo::Deducao) {
        if (conta.compare(0, 2, "49") != 0) {
            ui_.mensagem(texto::kAtencao, texto::kContaNaoDeducao, Icone::Informacao);
            return;
        }
        g.defineConta(linha, conta);
        return;
    }
    for (std::size_t l : g.comPrefixo(codigo)) g.defineConta(l, conta);
    const auto iguais = g.comCodigo(codigo);
    g.atual = iguais.empty() ? linha : iguais.front();
}

void EditorRelacionamento::limpaCampo() {
    GradeRelacionamento& g = grade();
    if (g.linhasVista() == 0) return;
    g.defineConta(std::min(g.atual, g.linhas() - 1), std::string());
}

bool EditorRelacionamento::salvaPagina(int pagina, bool perguntado) {
    GradeRelacionamento& g = grade(pagina);
    db::Conexao& con = conexaoDa(pagina);
    const auto atualizacoes = g.atualizacoes();
    std::size_t falhas = 0;
    std::vector<std::string> erros;
    std::vector<std::size_t> conflitos;  // first grid row of each update another station beat or holds
    {
        Aguarde aguarde(ui_);
        db::gravaComEspera(con, ui_, [&](db::Transacao& transacao) {
            falhas = 0;
            erros.clear();
            conflitos.clear();
            for (const auto& a : atualizacoes) {
                try {
                    // A key that finds no row is refused as the dataset layer refuses it.
                    if (con.execute(a.sql, a.parametros) == 0)
                        throw DatabaseError("Record not found or changed by another user");
                } catch (const AppError& e) {
                    ++falhas;
                    if (errors::ConflitoEntreEstacoes(e.what()))
                        conflitos.push_back(a.linhas.front());
                    else
                        erros.emplace_back(e.what());
                }
            }
            if (falhas == 0)
                transacao.commit();
            else
                transacao.rollback();
        });
    }
    g.atual = 0;
    if (falhas == 0) {
        g.confirmaGravacao();
        if (!perguntado)
            ui_.mensagem(texto::kAtencao, pagina == kPaginaAtual ? texto::kSalvoAtual : texto::kSalvoSeguinte,
                         Icone::Informacao);
        return true;
    }
    // The refused-update explanations would end the program on a conflict: it gets its own.
    if (!erros.empty()) ui_.mensagem(texto::kAtencao, mensagemFalhas(falhas), Icone::Aviso);
    if (!conflitos.empty())
        ui_.mensagem(texto::kAtencao, mensagemConflito(g, conflitos), Icone::Aviso);
    // One explanation per distinct reason: a trigger refusing thousands of rows is one cause.
    std::set<std::string> explicados;
    for (const auto& e : erros)
        if (explicados.insert(e).second) TrataErroAtualizacao(e, ui_, consultas_);
    return false;
}

bool EditorRelacionamento::salvar() { return salvaPagina(pagina_, false); }

bool EditorRelacionamento::mudaPagina(int nova) {
    if (nova == pagina_ || (nova == kPaginaSeguinte && !seguinte_)) return false;
    const int antiga = pagina_;
    if (grade(antiga).pendentes() > 0 && ui_.pergunta(texto::kAtencao, texto::kDadosSemGravar, Icone::Pergunta)) {
        // Leaving would let the next load of that page discard what failed to save.
        if (!salvaPagina(antiga, true)) return false;
    }
    Aguarde aguarde(ui_);
    // As at the opening: the year and the page each in one read of their database.
    const db::LeituraUnica leitura(dm_);
    if (modo_ == Modo::Despesa) ano_ = leAno();
    carregaPagina(nova);
    pagina_ = nova;
    return true;
}

bool EditorRelacionamento::fechar() {
    if (grade().pendentes() > 0 && ui_.pergunta(texto::kAtencao, texto::kDadosSemGravar, Icone::Pergunta))
        return salvaPagina(pagina_, true);
    return true;
}

}  // namespace kavi::relationship
