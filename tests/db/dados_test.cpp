// What goes in and out of the databases: text bytes, types, parameters, transactions.
#include <gtest/gtest.h>

#include "common/InteracaoGravada.h"
#include "core/Cp1252.h"
#include "core/Errors.h"
#include "db/BaseTeste.h"
#include "db/Tdm.h"

using namespace kavi;
using namespace kavi::db;
using kavi::dbteste::Instalacao;

namespace {

// "João Conceição" as Windows-1252 bytes, as older Windows programs stored it.
const std::string kNome = "Jo\xE3o Concei\xE7\xE3o";
// The same name in UTF-8; every single-byte column that holds kNome must read back as this text.
const std::string kNomeUtf8 = "João Conceição";

// Each test gets a fresh 2016 database with table T. Row 1 holds kNome in the NONE, WIN1252 and
// ISO8859_1 columns, plus a number, a date and a timestamp. Row 2 holds only its ID, so every
// other column is null.
class DadosTest : public ::testing::Test {
protected:
    void SetUp() override {
        // kNome is concatenated into the script, so its single-byte values go straight into the
        // SQL text. U and M are left null in row 1, and C gets a two-character value padded by its
        // CHAR(6) type.
        inst.criaAno(2016,
                     "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A VARCHAR(30) CHARACTER SET NONE, "
                     "B VARCHAR(30) CHARACTER SET WIN1252, C CHAR(6), I VARCHAR(30) CHARACTER SET ISO8859_1, "
                     "U VARCHAR(30) CHARACTER SET UTF8, M BLOB SUB_TYPE TEXT, N NUMERIC(15,2), DT DATE, "
                     "TS TIMESTAMP);\n"
                     "INSERT INTO T (ID, A, B, C, I, N, DT, TS) VALUES (1, '" + kNome + "', '" + kNome + "', 'Z\xE9', '" +
                         kNome + "', 1234.56, '2016-02-29', '2016-03-01 10:20:30.5');\n"
                     "INSERT INTO T (ID) VALUES (2);");
    }
    // Returns the result positioned on its first row, so callers can read fields at once.
    // EXPECT_TRUE does not stop the test, so an empty result is reported as a failure and the
    // dataset is still returned.
    Dataset um(const std::string& sql, const Parametros& p = {}) {
        Dataset d = dm.qrAux_Atu(sql, p);
        EXPECT_TRUE(d.first());
        return d;
    }

    // Members are built in declaration order, so inst and ui exist before dm takes inst.amb and
    // ui. All three are built before SetUp runs.
    Instalacao inst;
    test::InteracaoGravada ui;
    Tdm dm{inst.amb, ui};
};

}  // namespace

TEST_F(DadosTest, SingleByteColumnsAreReadAsWindows1252) {
    Dataset d = um("SELECT A, B, I, C FROM T WHERE ID = 1");
    EXPECT_EQ(d.get("A").asText(), kNomeUtf8);
    EXPECT_EQ(d.get("B").asText(), kNomeUtf8);
    EXPECT_EQ(d.get("I").asText(), kNomeUtf8);
    // CHAR(6) pads 'Zé' with four blanks. That is six characters but seven UTF-8 bytes, so the
    // padding counts characters.
    EXPECT_EQ(d.get("C").asText(), "Zé    ");  // fixed width keeps its blanks
    EXPECT_EQ(d.fields()[d.field("C")].width, 6);
    EXPECT_EQ(d.fields()[d.field("C")].subtype, "FixedChar");
}

// One UTF-8 string is written to the NONE, WIN1252 and UTF8 columns and to a text blob, and every
// column must return it unchanged. The OCTETS casts bypass conversion and expose the stored bytes
// per character set.
TEST_F(DadosTest, TextParametersTravelAsTheColumnsBytes) {
    const std::string novo = "Ação São Tomé €";
    // One named parameter appears four times, and a single set fills all four positions.
    dm.conexao().execute("UPDATE T SET A = :V, B = :V, U = :V, M = :V WHERE ID = 2", Parametros().set("V", novo));
    Dataset d = um("SELECT A, B, U, M, CAST(A AS VARCHAR(30) CHARACTER SET OCTETS) AS BA, "
                   "CAST(U AS VARCHAR(120) CHARACTER SET OCTETS) AS BU FROM T WHERE ID = 2");
    for (const char* f : {"A", "B", "U", "M"}) EXPECT_EQ(d.get(f).asText(), novo) << f;
    EXPECT_EQ(d.get("BA").asText(), *cp1252::fromUtf8(novo));  // NONE keeps Windows-1252 bytes
    EXPECT_EQ(d.get("BU").asText(), novo);                      // UTF8 keeps UTF-8
    // The same text finds the row through a NONE column.
    EXPECT_EQ(dm.qrAux_Atu("SELECT ID FROM T WHERE A = ?", {Value(kNomeUtf8)}).recordCount(), 1u);
    // The emoji has no Windows-1252 form, so binding it to the NONE column fails with
    // ConversionError.
    EXPECT_THROW(dm.conexao().execute("UPDATE T SET A = ? WHERE ID = 2", {Value("emoji 😀")}), ConversionError);
}

