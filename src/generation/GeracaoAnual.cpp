/*
 * Runs the annual generation: btnGeraArqClick resets the panel, holds a single-read snapshot of
 * the databases and calls executa. executa's steps must pass in order before any line is written:
 * the folder, the data-folder lock, the parameters, the entity code, the year, the seven checks,
 * then the template and the text file. A refusing step shows its message and throws Parada, which
 * btnGeraArqClick catches. Every exit, normal or thrown, passes through finaliza, which resets the
 * gauges, closes the file, hides the wait box and drops the lock unless the caller keeps it. The
 * sections drive the panel through iniciaPasso, avancaParte, terminaPasso and escreveLinha,
 * sharing the part and total counters.
 */
#include "generation/GeracaoAnual.h"

#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "config/Arquivo.h"
#include "config/Config.h"
#include "core/Errors.h"
#include "datapacket/DataPacket.h"
#include "generation/ParametrosSiope.h"
#include "platform/Plataforma.h"

namespace kavi::generation {

const char* const GeracaoAnual::MSG_DIRETORIO = "Escolha um Diretório Válido para Salvar o Arquivo !";
const char* const GeracaoAnual::MSG_ANO = "SIOPE Anual ainda não está Disponível para o Exercicio de ";
const char* const GeracaoAnual::MSG_TEMPLATE =
    "Arquivo de Parametro Não Encontrado!\r\nFaça uma Atualização do Módulo \"Arquivos Auxiliares (Quadrel)\"";
const char* const GeracaoAnual::MSG_LINHA =
    "Não foi possivel inserir registro no arquivo de importação \"SIOPE\".\r\nSe o aplicativo do \"SIOPE\" estiver em "
    "execução feche-o e tente novamente!";
const char* const GeracaoAnual::MSG_SUCESSO = "Arquivos Gerados Com Sucesso!";
const char* const GeracaoAnual::MSG_NENHUM = "Nenhum Arquivo para Ser Exportado....!";
const char* const GeracaoAnual::MSG_EMPRESA =
    "O campo \"Entidade Contábil\" aceita somente o código numérico da entidade, ou vazio para gerar todas as "
    "entidades.\rCorrija o valor informado: ";

// Q1 to Q3 count rows without a CONTA_SIOPE relationship. Each runs once per year in verificacoes,
// and any count of 1 or more stops the run.
const char* const GeracaoAnual::Q1 =
    "SELECT   COUNT(*) AS TOT_REC FROM RECDIS INNER JOIN RECTAB ON RECTAB.CODRE=RECDIS.CODRE WHERE         "
    "(RECDIS.EXTRA='N') AND (SUBSTRING(RECDIS.CODRE FROM 1 FOR 4) <> '9510') AND (RECDIS.CONTA_SIOPE IS NULL)";
const char* const GeracaoAnual::Q2 =
    "SELECT COUNT(*) TOT_DESP FROM DESDIS AS D INNER JOIN DESPESA_NIVEL('01.01.'||(SELECT MEXER FROM "
    "CADCLI),'31.12.'||(SELECT MEXER FROM CADCLI)) AS A ON D.FICHA = A.FICHA INNER JOIN TABCATEC T ON T.CATEC = "
    "A.CATEC WHERE     (NOT D.EXTRA = 'S') AND (D.FUNCAO LIKE '12%') AND (T.CONTA_SIOPE IS NULL)";
const char* const GeracaoAnual::Q3 =
    "SELECT COUNT(*) as TOT_DEDUZ FROM RECORC_DEDUCOES D INNER JOIN RECDIS R ON R.FICHA  = D.FICHA INNER JOIN "
    "RECTAB T ON T.CODRE  = D.CODRE WHERE     (R.EXTRA = 'N') AND (SUBSTRING(D.CODRE_REF FROM 1 FOR 4) = '9510') "
    "and (D.CONTA_SIOPE is NULL)";
// Check 7: counts records matching the CFPRO pattern that have neither EDCRECHE nor EDPREESCOLA
// set.
const char* const GeracaoAnual::Q4 =
    "SELECT COUNT(*) AS TOT FROM DESDIS INNER JOIN TABPROGRAMA ON TABPROGRAMA.PROGRAMA = DESDIS.PROGRAMA INNER "
    "JOIN TABPROJATIV ON TABPROJATIV.PROJATIV = DESDIS.PROJATIV LEFT JOIN DESPES ON DESDIS.FICHA=DESPES.FICHA "
    "LEFT JOIN VINCODIGO ON VINCODIGO.VINGRUPO=DESPES.VINGRUPO AND VINCODIGO.VINCODIGO=DESPES.VINCODIGO WHERE     "
    "(DESDIS.CFPRO LIKE '12.365%') AND (       (DESDIS.TIPO LIKE 'FM' OR DESDIS.TIPO LIKE 'FO') OR      "
    "((DESDIS.TIPO LIKE 'EI' OR DESDIS.TIPO LIKE 'ED') AND (VINCODIGO.TIPO = 'R' OR VINCODIGO.TIPO IS NULL))    ) "
    "AND ((DESDIS.EDCRECHE IS NULL) AND (DESDIS.EDPREESCOLA IS NULL))";

namespace {

// tm_year counts from 1900 and tm_mon from 0, hence the adjustments.
Date hojeDoSistema() {
    const std::time_t t = std::time(nullptr);
    const std::tm tm = plataforma::horaLocal(t);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// Fills caminho only on success. A found path that is not a regular file, or whose status check
// fails through ec, counts as absent.
bool existeArquivo(const std::string& pasta, const std::string& nome, std::string& caminho) {
    std::error_code ec;
    const auto encontrado = config::encontraArquivo(config::caminhoFs(pasta), nome);
    if (!encontrado || !std::filesystem::is_regular_file(*encontrado, ec)) return false;
    caminho = config::textoCaminho(*encontrado);
    return true;
}

}  // namespace

GeracaoAnual::GeracaoAnual(db::Tdm& dm, Interacao& ui, PainelGeracao& painel, Regional regional, Ganchos ganchos)
    : dm_(dm), ui_(ui), painel_(painel), regional_(regional), ganchos_(std::move(ganchos)) {
    // An empty hoje hook falls back to the system date, so ESCREVE_ESTATUS can always call it.
    if (!ganchos_.hoje) ganchos_.hoje = hojeDoSistema;
    qrAux1_.setName("QrAux1");
}

GeracaoAnual::GeracaoAnual(db::Tdm& dm, Interacao& ui, PainelGeracao& painel, Regional regional)
    : GeracaoAnual(dm, ui, painel, regional, Ganchos{}) {}

// "123" gives 123 with ok true. "12a" or ten digits give nullopt with ok false. An empty or blank
// field gives nullopt with ok true, meaning all entities.
std::optional<std::int64_t> GeracaoAnual::interpretaEmpresa(const std::string& texto, bool& ok) {
    const std::string t = semBrancos(texto);
    ok = true;
    if (t.empty()) return std::nullopt;
    // EMPRESA is a 32-bit column: nine digits always fit.
    ok = t.size() <= 9 && t.find_first_not_of("0123456789") == std::string::npos;
    if (!ok) return std::nullopt;
    return std::stoll(t);
}

GeracaoAnual::Resultado GeracaoAnual::btnGeraArqClick() {
    painel_.limpaStatus();
    // The gauges restart at 0 of 100 until executa sets the total to its step count.
    parteMax_ = todosMax_ = 100;
    partePos_ = todosPos_ = 0;
    painel_.gauge(Gauge::Parte, parteMax_, 0);
    painel_.gauge(Gauge::Todos, todosMax_, 0);
    painel_.status("");
    painel_.repinta();
    gerado_ = false;
    // Cleared so that a run stopping before the checks reports no check.
    verificacaoParada_ = 0;
    emAndamento_ = false;
    painel_.botaoGerar(false);
    // Each database is read as it stood at the run's first statement on it: a relationship
    // another station saves meanwhile cannot set one section against another.
    const db::LeituraUnica leitura(dm_);
    try {
        executa();
    } catch (const Parada&) {
        finaliza();
        return emAndamento_ ? Resultado::EmAndamento : Resultado::Parada;
    } catch (...) {
        // Database, file and EndProgram errors still pass through finaliza before being rethrown.
        finaliza();
        throw;
    }
    finaliza();
    return gerado_ ? Resultado::Gerado : Resultado::Nenhum;
}

void GeracaoAnual::finaliza() {
    partePos_ = todosPos_ = 0;
    painel_.gauge(Gauge::Parte, parteMax_, 0);
    painel_.gauge(Gauge::Todos, todosMax_, 0);
    painel_.status("");
    painel_.repinta();
    painel_.botaoGerar(true);
    texto_.fecha();
    // aguarde_ is set only while a section's wait box is up, so a stop in mid-section still hides
    // it.
    if (aguarde_) {
        aguarde_ = false;
        ui_.escondeAguarde();
    }
    if (!ganchos_.mantemTrava) trava_.reset();
}

void GeracaoAnual::paraSeEncerrando() const {
    // A nonzero code from pedidoEncerramento ends the run with EndProgram, which btnGeraArqClick
    // rethrows after finaliza.
    if (const int codigo = ui_.pedidoEncerramento()) throw EndProgram(codigo);
}

void GeracaoAnual::executa() {
    paraSeEncerrando();
    const config::Ambiente& amb = dm_.ambiente();

    // The text file's folder must exist; a bare file name has none.
    const std::string caminho = painel_.caminho();
    std::error_code ec;
    // A bare file name has an empty parent_path, which fails like a missing folder; the error_code
    // overload reports failure as false instead of throwing.
    const auto pasta = config::caminhoFs(caminho).parent_path();
    if (pasta.empty() || !std::filesystem::is_directory(pasta, ec)) {
        ui_.mensagem("Atenção", MSG_DIRETORIO, Icone::Informacao);
        painel_.foco(Controle::Caminho);
        para();
    }

    // The data folder is named after Ano: a key that is no year would send the files to
    // a folder of its own text.
    config::AnoKavi(amb);
    pastaDados_ = config::MontaCaminho(amb, "D");
    // From here on the run writes the folder: one run at a time, from any station.
    trava_.reset();
    try {
        trava_ = std::make_unique<TravaGeracao>(pastaDados_, ganchos_.usuario, ganchos_.programa);
    } catch (const GeracaoEmAndamento& e) {
        emAndamento_ = true;
        ui_.mensagem("Atenção", e.what(), Icone::Aviso);
        para();
    }
    const std::string textoEmpresa = painel_.empresa();
    const ParametrosSiope parametros{textoEmpresa, painel_.nomeEmpresa(), "12 - Dezembro", caminho};
    std::string campo;
    // recusa returns an empty text when the parameters are accepted. Otherwise it names the field
    // in campo, and the cursor goes to the path only for CAMINHO.
    if (const std::string recusa = parametros.recusa(pastaDados_, &campo); !recusa.empty()) {
        ui_.mensagem("Atenção", recusa, Icone::Informacao);
        painel_.foco(campo == "CAMINHO" ? Controle::Caminho : Controle::Empresa);
        para();
    }
    // Saved only once the folder, lock and parameter checks have passed.
    parametros.gravar(pastaDados_);

    // The entity code filters the data: only a number may reach it.
    bool ok = false;
    empresa_ = interpretaEmpresa(textoEmpresa, ok);
    if (!ok) {
        // The rejected text is quoted at the end of the message.
        ui_.mensagem("Atenção", MSG_EMPRESA + ("\"" + textoEmpresa + "\""), Icone::Informacao);
        painel_.foco(Controle::Empresa);
        para();
    }

    Dataset cliente = dm_.qrCliente();
    cliente.first();
    // The client's MEXER field gives ano_, which picks the template names and must pass the year
    // limit before any check runs.
    ano_ = static_cast<int>(cliente.inteiro("MEXER"));
    nomes_ = templateNames(ano_);
    if (ano_ > 2016) {
        ui_.mensagem("Atenção", MSG_ANO + std::to_string(ano_), Icone::Informacao);
        para();
    }

    // verificacoes has already shown the message of the check that failed.
    if (!verificacoes()) para();

    paraSeEncerrando();
    // Loaded even when revenues are not exported, so a missing template stops the run before the
    // text file is opened.
    carregaTemplate(nomes_.revenue);
    // The total gauge counts eight steps across both sections, each advanced by terminaPasso.
    todosMax_ = 8;
    painel_.gauge(Gauge::Todos, todosMax_, todosPos_);
    texto_.abre(caminho);

    // aguarde_ follows the wait box so that finaliza can hide it if the section stops.
    if (painel_.receitas()) {
        ui_.mostraAguarde(1);
        aguarde_ = true;
        secaoReceita();
        ui_.escondeAguarde();
        aguarde_ = false;
    }
    if (painel_.despesas()) {
        ui_.mostraAguarde(1);
        aguarde_ = true;
        carregaTemplate(nomes_.expense);
        // Without a secaoDespesa hook the expense template is loaded but nothing is written.
        if (ganchos_.secaoDespesa) ganchos_.secaoDespesa(*this);
        ui_.escondeAguarde();
        aguarde_ = false;
    }
    texto_.fecha();
    paraSeEncerrando();
    // gerado_ is set only by a section calling marcaGerado.
    ui_.mensagem("Atenção", gerado_ ? MSG_SUCESSO : MSG_NENHUM, Icone::Informacao);
}

// Returns false on the first check whose count is 1 or more, after its message. A check's number
// is its 1-based place in lista, so the Q4 entry is 7.
bool GeracaoAnual::verificacoes() {
    struct Verificacao {
        bool seguinte;
        const char* sql;
        const char* coluna;
        const char* mensagem;
    };
    static const Verificacao lista[] = {
        {false, Q1, "TOT_REC", "Existem Registros sem Relacionamento na Receita Adm Direta do Exercicio Anterior."},
        {true, Q1, "TOT_REC", "Existem Registros sem Relacionamento na Receita Adm Direta do Exercicio Atual."},
        {false, Q2, "TOT_DESP", "Existem Registros sem Relacionamento na Despesa Adm Direta do Exercicio Anterior."},
        {true, Q2, "TOT_DESP", "Exsistem Registros sem Relacionamento na Despesa Adm Direta do Exercicio Atual."},
        {false, Q3, "TOT_DEDUZ",
         "Exsistem Registros sem Relacionamento na Receita de Dedução Adm Direta do Exercicio Anterior."},
        {true, Q3, "TOT_DEDUZ", "Exsistem Registros sem Relacionamento na Receita de Dedução Adm Direta do Exercicio Atual."},
        {false, Q4, "TOT", "Existe Fichas de Educação Infantil, Informe se são \"Creche\" ou \"Pré-Escola\""},
    };
    // Each year's checks run ahead on its own attachment, taken in the order above; those
    // after a check that stops the run are dropped unread. The next year's connection is
    // made where its first check comes, so that its warning keeps its place.
    std::vector<std::string> atual, seguinte;
    // Splits the SQL by database so each connection is given its whole list at once.
    for (const Verificacao& v : lista) (v.seguinte ? seguinte : atual).push_back(v.sql);
    dm_.conexao().antecipa(atual);
    bool seguinteAntecipada = false;
    for (const Verificacao& v : lista) {
        paraSeEncerrando();
        // exchange returns the old flag, so the next year's list is queued once, at its first
        // check, after check 1 has passed.
        if (v.seguinte && !std::exchange(seguinteAntecipada, true)) dm_.conexaoSeg().antecipa(seguinte);
        Dataset d = v.seguinte ? dm_.qrAux_Seg(v.sql) : dm_.qrAux_Atu(v.sql);
        d.first();
        if (d.get(v.coluna).asInt() < 1) continue;
        verificacaoParada_ = static_cast<int>(&v - lista) + 1;
        ui_.mensagem("Warning", v.mensagem, Icone::Aviso);
        // The window reads back what it saves: not through the run's snapshot.
        dm_.leituraUnica(false);
        // The pointer comparison picks out the Q4 entry, the only one using that text.
        if (v.sql == Q4 && ganchos_.classificacaoInfantil) ganchos_.classificacaoInfantil();
        return false;
    }
    return true;
}

void GeracaoAnual::carregaTemplate(const std::string& nome) {
    std::string arquivo;
    if (!existeArquivo(config::MontaCaminho(dm_.ambiente(), "TD"), nome, arquivo)) {
        ui_.mensagem("Atenção", MSG_TEMPLATE, Icone::Informacao);
        para();
    }
    // A fresh dataset drops the previous template's rows; its name has to be set again because the
    // assignment replaced it.
    qrAux1_ = Dataset();
    qrAux1_.setName("QrAux1");
    datapacket::loadInto(qrAux1_, arquivo);
    qrAux1_.first();
}

void GeracaoAnual::ESCREVE_ESTATUS(const std::string& texto, const std::string& estado, long contagem, long erros) {
    // "2" also processes pending events, so an end request made meanwhile is noticed at once.
    if (estado == "2") {
        painel_.novaLinha(texto, icone::Preenchendo);
        ui_.processaEventos();
        paraSeEncerrando();
        painel_.foco(Controle::Status);
    } else if (estado == "3") {
        painel_.iconeLinha(icone::Nenhum);
    } else {
        // Any other estado must be numeric: stoi turns it into the line's icon, after the row
        // count, today's date and the error count.
        painel_.subItensLinha({std::to_string(contagem), formatDate(ganchos_.hoje()), std::to_string(erros)});
        painel_.iconeLinha(std::stoi(estado));
    }
}

void GeracaoAnual::iniciaPasso(const std::string& titulo, int maximo) {
    ESCREVE_ESTATUS(titulo, "2", 0, 0);
    painel_.status(titulo);
    partePos_ = 0;
    parteMax_ = maximo;
    painel_.gauge(Gauge::Parte, parteMax_, 0);
    // Each step starts in state "1"; nadaEncontrado switches it to "3", which terminaPasso reports
    // with 0 rows.
    estadoPasso_ = "1";
}

void GeracaoAnual::maximoParte(int maximo) {
    parteMax_ = maximo;
    painel_.gauge(Gauge::Parte, parteMax_, partePos_);
}

void GeracaoAnual::avancaParte() {
    ++partePos_;
    painel_.gauge(Gauge::Parte, parteMax_, partePos_);
    painel_.repinta();
    // Checking after every row lets a long section stop between rows.
    paraSeEncerrando();
}

void GeracaoAnual::terminaPasso(const std::string& titulo, long linhas) {
    ++todosPos_;
    painel_.gauge(Gauge::Todos, todosMax_, todosPos_);
    painel_.repinta();
    // A step marked "3" reports 0 rows whatever count the section passes.
    ESCREVE_ESTATUS(titulo, estadoPasso_, estadoPasso_ == "3" ? 0 : linhas, 0);
}

void GeracaoAnual::escreveLinha(const std::string& linha) {
    // A false from adicionaLinha ends the run after the warning.
    if (texto_.adicionaLinha(linha)) return;
    ui_.mensagem("Warning", MSG_LINHA, Icone::Aviso);
    para();
}

void GeracaoAnual::perguntaRelatorio(const std::string& texto, const std::function<RelatorioNaoImportado()>& monta) {
    if (!ui_.pergunta(" Aviso", texto, Icone::Pergunta)) return;
    // With no mostraRelatorio hook, monta is never called.
    if (ganchos_.mostraRelatorio) ganchos_.mostraRelatorio(monta());
}

}  // namespace kavi::generation
