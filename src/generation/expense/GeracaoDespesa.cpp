// The expense section: worksheet fillers over the shared import file, then the text
// lines, the not-imported file and the report question.
#include "generation/expense/GeracaoDespesa.h"

#include <charconv>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "config/Arquivo.h"
#include "config/Config.h"
#include "core/Errors.h"
#include "datapacket/DataPacket.h"
#include "generation/ArquivoTexto.h"
#include "generation/GeracaoAnual.h"
#include "generation/ParametrosSiope.h"
#include "generation/RelatorioNaoImportado.h"
#include "generation/Templates.h"
#include "generation/expense/ComandosDespesa.h"

namespace kavi::generation::despesa {

// Name of the import file that every worksheet filler merges into. The constructor joins it with
// the data folder.
const char* const GeracaoDespesa::ARQ_DESPESA = "IMPORTAR_DESPESA_SIOPE.XML";
const char* const GeracaoDespesa::ARQ_DEP_NAO = "DEP_NAO_CSV_SIOPE.XML";
// Written into the NOME_GRUPO column of each not-imported record by linhasDespesa.
const char* const GeracaoDespesa::NOME_GRUPO = "DESPESAS PRÓPRIAS CUSTEADAS COM IMPOSTOS E TRANSFERÊNCIA";

namespace {

// Asked only when the saved not-imported file holds at least one record once the text lines are
// written. Carriage returns separate its lines.
const char* const kPerguntaDespesa =
    "Existem Despesas Que Não Serão Importadas Automáticamente!\rEssas Despesas Terão Que Ser Cadastradas "
    "Manualmente!\r\rDeseja Visualizar o Relatório Com Essas Despesas e Seus Respectivos Valores?";

// Layout of the import file. VALOR1 to VALOR4 take the current-year columns named in kParesAtual,
// and VALOR5 takes the next-year value. TIPO holds "FO" or "FM" for FUNDEB rows.
std::vector<Field> camposImportacao() {
    return {Field::text("PREFIXO", 2),  Field::text("EMPRESA", 3),    Field::text("PLANILHA", 6),
            Field::text("SUBFUNCAO", 3), Field::text("CODIGO", 20),  Field::text("DESCRICAO", 80),
            Field::text("TIPO", 2),     Field::float64("VALOR1"),    Field::float64("VALOR2"),
            Field::float64("VALOR3"),   Field::float64("VALOR4"),    Field::float64("VALOR5")};
}

// Layout of the not-imported file. It has no TIPO, and it adds GRUPO and NOME_GRUPO, which
// linhasDespesa fills from the row's sub-function and NOME_GRUPO.
std::vector<Field> camposNaoImportados() {
    return {Field::text("PREFIXO", 2),    Field::text("EMPRESA", 3),    Field::text("PLANILHA", 6),
            Field::text("SUBFUNCAO", 3),  Field::text("CODIGO", 20),    Field::text("DESCRICAO", 80),
            Field::text("GRUPO", 3),      Field::text("NOME_GRUPO", 80), Field::float64("VALOR1"),
            Field::float64("VALOR2"),     Field::float64("VALOR3"),     Field::float64("VALOR4"),
            Field::float64("VALOR5")};
}

// A file that does not exist is not an error. If the existence check itself fails, it also returns
// without throwing. A failed removal throws FileError, with the system message when one is set.
void apaga(const std::string& arquivo) {
    std::error_code ec;
    const auto p = config::caminhoFs(arquivo);
    if (!std::filesystem::exists(p, ec)) return;
    if (!std::filesystem::remove(p, ec) || ec)
        throw FileError("Não foi possível apagar o arquivo " + arquivo + (ec ? ": " + ec.message() : std::string()));
}

// A value as a map key that tells null from empty text, as an exact locate does.
void chave(std::string& k, const Value& v) {
    // Each value adds a tag, its text and a NUL terminator. Null gives "\x01\0", empty text gives
    // "\x02\0" and "ab" gives "\x02ab\0". Keys of several values therefore stay apart, as long as
    // no text holds a NUL byte.
    if (v.isNull()) {
        k += '\x01';
    } else {
        k += '\x02';
        k += v.asText();
    }
    k += '\0';
}

// The first row of one worksheet per key, as a locate in view order would find it,
// without scanning the rows for every result row.
class IndiceLinhas {
public:
    // Walks the worksheet's rows in view order and keys each row by the chosen columns. Positions
    // are view indices, not record indices.
    IndiceLinhas(const Dataset& csv, const std::string& planilha, std::vector<int> campos)
        : campos_(std::move(campos)) {
        const int cPlanilha = csv.field("PLANILHA");
        const Value alvo(planilha);
        for (std::size_t i = 0; i < csv.recordCount(); ++i) {
            const auto& valores = csv.records()[csv.viewRecord(i)].values;
            // Only rows of this worksheet are indexed. Other worksheets' rows with the same code
            // are never matched.
            if (valores[static_cast<std::size_t>(cPlanilha)] != alvo) continue;
            std::string k;
            for (int c : campos_) chave(k, valores[static_cast<std::size_t>(c)]);
            // emplace keeps an existing entry, so for a repeated key the earliest row in view
            // order wins, as a locate would.
            posicoes_.emplace(std::move(k), i);
        }
    }
    // The values must come in the same count and order as the columns given to the constructor, or
    // the keys never match.
    std::optional<std::size_t> busca(const std::vector<const Value*>& valores) const {
        const auto it = posicoes_.find(chaveDe(valores));
        if (it == posicoes_.end()) return std::nullopt;
        return it->second;
    }
    // Records a row just appended, so later result rows with the same key join it instead of
    // adding another. An existing entry is left as it is.
    void anota(const std::vector<const Value*>& valores, std::size_t posicao) {
        posicoes_.emplace(chaveDe(valores), posicao);
    }

private:
    static std::string chaveDe(const std::vector<const Value*>& valores) {
        std::string k;
        for (const Value* v : valores) chave(k, *v);
        return k;
    }
    std::vector<int> campos_;
    std::unordered_map<std::string, std::size_t> posicoes_;
};

// What a load of the saved file gives back: r8 values as their 16-digit text reads.
Dataset comoCarregado(const Dataset& ds) {
    Dataset r(ds.fields(), ds.name());
    std::vector<std::size_t> reais;
    for (std::size_t f = 0; f < ds.fields().size(); ++f)
        if (ds.fields()[f].type == FieldType::Float64) reais.push_back(f);
    r.reserveRecords(ds.records().size());
    for (const Record& rec : ds.records()) {
        Record c{rec.values, rec.state};
        for (std::size_t f : reais) {
            Value& v = c.values[f];
            if (v.isNull()) continue;
            const std::string texto = datapacket::formatR8(v.real());
            double d = 0;
            std::from_chars(texto.data(), texto.data() + texto.size(), d);
            v = Value(d);
        }
        r.appendRecord(std::move(c));
    }
    // The change log is turned on and the cursor rewound, so later edits are tracked as they would
    // be after a real load.
    r.setLog(ds.log());
    r.setChangeLog(true);
    r.first();
    return r;
}

}  // namespace

// Each run's import file lives in the run's data folder.
GeracaoDespesa::GeracaoDespesa(GeracaoAnual& run, ModoArquivo modo)
    : run_(run), modo_(modo), arquivo_(juntaCaminho(run.pastaDados(), ARQ_DESPESA)) {
    csv_.setName("cdsGERAR_CSV");
}

// The order is required. passos loads the file CRIA_XML_DESPESA creates, and linhasDespesa reads
// what passos saved.
void GeracaoDespesa::executa() {
    CRIA_XML_DESPESA();
    passos();
    linhasDespesa();
}

// Both files are deleted and rewritten empty with their layouts. The import file is then loaded
// into csv_ and marked loaded, so the first carrega in a non-reloading mode reuses it.
void GeracaoDespesa::CRIA_XML_DESPESA() {
    apaga(arquivo_);
    datapacket::save(Dataset(camposImportacao(), "cdsGERAR_CSV"), arquivo_);
    const std::string naoImportados = juntaCaminho(run_.pastaDados(), ARQ_DEP_NAO);
    apaga(naoImportados);
    datapacket::save(Dataset(camposNaoImportados(), "cdsDEP_NAO_RELACIONADA"), naoImportados);
    // csv_ is reset before the load, so no fields or records of a previous run remain.
    csv_ = Dataset();
    csv_.setName("cdsGERAR_CSV");
    datapacket::loadInto(csv_, arquivo_);
    carregado_ = true;
}

// In Recarrega mode every call reloads the file last written by salva. Otherwise the in-memory
// dataset is kept and only rewound.
Dataset& GeracaoDespesa::carrega() {
    if (modo_ == ModoArquivo::Recarrega || !carregado_) {
        csv_ = Dataset();
        csv_.setName("cdsGERAR_CSV");
        datapacket::loadInto(csv_, arquivo_);
        carregado_ = true;
    } else {
        csv_.first();
    }
    return csv_;
}

// The file is written on every call. In Memoria mode csv_ is replaced by its reloaded form, so
// both modes carry the same values into the next merge. aoSalvar runs only when set.
void GeracaoDespesa::salva() {
    datapacket::save(csv_, arquivo_);
    if (modo_ == ModoArquivo::Memoria) csv_ = comoCarregado(csv_);
    if (aoSalvar) aoSalvar();
}

// The configured year goes into the statements, so it must be one to four digits. For example
// "2024" gives 2024, while "20a4" or an empty value throws ConversionError. At most 9999 always
// fits an int.
int GeracaoDespesa::anoConfig() const {
    const std::string ano = semBrancos(config::LeKavi(run_.dm().ambiente(), "Ano"));
    // The year goes into the statements: digits only.
    if (ano.empty() || ano.size() > 4 || ano.find_first_not_of("0123456789") != std::string::npos)
        throw ConversionError("'" + ano + "' is not a valid integer value");
    return std::stoi(ano);
}

// Cached per database and statement text. The current and next databases get separate entries for
// the same text. try_emplace inserts an empty placeholder first, and a failed query erases it, so
// a later call retries instead of returning an empty list.
std::string GeracaoDespesa::ListaEntreAspas(const std::string& sql, bool seguinte) {
    auto [it, nova] = listas_.try_emplace({seguinte, sql});
    if (!nova) return it->second;
    try {
        Dataset r = seguinte ? run_.dm().qrAux_Seg(sql) : run_.dm().qrAux_Atu(sql);
        std::vector<std::string> valores;
        // The first column of each row, as text, in the result's order.
        for (bool ha = r.first(); ha; ha = r.next()) valores.push_back(r.get(0).asText());
        it->second = listaEntreAspas(valores);
    } catch (...) {
        listas_.erase(it);
        throw;
    }
    return it->second;
}

// Read from the next-year database. With no row, the empty value yields the default group
// condition.
std::string GeracaoDespesa::condicaoGruposSeguinte() {
    Dataset r = run_.dm().qrAux_Seg(SQL_SIOPE_VINCULO);
    return condicaoGrupos(r.first() ? r.get("SIOPE_VINCULO").asText() : std::string());
}

// Orders the result, indexes the worksheet's existing rows, and for each result row finds the
// matching row or none. It hands that to mescla with the column pairs and a lambda that fills a
// new row's identifying columns. The file is saved once, after the whole result.
void GeracaoDespesa::mesclaResultado(Dataset& r, const std::string& planilha,
                                     const std::vector<std::pair<const char*, const char*>>& paresNomes,
                                     const Identificacao& id, bool porTipo) {
    Dataset& csv = carrega();
    const int cCodigo = csv.field("CODIGO"), cTipo = csv.field("TIPO");
    const int rCodigo = r.field("CODIGO"), rNome = r.field("NOME");
    const int rSubfuncao = r.field("SUBFUNCAO");
    // Rows of one sub-function and code (several records, names or types) come in an
    // order the statement leaves open; the first one makes the row the others join.
    desempataOrdem(r, {rSubfuncao, rCodigo});
    // TIPO is looked up only when it is written or keyed. When it is -1, no branch reads it.
    const int rTipo = id.comTipo || porTipo ? r.field("TIPO") : -1;
    std::vector<Par> pares;
    // Each pair maps an import column to a result column, both resolved by name once.
    for (const auto& [campo, coluna] : paresNomes) pares.push_back({csv.field(campo), r.field(coluna)});

    // FUNDEB rows are keyed by code and type, so FO and FM of one code stay separate rows. Other
    // worksheets key by code alone.
    IndiceLinhas indice(csv, planilha, porTipo ? std::vector<int>{cCodigo, cTipo} : std::vector<int>{cCodigo});
    for (bool ha = r.first(); ha; ha = r.next()) {
        const Value& codigo = r.get(rCodigo);
        // FUNDEB FM rows whose code begins with "333" are never merged. The panel still repaints
        // for them.
        if (porTipo && r.get(rTipo).asText() == "FM" && codigo.asText().compare(0, 3, "333") == 0) {
            run_.painel().repinta();
            continue;
        }
        std::vector<const Value*> k{&codigo};
        if (porTipo) k.push_back(&r.get(rTipo));
        const auto linha = indice.busca(k);
        mescla(csv, linha, r, pares, [&](Dataset& d) {
            d.set("PREFIXO", id.prefixo);
            d.set("EMPRESA", "1");
            d.set("PLANILHA", planilha);
            // Own-resources and FUNDEB calls give the sub-function. Linked-resource and
            // education-salary calls pass none, so each row takes it from the result.
            d.set("SUBFUNCAO", id.subfuncao ? Value(*id.subfuncao) : r.get(rSubfuncao));
            d.set(cCodigo, codigo);
            d.set("DESCRICAO", r.get(rNome));
            if (id.comTipo) d.set(cTipo, r.get(rTipo));
        });
        // A new row's position is taken from where mescla leaves the cursor, so a second result
        // row with the same key joins it.
        if (!linha) indice.anota(k, csv.position());
        run_.painel().repinta();
    }
    salva();
}

namespace {
// The current-year pass fills VALOR1 to VALOR4 and the next-year pass fills VALOR5. Both passes of
// one worksheet meet on the same row through the code key.
const std::vector<std::pair<const char*, const char*>> kParesAtual{
    {"VALOR1", "DOT_ATUAL"}, {"VALOR2", "EMPENHADO"}, {"VALOR3", "LIQUIDADO"}, {"VALOR4", "PAGO"}};
const std::vector<std::pair<const char*, const char*>> kParesSeguinte{{"VALOR5", "VALOR"}};
}  // namespace

// Builds the statement texts without running them. passos hands them all to antecipa, and the
// filler later rebuilds identical texts. The revenue lists come from the cache the second time.
// Alias 'D' serves the current database and 'O' the next.
GeracaoDespesa::Consultas GeracaoDespesa::consultasDespesa(std::optional<std::int64_t> EMPRESA, const std::string& TIPO,
                                                          const std::string& FUNCAO, const std::string& SUBFUNCAO,
                                                          const std::string& FILTRO_365) {
    const int ano = anoConfig();
    const std::string empresaAtu = condicaoEmpresa(EMPRESA, 'D'), empresaSeg = condicaoEmpresa(EMPRESA, 'O');
    const std::string marca = condicaoMarca(FILTRO_365);
    const std::string listaA = ListaEntreAspas(SQL_RECEITA_VINCULADA, false);
    const std::string listaS = ListaEntreAspas(SQL_RECEITA_VINCULADA, true);
    Consultas c;
    c.atual.push_back(sqlDespesaAtual(ano, TIPO, FUNCAO, SUBFUNCAO, empresaAtu, marca, listaA));
    // Both FUNDEB completion statements are listed only so they can be anticipated.
    // PREENCHE_DESPESA runs the first statement, and VERIFICA_FUNDEB builds the same FO and FM
    // texts from the same company and mark conditions.
    if (TIPO == TIPOS_FUNDEB) {
        c.atual.push_back(sqlFundeb(ano, "FO", FUNCAO, SUBFUNCAO, empresaAtu, marca));
        c.atual.push_back(sqlFundeb(ano, "FM", FUNCAO, SUBFUNCAO, empresaAtu, marca));
    }
    c.seguinte.push_back(sqlDespesaSeguinte(TIPO, FUNCAO, SUBFUNCAO, listaS, empresaSeg, marca));
    return c;
}

// Merges the current-year result, keyed by type for FUNDEB. It then completes FUNDEB and saves,
// and finally merges the next-year result. An empty result skips marcaGerado and the merge.
void GeracaoDespesa::PREENCHE_DESPESA(const std::string& PREFIXO, const std::string& PLANILHA,
                                      std::optional<std::int64_t> EMPRESA, const std::string& TIPO,
                                      const std::string& FUNCAO, const std::string& SUBFUNCAO,
                                      const std::string& FILTRO_365) {
    const Consultas c = consultasDespesa(EMPRESA, TIPO, FUNCAO, SUBFUNCAO, FILTRO_365);
    const bool fundeb = TIPO == TIPOS_FUNDEB;

    Dataset atual = run_.dm().qrAux_Atu(c.atual.front());
    if (!atual.isEmpty()) {
        run_.marcaGerado();
        run_.painel().repinta();
        // comTipo is true, so the TIPO column is written even for own-resources rows, which are
        // keyed by code alone.
        mesclaResultado(atual, PLANILHA, kParesAtual, {PREFIXO, PLANILHA, SUBFUNCAO, true}, fundeb);
    }
    if (fundeb) {
        VERIFICA_FUNDEB(FUNCAO, SUBFUNCAO, condicaoEmpresa(EMPRESA, 'D'), condicaoMarca(FILTRO_365), PLANILHA, PREFIXO);
        // This save is needed because VERIFICA_FUNDEB inserts into csv_ without saving.
        salva();
    }
    Dataset seguinte = run_.dm().qrAux_Seg(c.seguinte.front());
    if (seguinte.isEmpty()) return;
    run_.marcaGerado();
    run_.painel().repinta();
    mesclaResultado(seguinte, PLANILHA, kParesSeguinte, {PREFIXO, PLANILHA, SUBFUNCAO, false}, false);
}

// Each FO code missing from the FM result gets an FM row with zero VALOR1 to VALOR4, except codes
// beginning with "332" or "333". Codes are compared through chave, so null and empty codes stay
// distinct.
void GeracaoDespesa::VERIFICA_FUNDEB(const std::string& FUNCAO, const std::string& SUBFUNCAO,
                                     const std::string& FILTRO_EMPRESA, const std::string& FILTRO_365_SQL,
                                     const std::string& PLANILHA, const std::string& PREFIXO) {
    const int ano = anoConfig();
    Dataset fo = run_.dm().qrAux_Atu(sqlFundeb(ano, "FO", FUNCAO, SUBFUNCAO, FILTRO_EMPRESA, FILTRO_365_SQL));
    const Dataset fm = run_.dm().qrAux_Atu(sqlFundeb(ano, "FM", FUNCAO, SUBFUNCAO, FILTRO_EMPRESA, FILTRO_365_SQL));
    std::unordered_set<std::string> codigosFm;
    const int mCodigo = fm.field("CODIGO");
    for (std::size_t i = 0; i < fm.recordCount(); ++i) {
        std::string k;
        chave(k, fm.records()[fm.viewRecord(i)].values[static_cast<std::size_t>(mCodigo)]);
        codigosFm.insert(std::move(k));
    }
    const int oCodigo = fo.field("CODIGO"), oNome = fo.field("NOME");
    desempataOrdem(fo, {fo.field("SUBFUNCAO"), oCodigo});
    for (bool ha = fo.first(); ha; ha = fo.next()) {
        const Value& codigo = fo.get(oCodigo);
        // A code shorter than three characters gives a shorter prefix, which matches neither
        // exclusion.
        const std::string prefixo = codigo.asText().substr(0, 3);
        if (prefixo == "333" || prefixo == "332") continue;
        std::string k;
        chave(k, codigo);
        if (codigosFm.count(k)) continue;
        // Into the dataset as it stands: the caller saves it.
        csv_.insert();
        csv_.set("CODIGO", codigo);
        csv_.set("TIPO", "FM");
        csv_.set("PREFIXO", PREFIXO);
        csv_.set("PLANILHA", PLANILHA);
        csv_.set("EMPRESA", "1");
        csv_.set("SUBFUNCAO", SUBFUNCAO);
        csv_.set("DESCRICAO", fo.get(oNome));
        // VALOR5 is not set here. The next-year merge can still fill it.
        for (const char* v : {"VALOR1", "VALOR2", "VALOR3", "VALOR4"}) csv_.set(v, 0.0);
        csv_.post();
    }
}

// The exclusion text stays empty when no second-pass statement is given. Otherwise each database's
// list is turned into a NOT IN condition on group plus code.
GeracaoDespesa::Consultas GeracaoDespesa::consultasVinculada(std::optional<std::int64_t> EMPRESA,
                                                            const std::string& SQL_VINCULOS, const std::string& SUBFUNCAO,
                                                            const std::string& SQL_OUTROS, const std::string& FILTRO_365) {
    const int ano = anoConfig();
    const std::string empresaAtu = condicaoEmpresa(EMPRESA, 'D'), empresaSeg = condicaoEmpresa(EMPRESA, 'O');
    const std::string marca = condicaoMarca(FILTRO_365);
    std::string exclusaoAtu, exclusaoSeg;
    if (!SQL_OUTROS.empty()) {
        exclusaoAtu = exclusaoVinculada(ListaEntreAspas(SQL_OUTROS, false));
        exclusaoSeg = exclusaoVinculada(ListaEntreAspas(SQL_OUTROS, true));
    }
    Consultas c;
    c.atual.push_back(
        sqlVinculadaAtual(ano, SUBFUNCAO, ListaEntreAspas(SQL_VINCULOS, false), exclusaoAtu, empresaAtu, marca));
    c.seguinte.push_back(
        sqlVinculadaSeguinte(SUBFUNCAO, ListaEntreAspas(SQL_VINCULOS, true), exclusaoSeg, empresaSeg, marca));
    return c;
}

// No sub-function and no type go into the identification. Rows take their sub-function from the
// result and are keyed by code alone.
void GeracaoDespesa::PREENCHE_DESPESA_VICULADA(const std::string& PREFIXO, const std::string& PLANILHA,
                                               std::optional<std::int64_t> EMPRESA, const std::string& SQL_VINCULOS,
                                               const std::string& SUBFUNCAO, const std::string& SQL_OUTROS,
                                               const std::string& FILTRO_365) {
    const Consultas c = consultasVinculada(EMPRESA, SQL_VINCULOS, SUBFUNCAO, SQL_OUTROS, FILTRO_365);
    const Identificacao id{PREFIXO, PLANILHA, std::nullopt, false};
    Dataset atual = run_.dm().qrAux_Atu(c.atual.front());
    if (!atual.isEmpty()) {
        run_.marcaGerado();
        run_.painel().repinta();
        mesclaResultado(atual, PLANILHA, kParesAtual, id, false);
    }
    Dataset seguinte = run_.dm().qrAux_Seg(c.seguinte.front());
    if (seguinte.isEmpty()) return;
    run_.marcaGerado();
    run_.painel().repinta();
    mesclaResultado(seguinte, PLANILHA, kParesSeguinte, id, false);
}

GeracaoDespesa::Consultas GeracaoDespesa::consultasSalario(std::optional<std::int64_t> EMPRESA,
                                                          const std::string& VINCULOS, const std::string& SUBFUNCAO,
                                                          const std::string& FILTRO_365) {
    const int ano = anoConfig();
    const std::string empresaAtu = condicaoEmpresa(EMPRESA, 'D'), empresaSeg = condicaoEmpresa(EMPRESA, 'O');
    const std::string marca = condicaoMarca(FILTRO_365);
    Consultas c;
    c.atual.push_back(sqlSalarioAtual(ano, SUBFUNCAO, empresaAtu, marca, ListaEntreAspas(VINCULOS, false)));
    c.seguinte.push_back(sqlSalarioSeguinte(ListaEntreAspas(VINCULOS, true), empresaSeg, SUBFUNCAO, marca));
    return c;
}

// Same flow as the linked-resource filler. Every call from passos uses worksheet PLANILHA_SALARIO.
void GeracaoDespesa::PREENCHE_DESPESA_QSE_OP(const std::string& PREFIXO, const std::string& PLANILHA,
                                             std::optional<std::int64_t> EMPRESA, const std::string& VINCULOS,
                                             const std::string& SUBFUNCAO, const std::string& FILTRO_365) {
    const Consultas c = consultasSalario(EMPRESA, VINCULOS, SUBFUNCAO, FILTRO_365);
    const Identificacao id{PREFIXO, PLANILHA, std::nullopt, false};
    Dataset atual = run_.dm().qrAux_Atu(c.atual.front());
    if (!atual.isEmpty()) {
        run_.marcaGerado();
        run_.painel().repinta();
        mesclaResultado(atual, PLANILHA, kParesAtual, id, false);
    }
    Dataset seguinte = run_.dm().qrAux_Seg(c.seguinte.front());
    if (seguinte.isEmpty()) return;
    run_.marcaGerado();
    run_.painel().repinta();
    mesclaResultado(seguinte, PLANILHA, kParesSeguinte, id, false);
}

// Current-year statements go to the current connection and next-year statements to the next.
void GeracaoDespesa::antecipa(const Consultas& c) {
    run_.dm().conexao().antecipa(c.atual);
    run_.dm().conexaoSeg().antecipa(c.seguinte);
}

// Runs four steps. Each one builds every statement of its table, anticipates them, then runs the
// fillers in table order and advances the progress once per call. Function "12" is passed to every
// own-resources and FUNDEB call.
void GeracaoDespesa::passos() {
    const std::string y = std::to_string(run_.ano()), y1 = std::to_string(run_.ano() + 1);
    const auto empresa = run_.empresa();
    auto termina = [this](const std::string& titulo) {
        run_.terminaPasso(titulo, static_cast<long>(csv_.recordCount()));
        run_.ui().processaEventos();
    };

    const std::string proprias = "Desp. Próprias Custeadas C/ Impostos e Transf. - Exercício " + y;
    run_.iniciaPasso(proprias, 22);
    Consultas previstas;
    for (const ChamadaPropria& c : CHAMADAS_PROPRIAS)
        previstas.junta(consultasDespesa(empresa, c.tipo, "12", c.subfuncao, c.filtro365));
    antecipa(previstas);
    for (const ChamadaPropria& c : CHAMADAS_PROPRIAS) {
        PREENCHE_DESPESA("V", c.planilha, empresa, c.tipo, "12", c.subfuncao, c.filtro365);
        run_.avancaParte();
    }
    termina(proprias);

    const std::string fundeb = "FUNDEB - Exercício " + y + " / " + y1;
    run_.iniciaPasso(fundeb, 5);
    // Reset so each step anticipates only its own statements.
    previstas = {};
    for (const ChamadaFundeb& c : CHAMADAS_FUNDEB)
        previstas.junta(consultasDespesa(empresa, TIPOS_FUNDEB, "12", c.subfuncao, c.filtro365));
    antecipa(previstas);
    for (const ChamadaFundeb& c : CHAMADAS_FUNDEB) {
        PREENCHE_DESPESA("V", c.planilha, empresa, TIPOS_FUNDEB, "12", c.subfuncao, c.filtro365);
        run_.avancaParte();
    }
    termina(fundeb);

    const std::string vinculadas = "Despesas Custeadas C/ Recurso Vinculado - Exercício " + y + " / " + y1;
    run_.iniciaPasso(vinculadas, 12);
    // The group condition is read once for the step. The same text is passed when building and
    // when filling, so the list cache keys match.
    const std::string inclusao = sqlInclusao(condicaoGruposSeguinte());
    previstas = {};
    for (const ChamadaVinculada& c : CHAMADAS_VINCULADAS)
        previstas.junta(consultasVinculada(empresa, c.segundaPassagem ? SQL_OUTRAS_RECEITAS : inclusao, c.subfuncao,
                                       c.segundaPassagem ? SQL_EXCLUSAO_SEGUNDA : "", c.filtro365));
    antecipa(previstas);
    for (const ChamadaVinculada& c : CHAMADAS_VINCULADAS) {
        PREENCHE_DESPESA_VICULADA("V", c.planilha, empresa, c.segundaPassagem ? SQL_OUTRAS_RECEITAS : inclusao,
                                  c.subfuncao, c.segundaPassagem ? SQL_EXCLUSAO_SEGUNDA : "", c.filtro365);
        run_.avancaParte();
    }
    termina(vinculadas);

    const std::string salario = "Salário Educação - Exercício " + y + " / " + y1;
    run_.iniciaPasso(salario, 1);
    previstas = {};
    for (const ChamadaSalario& c : CHAMADAS_SALARIO)
        previstas.junta(consultasSalario(empresa, SQL_SALARIO_EDUCACAO, c.subfuncao, c.filtro365));
    antecipa(previstas);
    for (const ChamadaSalario& c : CHAMADAS_SALARIO) {
        PREENCHE_DESPESA_QSE_OP("V", PLANILHA_SALARIO, empresa, SQL_SALARIO_EDUCACAO, c.subfuncao, c.filtro365);
        run_.avancaParte();
    }
    termina(salario);
}

// Reloads the saved import file in worksheet, sub-function, code and type order, and writes one
// text line per row. Rows whose code has no expense account in the template also go to the
// not-imported file, with values through emCentavos.
void GeracaoDespesa::linhasDespesa() {
    const std::string titulo = "Gerando o Arquivo CVS da Despesa";
    run_.iniciaPasso(titulo, 0);

    Dataset csv;
    csv.setName("cdsGERAR_CSV");
    datapacket::loadInto(csv, arquivo_);
    csv.setOrder({"PLANILHA", "SUBFUNCAO", "CODIGO", "TIPO"});
    const std::string arqNao = juntaCaminho(run_.pastaDados(), ARQ_DEP_NAO);
    Dataset nao;
    nao.setName("cdsDEP_NAO_RELACIONADA");
    datapacket::loadInto(nao, arqNao);

    long escritas = 0;
    const std::size_t linhas = csv.recordCount();
    // With no rows, nothing is written, but the not-imported file is still saved and the step ends
    // with zero lines.
    if (linhas == 0) {
        run_.nadaEncontrado();
    } else {
        run_.maximoParte(static_cast<int>(linhas));
        run_.painel().repinta();
        const TemplateIndex modelo(run_.QrAux1());
        static const char* const copiados[] = {"PREFIXO", "EMPRESA", "PLANILHA", "SUBFUNCAO", "CODIGO", "DESCRICAO"};
        int cValor[5];
        for (int k = 0; k < 5; ++k) cValor[k] = csv.field("VALOR" + std::to_string(k + 1));
        auto texto = [&csv](const char* campo) { return csv.get(campo).asText(); };
        for (bool ha = csv.first(); ha; ha = csv.next()) {
            const std::string codigo = texto("CODIGO");
            if (!modelo.hasExpenseAccount(codigo)) {
                nao.insert();
                for (const char* campo : copiados) nao.set(campo, csv.get(campo));
                for (int k = 0; k < 5; ++k) nao.set("VALOR" + std::to_string(k + 1), emCentavos(csv.get(cValor[k])));
                nao.set("GRUPO", csv.get("SUBFUNCAO"));
                nao.set("NOME_GRUPO", NOME_GRUPO);
                nao.post();
            }
            // TIPO and SUBFUNCAO are not part of the text line. The five values follow in VALOR1
            // to VALOR5 order.
            CamposLinha campos{texto("PREFIXO"), texto("EMPRESA"), texto("PLANILHA"), codigo, texto("DESCRICAO"), {}};
            for (int c : cValor) campos.valores.push_back(csv.get(c).asDouble());
            run_.escreveLinha(linhaTexto(campos, run_.regional()));
            ++escritas;
            run_.avancaParte();
        }
    }
    // The file is saved even when no record was added.
    datapacket::save(nao, arqNao);
    run_.terminaPasso(titulo, escritas);
    run_.ui().processaEventos();

    // The file is read back, so the report shows what was saved. The question is skipped when it
    // holds no record.
    Dataset log;
    log.setName("cdsDespLog");
    datapacket::loadInto(log, arqNao);
    log.setOrder({"PLANILHA", "SUBFUNCAO", "CODIGO"});
    if (log.isEmpty()) return;
    run_.perguntaRelatorio(kPerguntaDespesa, [this, &log] {
        return RelatorioNaoImportado::despesa(log, run_.ano(), run_.painel().nomeEmpresa());
    });
}

}  // namespace kavi::generation::despesa
