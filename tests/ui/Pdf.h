#pragma once
// Pages of a PDF file, counted from its page objects; -1 when it cannot be read.
#include <QByteArray>
#include <QFile>
#include <QString>

inline int paginasDoPdf(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray b = f.readAll();
    return static_cast<int>(b.count("/Type /Page\n") + b.count("/Type /Page\r") + b.count("/Type /Page ") +
                            b.count("/Type /Page>") + b.count("/Type /Page/"));
}
