/*
 * Checks that dp::printPacket renders the same edited, change-logged dataset in two forms. With
 * both flags off it prints the field list, the row count and a table of the current rows, padded
 * by characters rather than bytes. With both flags on it prints CSV holding every logged version
 * of each record, then the change log as rows of record, replaced record and kind.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "datapacket/Viewer.h"

using namespace kavi;
namespace dp = kavi::datapacket;

namespace {
Dataset edited() {
    Dataset d({Field::text("CODIGO", 10), Field::text("DESCRICAO", 20), Field::float64("VALOR")});
    d.setChangeLog(true);
    // The second description holds a comma, quotes and a line break, so the CSV must quote it and
    // double its quotes, while the table shows the break as the two characters \n.
    for (auto [c, t, v] : {std::tuple{"1.1", "Educação", 10.0}, {"1.22", "a, \"b\"\nc", 0.05}}) {
        d.insert();
        d.set("CODIGO", c);
        d.set("DESCRICAO", t);
        d.set("VALOR", v);
        d.post();
    }
    // Editing record 1 after both inserts keeps its original as RowState 5 and adds record 3
    // (RowState 12) that replaces it with kind 8, as the CSV log expects.
    d.first();
    d.edit();
    d.set("VALOR", 12.5);
    d.post();
    return d;
}

std::string shown(const Dataset& d, bool csv, bool all) {
    std::ostringstream s;
    // The first flag selects CSV and the second adds every logged record and the log.
    dp::printPacket(d, s, {csv, all});
    return s.str();
}
}  // namespace

TEST(DataPacketViewer, TableAlignsByCharactersAndShowsCurrentRows) {
    EXPECT_EQ(shown(edited(), false, false),
              "Campos:\n  CODIGO string WIDTH=10\n  DESCRICAO string WIDTH=20\n  VALOR r8\nLinhas: 2\n\n"
              "CODIGO  DESCRICAO    VALOR\n"
              "------  ---------  -------\n"
              "1.1     Educação      12.5\n"
              "1.22    a, \"b\"\\nc  5.e-002\n");
}

TEST(DataPacketViewer, CsvWithEveryRecordAndTheLog) {
    EXPECT_EQ(shown(edited(), true, true),
              "#,RowState,CODIGO,DESCRICAO,VALOR\n"
              "1,5,1.1,Educação,10.\n"
              "2,4,1.22,\"a, \"\"b\"\"\nc\",5.e-002\n"
              "3,12,1.1,Educação,12.5\n"
              "\nregistro,substitui,tipo\n1,0,4\n2,0,4\n3,1,8\n");
}
