/*
 * Tests the installed error handler through executa, which runs an action and returns whether it
 * completed. Each test installs the handler over an InteracaoGravada, whose caixas holds every
 * message box shown, and checks which boxes appear, whether the reconnect callback ran and what
 * code ends the event loop. noLaco runs the action from inside a running loop. cleanup uninstalls
 * the handler after each test so that none leaks into the next.
 */
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include "Registro.h"
#include "common/InteracaoGravada.h"
#include "core/Errors.h"
#include "ui/TratadorErros.h"

using kavi::test::InteracaoGravada;
using kavi::ui::executa;

namespace {
// Runs the action inside a running event loop, as a click would; returns the loop's code
// (-1 when nothing ended it).
int noLaco(const std::function<void()>& acao) {
    QObject contexto;  // its death cancels the fallback exit when the action ended the loop
    QTimer::singleShot(0, &contexto, [&contexto, acao] {
        executa(acao);
        // Queued after the action, so an exit the action requested returns first and the loop
        // gives that code; otherwise this ends the loop with -1.
        QTimer::singleShot(0, &contexto, [] { QCoreApplication::exit(-1); });
    });
    return QCoreApplication::exec();
}
}  // namespace

class TratadorErrosTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { kavi::ui::DesinstalaTratadorErros(); }

    void acaoCompletaNadaMostra() {
        InteracaoGravada ui;
        kavi::ui::InstalaTratadorErros(ui, {});
        bool rodou = false;
        QVERIFY(executa([&] { rodou = true; }));
        QVERIFY(rodou);
        QVERIFY(ui.caixas.empty());
    }

    void cancelamentoSilencioso() {
        InteracaoGravada ui;
        int reconexoes = 0;
        kavi::ui::InstalaTratadorErros(ui, [&] { ++reconexoes; });
        // -1 means the cancel did not end the loop; it also shows no box and asks for no
        // reconnect.
        QCOMPARE(noLaco([] { throw kavi::SilentCancel(); }), -1);
        QVERIFY(ui.caixas.empty());
        QCOMPARE(reconexoes, 0);
    }

    // The handler's catch-all rows; the same texts whether or not the error module is linked.
    void erroVaiAoTratador_data() {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<QStringList>("mostrado");
        QTest::newRow("dataset") << 0 << QStringLiteral("Registro qualquer do conjunto")
                                 << QStringList{QStringLiteral("Registro qualquer do conjunto")};
        // A dataset error with empty text shows no box at all.
        QTest::newRow("dataset sem texto") << 0 << QString() << QStringList{};
        QTest::newRow("banco") << 1 << QStringLiteral("violation of something")
                               << QStringList{QStringLiteral("O seguinte erro ocorreu...\rErro:violation of something")};
        QTest::newRow("std::exception") << 2 << QStringLiteral("bad thing")
                                        << QStringList{QStringLiteral("O seguinte erro ocorreu...\rErro:bad thing")};
    }
    void erroVaiAoTratador() {
        QFETCH(int, tipo);
        QFETCH(QString, erro);
        QFETCH(QStringList, mostrado);
        InteracaoGravada ui;
        kavi::ui::InstalaTratadorErros(ui, {});
        const std::string m = erro.toStdString();
        const bool completou = executa([&] {
            if (tipo == 0) throw kavi::DatasetError(m);
            if (tipo == 1) throw kavi::DatabaseError(m);
            throw std::runtime_error(m);
        });
        // A thrown error makes executa report the action as not completed, even though the handler
        // dealt with it.
        QVERIFY(!completou);
        QStringList vistos;
        for (const auto& c : ui.caixas) {
            vistos << QString::fromStdString(c.texto);
            QCOMPARE(QString::fromStdString(c.titulo), QStringLiteral("Atenção"));
            QCOMPARE(c.icone, kavi::Icone::Informacao);
        }
        QCOMPARE(vistos, mostrado);
    }

    void fimDoProgramaSaiComOCodigo_data() {
        QTest::addColumn<bool>("comLaco");
        QTest::newRow("no laço") << true;
        QTest::newRow("antes do laço") << false;
    }
    void fimDoProgramaSaiComOCodigo() {
        QFETCH(bool, comLaco);
        InteracaoGravada ui;
        kavi::ui::InstalaTratadorErros(ui, {});
        if (comLaco) {
            QCOMPARE(noLaco([] { throw kavi::EndProgram(3); }), 3);
        } else {
            // Before any loop runs, the end request is still honoured: the loop started next
            // returns its code, 4.
            QVERIFY(!executa([] { throw kavi::EndProgram(4); }));
            QCOMPARE(QCoreApplication::exec(), 4);
        }
        QVERIFY(ui.caixas.empty());
    }

    // The reconnect the handler asks for is guarded too: its end request ends the program,
    // its error is reported once more without another reconnect.
    void reconexao_data() {
        QTest::addColumn<int>("falha");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<int>("mensagens");
        // falha picks what the reconnect does: 0 succeeds, 1 ends the program with code 1, 2 fails
        // with a database error, 3 cancels silently.
        QTest::newRow("reconecta") << 0 << -1 << 1;
        QTest::newRow("base sumiu") << 1 << 1 << 1;
        // The second failure adds a second box, but reconexoes stays 1, so a failing reconnect
        // does not reconnect again.
        QTest::newRow("falha de novo") << 2 << -1 << 2;
        QTest::newRow("cancelada") << 3 << -1 << 1;
    }
    void reconexao() {
        QFETCH(int, falha);
        QFETCH(int, codigo);
        QFETCH(int, mensagens);
        InteracaoGravada ui;
        int reconexoes = 0;
        kavi::ui::InstalaTratadorErros(
            ui,
            [&] {
                ++reconexoes;
                if (falha == 1) throw kavi::EndProgram(1);
                if (falha == 2) throw kavi::DatabaseError("Unable to complete network request");
                if (falha == 3) throw kavi::SilentCancel();
            },
            [](const std::exception& e, kavi::Interacao& i, const std::function<void()>& reconectar) {
                i.mensagem("Atenção", std::string("FALHA DE CONEXÃO. TENTE NOVAMENTE!!") + e.what(),
                           kavi::Icone::Informacao);
                reconectar();
            });
        QCOMPARE(noLaco([] { throw kavi::DatabaseError("unable to complete network request to host"); }), codigo);
        QCOMPARE(reconexoes, 1);
        QCOMPARE(int(ui.caixas.size()), mensagens);
    }
};

KAVI_TESTE_UI(TratadorErrosTest);
#include "TratadorErrosTest.moc"
