/*
 * Reads the four generation files into exact per-key sums and rule violations, then shapes them
 * into summary tables and CSV texts. leArquivo loads one data packet, with the reader handing over
 * float amounts as their original text. It maps each current row to the sums of its key, adds
 * every VALORk from that text or from the value's own text, and then checks each current row's
 * amounts with regrasQuebradas. le runs this for the four files and orders them by name. csv,
 * criticas and tabelasResumo only read the result; the tables keep pointers into it, so the
 * ResumoGeracao must outlive them.
 */
#include "generation/ResumoGeracao.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "config/Arquivo.h"
#include "core/Cp1252.h"
#include "core/Errors.h"
#include "datapacket/DataPacket.h"
#include "generation/GeracaoAnual.h"
#include "generation/GrupoReceita.h"
#include "generation/ParametrosSiope.h"
#include "generation/expense/GeracaoDespesa.h"

namespace kavi::generation {

namespace {

std::string textoDe(const Value& v) {
    if (v.isNull()) return {};
    return v.isText() ? v.text() : v.asText();
}

// A key or name as one field of a line of the summary file.
std::string campoCsv(std::string utf8) {
    for (char& c : utf8)
        if (c == ';' || c == '\r' || c == '\n') c = ' ';
    // Separators and line breaks are blanked first so the field cannot split the line; the
    // conversion then gives Windows-1252 bytes.
    return cp1252::fromUtf8Lossy(utf8);
}

}  // namespace

void SomasResumo::soma(const SomasResumo& outra) {
    linhas += outra.linhas;
    // Both arrays have five entries, so k indexes outra as well.
    for (std::size_t k = 0; k < valores.size(); ++k) valores[k].soma(outra.valores[k]);
}

SomasResumo ArquivoResumo::total() const {
    SomasResumo t;
    for (const auto& [chave, somas] : linhas) t.soma(somas);
    return t;
}

ArquivoResumo ResumoGeracao::leArquivo(const std::string& caminho, const std::string& nome, bool despesa,
                                       bool importado) {
    ArquivoResumo a;
    a.nome = nome;
    a.despesa = despesa;
    a.importado = importado;
    std::error_code ec;
    // A path whose existence cannot be checked (ec set) counts as absent, like a missing file: the
    // result keeps presente false and has no sums.
    if (!std::filesystem::exists(config::caminhoFs(caminho), ec)) return a;
    // The amounts' texts, kept in one buffer as the reader hands them over.
    struct Numero {
        std::uint32_t registro;
        std::int32_t campo;
        std::uint32_t inicio, tamanho;
    };
    std::vector<Numero> numeros;
    std::string textos;
    // Room for them from the file's size (a generated row takes some 250 bytes for its five
    // amounts of about 11 characters): growing the buffers as they fill took a tenth of the
    // reading, in copies and fresh pages.
    if (const auto tamanho = std::filesystem::file_size(config::caminhoFs(caminho), ec); !ec) {
        // A 250-byte row with five amounts gives 250 / 48, about 5 entries, and 250 / 4, about 62
        // characters, against the some 55 it needs. A failed size query only skips the
        // reservation.
        numeros.reserve(static_cast<std::size_t>(tamanho / 48));
        textos.reserve(static_cast<std::size_t>(tamanho / 4));
    }
    const datapacket::NumberSink guarda = [&](std::size_t registro, int campo, std::string_view texto) {
        // Each text is recorded by offset and length, not as a view, because appending to textos
        // may move its buffer.
        numeros.push_back({static_cast<std::uint32_t>(registro), campo, static_cast<std::uint32_t>(textos.size()),
                           static_cast<std::uint32_t>(texto.size())});
        textos.append(texto);
    };
    Dataset ds;
    try {
        ds = datapacket::loadNumbersApart(caminho, guarda);
    } catch (const datapacket::FileNotFoundError&) {
        return a;  // removed between the look and the load
    }
    a.presente = true;

    // Indices of VALOR1..VALOR5, negative when the file lacks one; temValor keeps that for csv.
    std::array<int, 5> valor{};
    for (std::size_t k = 0; k < valor.size(); ++k) {
        valor[k] = ds.fieldIndex("VALOR" + std::to_string(k + 1));
        a.temValor[k] = valor[k] >= 0;
    }
    const int planilha = despesa ? ds.fieldIndex("PLANILHA") : -1;
    const int subfuncao = despesa ? ds.fieldIndex("SUBFUNCAO") : -1;
    // The not-imported list stores its group; the import file has the code it comes from.
    const int grupo = despesa || importado ? -1 : ds.fieldIndex("GRUPO");
    const int codigo = despesa ? -1 : ds.fieldIndex("CODIGO");

    // Text of a key field without copying it; a number is written into its holder.
    auto campo = [](const Record& r, int i, std::string& guarda) -> std::string_view {
        if (i < 0) return {};
        const Value& v = r.values[static_cast<std::size_t>(i)];
        if (v.isNull()) return {};
        if (v.isText()) return v.text();
        // A number is written into guarda and the view points there, so it holds only until that
        // holder is written again; this is why each key has its own holder, g1, g2 or g3.
        guarda = v.asText();
        return guarda;
    };
    // The group of a revenue code depends on its second character only.
    std::array<std::optional<std::string>, 257> grupoPorCaractere;
    // Codes shorter than two characters share slot 256, which is filled from the first such code
    // met. The returned reference stays valid because a filled slot is never reassigned.
    auto grupoDoCodigo = [&](std::string_view codigo) -> const std::string& {
        const std::size_t c = codigo.size() > 1 ? static_cast<unsigned char>(codigo[1]) : 256;
        auto& g = grupoPorCaractere[c];
        if (!g) g = textoDe(grupoReceita(std::string(codigo.substr(0, 2))).first);
        return *g;
    };

    ChaveResumo chave;
    SomasResumo* s = nullptr;
    std::string g1, g2, g3;
    std::vector<SomasResumo*> somasDe(ds.records().size(), nullptr);  // null: not a current row
    // Sums do not depend on order: the records as stored, the current ones only.
    for (std::size_t rec = 0; rec < ds.records().size(); ++rec) {
        const Record& r = ds.records()[rec];
        if (!rowstate::isCurrent(r.state)) continue;
        std::string_view kp, ks, kg;
        if (despesa) {
            kp = campo(r, planilha, g1);
            ks = campo(r, subfuncao, g2);
        } else if (grupo >= 0) {
            kg = campo(r, grupo, g3);
        } else {
            kg = grupoDoCodigo(campo(r, codigo, g3));
        }
        // Rows of one key usually come together: the map is searched when the key changes.
        if (!s || kp != chave.planilha || ks != chave.subfuncao || kg != chave.grupo) {
            chave = {std::string(kp), std::string(ks), std::string(kg)};
            s = &a.linhas[chave];
        }
        ++s->linhas;
        // Rows skipped above, being not current, keep null here and are left out of every later
        // loop.
        somasDe[rec] = s;
    }
    auto soma = [&](std::size_t rec, std::size_t k, std::string_view texto) {
        try {
            somasDe[rec]->valores[k].soma(texto);
        } catch (const ConversionError& e) {
            // A bad amount becomes a FileError naming the file, the 1-based record and the field.
            throw FileError(caminho + ": record " + std::to_string(rec + 1) + ", field 'VALOR" + std::to_string(k + 1) +
                            "': " + e.what());
        }
    };
    // Amounts stored as numbers: their text from the file.
    for (const Numero& n : numeros) {
        // Numbers of rows that are not current, and of fields other than VALOR1..VALOR5, are
        // passed over.
        if (!somasDe[n.registro]) continue;
        const auto k = std::find(valor.begin(), valor.end(), n.campo);
        if (k != valor.end())
            soma(n.registro, static_cast<std::size_t>(k - valor.begin()), std::string_view(textos).substr(n.inicio, n.tamanho));
    }
    // Amounts of other kinds (BCD keeps its decimal text, integers their digits).
    std::string gv;
    for (std::size_t k = 0; k < valor.size(); ++k) {
        // Float fields are skipped because their amounts were already summed from the reader's
        // texts above; counting them again would double them.
        if (valor[k] < 0 || ds.fields()[static_cast<std::size_t>(valor[k])].type == FieldType::Float64 ||
            ds.fields()[static_cast<std::size_t>(valor[k])].type == FieldType::Float32)
            continue;
        for (std::size_t rec = 0; rec < somasDe.size(); ++rec) {
            if (!somasDe[rec]) continue;
            const Value& v = ds.records()[rec].values[static_cast<std::size_t>(valor[k])];
            if (!v.isNull()) soma(rec, k, v.isText() ? std::string_view(v.text()) : std::string_view(gv = v.asText()));
        }
    }

    // The críticas: each current row's amounts as written. The reader hands the numbers
    // over row by row, so a row's own are found walking along.
    if (!std::is_sorted(numeros.begin(), numeros.end(),
                        [](const Numero& x, const Numero& y) { return x.registro < y.registro; }))
        std::stable_sort(numeros.begin(), numeros.end(),
                         [](const Numero& x, const Numero& y) { return x.registro < y.registro; });
    // Maps a field index to its k in VALOR1..VALOR5, or -1, so the walk below finds a number's
    // column in one step.
    std::vector<int> kDoCampo(ds.fields().size(), -1);
    for (std::size_t k = 0; k < valor.size(); ++k)
        if (valor[k] >= 0) kDoCampo[static_cast<std::size_t>(valor[k])] = static_cast<int>(k);
    const int descricao = ds.fieldIndex("DESCRICAO"), codigoCampo = ds.fieldIndex("CODIGO");
    std::array<std::string, 5> outros;
    std::size_t j = 0;
    for (std::size_t rec = 0; rec < ds.records().size(); ++rec) {
        std::array<std::optional<std::string_view>, 5> v{};
        // Entries are taken up to and including this record before the skip of non-current rows,
        // so j keeps pace with rec; an entry for an earlier record is dropped by the equality
        // test.
        for (; j < numeros.size() && numeros[j].registro <= rec; ++j) {
            const Numero& n = numeros[j];
            const int k = n.registro == rec ? kDoCampo[static_cast<std::size_t>(n.campo)] : -1;
            if (k >= 0) v[static_cast<std::size_t>(k)] = std::string_view(textos).substr(n.inicio, n.tamanho);
        }
        if (!somasDe[rec]) continue;
        const Record& r = ds.records()[rec];
        for (std::size_t k = 0; k < valor.size(); ++k) {
            if (valor[k] < 0 || v[k]) continue;
            const Value& x = r.values[static_cast<std::size_t>(valor[k])];
            // outros has one holder per column, so all five views stay valid for the whole row.
            if (!x.isNull()) v[k] = x.isText() ? std::string_view(x.text()) : std::string_view(outros[k] = x.asText());
        }
        std::string_view kg;
        if (!despesa) kg = grupo >= 0 ? campo(r, grupo, g3) : grupoDoCodigo(campo(r, codigo, g3));
        // The check receives the row's amount texts, unset where an amount is null or its field
        // undefined, and whether the revenue group is "9"; expense rows leave kg empty.
        const auto quebras = regrasQuebradas(despesa, kg == "9", v);
        for (const Quebra& q : quebras) {
            Critica c;
            c.arquivo = nome;
            c.despesa = despesa;
            c.importado = importado;
            c.posicao = r.origin;
            if (despesa) {
                c.planilha = campo(r, planilha, g1);
                c.subfuncao = campo(r, subfuncao, g2);
            } else {
                c.grupo = kg;
            }
            c.codigo = campo(r, codigoCampo, g1);
            c.descricao = campo(r, descricao, g2);
            c.quebra = q;
            for (std::size_t k = 0; k < (despesa ? 5u : 3u); ++k)
                if (v[k]) c.valores[k] = std::string(*v[k]);
            // Críticas are appended in storage order. The stable sort below puts them in order of
            // row position and keeps each row's rules in the order regrasQuebradas gave.
            a.criticas.push_back(std::move(c));
        }
    }
    // A row that a change replaced stands where its first version stood.
    std::stable_sort(a.criticas.begin(), a.criticas.end(),
                     [](const Critica& x, const Critica& y) { return x.posicao < y.posicao; });
    return a;
}

ResumoGeracao ResumoGeracao::le(const std::string& pastaDados) {
    ResumoGeracao r;
    r.pasta = pastaDados;
    struct Tipo {
        const char* nome;
        bool despesa, importado;
    };
    // Each file's kind: expense or revenue keys, and import file or not-imported list.
    const Tipo tipos[] = {{GeracaoAnual::ARQ_RECEITA, false, true},
                          {GeracaoAnual::ARQ_REC_NAO, false, false},
                          {despesa::GeracaoDespesa::ARQ_DESPESA, true, true},
                          {despesa::GeracaoDespesa::ARQ_DEP_NAO, true, false}};
    for (const Tipo& t : tipos)
        r.arquivos.push_back(leArquivo(juntaCaminho(pastaDados, t.nome), t.nome, t.despesa, t.importado));
    // Sorted by name, so csv and criticas list the files in that order whatever the order above.
    std::sort(r.arquivos.begin(), r.arquivos.end(),
              [](const ArquivoResumo& a, const ArquivoResumo& b) { return a.nome < b.nome; });
    return r;
}

bool ResumoGeracao::algumPresente() const {
    return std::any_of(arquivos.begin(), arquivos.end(), [](const ArquivoResumo& a) { return a.presente; });
}

const ArquivoResumo& ResumoGeracao::arquivo(std::string_view nome) const {
    for (const auto& a : arquivos)
        if (a.nome == nome) return a;
    // When le built the list, only a name other than its four reaches this throw.
    throw AppError("O resumo não tem o arquivo " + std::string(nome));
}

std::string ResumoGeracao::csv() const {
    // An absent file has no keys and adds no lines; each present file gives one line per key, in
    // key order.
    std::string out = "ARQUIVO;PLANILHA;SUBFUNCAO;GRUPO;LINHAS;VALOR1;VALOR2;VALOR3;VALOR4;VALOR5\r\n";
    for (const ArquivoResumo& a : arquivos) {
        for (const auto& [chave, somas] : a.linhas) {
            out += campoCsv(a.nome) + ';' + campoCsv(chave.planilha) + ';' + campoCsv(chave.subfuncao) + ';' +
                   campoCsv(chave.grupo) + ';' + std::to_string(somas.linhas);
            for (std::size_t k = 0; k < somas.valores.size(); ++k) {
                out += ';';
                // A VALORk the file does not define leaves the field empty instead of 0.00.
                if (a.temValor[k]) out += somas.valores[k].duasCasas();
            }
            out += "\r\n";
        }
    }
    return out;
}

void ResumoGeracao::gravaCsv(const std::string& caminho) const { config::gravaArquivoInteiro(config::caminhoFs(caminho), csv()); }

std::vector<Critica> ResumoGeracao::criticas() const {
    std::vector<Critica> todas;
    for (const ArquivoResumo& a : arquivos) todas.insert(todas.end(), a.criticas.begin(), a.criticas.end());
    return todas;
}

void ResumoGeracao::gravaCsvCriticas(const std::string& caminho) const {
    config::gravaArquivoInteiro(config::caminhoFs(caminho), csvCriticas(criticas()));
}

namespace {

LinhaTabelaResumo linhaDe(LinhaTabelaResumo::Tipo tipo, std::string chave, std::string descricao) {
    LinhaTabelaResumo l;
    l.tipo = tipo;
    l.chave = std::move(chave);
    l.descricao = std::move(descricao);
    return l;
}

// Worksheet and subfunction codes are numbers kept as text: 32 comes before 129. Codes
// that are not whole numbers follow the numbers, in text order.
bool antesNumerico(const std::string& a, const std::string& b) {
    auto numero = [](const std::string& t) {
        return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
    };
    auto semZeros = [](const std::string& t) {
        const auto p = t.find_first_not_of('0');
        return p == std::string::npos ? std::string_view() : std::string_view(t).substr(p);
    };
    const bool na = numero(a), nb = numero(b);
    // Whole numbers come before other codes.
    if (na != nb) return na;
    if (!na) return a < b;
    const std::string_view ca = semZeros(a), cb = semZeros(b);
    // With leading zeros removed, fewer digits means the smaller number: "32" (2 digits) precedes
    // "129" (3). An all-zero code strips to empty and so comes before "1".
    if (ca.size() != cb.size()) return ca.size() < cb.size();
    if (ca != cb) return ca < cb;
    return a < b;  // "012" and "12": one order all the same
}

struct OrdemTabela {
    bool operator()(const ChaveResumo& x, const ChaveResumo& y) const {
        // Keys are compared field by field: the numeric rule for worksheet and subfunction, plain
        // text for the group. The map therefore lists each worksheet's subfunctions together.
        if (x.planilha != y.planilha) return antesNumerico(x.planilha, y.planilha);
        if (x.subfuncao != y.subfuncao) return antesNumerico(x.subfuncao, y.subfuncao);
        return x.grupo < y.grupo;
    }
};

TabelaResumo secao(const ResumoGeracao& r, bool despesa, int ano) {
    TabelaResumo t;
    // With ano 0, both year labels are empty.
    const std::string y = ano ? std::to_string(ano) : std::string(), y1 = ano ? std::to_string(ano + 1) : std::string();
    if (despesa) {
        t.titulo = "Despesas";
        t.tituloChave = "Planilha";
        t.tituloDescricao = "Subfunção";
        t.colunas = {{"Dotação Atualizada", y}, {"Despesas Empenhadas", y}, {"Despesas Liquidadas", y},
                     {"Despesas Pagas", y},     {"Despesa Orçada", y1}};
        t.importado = &r.arquivo(despesa::GeracaoDespesa::ARQ_DESPESA);
        t.naoImportado = &r.arquivo(despesa::GeracaoDespesa::ARQ_DEP_NAO);
    } else {
        t.titulo = "Receitas";
        t.tituloChave = "Grupo";
        t.tituloDescricao = "Descrição";
        t.colunas = {{"Previsão Atualizada", y}, {"Receitas Realizadas", y}, {"Receitas Orçadas", y1}};
        t.importado = &r.arquivo(GeracaoAnual::ARQ_RECEITA);
        t.naoImportado = &r.arquivo(GeracaoAnual::ARQ_REC_NAO);
    }
    // Every key of either file, worksheets and subfunctions in the order of their numbers,
    // with the sums of both beside each other.
    std::map<ChaveResumo, std::pair<SomasResumo, SomasResumo>, OrdemTabela> juntas;
    // A key found in only one file gets default sums on the other side: zero rows and zero
    // amounts.
    for (const auto& [k, s] : t.importado->linhas) juntas[k].first = s;
    for (const auto& [k, s] : t.naoImportado->linhas) juntas[k].second = s;

    LinhaTabelaResumo total = linhaDe(LinhaTabelaResumo::Tipo::Total, {}, "Total das " + t.titulo);
    std::size_t grupoAtual = 0;
    bool temGrupo = false;
    for (const auto& [k, s] : juntas) {
        // A worksheet row opens at each change of planilha, and keys arrive grouped by planilha
        // because it is compared first. grupoAtual is an index, not a reference, because push_back
        // may move the vector.
        if (despesa && (!temGrupo || t.linhas[grupoAtual].chave != k.planilha)) {
            grupoAtual = t.linhas.size();
            temGrupo = true;
            t.linhas.push_back(linhaDe(LinhaTabelaResumo::Tipo::Grupo, k.planilha, "Planilha " + k.planilha));
        }
        // The revenue description looks up a code made of a blank and the group, with the group
        // standing as the code's second character, as in leArquivo.
        LinhaTabelaResumo l = despesa ? linhaDe(LinhaTabelaResumo::Tipo::Detalhe, {}, k.subfuncao)
                                      : linhaDe(LinhaTabelaResumo::Tipo::Detalhe, k.grupo,
                                                k.grupo.empty() ? std::string("(sem grupo)")
                                                                : textoDe(grupoReceita(" " + k.grupo).second));
        l.importado = s.first;
        l.naoImportado = s.second;
        if (despesa) {
            t.linhas[grupoAtual].importado.soma(s.first);
            t.linhas[grupoAtual].naoImportado.soma(s.second);
        }
        // The total adds each key once, the same amounts the worksheet rows add, so it is not
        // inflated by them.
        total.importado.soma(s.first);
        total.naoImportado.soma(s.second);
        t.linhas.push_back(std::move(l));
    }
    t.linhas.push_back(std::move(total));
    return t;
}

}  // namespace

std::vector<TabelaResumo> tabelasResumo(const ResumoGeracao& resumo, int ano) {
    // Revenue first, then expense. Both call arquivo, which throws if the summary lacks one of the
    // four files.
    return {secao(resumo, false, ano), secao(resumo, true, ano)};
}

std::string formataMilharTexto(const std::string& duasCasas, char decimal, char milhar) {
    std::string_view s = duasCasas;
    const bool negativo = !s.empty() && s.front() == '-';
    if (negativo) s.remove_prefix(1);
    const auto ponto = s.find('.');
    const std::string_view inteiro = s.substr(0, ponto);
    // Without a point the decimals are "00"; otherwise the text's decimals are used as given, with
    // no rounding.
    const std::string_view casas = ponto == std::string_view::npos ? std::string_view("00") : s.substr(ponto + 1);
    std::string out = negativo ? "-" : "";
    for (std::size_t i = 0; i < inteiro.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits after it: in
        // "1000" it goes before index 1, giving "1.000".
        if (i > 0 && (inteiro.size() - i) % 3 == 0) out += milhar;
        out += inteiro[i];
    }
    out += decimal;
    out += casas;
    return out;
}

}  // namespace kavi::generation
