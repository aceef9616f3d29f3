#pragma once
// The number separators of the machine's regional settings, and the two number
// patterns the generation prints: "#0.00" (text lines) and "#,0.00;-#,0.00" (reports).
#include <string>

namespace kavi::generation {

struct Regional {
    char decimal = ',';
    char milhar = '.';

    // The settings of the process's environment: on Windows the user's regional options,
    // on Linux the locale named by LC_ALL, LC_NUMERIC or LANG (without changing the
    // program's own locale); a separator they leave out is derived from the other one.
    static Regional doSistema();
    // For a decimal separator given by the user: ',' (thousands '.') or '.' (thousands ',').
    static Regional comDecimal(char decimal);
};

// "#0.00" of the absolute value: at least one integer digit, two decimals, no thousands
// separator (-1234.5 with a comma gives "1234,50").
std::string formataAbsoluto(double v, const Regional& r);

// "#,0.00;-#,0.00": thousands separator, two decimals, a minus sign for negatives.
std::string formataMilhar(double v, const Regional& r);

}  // namespace kavi::generation
