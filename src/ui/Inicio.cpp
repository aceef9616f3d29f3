#include "ui/Inicio.h"

#include <QApplication>
#include <QDir>
#include <QMetaObject>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

#include "core/Errors.h"
#include "db/Tdm.h"
#include "platform/Plataforma.h"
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

void recebePedidosEncerramento() {
    plataforma::recebePedidosEncerramento([](int codigo) {
        // On the thread that took the request: the event loop does the rest.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [codigo] { encerraPorPedido(codigo); }, Qt::QueuedConnection);
    });
}

void encerraPorPedido(int codigo) {
    plataforma::pedeEncerramento(codigo);
    encerraPrograma(plataforma::pedidoEncerramento());
}

QString usoLinha() { return QStringLiteral("Uso: kavi-siope [--pasta DIR] [--captura ARQUIVO.png] [USUARIO]"); }

std::optional<OpcoesLinha> leOpcoes(const QStringList& argumentos, QString* erro) {
    // The launcher of the accounting product passes the user name first and may add more
    // of its own: the first plain argument is the user, any further ones are ignored.
    // The options are ours wherever they stand; an unknown option before the user name is
    // a typing error and refused.
    OpcoesLinha op;
    bool temUsuario = false;
    auto falha = [erro](const QString& texto) {
        if (erro) *erro = texto;
        return std::nullopt;
    };
    for (qsizetype i = 1; i < argumentos.size(); ++i) {
        const QString& a = argumentos[i];
        if (a.size() < 2 || !a.startsWith(QLatin1Char('-'))) {
            if (!temUsuario) op.usuario = a;
            temUsuario = true;
            continue;
        }
        QString nome = a.mid(a.startsWith(QStringLiteral("--")) ? 2 : 1);
        std::optional<QString> valor;
        if (const qsizetype igual = nome.indexOf(QLatin1Char('=')); igual >= 0) {
            valor = nome.mid(igual + 1);
            nome.truncate(igual);
        }
        QString* destino = nome == QStringLiteral("pasta")     ? &op.pasta
                           : nome == QStringLiteral("captura") ? &op.captura
                                                               : nullptr;
        if (!destino) {
            if (temUsuario) continue;
            return falha(QString::fromUtf8("Opção desconhecida: ") + a);
        }
        if (!valor) {
            if (i + 1 >= argumentos.size()) return falha(QString::fromUtf8("Falta o valor da opção ") + a);
            valor = argumentos[++i];
        }
        *destino = *valor;
    }
    return op;
}

QTranslator* carregaTraducaoQt() {
    auto traducao = std::make_unique<QTranslator>(QCoreApplication::instance());
    const QString pastas[] = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
    for (const QString& pasta : pastas) {
        if (traducao->load(QStringLiteral("qtbase_pt_BR"), pasta)) {
            QCoreApplication::installTranslator(traducao.get());
            return traducao.release();
        }
    }
    return nullptr;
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

    // A request to end that came during a start-up step (its message box closed by it)
    // ends the program with the request's code.
    std::optional<int> fim = tenta([&] { dm = criaDm(ui); });
    if (const int pedido = plataforma::pedidoEncerramento()) return pedido;
    if (!dm) return fim.value_or(1);
    // Creating dm opens the entity row, and with it the current-year connection.
    fim = tenta([&] { dm->qrCliente(); });
    if (const int pedido = plataforma::pedidoEncerramento()) return pedido;
    if (fim) return *fim;

    TfrmPrincipalSIOPE2016 janela({op.usuario, pastaPrograma(op), [&dm] { return dm->qrCliente(); }},
                                  criaGanchos ? criaGanchos(*dm) : TfrmPrincipalSIOPE2016::Ganchos{});
    ui.setJanelaPai(&janela);
    struct SoltaPai {
        InteracaoQt& ui;
        ~SoltaPai() { ui.setJanelaPai(nullptr); }
    } soltaPai{ui};

#if QT_CONFIG(sessionmanager)
    // Logoff or shutdown (Windows: WM_QUERYENDSESSION): end as at a signal. Windows ends the
    // process right after the session's last message (WM_ENDSESSION, aboutToQuit): a run
    // that has not reached its next step by then is cut short, so the connections are let
    // go there rather than by the killed process.
    bool fimDeSessao = false;
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &janela, [&fimDeSessao](QSessionManager&) {
        fimDeSessao = true;
        encerraPorPedido(plataforma::kSaidaTerminado);
    });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &janela, [&dm, &fimDeSessao] {
        if (!fimDeSessao || !dm || !dm->tdm()) return;
        dm->tdm()->conexaoSeg().fecha();
        dm->tdm()->conexao().fecha();
    });
#endif
    // A request that came while starting.
    if (const int pedido = plataforma::pedidoEncerramento()) return pedido;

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
