/*
 * Checks how `InteracaoQt` presents messages. It maps each `Icone` to a `QMessageBox` icon and
 * shows text as plain text, with CR LF and lone CR turned into LF. It parents boxes to the window
 * given to `setJanelaPai`, asks Yes/No questions with Yes as the default, and shows a single busy
 * cursor while `mostraAguarde` is in effect. Each box is read and answered by the poll from
 * `Caixas.h`, armed before the call that opens it.
 */
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>

#include "Caixas.h"
#include "Registro.h"
#include "ui/InteracaoQt.h"
#include "ui/TfrmAguardeVista.h"

using kavi::Icone;
using kavi::test::CaixaVista;
using kavi::test::respondeProximaCaixa;
using kavi::ui::InteracaoQt;

class InteracaoQtTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs an `Icone` with the Qt icon expected and the text as it should appear after
    // line endings are converted.
    void mensagem_data() {
        QTest::addColumn<int>("icone");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("iconeQt");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("informacao") << int(Icone::Informacao) << QStringLiteral("Atenção")
                                    << QStringLiteral("Arquivos Gerados Com Sucesso!") << int(QMessageBox::Information)
                                    << QStringLiteral("Arquivos Gerados Com Sucesso!");
        QTest::newRow("aviso, CR LF") << int(Icone::Aviso) << QStringLiteral("Atenção")
                                      << QStringLiteral("Exercicio Seguinte (2017)\r\n\r\nOperação Cancelada!")
                                      << int(QMessageBox::Warning)
                                      << QStringLiteral("Exercicio Seguinte (2017)\n\nOperação Cancelada!");
        QTest::newRow("erro, CR") << int(Icone::Erro) << QStringLiteral("Erro na Base de Dados")
                                  << QStringLiteral("Ocorreram Problemas...\rTABLE_X") << int(QMessageBox::Critical)
                                  << QStringLiteral("Ocorreram Problemas...\nTABLE_X");
        QTest::newRow("pergunta como icone") << int(Icone::Pergunta) << QStringLiteral("Atenção")
                                             << QStringLiteral("x") << int(QMessageBox::Question) << QStringLiteral("x");
        // "<" and ">" of the range message stay text.
        QTest::newRow("texto com sinais") << int(Icone::Informacao) << QStringLiteral("Atenção")
                                          << QStringLiteral("O Valor Informado de: <12%> é Inválido!!")
                                          << int(QMessageBox::Information)
                                          << QStringLiteral("O Valor Informado de: <12%> é Inválido!!");
    }
    void mensagem() {
        QFETCH(int, icone);
        QFETCH(QString, titulo);
        QFETCH(QString, texto);
        QFETCH(int, iconeQt);
        QFETCH(QString, mostrado);
        QWidget dono;
        InteracaoQt ui;
        ui.setJanelaPai(&dono);
        CaixaVista vista;
        respondeProximaCaixa(vista, QMessageBox::Ok);
        // The icon travels through the data table as an `int` and is cast back here.
        ui.mensagem(titulo.toStdString(), texto.toStdString(), static_cast<Icone>(icone));
        QVERIFY(vista.vista);
        QCOMPARE(vista.titulo, titulo);
        QCOMPARE(vista.texto, mostrado);
        QCOMPARE(int(vista.icone), iconeQt);
        // A message offers only the Ok button.
        QCOMPARE(vista.botoes, QMessageBox::StandardButtons(QMessageBox::Ok));
        // Plain text format keeps the `<12%>` of the last row from being read as markup.
        QCOMPARE(vista.formato, Qt::PlainText);
        QCOMPARE(vista.dono, &dono);
    }

    void pergunta_data() {
        QTest::addColumn<int>("botao");
        QTest::addColumn<bool>("resposta");
        QTest::newRow("sim") << int(QMessageBox::Yes) << true;
        QTest::newRow("nao") << int(QMessageBox::No) << false;
    }
    // `pergunta` returns true only when Yes is clicked.
    void pergunta() {
        QFETCH(int, botao);
        QFETCH(bool, resposta);
        InteracaoQt ui;
        CaixaVista vista;
        respondeProximaCaixa(vista, static_cast<QMessageBox::StandardButton>(botao));
        QCOMPARE(ui.pergunta("Atenção", "Deseja Imprimir o Relatório?", Icone::Pergunta), resposta);
        QCOMPARE(vista.botoes, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(vista.padrao, QMessageBox::Yes);
        QCOMPARE(vista.icone, QMessageBox::Question);
        // No `setJanelaPai` is called in this test, so the box is expected to have no owner.
        QCOMPARE(vista.dono, nullptr);
    }

    void aguardeMudaERestauraOCursor() {
        InteracaoQt ui;
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        ui.mostraAguarde(1);
        QVERIFY(ui.aguarde() && ui.aguarde()->isVisible());
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        // If this second call pushed another override cursor, the single `escondeAguarde` below
        // would leave one behind, and the final null check would fail.
        ui.mostraAguarde(1);  // a second call must not stack another cursor
        ui.escondeAguarde();
        QCOMPARE(ui.aguarde(), nullptr);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
};

KAVI_TESTE_UI(InteracaoQtTest);
#include "InteracaoQtTest.moc"
