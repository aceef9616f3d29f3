// The pending-records window, the editor it opens on a record, the editor's filter with a
// save, and the list after a check's stop, offscreen over a demo installation left
// incomplete (the main window's entry is in TfrmPrincipalTest).
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

#include "Registro.h"
#include "common/InteracaoGravada.h"
#include "db/Tdm.h"
#include "generation/GeracaoAnual.h"
#include "generation/ParametrosSiope.h"
#include "generation/Pendencias.h"
#include "ui/ModelosRelacionamento.h"
#include "ui/TFRelacionar.h"
#include "ui/TfrmGerarAnual.h"
#include "ui/TfrmPendencias.h"
#include "ui/TratadorErros.h"
#ifdef KAVI_COM_DEMO
#include "support/Demo.h"
#include "support/Isql.h"
#include "support/TempDir.h"
#endif

using namespace kavi;
using kavi::relationship::Modo;
using kavi::ui::TFRelacionar;
using kavi::ui::TfrmPendencias;
namespace pd = kavi::generation::pendencias;

namespace {
// Answers every account choice with the fixed `codigo` and reports a pick. Handed to the editor,
// it makes pressing F2 fill the current row with that code without any dialog, as the editor tests
// check right after the key.
struct SeletorFixo : relationship::SeletorConta {
    std::string codigo;
    bool escolhe(relationship::ListaCodigos& lista) override {
        lista.defineCodigo(codigo);
        return true;
    }
};
}  // namespace

class TfrmPendenciasTest : public QObject {
    Q_OBJECT
#ifdef KAVI_COM_DEMO
    std::unique_ptr<test::TempDir> dir_;
    // Recorded interaction: the error handler and the database module both report into it, so the
    // tests read the message boxes (caixas), the wait-window counts and the queued answers from
    // here.
    test::InteracaoGravada ui_;
    // Built in init over the fresh folder and reset in cleanup before that folder is removed,
    // since it holds connections to the databases inside it.
    std::unique_ptr<db::Tdm> dm_;

    // Closes both connections so the database files can be renamed or changed from outside the
    // program; the windows built afterwards still take dm_.
    void fechaBases() {
        dm_->conexao().fecha();
        dm_->conexaoSeg().fecha();
    }

private slots:
    // Each test gets its own temporary folder with a demo installation in it, and the program
    // folder points there with a trailing slash.
    void init() {
        dir_ = std::make_unique<test::TempDir>();
        test::makeDemo(dir_->path(), 1, 1, true);
        config::Ambiente amb;
        amb.pastaPrograma = dir_->str() + "/";
        // ui_ is emptied before dm_ is built over it, so its message list and wait-window counts
        // start at zero for every test.
        ui_ = {};
        dm_ = std::make_unique<db::Tdm>(amb, ui_);
        // From here on, errors caught by the handler are recorded in ui_.
        ui::InstalaTratadorErros(ui_, {});
    }
    // Undoes init in reverse: the handler goes first, then the data module and its connections,
    // then the folder the databases live in.
    void cleanup() {
        ui::DesinstalaTratadorErros();
        dm_.reset();
        dir_.reset();
    }

    // Six groups with their counts; a double click and the button open the editor of the
    // record's mode and page on the record, and the list is read again afterwards.
    void listaAgrupadaAbreOEditorNoRegistro() {
        // The listing the window should show, read straight from the same module; its rows and
        // counts are what each group is compared against.
        const auto esperado = pd::listagem(*dm_, 6);
        // n[v - 1] is the number of records of check v.
        const auto n = pd::contagens(esperado.linhas);
        std::vector<std::tuple<Modo, int, std::int64_t, std::string>> abertos;
        // The editor hook only records what it is asked to open, after checking that the
        // pendências window passes itself as owner.
        TfrmPendencias w(*dm_, nullptr, [&](QWidget* dono, Modo modo, TFRelacionar::Alvo alvo) {
            QCOMPARE(dono, static_cast<QWidget*>(&w));
            abertos.emplace_back(modo, alvo.pagina, alvo.ficha, alvo.chave);
        });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QString::fromUtf8("Pendências do SIOPE"));
        QTreeWidget* t = w.lista();
        QCOMPARE(t->topLevelItemCount(), 6);
        // Groups come in check order 1 to 6. Each header starts with its number, gives its count
        // as "N registro", and names 2017 for the checks pd::seguinte marks and 2016 for the
        // others.
        for (int v = 1; v <= 6; ++v) {
            QTreeWidgetItem* g = t->topLevelItem(v - 1);
            QCOMPARE(static_cast<std::size_t>(g->childCount()), n[static_cast<std::size_t>(v - 1)]);
            QVERIFY2(n[static_cast<std::size_t>(v - 1)] > 0, "the incomplete demo breaks every check");
            QVERIFY(g->text(0).startsWith(QString::number(v) + QStringLiteral(" - ")));
            QVERIFY(g->text(0).contains(QString::number(n[static_cast<std::size_t>(v - 1)]) + QStringLiteral(" registro")));
            QVERIFY(g->text(0).contains(QString::number(pd::seguinte(v) ? 2017 : 2016)));
        }
        QVERIFY(w.total()->text().contains(QString::number(esperado.linhas.size())));

