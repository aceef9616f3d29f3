/*
 * Exercises the main SIOPE window: its two menus and buttons, the hook each menu entry calls, the
 * status panels filled on show from a client dataset, the caption built from the program folder,
 * the "Sair" button closing MDI children one press at a time, and the generation button's
 * subwindows. The helpers build the inputs: cadcli makes a one-row client dataset, dados wraps a
 * user, a folder and a reader of that dataset into the window's Dados, and comGeracao gives hooks
 * whose generation window is a numbered QLabel. Each test gets a fresh recorded interaction and an
 * error handler, installed in init and removed in cleanup.
 */
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "Registro.h"
#include "common/InteracaoGravada.h"
#include "core/Errors.h"
#include "ui/ModuloDados.h"
#include "ui/TfrmPrincipalSIOPE2016.h"
#ifdef KAVI_COM_DEMO
#include "support/Demo.h"
#endif
#include "ui/TratadorErros.h"

using kavi::ui::TfrmPrincipalSIOPE2016;
using Principal = TfrmPrincipalSIOPE2016;

namespace {

// One client row with an accented name. With comMexer the row also has MEXER, holding the year the
// first panel shows; without it the year panel stays empty, as formShowComErroNoCliente checks.
kavi::Dataset cadcli(bool comMexer = true) {
    std::vector<kavi::Field> campos{kavi::Field::text("CLNT1", 60)};
    if (comMexer) campos.push_back(kavi::Field::text("MEXER", 4));
    kavi::Dataset d(campos, "qrCliente");
    kavi::Record r;
    r.values.emplace_back("PREFEITURA MUNICIPAL DE SÃO JOSÉ");
    if (comMexer) r.values.emplace_back("2016");
    d.appendRecord(r);
    return d;
}

// Window data: a user, a program folder (empty by default) and a reader that builds a new client
// dataset on each call.
Principal::Dados dados(QString usuario = QStringLiteral("maria"), QString pasta = QString()) {
    return {std::move(usuario), std::move(pasta), [] { return cadcli(); }};
}

// A stand-in for the generation window.
Principal::Ganchos comGeracao(int* criadas) {
    // Hooks whose only entry is a generation window. Each call adds one to *criadas and labels the
    // new window with that count, so tests can tell the first window from the second; the int must
    // outlive the window.
    Principal::Ganchos g;
    g.criaGeracao = [criadas] {
        auto* w = new QLabel(QStringLiteral("geração %1").arg(++*criadas));
        w->setWindowTitle(QStringLiteral("SIOPE - ANUAL"));
        return w;
    };
    return g;
}

// The menu's entries as text, with each separator written as "-".
QStringList entradas(QMenu* menu) {
    QStringList r;
    for (QAction* a : menu->actions()) r << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return r;
}

// Presses the button with that object name, failing the test with the name as message when none
// exists.
void clica(QWidget& janela, const char* nome) {
    auto* b = janela.findChild<QAbstractButton*>(QString::fromUtf8(nome));
    QVERIFY2(b, nome);
    b->click();
}

}  // namespace

class TfrmPrincipalTest : public QObject {
    Q_OBJECT
    kavi::test::InteracaoGravada ui_;

private slots:
    // A fresh recorded interaction for each test, set before the handler is installed over it.
    void init() {
        ui_ = {};
        kavi::ui::InstalaTratadorErros(ui_, {});
    }
    void cleanup() { kavi::ui::DesinstalaTratadorErros(); }

