// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Resume.h"

#include "AppState.h"
#include "base/FileAccess.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

const QString kFileName = QStringLiteral("Lexiglide-resume.json");

QString ResumeFilePath(const AppState& app) {
    return app.UserFile(kFileName);
}

// The table as the file holds it now, with this run's unwritten places on top. Read afresh
// before every use: another running copy of the program may have written it since. A file that
// cannot be read (missing, damaged, no regular file) counts as empty.
QVector<ResumeEntry> Current(const AppState& app) {
    // Opened without waiting and only as a regular file, under its cap.
    const FileBytes file = ReadRegularFile(ResumeFilePath(app), ResumeTable::kMaxFileBytes);
    return WithPlaces(
        file.status == FileReadStatus::Read ? ParseResumeFile(file.bytes) : QVector<ResumeEntry>(),
        app.resume.unwritten);
}

// Held while the table is read, merged and written, so that two running copies never write
// over each other's places. The lock is a file of its own beside the table: the table itself is
// replaced by every write, and a lock on a replaced file guards nothing.
class TableLock {
public:
    explicit TableLock(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        do {
            fd_ = ::open(name.constData(),
                         O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        } while (fd_ < 0 && errno == EINTR);
        struct stat info;
        if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
        if (fd_ < 0) {
            return;
        }
        // Another copy holds it only for one read and write; one that does not let go (stopped
        // half-way) must not hold this one for good, which then writes its merge unguarded.
        QDeadlineTimer deadline(2000);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0 && (errno == EINTR || errno == EWOULDBLOCK) &&
               !deadline.hasExpired()) {
            QThread::msleep(2);
        }
    }
    ~TableLock() {
        if (fd_ >= 0) {
            ::close(fd_);  // also lets the lock go
        }
    }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

private:
    int fd_ = -1;
};

// Writes this run's places into the table as the file holds it at that moment. No message when
// it fails: the places are then kept in memory for this run and go with the next write.
void Save(AppState& app) {
    ResumeTable& table = app.resume;
    const TableLock lock(ResumeFilePath(app) + QStringLiteral(".lock"));
    table.entries = Current(app);
    if (WriteWholeFile(ResumeFilePath(app), ResumeFileBytes(table.entries), true)) {
        table.unwritten.clear();
    }
}

qsizetype Find(const QVector<ResumeEntry>& entries, const QString& key) {
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].key == key) {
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

QVector<ResumeEntry> WithPlaces(QVector<ResumeEntry> table, const QVector<ResumeEntry>& places) {
    for (const ResumeEntry& place : places) {
        const qsizetype found = Find(table, place.key);
        if (found >= 0) {
            if (table[found].leftAt > place.leftAt) {
                continue;
            }
            table.remove(found);
        }
        table.prepend(place);
    }
    if (table.size() > ResumeTable::kMaxEntries) {
        table.resize(ResumeTable::kMaxEntries);
    }
    return table;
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
    ResumeEntry e;
    e.key = s.documentKey;
    e.length = s.documentLength;
    e.position = std::clamp(s.wordStartPosition, 0,
                            static_cast<int>(std::min<qint64>(s.documentLength, INT_MAX)));
    e.mode = app.settings.mode;
    e.leftAt = QDateTime::currentSecsSinceEpoch();
    QVector<ResumeEntry>& unwritten = app.resume.unwritten;
    unwritten.removeIf([&](const ResumeEntry& u) { return u.key == e.key; });
    unwritten.append(e);
    if (unwritten.size() > ResumeTable::kMaxEntries) {
        unwritten.remove(0, unwritten.size() - ResumeTable::kMaxEntries);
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
    app.resume.entries = Current(app);
    const qsizetype found = Find(app.resume.entries, s.documentKey);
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
