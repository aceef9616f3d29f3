// The lookup list's searches, the painting rules and the export name rule, without a database.
#include <gtest/gtest.h>

#include <tuple>

#include "common/InteracaoGravada.h"
#include "core/Errors.h"
#include "generation/Templates.h"
#include "relationship/ListaCodigos.h"
#include "relationship/Pintura.h"
#include "relationship/Relacionamento.h"

using namespace kavi;
using namespace kavi::relationship;

namespace {

// Builds a template dataset of eight ANALITICA rows whose codes and descriptions hold %, _, an
// apostrophe and accented letters, so every search below must match them literally. The
// double-click test treats as titles the rows whose CHAVE is N (also when padded with spaces) or
// empty.
Dataset modelo() {
    Dataset d({Field::fixedText("TIPO", 30), Field::fixedText("CODIGO", 30), Field::fixedText("DESCRICAO", 255),
               Field::fixedText("CHAVE", 30), Field::fixedText("TAG", 30)},
              "cdsDados");
    // The rows are inserted out of order. The search cases expect the codes in byte order (4171%
    // before 41721350100 before 41_1), so the list shows its rows sorted by code and not in
    // insertion order.
    const std::vector<std::tuple<const char*, const char*, const char*>> linhas = {
        {"49721010200", "Dedução para o FUNDEB - FPM", "#49721010200"},
        {"4", "RECEITAS", "N"},
        {"41112", "TÍTULO 4.1.1.1.2", ""},
        {"41112010000", "Imposto Territorial Rural", "#41112010000"},
        {"4171%", "Código com 100% no nome", "#4171%"},
        {"41_1", "Conta d'água da EDUCAÇÃO", "#41_1"},
        {"49", "DEDUÇÕES", "N                             "},
        {"41721350100", "Transferência do Salário-Educação", "#41721350100"},
    };
    for (const auto& [codigo, descricao, chave] : linhas) {
        d.insert();
        d.set("TIPO", "ANALITICA");
        d.set("CODIGO", codigo);
        d.set("DESCRICAO", descricao);
        d.set("CHAVE", chave);
        d.post();
    }
    return d;
}

// Joins the listed codes with single spaces, giving an empty string for an empty list, so that
// each case compares one string.
std::string codigos(const ListaCodigos& l) {
    std::string r;
    for (std::size_t i = 0; i < l.linhas(); ++i) r += (r.empty() ? "" : " ") + l.codigo(i);
    return r;
}

// Each case builds a fresh list so that no filter carries over from the case before. The code
// filter is a prefix match: 417 lists 4171% and 41721350100, and 5 lists nothing.
TEST(ListaCodigos, SearchesByCodeOrDescriptionAsPlainText) {
    struct Caso {
        const char* codigo;
        const char* pesquisa;
        const char* listados;
    };
    const std::vector<Caso> casos = {
        {"", "", "4 41112 41112010000 4171% 41721350100 41_1 49 49721010200"},
        {"49", "", "49 49721010200"},
        {"49", "imposto", "49 49721010200"},  // the code box wins
        {"", "imposto", "41112010000"},
        {"", "educação", "41721350100 41_1"},  // accented letters ignore case too
        {"", "EDUCAÇÃO", "41721350100 41_1"},
        {"", "d'água", "41_1"},                 // an apostrophe is a character
        {"", "100%", "4171%"},                  // so is %
        {"", "%", "4171%"},
        {"41_", "", "41_1"},                    // and _
        {"417", "", "4171% 41721350100"},
        {"4171%", "", "4171%"},
        {"5", "", ""},
    };
    for (const auto& c : casos) {
        ListaCodigos l(modelo());
        l.definePesquisa(c.pesquisa);
        l.defineCodigo(c.codigo);  // applies both at once
        EXPECT_EQ(codigos(l), c.listados) << "'" << c.codigo << "' '" << c.pesquisa << "'";
        // A current row exists exactly when the filtered list has rows, including the cases that
        // leave it empty.
        EXPECT_EQ(l.atual().has_value(), l.linhas() > 0);
    }
}

// After a preset code, a description search still shows only the code's rows. Once the code is
// cleared, the pending description applies on its own: receitas matches only code 4, whose
// description is RECEITAS in another case.
TEST(ListaCodigos, PresetCodeThenDescriptionKeepsTheCodeFilterUntilCleared) {
    ListaCodigos l(modelo());
    l.defineCodigo("49");
    l.definePesquisa("receitas");
    l.pesquisa();
    EXPECT_EQ(codigos(l), "49 49721010200");
    l.defineCodigo("");
    EXPECT_EQ(codigos(l), "4");
}

TEST(ListaCodigos, DoubleClickRefusesTitlesOnly) {
    ListaCodigos l(modelo());
    test::InteracaoGravada ui;
    const std::vector<std::pair<const char*, bool>> casos = {
        {"4", false}, {"41112", false}, {"49", false}, {"41112010000", true}, {"41_1", true}};
    // ui.caixas is cleared before each click, so its size counts only the boxes that click opened.
    for (const auto& [codigo, ok] : casos) {
        ui.caixas.clear();
        l.defineCodigo(codigo);
        EXPECT_EQ(l.duploClique(0, ui), ok) << codigo;
        EXPECT_EQ(ui.caixas.size(), ok ? 0u : 1u);
        if (!ok) {
            EXPECT_EQ(ui.caixas[0].texto, "A Conta Relacionada Não Pode Ser Título!");
        }
    }
    // ajuda appends its box to the ones already recorded, so back() reads the one it just showed.
    ListaCodigos::ajuda(ui);
    EXPECT_EQ(ui.caixas.back().titulo, "ATENÇÃO");
    EXPECT_EQ(ui.caixas.back().texto,
              "Atulize o Arquivo XML, faça o Download do Módulo:\r\rArquivos Auxiliares (Quadrel)\r\rInstale o "
              "Aplicativo ");
}

TEST(ListaCodigos, ATemplateWithoutItsFieldsIsRefused) {
    // The dataset has only CODIGO and DESCRICAO, without TIPO and CHAVE, and building the list
    // from it throws.
    Dataset d({Field::text("CODIGO", 30), Field::text("DESCRICAO", 30)});
    EXPECT_THROW(ListaCodigos{d}, DatasetError);
}

TEST(Maiusculas, LettersOfWindows1252) {
    // ß is expected to come back unchanged, while ÿ, œ, š and ž get their Windows-1252 capitals.
    EXPECT_EQ(maiusculas("educação àéîõü ÿ œ š ž abc 123 ß"), "EDUCAÇÃO ÀÉÎÕÜ Ÿ Œ Š Ž ABC 123 ß");
}

TEST(Pintura, GridCellsAsTheRulesSay) {
    Dataset t({Field::fixedText("CODIGO", 30), Field::fixedText("CHAVE", 30)});
    for (auto [c, k] : {std::pair{"41112", "N"}, {"41112010000", "#41112010000"}, {"33390930000", "N"}}) {
        t.insert();
        t.set(0, c);
        t.set(1, k);
        t.post();
    }
    // The index gets three template rows: 41112, a title with 41112010000 beneath it, and
    // 33390930000, a title with no account under it.
    const generation::TemplateIndex idx(t);
    struct Caso {
        int coluna;
        std::size_t recNo;
        const char* conta;
        bool modelo, selecionada;
        PinturaCelula esperado;
    };
    // Odd and even recNo give different backgrounds. In column 0, an empty account, a lone title
    // and a code absent from the template all get the same background. Without a template only the
    // empty account gets it. Selection sets the third member, and the other columns change their
    // background as well.
    const std::vector<Caso> casos = {
        {1, 1, "", true, false, {0xDFDFCE, 0, false}},
        {2, 2, "", true, false, {0xF9F9F7, 0, false}},
        {3, 3, "", true, true, {0xFFB164, 0, true}},
        {0, 1, "", true, false, {0xFF8080, 0, false}},               // empty
        {0, 1, "", false, false, {0xFF8080, 0, false}},
        {0, 2, "41112", true, false, {0xF9F9F7, 0, false}},          // a title with accounts beneath
        {0, 2, "33390930000", true, false, {0xFF8080, 0, false}},    // a title alone
        {0, 2, "41999", true, false, {0xFF8080, 0, false}},          // absent
        {0, 2, "41999", false, false, {0xF9F9F7, 0, false}},         // no template: not tested
        {0, 1, "41112010000", true, true, {0xDFDFCE, 0, true}},      // selected keeps its stripe
        {0, 1, "41999", true, true, {0xFF8080, 0, true}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(pintaCelulaGrade(c.coluna, c.recNo, c.conta, c.modelo, &idx, c.selecionada), c.esperado)
            << c.coluna << " " << c.recNo << " " << c.conta;

    // Here recNo 1 and 2 again alternate. When both flags are set, the background and third member
    // differ. With only the last flag set, the background matches the both-flags case but the
    // third member stays false.
    EXPECT_EQ(pintaCelulaLista(1, false, false), (PinturaCelula{0xDADAC5, 0, false}));
    EXPECT_EQ(pintaCelulaLista(2, false, false), (PinturaCelula{0xF9F9F7, 0, false}));
    EXPECT_EQ(pintaCelulaLista(2, true, false), (PinturaCelula{0x6AB5B5, 0, false}));
    EXPECT_EQ(pintaCelulaLista(2, true, true), (PinturaCelula{0xFFB66C, 0, true}));
    EXPECT_EQ(pintaCelulaLista(1, false, true), (PinturaCelula{0xFFB66C, 0, false}));
}

TEST(NomeArquivo, XmlAppendedUnlessTheNameHoldsIt) {
    // The .xml suffix is skipped when xml appears anywhere in the file name, in any case and not
    // only at the end. A directory named xml does not count.
    for (auto [dado, esperado] : {std::pair{"relacao", "relacao.xml"}, {"relacao.XML", "relacao.XML"},
                                  {"relacao.xml.bak", "relacao.xml.bak"}, {"/tmp/a.Xml", "/tmp/a.Xml"},
                                  {"/tmp/xml/rel", "/tmp/xml/rel.xml"}})
        EXPECT_EQ(nomeArquivoExportacao(dado), esperado);
}

}  // namespace
