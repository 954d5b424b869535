#include "settings/ExtraSettings.h"

#include "AppState.h"
#include "settings/FileAccess.h"
#include "settings/Settings.h"

#include <QFileInfo>
#include <QSettings>

namespace {

bool ReadBool(const QSettings& file, const char* key, bool fallback) {
    const QString text = file.value(QLatin1String(key)).toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1")) {
        return true;
    }
    if (text == QLatin1String("false") || text == QLatin1String("0")) {
        return false;
    }
    return fallback;
}

// "#RRGGBB", as colours are written everywhere else on Linux.
int ReadColor(const QSettings& file, const char* key, int fallback) {
    const QString text = file.value(QLatin1String(key)).toString().trimmed();
    bool ok = false;
    const uint rgb = text.mid(1).toUInt(&ok, 16);
    if (text.size() != 7 || !text.startsWith(u'#') || !ok) {
        return fallback;
    }
    return Rgb(int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF);
}

// A whole number from 1 to `max`.
int ReadCount(const QSettings& file, const char* key, int max, int fallback) {
    bool ok = false;
    const qlonglong n = file.value(QLatin1String(key)).toString().trimmed().toLongLong(&ok);
    return ok && n >= 1 && n <= max ? int(n) : fallback;
}

QString ColorText(int color) {
    const int r = color & 0xFF;
    const int g = (color >> 8) & 0xFF;
    const int b = (color >> 16) & 0xFF;
    return QStringLiteral("#%1").arg((r << 16) | (g << 8) | b, 6, 16, QLatin1Char('0'));
}

QString ExtrasPath(const AppState& app) {
    return app.UserFile(QStringLiteral("Lexiglide-extras.ini"));
}

}  // namespace

void LoadExtraSettings(AppState& app) {
    const QString path = ExtrasPath(app);
    // Anything but a regular file (a FIFO, a device), or one far larger than a few keys, is no
    // settings file.
    constexpr qint64 kMaxExtrasBytes = 1024 * 1024;
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxExtrasBytes) {
        return;
    }
    const QSettings file(path, QSettings::IniFormat);
    ExtraSettings& x = app.extras;
    x.resumeDocuments = ReadBool(file, "resumeDocuments", x.resumeDocuments);
    x.livePace = ReadBool(file, "livePace", x.livePace);
    x.followVoice = ReadBool(file, "followVoice", x.followVoice);
    x.recognitionPoint = ReadBool(file, "recognitionPoint", x.recognitionPoint);
    x.recognitionColor = ReadColor(file, "recognitionColor", x.recognitionColor);
    x.downloadTimeLimit =
        ReadCount(file, "downloadTimeLimit", kMaxDownloadTimeLimit, x.downloadTimeLimit);
}

bool SaveExtraSettings(const AppState& app, QString& why) {
    const ExtraSettings& x = app.extras;
    auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    const QString text = QStringLiteral("[General]\n") + QStringLiteral("resumeDocuments=") +
                         flag(x.resumeDocuments) + QStringLiteral("\nlivePace=") +
                         flag(x.livePace) + QStringLiteral("\nfollowVoice=") + flag(x.followVoice) +
                         QStringLiteral("\nrecognitionPoint=") + flag(x.recognitionPoint) +
                         QStringLiteral("\nrecognitionColor=") + ColorText(x.recognitionColor) +
                         QStringLiteral("\ndownloadTimeLimit=") +
                         QString::number(x.downloadTimeLimit) + QLatin1Char('\n');
    why = WriteWholeFile(ExtrasPath(app), text.toUtf8());
    return why.isEmpty();
}