        // A category of the next year (check 4) by double click, a deduction (check 5) by the button.
        QTreeWidgetItem* despesa = t->topLevelItem(3)->child(0);
        // Scrolling first keeps the item's rectangle inside the viewport, so the clicks land on
        // it.
        t->scrollToItem(despesa);
        const QRect r = t->visualItemRect(despesa);
        // The single click makes the row current before the double click asks to open it.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, r.center());
        // A record row enables the button; a group header, set just after, disables it.
        QTreeWidgetItem* deducao = t->topLevelItem(4)->child(0);
        t->setCurrentItem(deducao);
        QVERIFY(w.btnRelacionar()->isEnabled());
        QTest::mouseClick(w.btnRelacionar(), Qt::LeftButton);
        t->setCurrentItem(t->topLevelItem(0));
        QVERIFY(!w.btnRelacionar()->isEnabled());

        QCOMPARE(abertos.size(), std::size_t(2));
        // The listing keeps the checks in order, so the first record of check 4 follows all
        // records of checks 1 to 3. With counts 3, 2 and 4 it is index 9; check 5's first record
        // is found the same way.
        const auto& p4 = esperado.linhas[static_cast<std::size_t>(n[0] + n[1] + n[2])];
        const auto& p5 = esperado.linhas[static_cast<std::size_t>(n[0] + n[1] + n[2] + n[3])];
        // Check 4 opens the expense editor on the next year's page, and check 5 opens the
        // deduction editor on the current year's page.
        QCOMPARE(std::get<0>(abertos[0]), Modo::Despesa);
        QCOMPARE(std::get<1>(abertos[0]), relationship::kPaginaSeguinte);
        QCOMPARE(std::get<2>(abertos[0]), p4.ficha);
        QCOMPARE(std::get<3>(abertos[0]), p4.chave);
        QCOMPARE(std::get<0>(abertos[1]), Modo::Deducao);
        QCOMPARE(std::get<1>(abertos[1]), relationship::kPaginaAtual);
        QCOMPARE(std::get<2>(abertos[1]), p5.ficha);
        QCOMPARE(std::get<3>(abertos[1]), p5.chave);
    }

    // Without the next year's database its checks are not made, and the window says so
    // instead of reading as the end of the pending records.
    void semOExercicioSeguinteDizQuaisVerificacoesNaoForamFeitas() {
        // With the connections closed, the 2017 database is renamed away, so the window finds no
        // next-year database.
        fechaBases();
        std::filesystem::rename(test::demoDb(dir_->path(), 2017), dir_->path() / "KAVI2017.FDB.fora");
        TfrmPendencias w(*dm_, nullptr, [](QWidget*, Modo, TFRelacionar::Alvo) {});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Only the current-year checks remain: three groups, all for 2016.
        QCOMPARE(w.lista()->topLevelItemCount(), 3);
        for (int i = 0; i < 3; ++i) QVERIFY(w.lista()->topLevelItem(i)->text(0).contains(QStringLiteral("2016")));
        const QString total = w.total()->text();
        QVERIFY2(total.contains(QString::fromUtf8("Verificações 2, 4 e 6 não feitas")), qPrintable(total));
        QVERIFY2(total.contains(QStringLiteral("KAVI2017.FDB")), qPrintable(total));
        // The missing database is explained in the total line only, with no message box.
        QVERIFY(ui_.caixas.empty());
        // The queries ran under the wait window.
        QVERIFY(ui_.aguardeMostrado > 0);
        // Equal counts mean every wait window shown was also hidden.
        QCOMPARE(ui_.aguardeEscondido, ui_.aguardeMostrado);
    }

    // The editor opens on the record's page with only the rows without a code, the record
    // selected; relating it and saving takes it out of the list.
    void editorAbreNoRegistroPendente_data() {
        // Three checks that cover the revenue, expense and deduction editors on both year pages.
        QTest::addColumn<int>("verificacao");
        QTest::newRow("next-year revenue") << 2;
        QTest::newRow("current-year expense") << 3;
        QTest::newRow("next-year deduction") << 6;
    }
    void editorAbreNoRegistroPendente() {
        QFETCH(int, verificacao);
        // The first pending record of the check under test; antes keeps that check's count to
        // compare after the save.
        const auto lista = pd::lista(*dm_, 6);
        const auto it = std::find_if(lista.begin(), lista.end(), [&](const auto& p) { return p.verificacao == verificacao; });
        QVERIFY(it != lista.end());
        const generation::Pendencia p = *it;
        const std::size_t antes = pd::contagens(lista)[static_cast<std::size_t>(verificacao - 1)];

        SeletorFixo seletor;
        // A code fitting the check's table: a revenue code for check 2, an expense code for check
        // 3 and a deduction code for check 6.
        seletor.codigo = verificacao == 2 ? "41112010000" : verificacao == 3 ? "33190110000" : "49721010300";
        // This hook opens a real editor on the owner and drives it through a save before it
        // returns, so the listing read afterwards sees the saved database.
        TfrmPendencias pendencias(*dm_, nullptr, [&](QWidget* dono, Modo modo, TFRelacionar::Alvo alvo) {
            TFRelacionar w(*dm_, modo, dono, &ui_, &seletor);
            // The tester watches the page's model for the editor's whole life and reports any
            // inconsistent model signal as a test failure.
            QAbstractItemModelTester t(w.modelo(alvo.pagina), QAbstractItemModelTester::FailureReportingMode::QtTest);
            // The target is set before show. Once shown, the editor must be on the record's page
            // with filter 1, which keeps only the rows without a code.
            w.defineAlvo(alvo);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(w.paginasAno()->currentIndex(), alvo.pagina);
            QCOMPARE(w.editor().pagina(), alvo.pagina);
            QCOMPARE(w.filtro()->currentIndex(), 1);
            QTableView* g = w.grade(alvo.pagina);
            const QModelIndex atual = g->currentIndex();
            QVERIFY(atual.isValid());
            // The current row is the pending record: column 1 holds its ficha, column 2 its code
            // for checks up to 2 and its key otherwise, and column 0 its still-empty SIOPE code.
            QCOMPARE(g->model()->index(atual.row(), 1).data().toLongLong(), static_cast<qlonglong>(p.ficha));
            QCOMPARE(g->model()->index(atual.row(), 2).data().toString(),
                     QString::fromStdString(verificacao <= 2 ? p.codigo : p.chave));
            QCOMPARE(g->model()->index(atual.row(), 0).data().toString(), QString());
            for (int i = 0; i < g->model()->rowCount(); ++i)
                QCOMPARE(g->model()->index(i, 0).data().toString(), QString());

            // F2 fills column 0 from the selector. OK saves, after which the grid counts no
            // pending rows, and accept closes the editor.
            QTest::keyClick(g, Qt::Key_F2);
            QVERIFY(!g->model()->index(g->currentIndex().row(), 0).data().toString().isEmpty());
            QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
            QCOMPARE(w.editor().grade().pendentes(), std::size_t(0));
            w.accept();
        });
        pendencias.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pendencias));
        // Group verificacao - 1 holds the check's records; the record is found by ficha in column
        // 0 and key in column 1.
        QTreeWidgetItem* grupo = pendencias.lista()->topLevelItem(verificacao - 1);
        QTreeWidgetItem* alvo = nullptr;
        for (int i = 0; i < grupo->childCount() && !alvo; ++i)
            if (grupo->child(i)->text(0) == QString::number(p.ficha) && grupo->child(i)->text(1) == QString::fromStdString(p.chave))
                alvo = grupo->child(i);
        QVERIFY(alvo);
        pendencias.lista()->setCurrentItem(alvo);
        // Runs the hook at once; when it returns, the window has read its listing again.
        pendencias.relacionaSelecionado();
        // Read again: the record is gone from its check.
        const auto depois = pd::contagens(pendencias.listagem().linhas)[static_cast<std::size_t>(verificacao - 1)];
        QVERIFY(depois < antes);
        for (const auto& q : pendencias.listagem().linhas)
            QVERIFY(!(q.verificacao == verificacao && q.ficha == p.ficha && q.chave == p.chave));
    }

    // The filter in the window: the rows shown, a pick on a shown row, a save, the view taken again.
    void filtroDoEditorComGravacao() {
        // The count of check 1 on a fresh installation, which the filtered revenue page 0 must
        // match.
        const std::size_t semCodigo =
            pd::contagens(pd::lista(*dm_, 1))[0];
        SeletorFixo seletor;
        seletor.codigo = "41112010000";
        TFRelacionar w(*dm_, Modo::Receita, nullptr, &ui_, &seletor);
        QAbstractItemModelTester t(w.modelo(0), QAbstractItemModelTester::FailureReportingMode::QtTest);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // All rows of page 0 before filtering, to compare with the filter label and with the view
        // after the filter is cleared.
        const int todas = w.modelo(0)->rowCount();
        w.filtro()->setCurrentIndex(1);
        QCOMPARE(static_cast<std::size_t>(w.modelo(0)->rowCount()), semCodigo);
        QVERIFY(w.findChild<QLabel*>(QStringLiteral("lblFiltro"))->text().contains(QString::number(todas)));
        QTableView* g = w.grade(0);
        // Row 0 is made current and its key is kept, so it can be looked up on screen and in the
        // database after the save.
        g->setCurrentIndex(w.modelo(0)->index(0, 0));
        const QString codigo = w.modelo(0)->index(0, 2).data().toString();
        QTest::keyClick(g, Qt::Key_F2);
        QCOMPARE(w.modelo(0)->index(0, 0).data().toString(), QStringLiteral("41112010000"));
        // The related row stays until the view is taken again.
        QCOMPARE(static_cast<std::size_t>(w.modelo(0)->rowCount()), semCodigo);
        // OK saves and takes the view again, so the related row leaves the filtered page.
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        QCOMPARE(ui_.caixas.back().texto, std::string("Alteração Salva Com Sucesso [Bimestral/Anual - Exercicio Atual]"));
        QVERIFY(static_cast<std::size_t>(w.modelo(0)->rowCount()) < semCodigo);
        for (int i = 0; i < w.modelo(0)->rowCount(); ++i) QVERIFY(w.modelo(0)->index(i, 2).data().toString() != codigo);
        // Filter 0 shows every row again, as many as before, since relating a row neither adds nor
        // removes any.
        w.filtro()->setCurrentIndex(0);
        QCOMPARE(w.modelo(0)->rowCount(), todas);
        w.accept();
        // The connections are closed before isql reads the 2016 file; no RECDIS row with the saved
        // key may still lack its SIOPE code.
        fechaBases();
        QCOMPARE(QString::fromStdString(test::isqlValue(test::demoDb(dir_->path(), 2016),
                                                        "SELECT COUNT(*) FROM RECDIS WHERE CODRE = '" +
                                                            codigo.toStdString() + "' AND CONTA_SIOPE IS NULL;")),
                 QStringLiteral("0"));
    }

    // A stop by checks 1 to 6 opens the list after the message; check 7 keeps its own
    // window only.
    void aposParadaDeUmaVerificacao() {
        const auto csv = dir_->path() / "siope.csv";
        // Parameters written to the ARQ2016 folder let the generation run go ahead and reach its
        // checks.
        generation::ParametrosSiope{"", "Prefeitura", "12 - Dezembro", csv.string()}.gravar((dir_->path() / "ARQ2016").string());
        // infantil counts openings of the education window. aposMensagens records, for each
        // opening of the pendências list, how many messages had been shown by then.
        int infantil = 0;
        std::vector<std::size_t> aposMensagens;
        ui::TfrmGerarAnual::Dependencias dep;
        dep.abreEdInfantil = [&](QWidget*) { ++infantil; };
        ui::TfrmGerarAnual janela(*dm_, ui_, generation::Regional::comDecimal(','), dep);
        // The list must be opened by the generation window, with that window as owner, after the
        // run has stopped.
        janela.abrePendencias = [&](QWidget* dono) {
            QCOMPARE(dono, static_cast<QWidget*>(&janela));
            QVERIFY(!janela.executando());
            aposMensagens.push_back(ui_.caixas.size());
        };
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QTest::mouseClick(janela.btnGeraArq(), Qt::LeftButton);
        // One opening, after exactly one message: the stop on check 1.
        QCOMPARE(aposMensagens, std::vector<std::size_t>{1});
        QCOMPARE(ui_.caixas[0].texto, std::string("Existem Registros sem Relacionamento na Receita Adm Direta do Exercicio Anterior."));

        // Only check 7 left: its window, no list.
        fechaBases();
        // Filling every empty SIOPE code in three tables of both years leaves only check 7 to
        // fail.
        for (int ano : {2016, 2017})
            test::isql(test::demoDb(dir_->path(), ano),
                       "UPDATE RECDIS SET CONTA_SIOPE = '41112010000' WHERE CONTA_SIOPE IS NULL;"
                       "UPDATE RECORC_DEDUCOES SET CONTA_SIOPE = '49999999999' WHERE CONTA_SIOPE IS NULL;"
                       "UPDATE TABCATEC SET CONTA_SIOPE = '3' WHERE CONTA_SIOPE IS NULL;");
        ui_.caixas.clear();
        QTest::mouseClick(janela.btnGeraArq(), Qt::LeftButton);
        QCOMPARE(ui_.caixas.size(), std::size_t(1));
        // rfind at position 0 tests that the text starts with the prefix.
        QCOMPARE(ui_.caixas[0].texto.rfind("Existe Fichas de Educa", 0), std::size_t(0));
        QCOMPARE(infantil, 1);
        // The list was not opened again.
        QCOMPARE(aposMensagens.size(), std::size_t(1));
    }
#endif
};

KAVI_TESTE_UI(TfrmPendenciasTest);
#include "TfrmPendenciasTest.moc"