    void menusEBotoes() {
        Principal w(dados());
        QCOMPARE(w.objectName(), QStringLiteral("frmPrincipalSIOPE2016"));
        const auto menus = w.menuBar()->actions();
        QCOMPARE(menus.size(), 2);
        QCOMPARE(menus[0]->text(), QStringLiteral("Parâmetros"));
        QCOMPARE(entradas(menus[0]->menu()),
                 (QStringList{QStringLiteral("Selecione os Vinculos que Deseja Utilizar"), QStringLiteral("-"),
                              QStringLiteral("Configuração da Função 365 (Creche/Pré-Escola)")}));
        QCOMPARE(menus[1]->text(), QStringLiteral("Relacionamento das Tabelas"));
        QCOMPARE(entradas(menus[1]->menu()),
                 (QStringList{QStringLiteral("Relacionamento da Receita Adm Direta"),
                              QStringLiteral("Relacionamento da Receita de Dedução Adm Direta"), QStringLiteral("-"),
                              QStringLiteral("Relacionamento da Despesa Adm Direta"), QStringLiteral("-"),
                              QStringLiteral("Pendências do SIOPE")}));

        // The generation and exit buttons are found by object name, the same way clica finds them
        // in later tests.
        auto* gera = w.findChild<QToolButton*>(QStringLiteral("spGera"));
        QVERIFY(gera);
        QCOMPARE(gera->text(), QStringLiteral("GERAR SIOPE"));
        QCOMPARE(gera->toolTip(), QStringLiteral("Impressão dos Anexos"));
        auto* sair = w.findChild<QPushButton*>(QStringLiteral("SpeedButton1"));
        QVERIFY(sair);
        QCOMPARE(sair->text(), QStringLiteral("Sair"));
        // The top panel's height is fixed at 71.
        QCOMPARE(w.findChild<QWidget*>(QStringLiteral("pnlTopo"))->height(), 71);
    }

    // Each entry calls its own hook with the main window as owner; without one it is disabled.
    void ganchosDoMenu_data() {
        QTest::addColumn<QString>("acao");
        QTest::addColumn<int>("gancho");
        QTest::newRow("vinculos") << QStringLiteral("SelecioneosVinculosqueDesejaUtilizar1") << 0;
        QTest::newRow("creche") << QStringLiteral("ConfiguraodaFuno365CrechePrEscola1") << 1;
        QTest::newRow("receita") << QStringLiteral("RelacionamentodaReceitaAdmDireta1") << 2;
        QTest::newRow("deducao") << QStringLiteral("RelacionamentodaReceitadeDeduoAdmDireta1") << 3;
        QTest::newRow("despesa") << QStringLiteral("RelacionamentodaDespesaAdmDireta1") << 4;
        QTest::newRow("pendencias") << QStringLiteral("PendenciasdoSIOPE1") << 5;
    }
    void ganchosDoMenu() {
        QFETCH(QString, acao);
        QFETCH(int, gancho);
        Principal w(dados());
        // Every entry starts disabled while the window has no hooks.
        auto* a = w.findChild<QAction*>(acao);
        QVERIFY(a);
        QVERIFY(!a->isEnabled());

        std::vector<int> chamados;
        QWidget* dono = nullptr;
        // registra(i) builds a hook that records i and its owner. Hook 4 throws SilentCancel, so
        // the despesa row shows that a cancelled window leaves no message box.
        auto registra = [&](int i) {
            return [&chamados, &dono, i](QWidget* d) {
                chamados.push_back(i);
                dono = d;
                if (i == 4) throw kavi::SilentCancel();  // a window that stops is no error
            };
        };
        Principal::Ganchos g;
        g.abreVinculos = registra(0);
        g.abreEdInfantil = registra(1);
        g.abreRelacionamentoReceita = registra(2);
        g.abreRelacionamentoDeducao = registra(3);
        g.abreRelacionamentoDespesa = registra(4);
        g.abrePendencias = registra(5);
        // Setting the hooks enables the entries.
        w.setGanchos(g);
        QVERIFY(a->isEnabled());
        a->trigger();
        // Exactly the entry's own hook ran, and only once.
        QCOMPARE(chamados, std::vector<int>{gancho});
        QCOMPARE(dono, &w);
        QVERIFY(ui_.caixas.empty());
    }

