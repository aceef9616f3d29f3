// Writes a few good data packets into the folder given, as seeds for the fuzzer.
#include <cstdio>
#include <string>

#include "datapacket/DataPacket.h"

using namespace kavi;

// Takes exactly one argument, the folder to write into, and exits with 1 otherwise; the two seed
// files get fixed names inside that folder.
int main(int argc, char** argv) {
    if (argc != 2) return 1;
    const std::string dir = argv[1];
    // Nine fields: seven text fields of widths 2 to 80 and two floating-point values, so a saved
    // packet holds both kinds of column.
    Dataset expense({Field::text("PREFIXO", 2), Field::text("EMPRESA", 3), Field::text("PLANILHA", 6),
                     Field::text("SUBFUNCAO", 3), Field::text("CODIGO", 20), Field::text("DESCRICAO", 80),
                     Field::text("TIPO", 2), Field::float64("VALOR1"), Field::float64("VALOR5")});
    // With the change log on, the saved packet carries the log of the inserts and of the later
    // edit.
    expense.setChangeLog(true);
    for (int i = 0; i < 3; ++i) {
        expense.insert();
        expense.set("PLANILHA", std::to_string(11 + i));
        expense.set("CODIGO", "3.3.90.3" + std::to_string(i));
        // Holds the characters that XML must escape, the control characters CR, LF and tab, a
        // backslash and non-ASCII letters.
        expense.set("DESCRICAO", "Manutenção & \"Educação\" <Infantil>\r\n\t\\");
        expense.set("VALOR1", 1234.5 * i - 0.05);
        expense.post();
    }
    // Returns to the first posted record and changes it, so the log also holds an edit after the
    // inserts.
    expense.first();
    expense.edit();
    // A value far beyond the usual money amounts.
    expense.set("VALOR5", 1e17);
    expense.post();
    datapacket::save(expense, dir + "/seed_expense.xml");

    // Fixed-width text, a field name with a space and parentheses, and each of the other field
    // types once.
    Dataset tmpl({Field::fixedText("CODIGO", 30), Field::fixedText("CHAVE", 30), Field::text("VALOR (R$)", 5),
                  Field::of("N", FieldType::Int32), Field::of("B", FieldType::Boolean), Field::of("D", FieldType::Date),
                  Field::of("DT", FieldType::DateTime), Field::of("T", FieldType::Time)});
    tmpl.insert();
    // Trailing spaces up to the full width of 30 in a fixed-width field.
    tmpl.set("CODIGO", "1.1.1.2                       ");
    tmpl.set("CHAVE", "#");
    tmpl.set("VALOR (R$)", "ÇÃ");
    tmpl.set("N", -7);
    tmpl.set("B", true);
    // A leap day.
    tmpl.set("D", Date{2016, 2, 29});
    tmpl.set("DT", DateTime{{2016, 1, 2}, {45296789}});
    tmpl.set("T", Time{1234});
    tmpl.post();
    datapacket::save(tmpl, dir + "/seed_template.xml");
    return 0;
}
