#include "sources/Pgp.h"

#include "AppState.h"

#include <QFile>
#include <QFileInfo>

bool StartsWithPgpMessage(const QString& text) {
    const QString header = QString::fromLatin1(kPgpHeader);
    const qsizetype last = std::min<qsizetype>(50, text.size());
    for (qsizetype i = 0; i < last; ++i) {
        if (text[i] == QLatin1Char('-') && QStringView(text).mid(i).startsWith(header)) {
            return true;
        }
    }
    return false;
}

void DecryptTextIfPgp(AppState& app) {
    if (StartsWithPgpMessage(app.session.currentText)) {
        app.windows().NotBuilt(QStringLiteral("PGP decryption"));
    }
}

void DecryptFile(AppState& app) {
    app.windows().NotBuilt(QStringLiteral("PGP decryption"));
}

void WipeAndDelete(const QString& path) {
    const qint64 length = QFileInfo(path).size();
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(QByteArray(length + 100, '?') + QByteArrayLiteral("\r\n"));
        file.flush();
        file.close();
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(path);
}