    void formShow_data() {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("painel3");
        QTest::newRow("usuario") << QStringLiteral("maria") << QStringLiteral("Usuário: maria");
        QTest::newRow("sem usuario") << QString() << QStringLiteral("Usuário: ");
    }
    void formShow() {
        QFETCH(QString, usuario);
        QFETCH(QString, painel3);
        // On show, the panels are filled from the dataset: panel 0 gets the MEXER year, panel 1
        // CLNT1, panel 2 the version, and panel 3 "Usuário: " followed by the user, which stays
        // just the prefix when there is no user.
        Principal w(dados(usuario));
        w.show();
        QCOMPARE(w.painel(0)->text(), QStringLiteral("2016"));
        QCOMPARE(w.painel(1)->text(), QStringLiteral("PREFEITURA MUNICIPAL DE SÃO JOSÉ"));
        QCOMPARE(w.painel(2)->text(), QStringLiteral("Versão : " KAVI_VERSION_4));
        QCOMPARE(w.painel(3)->text(), painel3);
        QCOMPARE(w.painel(0)->width(), 139);
        QCOMPARE(w.painel(1)->width(), 260);
        QCOMPARE(w.painel(2)->width(), 110);
        for (int i = 0; i < 4; ++i) QCOMPARE(w.painel(i)->alignment(), Qt::AlignCenter);
        QCOMPARE(w.findChild<QWidget*>(QStringLiteral("RzGroupBar1"))->width(), 129);
        QCOMPARE(w.windowTitle(), Principal::legendaPadrao());
        // After start-up every date reads as dd/mm/yyyy, whatever the system's settings.
        QCOMPARE(QLocale().toString(QDate(2016, 3, 5), QLocale::ShortFormat), QStringLiteral("05/03/2016"));
        QVERIFY(ui_.caixas.empty());
    }

#ifdef KAVI_COM_DEMO
    // The entity row of a real demo database, its accented name intact.
    void paineisDaBaseDemo() {
        QTemporaryDir dir;
        // A real demo database in a temporary folder; the window reads its client through the
        // module's qrCliente.
        kavi::test::makeDemo(dir.path().toStdString());
        kavi::config::Ambiente amb;
        amb.pastaPrograma = dir.path().toStdString() + "/";
        kavi::ui::ModuloDadosTdm dm(amb, ui_);
        Principal w({QStringLiteral("demo"), dir.path(), [&dm] { return dm.qrCliente(); }});
        w.show();
        // On failure, the first recorded message becomes the test's message.
        QVERIFY2(ui_.caixas.empty(), ui_.caixas.empty() ? "" : ui_.caixas.front().texto.c_str());
        QCOMPARE(w.painel(0)->text(), QStringLiteral("2016"));
        kavi::Dataset cliente = dm.qrCliente();
        QVERIFY(cliente.first());
        const QString nome = w.painel(1)->text();
        QVERIFY(!nome.trimmed().isEmpty());
        QVERIFY(!nome.contains(QChar::ReplacementCharacter));
        // The panel text must equal CLNT1 as the module reads it: not blank, and with no
        // replacement characters.
        QCOMPARE(nome.toStdString(), cliente.get("CLNT1").asText());
    }
#else
    void paineisDaBaseDemo() { QSKIP("precisa de uma base Firebird de demonstração, e não há cliente Firebird nesta compilação (Windows)"); }
#endif

    // A failure reading CADCLI goes to the handler; the window stays with what it filled.
    void formShowComErroNoCliente_data() {
        QTest::addColumn<int>("falha");
        QTest::addColumn<QString>("painel1");
        // falha 0 gives a dataset without MEXER, so the name shows and the year stays empty. falha
        // 1 makes the reader throw, so both stay empty. Either way exactly one message box is
        // recorded, and the user panel is still filled.
        QTest::newRow("sem MEXER") << 0 << QStringLiteral("PREFEITURA MUNICIPAL DE SÃO JOSÉ");
        QTest::newRow("erro do banco") << 1 << QString();
    }
    void formShowComErroNoCliente() {
        QFETCH(int, falha);
        QFETCH(QString, painel1);
        Principal w({QStringLiteral("ana"), QString(), [falha]() -> kavi::Dataset {
                         if (falha == 1) throw kavi::DatabaseError("Table unknown\nCADCLI\nAt line 1, column 15");
                         return cadcli(false);
                     }});
        w.show();
        QVERIFY(w.isVisible());
        QCOMPARE(int(ui_.caixas.size()), 1);
        QCOMPARE(w.painel(1)->text(), painel1);
        QCOMPARE(w.painel(0)->text(), QString());
        QCOMPARE(w.painel(3)->text(), QStringLiteral("Usuário: ana"));
    }

