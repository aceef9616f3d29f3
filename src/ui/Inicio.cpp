#include "ui/Inicio.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>
#include <cstdio>

#include "core/Errors.h"
#include "ui/InteracaoQt.h"
#include "ui/TratadorErros.h"

namespace kavi::ui {

namespace {
// Start-up runs before any event loop: an end request is returned, errors are reported.
std::optional<int> tenta(const std::function<void()>& passo) {
    try {
        passo();
    } catch (const EndProgram& e) {
        return e.code();
    } catch (const SilentCancel&) {
    } catch (...) {
        const std::exception_ptr erro = std::current_exception();
        executa([erro] { std::rethrow_exception(erro); });
    }
    return std::nullopt;
}
}  // namespace

QString usoLinha() { return QStringLiteral("Uso: kavi-siope [--pasta DIR] [--captura ARQUIVO.png] [USUARIO]"); }

std::optional<OpcoesLinha> leOpcoes(const QStringList& argumentos, QString* erro) {
    QCommandLineParser p;
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption pasta(QStringLiteral("pasta"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption captura(QStringLiteral("captura"), QString(), QStringLiteral("ARQUIVO"));
    p.addOption(pasta);
    p.addOption(captura);
    p.addPositionalArgument(QStringLiteral("usuario"), QString());
    if (!p.parse(argumentos)) {
        if (erro) *erro = p.errorText();
        return std::nullopt;
    }
    if (p.positionalArguments().size() > 1) {
        if (erro) *erro = usoLinha();
        return std::nullopt;
    }
    OpcoesLinha op;
    op.pasta = p.value(pasta);
    op.captura = p.value(captura);
    if (!p.positionalArguments().isEmpty()) op.usuario = p.positionalArguments().constFirst();
    return op;
}

QString pastaPrograma(const OpcoesLinha& op) {
    return op.pasta.isEmpty() ? QCoreApplication::applicationDirPath() : QDir(op.pasta).absolutePath();
}

void preparaAmbiente(const OpcoesLinha& op) {
    if (op.pasta.isEmpty()) return;
    const QString pasta = QDir(op.pasta).absolutePath() + QLatin1Char('/');
    qputenv("KAVI_PASTA_PROGRAMA", QFile::encodeName(pasta));
}

int executaPrograma(const OpcoesLinha& op, const CriaModuloDados& criaDm, const CriaGanchos& criaGanchos) {
    QCoreApplication::setApplicationName(QStringLiteral("Gerador de Arquivos - SIOPE"));
    InteracaoQt ui;
    std::unique_ptr<ModuloDados> dm;
    InstalaTratadorErros(ui, [&dm] {
        if (dm) dm->reconectar();
    });
    struct Desinstala {
        ~Desinstala() { DesinstalaTratadorErros(); }
    } desinstala;

    std::optional<int> fim = tenta([&] { dm = criaDm(ui); });
    if (!dm) return fim.value_or(1);
    // Creating dm opens the entity row, and with it the current-year connection.
    fim = tenta([&] { dm->qrCliente(); });
    if (fim) return *fim;

    TfrmPrincipalSIOPE2016 janela({op.usuario, pastaPrograma(op), [&dm] { return dm->qrCliente(); }},
                                  criaGanchos ? criaGanchos(*dm) : TfrmPrincipalSIOPE2016::Ganchos{});
    ui.setJanelaPai(&janela);
    struct SoltaPai {
        InteracaoQt& ui;
        ~SoltaPai() { ui.setJanelaPai(nullptr); }
    } soltaPai{ui};

    if (!op.captura.isEmpty()) {
        // Armed before the window shows, so that a message box of FormShow cannot hold it.
        QTimer::singleShot(500, &janela, [&janela, &op] {
            const bool ok = janela.grab().save(op.captura);
            if (!ok) std::fprintf(stderr, "%s\n", qPrintable(QStringLiteral("Não foi possível gravar ") + op.captura));
            QCoreApplication::exit(ok ? 0 : 1);
        });
    }
    janela.showMaximized();
    return QApplication::exec();
}

}  // namespace kavi::ui
