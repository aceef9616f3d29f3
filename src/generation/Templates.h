#pragma once
// The year templates: SIOPE's charts of accounts, data packets of fixed-width text
// fields TIPO, CODIGO, DESCRICAO, CHAVE, TAG in the template folder.
#include <string>
#include <string_view>
#include <vector>

#include "core/Dataset.h"

namespace kavi::generation {

struct TemplateNames {
    std::string revenue;
    std::string expense;
};

// The file names for a financial year; years after 2016 use the 2016 names.
TemplateNames templateNames(int year);

// The template folder followed by the template name.
std::string templatePath(const std::string& folder, const std::string& name);

// Loads a template. A missing file throws datapacket::FileNotFoundError (the caller
// has its own words for it); a damaged one FileError.
Dataset loadTemplate(const std::string& path);

// The two membership tests, answered by binary search over the template's codes.
// Trailing blanks are ignored on both sides (fixed-width values carry them), and an
// empty or blank code is never an account.
class TemplateIndex {
public:
    // Throws DatasetError when the template lacks CODIGO or CHAVE.
    explicit TemplateIndex(const Dataset& tmpl);

    // Revenue: a row whose CODIGO equals the code.
    bool hasRevenueCode(std::string_view code) const;
    // Expense: a row whose CODIGO begins with the code and whose CHAVE begins with "#".
    bool hasExpenseAccount(std::string_view code) const;

private:
    std::vector<std::string> codes_;     // every row's CODIGO, sorted
    std::vector<std::string> accounts_;  // CODIGO of the rows that take values, sorted
};

}  // namespace kavi::generation