    void legenda() {
        const QString padrao = QStringLiteral(
            "Gerador de Arquivos - SIOPE - Sistema de Informações sobre Orçamentos Públicos em Educação");
        QTemporaryDir pasta;
        // An empty folder has no executable, so the caption is the default.
        QCOMPARE(Principal::legendaJanela(pasta.path()), padrao);

        QFile exe(QDir(pasta.path()).filePath(QStringLiteral("SIOPE_KAVI8.EXE")));
        QVERIFY(exe.open(QIODevice::WriteOnly));
        const QDateTime quando(QDate(2016, 3, 5), QTime(14, 7, 9));
        // The executable's modification time, here 5 March 2016 at 14:07:09, is what the caption
        // reports.
        QVERIFY(exe.setFileTime(quando, QFileDevice::FileModificationTime));
        exe.close();
        const QString legenda = Principal::legendaJanela(pasta.path());
        // The date is formatted with the system locale, so the expected text follows the machine's
        // settings. The time is accepted in either 24-hour or 12-hour form.
        const QString data = QLocale::system().toString(quando.date(), QLocale::ShortFormat);
        QVERIFY2(legenda.startsWith(padrao + QStringLiteral(" - Atualizado dia ") + data + QLatin1Char(' ')),
                 qPrintable(legenda));
        QVERIFY2(legenda.contains(QStringLiteral("14:07:09")) || legenda.contains(QStringLiteral("2:07:09")),
                 qPrintable(legenda));
        // The caption ends with three spaces and the four-number version.
        QVERIFY2(legenda.endsWith(QStringLiteral("   Versão : " KAVI_VERSION_4)), qPrintable(legenda));

        Principal w(dados(QStringLiteral("x"), pasta.path()));
        w.show();
        // A window built over that folder takes this caption as its title.
        QCOMPARE(w.windowTitle(), legenda);
    }

    void versaoDeQuatroNumeros() {
        // KAVI_VERSION_4 must be four dot-separated numbers, for example 1.2.3.4.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(QStringLiteral(KAVI_VERSION_4))
                    .hasMatch());
    }

    // "Sair" disposes of one child per press; the press with no child left ends the program.
    void sair_data() {
        QTest::addColumn<int>("filhos");
        QTest::newRow("sem filhos") << 0;
        QTest::newRow("um filho") << 1;
        QTest::newRow("dois filhos") << 2;
    }
    void sair() {
        QFETCH(int, filhos);
        int criadas = 0;
        Principal w(dados(), comGeracao(&criadas));
        w.show();
        // Each spGera press adds one MDI child.
        for (int i = 0; i < filhos; ++i) clica(w, "spGera");
        QCOMPARE(int(w.mdi()->subWindowList().size()), filhos);
        // Each Sair press removes one child while any remain, and the window stays visible. With
        // two children, presses one and two leave one child and then none, and press three hides
        // the window.
        for (int restantes = filhos; restantes > 0; --restantes) {
            clica(w, "SpeedButton1");
            QCOMPARE(int(w.mdi()->subWindowList().size()), restantes - 1);
            QVERIFY(w.isVisible());
        }
        clica(w, "SpeedButton1");
        QVERIFY(!w.isVisible());
        QVERIFY(ui_.caixas.empty());
    }

    void gerarMinimizaOAnteriorEAbreOutroMaximizado() {
        int criadas = 0;
        Principal w(dados(), comGeracao(&criadas));
        w.show();
        clica(w, "spGera");
        // The first generation window opens maximised.
        QMdiSubWindow* primeira = w.mdi()->currentSubWindow();
        QVERIFY(primeira && primeira->isMaximized());
        clica(w, "spGera");
        QCOMPARE(criadas, 2);
        QMdiSubWindow* segunda = w.mdi()->currentSubWindow();
        QVERIFY(segunda && segunda != primeira);
        QVERIFY(segunda->isMaximized());
        // Opening another minimises the previous one without hiding it.
        QVERIFY(primeira->isMinimized());
        QVERIFY(primeira->isVisible());
        QCOMPARE(qobject_cast<QLabel*>(segunda->widget())->text(), QStringLiteral("geração 2"));
        // Updates are enabled again after the switch.
        QVERIFY(w.updatesEnabled());

        // Closing a child minimises it; it stays in the frame.
        segunda->close();
        QVERIFY(segunda->isMinimized());
        QCOMPARE(int(w.mdi()->subWindowList().size()), 2);
    }

    void gerarCanceladoNaoAbreNada() {
        Principal::Ganchos g;
        // The generation hook cancels silently: no subwindow opens, no message box is recorded,
        // and updates end enabled.
        g.criaGeracao = []() -> QWidget* { throw kavi::SilentCancel(); };
        Principal w(dados(), g);
        w.show();
        clica(w, "spGera");
        QVERIFY(w.mdi()->subWindowList().isEmpty());
        QVERIFY(w.updatesEnabled());
        QVERIFY(ui_.caixas.empty());
    }
};

KAVI_TESTE_UI(TfrmPrincipalTest);
#include "TfrmPrincipalTest.moc"
