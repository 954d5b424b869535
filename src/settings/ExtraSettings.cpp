#include "settings/ExtraSettings.h"

#include "AppState.h"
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

}  // namespace

void LoadExtraSettings(AppState& app) {
    const QString path = app.UserFile(QStringLiteral("Lexiglide-extras.ini"));
    // Anything but a regular file (a FIFO, a device) is no settings file.
    if (!QFileInfo(path).isFile()) {
        return;
    }
    const QSettings file(path, QSettings::IniFormat);
    ExtraSettings& x = app.extras;
    x.resumeDocuments = ReadBool(file, "resumeDocuments", x.resumeDocuments);
    x.livePace = ReadBool(file, "livePace", x.livePace);
    x.followVoice = ReadBool(file, "followVoice", x.followVoice);
    x.recognitionPoint = ReadBool(file, "recognitionPoint", x.recognitionPoint);
    x.recognitionColor = ReadColor(file, "recognitionColor", x.recognitionColor);
}
