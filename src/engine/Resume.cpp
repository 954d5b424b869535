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
#include <charconv>

namespace {

const QString kFileName = QStringLiteral("Lexiglide-resume.json");

QString ResumeFilePath(const AppState& app) {
    return app.UserFile(kFileName);
}

// The file's identity, size and times, or false when it is no regular file (or none).
bool Stamp(const QString& path, std::array<qint64, 7>& stamp) {
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    stamp = {qint64(info.st_dev),         qint64(info.st_ino),          qint64(info.st_size),
             qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec), qint64(info.st_ctim.tv_sec),
             qint64(info.st_ctim.tv_nsec)};
    return true;
}

// The table as the file holds it now: read again only when the file changed since this run last
// read or wrote it (another running copy may have written it). A file that cannot be read
// (missing, damaged, no regular file) counts as empty.
const QVector<ResumeEntry>& FileEntries(AppState& app) {
    ResumeTable& table = app.resume;
    const QString path = ResumeFilePath(app);
    std::array<qint64, 7> stamp{};
    if (!Stamp(path, stamp)) {
        table.fileKnown = false;
        table.fileEntries.clear();
        return table.fileEntries;
    }
    if (table.fileKnown && stamp == table.fileStamp) {
        return table.fileEntries;
    }
    // Opened without waiting and only as a regular file, under its cap. Should it be replaced
    // after the stamp was taken, the next look finds the stamp changed and reads it again.
    const FileBytes file = ReadRegularFile(path, ResumeTable::kMaxFileBytes);
    ++table.fileReads;
    table.fileEntries =
        file.status == FileReadStatus::Read ? ParseResumeFile(file.bytes) : QVector<ResumeEntry>();
    table.fileStamp = stamp;
    table.fileKnown = true;
    return table.fileEntries;
}

// The table as the file holds it now, with this run's unwritten places on top.
QVector<ResumeEntry> Current(AppState& app) {
    return WithPlaces(FileEntries(app), app.resume.unwritten);
}

// The same documents in the same order at the same places; when each was left does not count,
// so that leaving a document again where it was left before writes nothing.
bool SamePlaces(const QVector<ResumeEntry>& a, const QVector<ResumeEntry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ResumeEntry& x, const ResumeEntry& y) {
                          return x.key == y.key && x.length == y.length &&
                                 x.position == y.position && x.mode == y.mode;
                      });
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
    const QString path = ResumeFilePath(app);
    const TableLock lock(path + QStringLiteral(".lock"));
    table.entries = Current(app);
    if (table.fileKnown && SamePlaces(table.entries, table.fileEntries)) {
        table.unwritten.clear();
        return;
    }
    if (WriteWholeFile(path, ResumeFileBytes(table.entries), true)) {
        table.unwritten.clear();
        table.fileEntries = table.entries;
        table.fileKnown = Stamp(path, table.fileStamp);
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

void AppendEscape(QByteArray& out, char16_t u) {
    static constexpr char kHex[] = "0123456789abcdef";
    const char escape[] = {
        '\\', 'u', kHex[u >> 12], kHex[(u >> 8) & 15], kHex[(u >> 4) & 15], kHex[u & 15]};
    out.append(escape, 6);
}

// A JSON string of `text` as the JSON writer writes it: the short escapes, other control
// characters as \u00xx, a surrogate without its partner as \uxxxx, the rest as UTF-8.
void AppendJsonString(QByteArray& out, const QString& text) {
    out += '"';
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = p + text.size();
    while (p < end) {
        const char16_t u = *p++;
        if (u >= 0x20 && u < 0x80 && u != u'"' && u != u'\\') {
            out += char(u);
            continue;
        }
        switch (u) {
            case u'"': out += "\\\""; continue;
            case u'\\': out += "\\\\"; continue;
            case u'\b': out += "\\b"; continue;
            case u'\f': out += "\\f"; continue;
            case u'\n': out += "\\n"; continue;
            case u'\r': out += "\\r"; continue;
            case u'\t': out += "\\t"; continue;
            default: break;
        }
        if (u < 0x20) {
            AppendEscape(out, u);
        } else if (u < 0x800) {
            const char bytes[] = {char(0xC0 | (u >> 6)), char(0x80 | (u & 0x3F))};
            out.append(bytes, 2);
        } else if (!QChar::isSurrogate(u)) {
            const char bytes[] = {char(0xE0 | (u >> 12)), char(0x80 | ((u >> 6) & 0x3F)),
                                  char(0x80 | (u & 0x3F))};
            out.append(bytes, 3);
        } else if (QChar::isHighSurrogate(u) && p < end && QChar::isLowSurrogate(*p)) {
            const char32_t c = QChar::surrogateToUcs4(u, *p++);
            const char bytes[] = {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)),
                                  char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
            out.append(bytes, 4);
        } else {
            AppendEscape(out, u);
        }
    }
    out += '"';
}

void AppendNumber(QByteArray& out, const char* name, qint64 value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out += name;
    out.append(digits, end - digits);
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
    // Written here rather than through a JSON document: building one costs more than the rest
    // of a hand-over. The keys in the order the JSON writer sorts them.
    QByteArray out;
    out.reserve(entries.size() * 96 + 2);
    out += '[';
    for (const ResumeEntry& e : entries) {
        if (out.size() > 1) {
            out += ',';
        }
        out += "{\"key\":";
        AppendJsonString(out, e.key);
        AppendNumber(out, ",\"leftAt\":", e.leftAt);
        AppendNumber(out, ",\"length\":", e.length);
        AppendNumber(out, ",\"mode\":", e.mode);
        AppendNumber(out, ",\"position\":", e.position);
        out += '}';
    }
    out += ']';
    return out;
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