// The text grows past 200000 bytes of numbered lines with accents and CRLF. Reading the blob must
// return it byte for byte, with no part cut off and no line ending changed.
TEST_F(DadosTest, BlobsAreReadWhole) {
    std::string grande;
    for (int i = 0; grande.size() < 200000; ++i) grande += "linha " + std::to_string(i) + " çã\r\n";
    dm.conexao().execute("UPDATE T SET M = ? WHERE ID = 2", {Value(grande)});
    EXPECT_EQ(um("SELECT M FROM T WHERE ID = 2").get("M").asText(), grande);
}

// Each field type follows the declared column type: INTEGER gives Int32, NUMERIC(15,2) gives
// Float64, DATE gives Date and TIMESTAMP gives DateTime. VARCHAR(30) gives String with width 30,
// and the text blob gets subtype "Text".
TEST_F(DadosTest, TypesComeFromTheMetadata) {
    Dataset d = um("SELECT ID, N, DT, TS, A, M FROM T WHERE ID = 1");
    const auto& f = d.fields();
    EXPECT_EQ(f[0].type, FieldType::Int32);
    EXPECT_EQ(f[1].type, FieldType::Float64);
    EXPECT_EQ(f[2].type, FieldType::Date);
    EXPECT_EQ(f[3].type, FieldType::DateTime);
    EXPECT_EQ(f[4].type, FieldType::String);
    EXPECT_EQ(f[4].width, 30);
    EXPECT_EQ(f[5].subtype, "Text");
    EXPECT_EQ(d.get("ID"), Value(1));
    EXPECT_DOUBLE_EQ(d.get("N").real(), 1234.56);
    EXPECT_EQ(d.get("DT"), Value(Date{2016, 2, 29}));
    // The time part is milliseconds since midnight: 10:20:30.5 is ((10·60+20)·60+30)·1000+500 =
    // 37230500.
    EXPECT_EQ(d.get("TS"), Value(DateTime{{2016, 3, 1}, {((10 * 60 + 20) * 60 + 30) * 1000 + 500}}));
    // Row 2 never had DT set, so it reads as a null Value rather than a zero date.
    EXPECT_TRUE(um("SELECT A, N, DT FROM T WHERE ID = 2").get("DT").isNull());
}

// Positional and named parameters mix in one statement. The first constructor value, 99, fills the
// ?, and the names fill :INI and :FIM. With FIM on 2016-02-29, row 1 matches because the bounds
// are inclusive. Row 2 has a null DT and never matches.
TEST_F(DadosTest, ParametersByNameAndByPosition) {
    Parametros p{Value(99)};
    p.set("INI", Date{2016, 2, 1}).set("FIM", Date{2016, 2, 29});
    Dataset d = dm.qrAux_Atu("SELECT ID FROM T WHERE ID <> ? AND DT >= :INI AND DT <= :FIM", p);
    EXPECT_EQ(d.recordCount(), 1u);
    // Changing one name on the same Parametros moves FIM to the 28th, which drops row 1 and leaves
    // no rows.
    p.set("FIM", Date{2016, 2, 28});
    EXPECT_EQ(dm.qrAux_Atu("SELECT ID FROM T WHERE ID <> ? AND DT >= :INI AND DT <= :FIM", p).recordCount(), 0u);
    // execute returns the affected row count: 1 for ID 2, then 2 for ID > 0.
    EXPECT_EQ(dm.conexao().execute("UPDATE T SET N = :N WHERE ID = :ID", Parametros().set("N", 2.5).set("ID", 2)), 1u);
    EXPECT_DOUBLE_EQ(um("SELECT N FROM T WHERE ID = 2").get("N").real(), 2.5);
    EXPECT_EQ(dm.conexao().execute("UPDATE T SET N = NULL WHERE ID > ?", {Value(0)}), 2u);
}

