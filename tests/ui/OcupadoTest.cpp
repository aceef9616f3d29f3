// Nothing pulls a window from under work that repaints while it runs: the main window's
// "Sair", close box, "GERAR SIOPE" and menus are refused during a generation run, and the
// run's own boxes still answer to the mouse.
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <memory>

#include "Registro.h"
#include "common/InteracaoGravada.h"
#include "ui/Ocupado.h"
#include "ui/TfrmPrincipalSIOPE2016.h"
#include "ui/TratadorErros.h"
#ifdef KAVI_COM_DEMO
#include "db/Tdm.h"
#include "generation/ParametrosSiope.h"
#include "generation/expense/GeracaoDespesa.h"
#include "support/Demo.h"
#include "support/TempDir.h"
#include "ui/InteracaoQt.h"
#include "ui/TfrmGerarAnual.h"
#endif

using kavi::ui::Ocupado;
using Principal = kavi::ui::TfrmPrincipalSIOPE2016;
namespace fs = std::filesystem;

namespace {

// What the main window's entries did.
struct Chamadas {
    int geracoes = 0;
    int menus = 0;
};

Principal::Ganchos ganchos(Chamadas& c, std::function<QWidget*()> criaGeracao) {
    Principal::Ganchos g;
    g.criaGeracao = [&c, criaGeracao] {
        ++c.geracoes;
        return criaGeracao();
    };
    auto menu = [&c](QWidget*) { ++c.menus; };
    g.abreVinculos = g.abreEdInfantil = menu;
    g.abreRelacionamentoReceita = g.abreRelacionamentoDeducao = g.abreRelacionamentoDespesa = menu;
    return g;
}

template <class T>
T* filho(QWidget& w, const char* nome) {
    auto* c = w.findChild<T*>(QString::fromUtf8(nome));
    if (!c) qFatal("sem %s", nome);
    return c;
}

// A person's click: through the event queue's filters, as a real click goes.
void clica(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// The pointer passing over a widget (offscreen moves no pointer of its own).
void passaPor(QWidget* w, QPoint p) {
    QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Opens the menus as a person does and takes each entry in turn; returns how many entries
// could be taken (enabled ones), whatever the menus hold.
int usaOsMenus(Principal& w) {
    QMenuBar* barra = w.menuBar();
    int habilitadas = 0;
    for (QAction* titulo : barra->actions()) {
        for (QAction* a : titulo->menu()->actions()) {
            if (a->isSeparator()) continue;
            habilitadas += a->isEnabled() ? 1 : 0;
            passaPor(barra, barra->actionGeometry(titulo).center());
            QTest::mouseClick(barra, Qt::LeftButton, {}, barra->actionGeometry(titulo).center());
            auto* aberto = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!aberto) continue;
            QTest::mouseClick(aberto, Qt::LeftButton, {}, aberto->actionGeometry(a).center());
            if (QWidget* p = QApplication::activePopupWidget()) p->close();
        }
    }
    return habilitadas;
}

// Everything a person can reach in the main window, while the work is on.
void tentaTudo(Principal& w) {
    clica(filho<QPushButton>(w, "SpeedButton1"));  // "Sair"
    clica(filho<QToolButton>(w, "spGera"));        // "GERAR SIOPE"
    usaOsMenus(w);
    QVERIFY(!w.close());  // the close box and Alt+F4 arrive as this close request
}

// True when no one asked the application to end: a fresh loop still runs.
bool programaSegue() {
    QEventLoop laco;
    QTimer::singleShot(0, &laco, [&laco] { laco.exit(7); });
    return laco.exec() == 7;
}

}  // namespace

class OcupadoTest : public QObject {
    Q_OBJECT
    kavi::test::InteracaoGravada gravada_;

private slots:
    void init() { kavi::ui::InstalaTratadorErros(gravada_, {}); }
    void cleanup() { kavi::ui::DesinstalaTratadorErros(); }

