#include "engine/Resume.h"

#include "AppState.h"
#include "settings/FileAccess.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

const QString kFileName = QStringLiteral("Lexiglide-resume.json");

QString ResumeFilePath(const AppState& app) {
    return app.UserFile(kFileName);
}

// Read afresh before every use: another running copy of the program may have written it since.
void Refresh(AppState& app) {
    ResumeTable& table = app.resume;
    // This run's places could not be written: what is in memory is the newest there is.
    if (table.unsaved) {
        return;
    }
    // Opened without waiting and only as a regular file, under its cap.
    const FileBytes file = ReadRegularFile(ResumeFilePath(app), ResumeTable::kMaxFileBytes);
    if (file.status == FileReadStatus::Read) {
        table.entries = ParseResumeFile(file.bytes);
    }
}

// No message when it fails: the places are then kept in memory for this run.
void Save(AppState& app) {
    app.resume.unsaved =
        !WriteWholeFile(ResumeFilePath(app), ResumeFileBytes(app.resume.entries), true).isEmpty();
}

qsizetype Find(const ResumeTable& table, const QString& key) {
    for (qsizetype i = 0; i < table.entries.size(); ++i) {
        if (table.entries[i].key == key) {
            return i;
        }
    }
    return -1;
}

// One Word with tildes reads a text of its own from its start: places in it are not places in
// the document.
bool PlacesApply(const AppState& app) {
    return !(app.settings.InMode(ReadingMode::OneWord) && app.settings.processTildes != 0);
}

bool IsWebAddress(const QString& path) {
    return path.contains(QLatin1String("://"));
}

}  // namespace

QVector<ResumeEntry> ParseResumeFile(const QByteArray& bytes) {
    QVector<ResumeEntry> entries;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isArray()) {
        return entries;
    }
    for (const QJsonValue& value : doc.array()) {
        if (entries.size() == ResumeTable::kMaxEntries) {
            break;
        }
        const QJsonObject o = value.toObject();
        ResumeEntry e;
        e.key = o.value(QLatin1String("key")).toString();
        e.length = static_cast<qint64>(o.value(QLatin1String("length")).toDouble(-1));
        const double position = o.value(QLatin1String("position")).toDouble(-1);
        e.mode = o.value(QLatin1String("mode")).toInt();
        e.leftAt = static_cast<qint64>(o.value(QLatin1String("leftAt")).toDouble());
        // An entry that could not have been written is skipped, not trusted.
        if (e.key.isEmpty() || e.length < 0 || !(position >= 0) || position > e.length ||
            position > std::numeric_limits<int>::max()) {
            continue;
        }
        e.position = static_cast<int>(position);
        entries.append(e);
    }
    return entries;
}

QByteArray ResumeFileBytes(const QVector<ResumeEntry>& entries) {
    QJsonArray array;
    for (const ResumeEntry& e : entries) {
        array.append(QJsonObject{{QLatin1String("key"), e.key},
                                 {QLatin1String("length"), double(e.length)},
                                 {QLatin1String("position"), e.position},
                                 {QLatin1String("mode"), e.mode},
                                 {QLatin1String("leftAt"), double(e.leftAt)}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QString DocumentKey(const AppState& app) {
    const ReadingSession& s = app.session;
    if (!s.textHasFile || s.textFromClipboard || s.currentFilePath.isEmpty()) {
        return {};
    }
    if (IsWebAddress(s.currentFilePath)) {
        return s.currentFilePath;
    }
    // A member is read from a temporary copy whose name changes with every open.
    if (!s.archivePath.isEmpty() && s.currentFilePath == app.sources.extractedFilePath) {
        return QFileInfo(s.archivePath).absoluteFilePath() + QStringLiteral(">>") +
               app.sources.archiveMemberName;
    }
    return QFileInfo(s.currentFilePath).absoluteFilePath();
}

void RememberDocumentPlace(AppState& app) {
    ReadingSession& s = app.session;
    if (s.documentKey.isEmpty() || !app.extras.resumeDocuments || !PlacesApply(app)) {
        return;
    }
    Refresh(app);
    ResumeTable& table = app.resume;
    const qsizetype found = Find(table, s.documentKey);
    if (found >= 0) {
        table.entries.remove(found);
    }
    ResumeEntry e;
    e.key = s.documentKey;
    e.length = s.documentLength;
    e.position = std::clamp(s.wordStartPosition, 0,
                            static_cast<int>(std::min<qint64>(s.documentLength, INT_MAX)));
    e.mode = app.settings.mode;
    e.leftAt = QDateTime::currentSecsSinceEpoch();
    table.entries.prepend(e);
    if (table.entries.size() > ResumeTable::kMaxEntries) {
        table.entries.resize(ResumeTable::kMaxEntries);
    }
    Save(app);
}

void BeginDocument(AppState& app, const QString& key) {
    app.session.documentKey = key;
    app.session.documentLength = app.session.currentText.size();
}

int ResumePlace(AppState& app) {
    ReadingSession& s = app.session;
    if (s.documentKey.isEmpty() || !app.extras.resumeDocuments || !PlacesApply(app)) {
        return -1;
    }
    Refresh(app);
    const qsizetype found = Find(app.resume, s.documentKey);
    if (found < 0) {
        return -1;
    }
    const ResumeEntry& e = app.resume.entries[found];
    if (e.length != s.documentLength || e.position <= 0 || e.position >= e.length) {
        return -1;
    }
    s.readingPosition = e.position;
    s.wordStartPosition = e.position;
    s.keepPosition = true;
    s.stopRequested = true;
    // A place past the start is never announced as 0 %.
    return std::max(1, static_cast<int>(qint64(e.position) * 100 / e.length));
}
