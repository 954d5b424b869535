// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ExtraSettings.h"

#include "AppState.h"
#include "base/FileAccess.h"
#include "settings/Settings.h"

#include <QHash>

#include <algorithm>

namespace {

// The keys of the file's [General] part (and of the lines before any part), each with its
// value: spaces around both trimmed, a ';' comment after an unquoted value dropped, double quotes
// around a value removed. The file is a few lines a person may edit; nothing more is needed.
QHash<QString, QString> IniValues(const QByteArray& bytes) {
    QHash<QString, QString> values;
    bool general = true;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(u'[')) {
            general = line.compare(QLatin1String("[General]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!general || equals <= 0) {
            continue;
        }
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) {
            value = value.mid(1, value.size() - 2);
        } else if (const qsizetype comment = value.indexOf(u';'); comment >= 0) {
            value = value.left(comment).trimmed();
        }
        values.insert(line.left(equals).trimmed(), value);
    }
    return values;
}

bool ReadBool(const QHash<QString, QString>& file, const char* key, bool fallback) {
    const QString text = file.value(QLatin1String(key)).trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1")) {
        return true;
    }
    if (text == QLatin1String("false") || text == QLatin1String("0")) {
        return false;
    }
    return fallback;
}

// "#RRGGBB", as colours are written everywhere else on Linux.
int ReadColor(const QHash<QString, QString>& file, const char* key, int fallback) {
    const QString text = file.value(QLatin1String(key)).trimmed();
    bool ok = false;
    const uint rgb = text.mid(1).toUInt(&ok, 16);
    if (text.size() != 7 || !text.startsWith(u'#') || !ok) {
        return fallback;
    }
    return Rgb(int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF);
}

// A whole number from `min` to `max`.
int ReadNumber(const QHash<QString, QString>& file, const char* key, int min, int max,
               int fallback) {
    bool ok = false;
    const qlonglong n = file.value(QLatin1String(key)).trimmed().toLongLong(&ok);
    return ok && n >= min && n <= max ? int(n) : fallback;
}

// A whole number from 1 to `max`.
int ReadCount(const QHash<QString, QString>& file, const char* key, int max, int fallback) {
    return ReadNumber(file, key, 1, max, fallback);
}

// A percentage; one beyond the range is taken as the nearest end of it.
int ReadPercent(const QHash<QString, QString>& file, const char* key, int fallback) {
    bool ok = false;
    const qlonglong n = file.value(QLatin1String(key)).trimmed().toLongLong(&ok);
    return ok ? int(std::clamp<qlonglong>(n, kMinSpacing, kMaxSpacing)) : fallback;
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
    const FileBytes read = ReadRegularFile(path, kMaxExtrasBytes);
    if (read.status != FileReadStatus::Read) {
        return;
    }
    const QHash<QString, QString> file = IniValues(read.bytes);
    ExtraSettings& x = app.extras;
    x.resumeDocuments = ReadBool(file, "resumeDocuments", x.resumeDocuments);
    x.livePace = ReadBool(file, "livePace", x.livePace);
    x.followVoice = ReadBool(file, "followVoice", x.followVoice);
    x.readingLog = ReadBool(file, "readingLog", x.readingLog);
    x.recognitionPoint = ReadBool(file, "recognitionPoint", x.recognitionPoint);
    x.recognitionColor = ReadColor(file, "recognitionColor", x.recognitionColor);
    x.downloadTimeLimit =
        ReadCount(file, "downloadTimeLimit", kMaxDownloadTimeLimit, x.downloadTimeLimit);
    x.lineFocus = ReadBool(file, "lineFocus", x.lineFocus);
    x.letterSpacing = ReadPercent(file, "letterSpacing", x.letterSpacing);
    x.wordSpacing = ReadPercent(file, "wordSpacing", x.wordSpacing);
    x.warmUp = ReadBool(file, "warmUp", x.warmUp);
    // Below 100 % the start would be quicker than the display time: no warm-up.
    x.warmUpPercent = ReadNumber(file, "warmUpPercent", 100, kMaxWarmUpPercent, x.warmUpPercent);
    x.warmUpWords = ReadCount(file, "warmUpWords", kMaxWarmUpWords, x.warmUpWords);
    x.sleepTimer = ReadBool(file, "sleepTimer", x.sleepTimer);
    x.sleepTimerMinutes =
        ReadCount(file, "sleepTimerMinutes", kMaxSleepTimerMinutes, x.sleepTimerMinutes);
    x.pauseContext = ReadBool(file, "pauseContext", x.pauseContext);
}

Outcome SaveExtraSettings(const AppState& app) {
    const ExtraSettings& x = app.extras;
    auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    const QString text =
        QStringLiteral("[General]\n") + QStringLiteral("resumeDocuments=") +
        flag(x.resumeDocuments) + QStringLiteral("\nlivePace=") + flag(x.livePace) +
        QStringLiteral("\nfollowVoice=") + flag(x.followVoice) + QStringLiteral("\nreadingLog=") +
        flag(x.readingLog) + QStringLiteral("\nrecognitionPoint=") + flag(x.recognitionPoint) +
        QStringLiteral("\nrecognitionColor=") + ColorText(x.recognitionColor) +
        QStringLiteral("\ndownloadTimeLimit=") + QString::number(x.downloadTimeLimit) +
        QStringLiteral("\nlineFocus=") + flag(x.lineFocus) + QStringLiteral("\nletterSpacing=") +
        QString::number(x.letterSpacing) + QStringLiteral("\nwordSpacing=") +
        QString::number(x.wordSpacing) + QStringLiteral("\nwarmUp=") + flag(x.warmUp) +
        QStringLiteral("\nwarmUpPercent=") + QString::number(x.warmUpPercent) +
        QStringLiteral("\nwarmUpWords=") + QString::number(x.warmUpWords) +
        QStringLiteral("\nsleepTimer=") + flag(x.sleepTimer) +
        QStringLiteral("\nsleepTimerMinutes=") + QString::number(x.sleepTimerMinutes) +
        QStringLiteral("\npauseContext=") + flag(x.pauseContext) + QLatin1Char('\n');
    return WriteWholeFile(ExtrasPath(app), text.toUtf8());
}
