// The data module over the team's demo installation: the ledger commands run as written
// against the real schema and its procedures.
#include <gtest/gtest.h>

#include "common/InteracaoGravada.h"
#include "core/Cp1252.h"
#include "db/Tdm.h"
#include "support/Demo.h"
#include "support/Isql.h"
#include "support/TempDir.h"

using namespace kavi;
using namespace kavi::db;

TEST(DemoTest, LedgersAndNamesOfTheDemoDatabases) {
    test::TempDir dir;
    test::makeDemo(dir.path());
    config::Ambiente amb;
    amb.pastaPrograma = dir.str() + "/";
    test::InteracaoGravada ui;
    Tdm dm(amb, ui);

    Dataset c = dm.qrCliente();
    ASSERT_TRUE(c.first());
    EXPECT_EQ(c.get("MEXER").asText(), "2016");

    Dataset atu = dm.cdsRECEITAS_ATU({2016, 1, 1}, {2016, 12, 31});
    ASSERT_GT(atu.recordCount(), 0u);
    bool deducao = false;
    std::string anterior;
    for (bool ok = atu.first(); ok; ok = atu.next()) {
        EXPECT_LE(anterior, atu.get("CODRE").asText());
        anterior = atu.get("CODRE").asText();
        deducao = deducao || atu.get("ORCADA_INICIAL_ANTERIOR").asDouble() < 0;
    }
    EXPECT_TRUE(deducao);
    EXPECT_GT(dm.cdsRECEITAS_SEG({2017, 1, 1}, {2017, 12, 31}).recordCount(), 0u);

    // NOME has no character set; isql hands back its stored bytes, we the text.
    Dataset emp = dm.qrAux_Atu("SELECT EMPRESA, NOME FROM TABEMPRESA ORDER BY EMPRESA");
    dm.conexao().fecha();  // the embedded engine holds the file while attached
    auto linhas = test::isqlRows(test::demoDb(dir.path(), 2016), "SELECT EMPRESA, NOME FROM TABEMPRESA ORDER BY EMPRESA;");
    ASSERT_EQ(emp.recordCount(), linhas.size());
    std::size_t i = 0;
    for (bool ok = emp.first(); ok; ok = emp.next(), ++i)
        EXPECT_EQ(emp.get("NOME").asText(), cp1252::toUtf8(linhas[i].at("NOME")));
}