    // The windows open when the work began refuse every entry and say why; a box the work
    // opens takes the click; afterwards everything is as before.
    void recusaAsJanelasAbertasEnquantoDura() {
        Chamadas c;
        Principal w({QStringLiteral("ana"), QString(), {}},
                    ganchos(c, [] { return new QLabel(QStringLiteral("geração")); }));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        clica(filho<QToolButton>(w, "spGera"));
        QCOMPARE(c.geracoes, 1);
        QPointer<QMdiSubWindow> geracao = w.mdi()->currentSubWindow();
        {
            const Ocupado ocupado(kavi::ui::avisoGeracaoEmCurso());
            QVERIFY(Ocupado::ativo());
            tentaTudo(w);
            // Pointing at the menus afterwards leaves the notice in place.
            QMenuBar* barra = w.menuBar();
            passaPor(barra, barra->actionGeometry(barra->actions().constFirst()).center());
            passaPor(barra, QPoint(barra->width() - 2, barra->height() / 2));
            QCOMPARE(w.statusBar()->currentMessage(), kavi::ui::avisoGeracaoEmCurso());
            QVERIFY(!geracao.isNull());
            QCOMPARE(int(w.mdi()->subWindowList().size()), 1);
            QCOMPARE(c.geracoes, 1);
            QCOMPARE(c.menus, 0);
            QVERIFY(w.isVisible());

            QMessageBox pergunta(QMessageBox::Question, QStringLiteral("Atenção"), QStringLiteral("Imprimir?"),
                                 QMessageBox::Yes | QMessageBox::No, &w);
            QTimer::singleShot(0, &pergunta, [&pergunta] { clica(pergunta.button(QMessageBox::No)); });
            QCOMPARE(pergunta.exec(), int(QMessageBox::No));
        }
        QVERIFY(!Ocupado::ativo());
        const int entradas = usaOsMenus(w);
        QVERIFY(entradas >= 5);
        QCOMPARE(c.menus, entradas);
        clica(filho<QPushButton>(w, "SpeedButton1"));
        QVERIFY(geracao.isNull());
        QVERIFY(w.isVisible());
        QVERIFY(programaSegue());
    }

#ifdef KAVI_COM_DEMO
    // The run: "GERAR SIOPE", "Gerar Arquivos", No to the report question, then
    // everything at once while the expense worksheets are being filled.
    void geracaoTerminaMesmoComTudoTentadoNoMeio() {
        kavi::test::TempDir dir;
        kavi::test::makeDemo(dir.path());
        kavi::config::Ambiente amb;
        amb.pastaPrograma = dir.str() + "/";
        kavi::ui::InteracaoQt ui;
        kavi::ui::InstalaTratadorErros(ui, {});
        kavi::db::Tdm dm(amb, ui);
        const fs::path csv = dir / "siope.csv";
        kavi::generation::ParametrosSiope{"", "Prefeitura Municipal", "12 - Dezembro", csv.string()}.gravar(
            (dir / "ARQ2016").string());

        Chamadas c;
        std::unique_ptr<Principal> w;
        bool tentou = false, duranteAExecucao = false;
        kavi::ui::TfrmGerarAnual* janela = nullptr;
        kavi::ui::TfrmGerarAnual::Dependencias dep;
        dep.secaoDespesa = [&](kavi::generation::GeracaoAnual& run) {
            // Fires at the first repaint of the worksheets, with the run on the stack.
            QTimer::singleShot(0, w.get(), [&] {
                tentou = true;
                duranteAExecucao = janela->executando();
                tentaTudo(*w);
            });
            kavi::generation::despesa::GeracaoDespesa::secao(run);
        };
        w = std::make_unique<Principal>(Principal::Dados{QStringLiteral("ana"), QString::fromStdString(dir.str()), {}},
                                        ganchos(c, [&] {
                                            janela = new kavi::ui::TfrmGerarAnual(
                                                dm, ui, kavi::generation::Regional::comDecimal(','), dep);
                                            return janela;
                                        }));
        ui.setJanelaPai(w.get());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        clica(filho<QToolButton>(*w, "spGera"));
        QPointer<QWidget> geracao = janela;

        // Every box of the run is answered with the mouse: No to the questions, OK to the rest.
        QStringList caixas;
        QTimer respondedor;
        connect(&respondedor, &QTimer::timeout, [&caixas] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!caixa) return;
            caixas << caixa->text();
            QAbstractButton* b = caixa->button(QMessageBox::No);
            clica(b ? b : caixa->button(QMessageBox::Ok));
        });
        respondedor.start(20);
        clica(janela->btnGeraArq());
        respondedor.stop();

        QVERIFY(tentou);
        QVERIFY(duranteAExecucao);
        QVERIFY2(!caixas.isEmpty() && caixas.constLast() == QStringLiteral("Arquivos Gerados Com Sucesso!"),
                 qPrintable(caixas.join(QStringLiteral(" | "))));
        QVERIFY(fs::file_size(csv) > 0);
        QVERIFY(fs::file_size(dir / "ARQ2016" / "IMPORTAR_DESPESA_SIOPE.XML") > 0);
        QVERIFY(!geracao.isNull());
        QCOMPARE(int(w->mdi()->subWindowList().size()), 1);
        QCOMPARE(c.geracoes, 1);
        QCOMPARE(c.menus, 0);
        QVERIFY(w->isVisible());
        QVERIFY(programaSegue());

        // Afterwards "Sair" disposes of the child as before.
        clica(filho<QPushButton>(*w, "SpeedButton1"));
        QVERIFY(geracao.isNull());
        QVERIFY(w->isVisible());
        ui.setJanelaPai(nullptr);
    }
#endif
};

KAVI_TESTE_UI(OcupadoTest);
#include "OcupadoTest.moc"
