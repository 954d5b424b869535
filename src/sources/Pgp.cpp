#include "sources/Pgp.h"

#include "AppState.h"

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

void DecryptFile(AppState& app) { app.windows().NotBuilt(QStringLiteral("PGP decryption")); }
