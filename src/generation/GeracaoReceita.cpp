// The revenue section of a run: the import file, the not-imported file and the text lines.
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_map>

#include "config/Arquivo.h"
#include "core/Errors.h"
#include "datapacket/DataPacket.h"
#include "generation/Dinheiro.h"
#include "generation/GeracaoAnual.h"
#include "generation/GrupoReceita.h"
#include "generation/ParametrosSiope.h"

namespace kavi::generation {

// Both names are joined to pastaDados_. CRIA_XML_RECEITA creates the import file empty, each
// balanceteReceita call merges ledger rows into it, and linhasReceita reads it back. The
// not-imported file is created empty and filled only by linhasReceita.
const char* const GeracaoAnual::ARQ_RECEITA = "IMPORTAR_RECEITA_SIOPE.XML";
const char* const GeracaoAnual::ARQ_REC_NAO = "REC_NAO_CSV_SIOPE.XML";

namespace {

// The "\r" characters break the lines of the question. perguntaRelatorio shows it only when the
// not-imported file ends up with rows.
const char* const kPerguntaReceita =
    "Existem Receitas Que Não Serão Importadas Automáticamente!\rEssas Receitas Terão Que Ser Cadastradas "
    "Manualmente!\r\rDeseja Visualizar o Relatório Com Essas Receitas e Seus Respectivos Valores?";

// Columns of the import file. The code here fills only VALOR1 to VALOR3; VALOR4 and VALOR5 stay as
// the dataset leaves them.
std::vector<Field> camposImportacao() {
    return {Field::text("PREFIXO", 2),    Field::text("EMPRESA", 3),  Field::text("PLANILHA", 6),
            Field::text("CODIGO", 20),    Field::text("DESCRICAO", 80), Field::float64("VALOR1"),
            Field::float64("VALOR2"),     Field::float64("VALOR3"),   Field::float64("VALOR4"),
            Field::float64("VALOR5")};
}

// Each not-imported row copies the import row's text columns and three values, plus the group pair
// that grupoReceita derives from the code.
std::vector<Field> camposNaoImportados() {
    return {Field::text("PREFIXO", 2),   Field::text("EMPRESA", 3),    Field::text("PLANILHA", 6),
            Field::text("CODIGO", 20),   Field::text("DESCRICAO", 80), Field::text("GRUPO", 3),
            Field::text("NOME_GRUPO", 80), Field::float64("VALOR1"),   Field::float64("VALOR2"),
            Field::float64("VALOR3")};
}

// A file that does not exist is not an error. If its existence cannot be checked, exists reports
// false and nothing is removed. A failed removal throws FileError, with the system message when
// there is one.
void apaga(const std::string& arquivo) {
    std::error_code ec;
    const auto p = config::caminhoFs(arquivo);
    if (!std::filesystem::exists(p, ec)) return;
    if (!std::filesystem::remove(p, ec) || ec)
        throw FileError("Não foi possível apagar o arquivo " + arquivo + (ec ? ": " + ec.message() : std::string()));
}

// Finds an import row by CODIGO as the dataset's exact locate would (the first current
// row in view order), without scanning the rows for every ledger row.
class IndiceCodigo {
public:
    // Indexes each row in view order, so position i is the one that moveTo(i) reaches.
    IndiceCodigo(const Dataset& ds, int campo) {
        for (std::size_t i = 0; i < ds.recordCount(); ++i)
            anota(ds.records()[ds.viewRecord(i)].values[static_cast<std::size_t>(campo)], i);
    }
    // The view position, or -1.
    long busca(const Value& v) const {
        // A null key has no map entry; it is answered by the first row whose code is null.
        if (v.isNull()) return nulo_;
        const auto it = posicoes_.find(v.asText());
        return it == posicoes_.end() ? -1 : static_cast<long>(it->second);
    }
    // emplace never overwrites an existing key, and nulo_ is set only once. A later row with a
    // repeated code therefore leaves the first position in place, as a first-match locate would.
    void anota(const Value& v, std::size_t posicao) {
        if (v.isNull()) {
            if (nulo_ < 0) nulo_ = static_cast<long>(posicao);
        } else {
            posicoes_.emplace(v.asText(), posicao);
        }
    }

private:
    // Code text mapped to the view position of its first row.
    std::unordered_map<std::string, std::size_t> posicoes_;
    // View position of the first row with a null code, or -1 when there is none.
    long nulo_ = -1;
};

}  // namespace

// For example, a code whose second character is '2' gives {"2", "RECEITA DE CAPITAL"}. A code
// shorter than two characters falls to the default and gets two null values.
std::pair<Value, Value> grupoReceita(const std::string& codigo) {
    const char c = codigo.size() > 1 ? codigo[1] : '\0';
    switch (c) {
        case '1': return {"1", "RECEITAS CORRENTES"};
        case '2': return {"2", "RECEITA DE CAPITAL"};
        case '7': return {"7", "RECEITAS CORRENTES INTRA-ORÇAMENTÁRIAS"};
        case '9': return {"9", "DEDUÇÕES DA RECEITA CORRENTE"};
        default: return {Value(), Value()};
    }
}

// The order is required. The files are recreated empty first; then the current-year and next-year
// ledgers merge into the same import file; only then are the text lines and the not-imported rows
// produced from it.
void GeracaoAnual::secaoReceita() {
    CRIA_XML_RECEITA();
    balanceteReceita(false);
    balanceteReceita(true);
    linhasReceita();
}

// Deleting before saving an empty dataset keeps rows from a previous run out of this run's merge.
void GeracaoAnual::CRIA_XML_RECEITA() {
    const std::string importacao = juntaCaminho(pastaDados_, ARQ_RECEITA);
    apaga(importacao);
    datapacket::save(Dataset(camposImportacao(), "cdsGERAR_CSV"), importacao);
    const std::string naoImportados = juntaCaminho(pastaDados_, ARQ_REC_NAO);
    apaga(naoImportados);
    datapacket::save(Dataset(camposNaoImportados(), "cdsREC_NAO_RELACIONADA"), naoImportados);
}

void GeracaoAnual::balanceteReceita(bool seguinte) {
    const int ano = seguinte ? ano_ + 1 : ano_;
    const std::string titulo = "Balancete da Receita - Exercicio " + std::to_string(ano);
    iniciaPasso(titulo, 0);

    // The whole calendar year of the chosen exercise.
    const Date ini{ano, 1, 1}, fim{ano, 12, 31};
    Dataset razao = seguinte ? dm_.cdsRECEITAS_SEG(ini, fim) : dm_.cdsRECEITAS_ATU(ini, fim);
    // ORDER BY 2 leaves the entities of one code in any order, and the first one makes
    // the row the others are merged into.
    desempataOrdem(razao, {razao.field("CODRE")});
    // With an entity chosen, rows whose EMPRESA is null or differs are hidden. recordCount below
    // counts only the rows that remain visible.
    if (empresa_) {
        const int campo = razao.field("EMPRESA");
        const std::int64_t empresa = *empresa_;
        razao.setFilter([campo, empresa](const Dataset& ds, std::size_t rec) {
            const Value& v = ds.records()[rec].values[static_cast<std::size_t>(campo)];
            return !v.isNull() && v.asInt() == empresa;
        });
    }
    const std::size_t linhas = razao.recordCount();
    maximoParte(static_cast<int>(linhas));
    // With no rows, the step ends at 0 and the import file is left as it is. marcaGerado is
    // reached only when there are rows.
    if (linhas == 0) {
        nadaEncontrado();
        terminaPasso(titulo, 0);
        return;
    }
    marcaGerado();

    const std::string arquivo = juntaCaminho(pastaDados_, ARQ_RECEITA);
    Dataset csv;
    csv.setName("cdsGERAR_CSV");
    // Loads what CRIA_XML_RECEITA or the previous call saved. This is how the next-year call adds
    // its values to the rows of the current-year call.
    datapacket::loadInto(csv, arquivo);
    const int cCodigo = csv.field("CODIGO");
    IndiceCodigo indice(csv, cCodigo);

    const int rCodre = razao.field("CODRE"), rDescricao = razao.field("DESCRICAO");
    // The current-year call moves ORCADA_INICIAL_ANTERIOR into VALOR1 and REALIZADO_ANTERIOR into
    // VALOR2. The next-year call moves only ORCADA_INICIAL_ATUAL into VALOR3.
    const std::vector<std::pair<int, int>> valores =
        seguinte ? std::vector<std::pair<int, int>>{{razao.field("ORCADA_INICIAL_ATUAL"), csv.field("VALOR3")}}
                 : std::vector<std::pair<int, int>>{{razao.field("ORCADA_INICIAL_ANTERIOR"), csv.field("VALOR1")},
                                                    {razao.field("REALIZADO_ANTERIOR"), csv.field("VALOR2")}};
    for (bool ha = razao.first(); ha; ha = razao.next()) {
        const Value& codre = razao.get(rCodre);
        const long pos = indice.busca(codre);
        // For a code already in the file, each mapped value is combined with what the row holds
        // through somaEmCentavos. Ledger rows of several entities with the same CODRE therefore
        // end up in a single row.
        if (pos >= 0) {
            csv.moveTo(static_cast<std::size_t>(pos));
            csv.edit();
            for (const auto& [de, para] : valores) {
                csv.set(para, somaEmCentavos(csv.value(para), razao.get(de)));
            }
        } else {
            // A new row always gets PREFIXO "V", EMPRESA "1" and PLANILHA "1", whatever entity the
            // ledger row came from.
            csv.insert();
            csv.set("PREFIXO", "V");
            csv.set("EMPRESA", "1");
            csv.set("PLANILHA", "1");
            csv.set(cCodigo, codre);
            csv.set("DESCRICAO", razao.get(rDescricao));
            for (const auto& [de, para] : valores) csv.set(para, emCentavos(razao.get(de)));
        }
        csv.post();
        // Registers the new row's position only after post, so a later ledger row with the same
        // CODRE edits this row instead of inserting another.
        if (pos < 0) indice.anota(csv.get(cCodigo), csv.position());
        avancaParte();
    }
    // The file is saved once, after every ledger row has been merged.
    datapacket::save(csv, arquivo);
    terminaPasso(titulo, static_cast<long>(linhas));
}

void GeracaoAnual::linhasReceita() {
    const std::string titulo = "Gerando o Arquivo CVS da Receita";
    iniciaPasso(titulo, 0);

    Dataset csv;
    csv.setName("cdsGERAR_CSV");
    datapacket::loadInto(csv, juntaCaminho(pastaDados_, ARQ_RECEITA));
    // Sorting by CODIGO makes both the text lines and the not-imported rows come out in code
    // order.
    csv.setOrder({"CODIGO"});
    const std::string arqNao = juntaCaminho(pastaDados_, ARQ_REC_NAO);
    Dataset nao;
    nao.setName("cdsREC_NAO_RELACIONADA");
    datapacket::loadInto(nao, arqNao);

    long escritas = 0;
    const std::size_t linhas = csv.recordCount();
    if (linhas == 0) {
        nadaEncontrado();
    } else {
        maximoParte(static_cast<int>(linhas));
        const TemplateIndex modelo(qrAux1_);
        const int cPrefixo = csv.field("PREFIXO"), cEmpresa = csv.field("EMPRESA"), cPlanilha = csv.field("PLANILHA");
        const int cCodigo = csv.field("CODIGO"), cDescricao = csv.field("DESCRICAO");
        const int cValor[] = {csv.field("VALOR1"), csv.field("VALOR2"), csv.field("VALOR3")};
        auto textoDe = [&csv](int c) { return csv.get(c).asText(); };
        for (bool ha = csv.first(); ha; ha = csv.next()) {
            const std::string codigo = textoDe(cCodigo);
            // A code missing from the template goes to the not-imported file, but its text line is
            // still written below, like every other row.
            if (!modelo.hasRevenueCode(codigo)) {
                nao.insert();
                for (const char* campo : {"PREFIXO", "EMPRESA", "PLANILHA", "CODIGO", "DESCRICAO"}) {
                    const Value& v = csv.get(campo);
                    // Non-null values are stored as their text; null stays null.
                    nao.set(campo, v.isNull() ? Value() : Value(v.asText()));
                }
                for (int k = 0; k < 3; ++k)
                    nao.set("VALOR" + std::to_string(k + 1), emCentavos(Value(csv.get(cValor[k]).asDouble())));
                const auto [grupo, nome] = grupoReceita(codigo);
                nao.set("GRUPO", grupo);
                nao.set("NOME_GRUPO", nome);
                nao.post();
            }
            // The empty braces leave valores empty; the loop below appends VALOR1 to VALOR3 in
            // that order.
            CamposLinha campos{textoDe(cPrefixo), textoDe(cEmpresa), textoDe(cPlanilha), codigo, textoDe(cDescricao), {}};
            for (int c : cValor) campos.valores.push_back(csv.get(c).asDouble());
            escreveLinha(linhaTexto(campos, regional_));
            ++escritas;
            avancaParte();
        }
    }
    terminaPasso(titulo, escritas);

    // The not-imported file is saved even when it has no rows. It is then read back as cdsLog,
    // sorted by code, and the question is asked only when that copy has rows.
    datapacket::save(nao, arqNao);
    Dataset log;
    log.setName("cdsLog");
    datapacket::loadInto(log, arqNao);
    log.setOrder({"CODIGO"});
    if (log.isEmpty()) return;
    perguntaRelatorio(kPerguntaReceita, [this, &log] { return RelatorioNaoImportado::receita(log, ano_, painel_.nomeEmpresa()); });
}

}  // namespace kavi::generation
