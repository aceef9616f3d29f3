/*
 * Builds the template file names for a year, loads a template data packet, and indexes its CODIGO
 * values for two lookups. The TemplateIndex constructor walks the current records once. It trims
 * trailing blanks and collects every non-empty code, plus, separately, those whose CHAVE text
 * starts with '#'. It then sorts both lists and drops duplicates, which the binary searches in the
 * two query methods rely on.
 */
#include "generation/Templates.h"

#include <algorithm>

#include "datapacket/DataPacket.h"
#include "generation/ParametrosSiope.h"

namespace kavi::generation {

namespace {
std::string_view withoutTrailingBlanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

void sortUnique(std::vector<std::string>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}
}  // namespace

TemplateNames templateNames(int year) {
    if (year >= 2016) return {"SIOPE_RECEITA_2016.XML", "SIOPE_DESPESA_2016.XML"};
    if (year == 2015) return {"SIOPE_RECEITA.XML", "SIOPE_DESPESA_2015.XML"};
    return {"SIOPE_RECEITA.XML", "SIOPE_DESPESA_2014.XML"};
}

std::string templatePath(const std::string& folder, const std::string& name) { return juntaCaminho(folder, name); }

Dataset loadTemplate(const std::string& path) { return datapacket::load(path); }

TemplateIndex::TemplateIndex(const Dataset& tmpl) {
    const int codigo = tmpl.field("CODIGO");
    const int chave = tmpl.field("CHAVE");
    for (std::size_t rec : tmpl.currentRecords()) {
        const auto& values = tmpl.records()[rec].values;
        const Value& c = values[static_cast<std::size_t>(codigo)];
        if (c.isNull()) continue;
        // A non-text CODIGO is turned into text with asText, so numeric codes are indexed as well.
        std::string code(withoutTrailingBlanks(c.isText() ? c.text() : c.asText()));
        // A code made only of blanks is empty once trimmed and is left out of both lists.
        if (code.empty()) continue;
        const Value& k = values[static_cast<std::size_t>(chave)];
        if (k.isText() && !k.text().empty() && k.text().front() == '#') accounts_.push_back(code);
        codes_.push_back(std::move(code));
    }
    sortUnique(codes_);
    sortUnique(accounts_);
}

bool TemplateIndex::hasRevenueCode(std::string_view code) const {
    code = withoutTrailingBlanks(code);
    // A blank query is rejected first, so it can never match a blank stored code.
    return !code.empty() && std::binary_search(codes_.begin(), codes_.end(), code);
}

bool TemplateIndex::hasExpenseAccount(std::string_view code) const {
    code = withoutTrailingBlanks(code);
    if (code.empty()) return false;
    // Every code that begins with `code` sorts at or right after it.
    auto it = std::lower_bound(accounts_.begin(), accounts_.end(), code);
    // Prefix test on the first code not below the query: with accounts "3.1.90" and "3.3.90", the
    // query "3.1" lands on "3.1.90" and matches, while "3.2" lands on "3.3.90" and fails.
    return it != accounts_.end() && std::string_view(*it).substr(0, code.size()) == code;
}

}  // namespace kavi::generation
