/*
 * Tests start-up. It covers how `leOpcoes` reads a command line into `OpcoesLinha` and how
 * `preparaAmbiente` publishes the program folder. It checks that `executaPrograma` ends with code
 * 1 when building the data module throws `EndProgram`, before any main window exists. It also
 * covers loading Qt's Brazilian translation and a capture run that writes an image of the main
 * window and returns 0. `DmFalso` replaces the data module and counts its reads.
 */
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include "Caixas.h"
#include "Registro.h"
#include "core/Errors.h"
#include "ui/Inicio.h"

using kavi::ui::ModuloDados;
using kavi::ui::OpcoesLinha;

namespace {

// Each call to `qrCliente` builds the same one-row dataset and increments a counter owned by the
// test. `reconectar` does nothing.
class DmFalso : public ModuloDados {
public:
    explicit DmFalso(int* leituras) : leituras_(leituras) {}
    kavi::Dataset qrCliente() override {
        ++*leituras_;
        // The dataset has two text fields, of width 60 and 4, and holds a single record.
        kavi::Dataset d({kavi::Field::text("CLNT1", 60), kavi::Field::text("MEXER", 4)});
        kavi::Record r;
        r.values = {kavi::Value("CAMARA MUNICIPAL"), kavi::Value("2016")};
        d.appendRecord(r);
        return d;
    }
    void reconectar() override {}

private:
    int* leituras_;
};

}  // namespace

