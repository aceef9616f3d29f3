#include "ui/Versao.h"

#include <QCoreApplication>

#include "platform/Plataforma.h"

namespace kavi::ui {

QString versaoPrograma() {
    // The executable's version resource, as Windows shows it in the file's properties;
    // the build's own version where the executable has none (Linux, the test programs).
    static const QString versao = [] {
        if (QCoreApplication::instance()) {
            const QByteArray exe = QCoreApplication::applicationFilePath().toUtf8();
            if (const auto v = plataforma::versaoArquivo(plataforma::caminho(std::string_view(exe.data(), exe.size()))))
                return QString::fromStdString(*v);
        }
        return QStringLiteral(KAVI_VERSION_4);
    }();
    return versao;
}

}  // namespace kavi::ui