// Three cases are checked. A Transacao destroyed during unwinding without commit leaves the update
// undone. After commit the transaction is no longer active and the change stays. Closing the
// connection while a transaction is open discards its update, and a later commit throws.
TEST_F(DadosTest, TransactionCommitsOnlyWhenAsked) {
    auto valorN = [&] { return um("SELECT N FROM T WHERE ID = 1").get("N").real(); };
    try {
        Transacao t(dm.conexao());
        dm.conexao().execute("UPDATE T SET N = 1 WHERE ID = 1");
        EXPECT_DOUBLE_EQ(valorN(), 1.0);  // runs inside the open transaction
        throw std::runtime_error("falha no meio do salvamento");
    } catch (const std::runtime_error&) {
    }
    // Back to the value from SetUp, so the uncommitted update of 1 was undone.
    EXPECT_DOUBLE_EQ(valorN(), 1234.56);

    {
        Transacao t(dm.conexao());
        dm.conexao().execute("UPDATE T SET N = 2 WHERE ID = 1");
        t.commit();
        EXPECT_FALSE(t.ativa());
    }
    EXPECT_DOUBLE_EQ(valorN(), 2.0);

    // Closing the connection rolls back what is open; the save can then not commit.
    Transacao t(dm.conexao());
    dm.conexao().execute("UPDATE T SET N = 3 WHERE ID = 1");
    dm.conexao().fecha();
    EXPECT_THROW(t.commit(), DatabaseError);
    // valorN still reads after fecha and sees the last committed 2.0, not the discarded 3.
    EXPECT_DOUBLE_EQ(valorN(), 2.0);
}

// No role is configured, so CURRENT_ROLE reads "NONE" and the connection still succeeds.
TEST_F(DadosTest, AMissingRoleDoesNotBreakTheLogin) {
    Dataset d = um("SELECT CURRENT_ROLE AS R, CURRENT_USER AS U FROM RDB$DATABASE");
    EXPECT_EQ(d.get("R").asText(), "NONE");
}

// ---- the revenue ledgers

namespace {

// The procedure returns fixed budgets of 1000 (initial) and 1200 (current). Its MES sums RECEIT
// postings whose FICHA matches within the period. The deduction postings carry ficha 2 in
// FICHADEDUZ with FICHA null, so that sum never includes them.
const char* kReceitas = R"(
CREATE TABLE RECTAB (CODRE VARCHAR(25) NOT NULL PRIMARY KEY, NOMRE VARCHAR(60));
CREATE TABLE RECDIS (FICHA INTEGER NOT NULL PRIMARY KEY, EMPRESA INTEGER, CODRE VARCHAR(25), EXTRA CHAR(1),
                     CONTA_SIOPE VARCHAR(25));
CREATE TABLE RECORC_DEDUCOES (FICHA INTEGER, CODRE VARCHAR(25), VALOR NUMERIC(18,2), CONTA_SIOPE VARCHAR(25));
CREATE TABLE RECEIT (FICHA INTEGER, FICHADEDUZ INTEGER, VAREC NUMERIC(18,2), DTLAN DATE);
SET TERM ^;
CREATE PROCEDURE RECEITA_NIVEL (DATAINI DATE, DATAFIM DATE)
RETURNS (FICHA INTEGER, NOME7 VARCHAR(60), ORCADA_INICIAL DOUBLE PRECISION, ORCADA_ATUAL DOUBLE PRECISION,
         MES DOUBLE PRECISION)
AS BEGIN
  FOR SELECT R.FICHA, T.NOMRE FROM RECDIS R JOIN RECTAB T ON T.CODRE = R.CODRE INTO :FICHA, :NOME7 DO BEGIN
    ORCADA_INICIAL = 1000; ORCADA_ATUAL = 1200;
    SELECT COALESCE(SUM(VAREC), 0) FROM RECEIT WHERE FICHA = :FICHA AND DTLAN BETWEEN :DATAINI AND :DATAFIM
      INTO :MES;
    SUSPEND;
  END
END^
SET TERM ;^
INSERT INTO RECTAB VALUES ('11120000', 'IPTU Arrecadação');
INSERT INTO RECTAB VALUES ('95100000', 'Dedução FUNDEB');
INSERT INTO RECDIS VALUES (1, 7, '11120000', 'N', '1.1.1.2');
INSERT INTO RECDIS VALUES (2, 7, '95100000', 'N', '9.5.1.0');
INSERT INTO RECORC_DEDUCOES VALUES (2, '95100000', 100, '9.5.1.0');
INSERT INTO RECEIT VALUES (1, NULL, 40, '2016-03-10');
INSERT INTO RECEIT VALUES (1, NULL, 60, '2016-08-10');
INSERT INTO RECEIT VALUES (NULL, 2, 30, '2016-03-10');
INSERT INTO RECEIT VALUES (NULL, 2, 50, '2016-08-10');
)";

}  // namespace