class InicioTest : public QObject {
    Q_OBJECT
private slots:
    // `args[0]` is the program name. The rows expect the first bare argument to be the user and
    // later bare ones to be ignored. Options may use one dash or two and give their value either
    // as the next argument or after `=`. A lone unknown option, or `--pasta` with no value, makes
    // the line invalid.
    void opcoes_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("captura");
        QTest::addColumn<QString>("usuario");
        const QString p = QStringLiteral("kavi-siope");
        QTest::newRow("nada") << QStringList{p} << true << QString() << QString() << QString();
        QTest::newRow("usuario") << QStringList{p, QStringLiteral("joão")} << true << QString() << QString()
                                 << QStringLiteral("joão");
        QTest::newRow("tudo") << QStringList{p, QStringLiteral("--pasta"), QStringLiteral("demo"),
                                             QStringLiteral("--captura"), QStringLiteral("demo/principal.png"),
                                             QStringLiteral("user")}
                              << true << QStringLiteral("demo") << QStringLiteral("demo/principal.png")
                              << QStringLiteral("user");
        QTest::newRow("forma com =") << QStringList{p, QStringLiteral("--pasta=/opt/kavi")} << true
                                     << QStringLiteral("/opt/kavi") << QString() << QString();
        // The launcher may add arguments of its own after the user: ignored, ours still read.
        QTest::newRow("dois usuarios") << QStringList{p, QStringLiteral("a"), QStringLiteral("b")} << true
                                       << QString() << QString() << QStringLiteral("a");
        // Here the unknown `--base` and `-x` come after the user, and the row expects them to be
        // skipped while `--pasta demo` is still read.
        QTest::newRow("lancador acrescenta") << QStringList{p, QStringLiteral("maria"), QStringLiteral("2016"),
                                                            QStringLiteral("--base"), QStringLiteral("-x"),
                                                            QStringLiteral("--pasta"), QStringLiteral("demo")}
                                             << true << QStringLiteral("demo") << QString() << QStringLiteral("maria");
        QTest::newRow("traco simples") << QStringList{p, QStringLiteral("-pasta"), QStringLiteral("d"),
                                                      QStringLiteral("u")}
                                       << true << QStringLiteral("d") << QString() << QStringLiteral("u");
        QTest::newRow("opcao desconhecida") << QStringList{p, QStringLiteral("--xyz")} << false << QString()
                                            << QString() << QString();
        QTest::newRow("pasta sem valor") << QStringList{p, QStringLiteral("--pasta")} << false << QString()
                                         << QString() << QString();
    }
    void opcoes() {
        QFETCH(QStringList, args);
        QFETCH(bool, valido);
        QFETCH(QString, pasta);
        QFETCH(QString, captura);
        QFETCH(QString, usuario);
        QString erro;
        const auto op = kavi::ui::leOpcoes(args, &erro);
        QCOMPARE(op.has_value(), valido);
        // When parsing fails, an error text is required and no fields are checked.
        if (!op) {
            QVERIFY(!erro.isEmpty());
            return;
        }
        QCOMPARE(op->pasta, pasta);
        QCOMPARE(op->captura, captura);
        QCOMPARE(op->usuario, usuario);
    }

    void pastaVaiParaOAmbiente() {
        QTemporaryDir dir;
        OpcoesLinha op;
        op.pasta = dir.path();
        kavi::ui::preparaAmbiente(op);
        // The environment variable is expected to hold the absolute path with a trailing `/`,
        // while `pastaPrograma` returns the same path without it.
        QCOMPARE(qEnvironmentVariable("KAVI_PASTA_PROGRAMA"), QDir(dir.path()).absolutePath() + QLatin1Char('/'));
        QCOMPARE(kavi::ui::pastaPrograma(op), QDir(dir.path()).absolutePath());
    }

    // A missing current-year database: the core shows its box (no window owns it yet) and
    // asks to end; the program ends with its code before the main window exists.
    void semBaseTerminaAntesDaJanela_data() {
        QTest::addColumn<bool>("real");
        QTest::newRow("dm que pede o fim") << false;
        QTest::newRow("dm real, pasta vazia") << true;
    }
    // In one row a fake factory shows the box and throws `EndProgram(1)`. In the other a real
    // `ModuloDadosTdm` is built on an empty folder. Both rows expect return code 1, the box shown
    // without an owner, and the hooks never asked for.
    void semBaseTerminaAntesDaJanela() {
        QFETCH(bool, real);
        QTemporaryDir vazia;
        kavi::test::CaixaVista vista;
        // The poll is armed before the call because the modal box blocks `executaPrograma`. The
        // timer then fires inside the box's own event loop.
        kavi::test::respondeProximaCaixa(vista, QMessageBox::Ok);
        bool ganchosPedidos = false;
        const int rc = kavi::ui::executaPrograma(
            OpcoesLinha{},
            [&](kavi::Interacao& ui) -> std::unique_ptr<ModuloDados> {
                if (real) {
                    kavi::config::Ambiente amb;
                    // The trailing `/` matches the form `preparaAmbiente` writes.
                    amb.pastaPrograma = QDir(vazia.path()).absolutePath().toStdString() + "/";
                    return std::make_unique<kavi::ui::ModuloDadosTdm>(amb, ui);
                }
                ui.mensagem("Erro na Base de Dados",
                            "Base de Dados do Sistema não encontrada !!! O Sistema será finalizado.",
                            kavi::Icone::Erro);
                throw kavi::EndProgram(1);
            },
            [&](ModuloDados&) {
                ganchosPedidos = true;
                return kavi::ui::TfrmPrincipalSIOPE2016::Ganchos{};
            });
        QCOMPARE(rc, 1);
        QVERIFY(vista.vista);
        QCOMPARE(vista.dono, nullptr);
        QCOMPARE(vista.titulo, QStringLiteral("Erro na Base de Dados"));
        QVERIFY(vista.texto.startsWith(QStringLiteral("Base de Dados do Sistema não encontrada !!! O Sistema será finalizado.")));
        // The real module says why on a line of its own: no database file at all, or, where
        // the system has no default client library (Windows without a DLL key), that.
        QCOMPARE(vista.texto.contains(QStringLiteral("\n\nCausa: ")), real);
        QCOMPARE(vista.icone, QMessageBox::Critical);
        // The hooks factory would run only after a data module exists, so it must never be reached
        // here.
        QVERIFY(!ganchosPedidos);
    }

    // Qt's own buttons speak the user's language once start-up loads Qt's translation.
    void botoesDoQtEmPortugues() {
        // Returns null when the translation file cannot be found, and the test is then skipped.
        QTranslator* traducao = kavi::ui::carregaTraducaoQt();
        if (!traducao)
            QSKIP("qtbase_pt_BR.qm não está na pasta de traduções do Qt nem em translations/ ao lado do "
                  "programa: scripts/install-deps instala qt6-translations-l10n");
        // The guard removes and deletes the translator on every exit, including early returns from
        // a failed `QCOMPARE`.
        struct Remove {
            QTranslator* t;
            ~Remove() {
                QCoreApplication::removeTranslator(t);
                delete t;
            }
        } remove{traducao};
        QMessageBox caixa(QMessageBox::Question, QStringLiteral("Atenção"), QStringLiteral("Imprimir?"),
                          QMessageBox::Yes | QMessageBox::No);
        const auto texto = [&caixa](QMessageBox::StandardButton b) {
            // The `&` mnemonic markers are stripped before the texts are compared.
            return caixa.button(b)->text().remove(QLatin1Char('&'));
        };
        QCOMPARE(texto(QMessageBox::Yes), QStringLiteral("Sim"));
        QCOMPARE(texto(QMessageBox::No), QStringLiteral("Não"));
    }

    void capturaGravaAJanelaESai() {
        QTemporaryDir dir;
        const QString arquivo = QDir(dir.path()).filePath(QStringLiteral("principal.png"));
        OpcoesLinha op;
        op.pasta = dir.path();
        op.captura = arquivo;
        op.usuario = QStringLiteral("demo");
        int leituras = 0;
        // With `captura` set, the run writes the image and returns without waiting for the user.
        const int rc = kavi::ui::executaPrograma(op, [&leituras](kavi::Interacao&) {
            return std::make_unique<DmFalso>(&leituras);
        });
        QCOMPARE(rc, 0);
        // Start-up reads the entity row, then FormShow reads it again for the panels.
        QCOMPARE(leituras, 2);
        QImage img(arquivo);
        QVERIFY(!img.isNull());
        // The image must be at least 600×400, and the failure message reports the actual size.
        QVERIFY2(img.width() >= 600 && img.height() >= 400, qPrintable(QStringLiteral("%1x%2").arg(img.width()).arg(img.height())));
    }
};

KAVI_TESTE_UI(InicioTest);
#include "InicioTest.moc"