// Both years are made from the same script. The 2016 ledger covers January to June, so only the
// March postings fall inside it.
TEST(ReceitasTest, PeriodReachesEveryParameterOfTheLedger) {
    Instalacao inst;
    std::string script = kReceitas;
    // The scripts carry Windows-1252 bytes, as the product's databases do.
    inst.criaAno(2016, *cp1252::fromUtf8(script));
    inst.criaAno(2017, *cp1252::fromUtf8(script));
    test::InteracaoGravada ui;
    Tdm dm(inst.amb, ui);

    Dataset atu = dm.cdsRECEITAS_ATU({2016, 1, 1}, {2016, 6, 30});
    std::vector<std::string> nomes;
    for (const auto& f : atu.fields()) nomes.push_back(f.name);
    EXPECT_EQ(nomes, (std::vector<std::string>{"EMPRESA", "CODRE", "DESCRICAO", "ORCADA_INICIAL_ANTERIOR",
                                                "REALIZADO_ANTERIOR"}));
    EXPECT_EQ(atu.fields()[0].type, FieldType::Int32);
    EXPECT_EQ(atu.fields()[1].type, FieldType::String);
    EXPECT_EQ(atu.fields()[1].width, 25);
    EXPECT_EQ(atu.fields()[2].width, 60);
    EXPECT_EQ(atu.fields()[4].type, FieldType::Float64);
    ASSERT_EQ(atu.recordCount(), 2u);
    atu.first();
    // CODRE shows RECDIS's CONTA_SIOPE, not RECTAB's code '11120000'.
    EXPECT_EQ(atu.get("CODRE").asText(), "1.1.1.2");
    EXPECT_EQ(atu.get("DESCRICAO").asText(), "IPTU Arrecadação");
    // 1200 is the procedure's ORCADA_ATUAL, not its ORCADA_INICIAL of 1000.
    EXPECT_DOUBLE_EQ(atu.get("ORCADA_INICIAL_ANTERIOR").asDouble(), 1200);
    EXPECT_DOUBLE_EQ(atu.get("REALIZADO_ANTERIOR").asDouble(), 40);
    atu.next();
    EXPECT_EQ(atu.get("EMPRESA"), Value(7));
    EXPECT_EQ(atu.get("CODRE").asText(), "9.5.1.0");
    EXPECT_EQ(atu.get("DESCRICAO").asText(), "Dedução FUNDEB");
    // The deduction's budget comes from RECORC_DEDUCOES' 100, with its sign flipped.
    EXPECT_DOUBLE_EQ(atu.get("ORCADA_INICIAL_ANTERIOR").asDouble(), -100);
    EXPECT_DOUBLE_EQ(atu.get("REALIZADO_ANTERIOR").asDouble(), -30);  // only the posting inside the period

    Dataset seg = dm.cdsRECEITAS_SEG({2017, 1, 1}, {2017, 12, 31});
    ASSERT_EQ(seg.recordCount(), 2u);
    EXPECT_EQ(seg.fields()[3].name, "ORCADA_INICIAL_ATUAL");
    seg.first();
    // In the second-year ledger the initial column is the procedure's ORCADA_INICIAL of 1000.
    EXPECT_DOUBLE_EQ(seg.get("ORCADA_INICIAL_ATUAL").asDouble(), 1000);
    seg.next();
    EXPECT_DOUBLE_EQ(seg.get("ORCADA_INICIAL_ATUAL").asDouble(), -100);
    // Reading the second-year ledger goes through conexaoSeg, which is left connected.
    EXPECT_TRUE(dm.conexaoSeg().conectada());
}
