// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FileAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// When this process started, taken before main runs: nothing a save of this run leaves behind is
// older.
const timespec kProcessStart = [] {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

QString SystemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// Opens `path` as OpenRegularFile does, telling `result` why when it gives -1.
int OpenInto(const QString& path, FileBytes& result) {
    if (path.isEmpty()) {
        result.status = FileReadStatus::Missing;
        return -1;
    }
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int code = errno;
        // A folder cannot be opened for reading as a file on some systems; it is not a file.
        result.status = code == EISDIR ? FileReadStatus::NotRegular : FileReadStatus::Missing;
        result.error = SystemError(code);
        return -1;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        result.status = FileReadStatus::NotRegular;
        result.error = QStringLiteral("It is not a regular file.");
        return -1;
    }
    // Reads of a regular file never wait; the flag only kept the open from waiting.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    result.status = FileReadStatus::Read;
    return fd;
}

}  // namespace

int OpenRegularFile(const QString& path) {
    FileBytes unused;
    return OpenInto(path, unused);
}

namespace {

// Reads at most `limit` bytes of the open file into `result`: to its end rather than trusting
// the size, which a file that grows does not tell. False on a read error, with the reason.
bool ReadUpTo(int fd, qint64 limit, qint64 sizeHint, FileBytes& result) {
    QByteArray& bytes = result.bytes;
    bytes.resize(qsizetype(std::min<qint64>(limit, std::max<qint64>(sizeHint, 0) + 1)));
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total >= limit) {
                break;
            }
            bytes.resize(qsizetype(std::min(limit, std::max<qint64>(total * 2, 1 << 16))));
        }
        const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            bytes.clear();
            result.status = FileReadStatus::Failed;
            result.error = SystemError(errno);
            return false;
        }
        if (n == 0) {
            break;
        }
        total += n;
    }
    bytes.truncate(qsizetype(total));
    return true;
}

}  // namespace

FileBytes ReadOpenFile(int fd, qint64 cap) {
    FileBytes result;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        result.status = FileReadStatus::Failed;
        result.error = SystemError(errno);
        return result;
    }
    if (info.st_size > cap) {
        result.status = FileReadStatus::TooLarge;
        return result;
    }
    // One byte past the cap tells a file that grew past it while it was read.
    if (!ReadUpTo(fd, cap + 1, info.st_size, result)) {
        return result;
    }
    if (result.bytes.size() > cap) {
        result.bytes.clear();
        result.status = FileReadStatus::TooLarge;
        return result;
    }
    result.bytes.squeeze();
    result.status = FileReadStatus::Read;
    return result;
}

FileBytes ReadRegularFile(const QString& path, qint64 cap) {
    FileBytes result;
    const int fd = OpenInto(path, result);
    if (fd < 0) {
        return result;
    }
    result = ReadOpenFile(fd, cap);
    ::close(fd);
    return result;
}

FileBytes ReadRegularFileHead(const QString& path, qint64 cap) {
    FileBytes result;
    const int fd = OpenInto(path, result);
    if (fd < 0) {
        return result;
    }
    struct stat info;
    const qint64 sizeHint = ::fstat(fd, &info) == 0 ? qint64(info.st_size) : 0;
    const bool read = ReadUpTo(fd, cap + 1, sizeHint, result);
    ::close(fd);
    if (!read) {
        return result;
    }
    if (result.bytes.size() > cap) {
        result.bytes.truncate(qsizetype(cap));
        result.status = FileReadStatus::TooLarge;
    } else {
        result.status = FileReadStatus::Read;
    }
    result.bytes.squeeze();
    return result;
}

Outcome CheckWritable(const QString& path) {
    const QFileInfo entry(path);
    if (!entry.exists() && !entry.isSymLink()) {
        return {};
    }
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return Failure(entry.isSymLink() ? QStringLiteral("It is a link that leads nowhere.")
                                         : SystemError(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return Failure(QStringLiteral("It is not a regular file."));
    }
    return {};
}

QString WriteTarget(const QString& path) {
    const QFileInfo entry(path);
    if (!entry.isSymLink()) {
        return path;
    }
    const QString target = entry.canonicalFilePath();
    return target.isEmpty() ? path : target;
}

Outcome WriteWholeFile(const QString& path, const QByteArray& bytes, bool ownerOnly) {
    if (Outcome writable = CheckWritable(path); !writable) {
        return writable;
    }
    // Unbuffered, so that a short write (a full disk, a size limit) shows in write()'s result
    // instead of being lost in a flush that commit() does not check.
    QSaveFile file(WriteTarget(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return Failure(file.errorString());
    }
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        Failure failure(file.errorString());
        file.cancelWriting();
        return failure;
    }
    if (file.write(bytes) != bytes.size()) {
        Failure failure(
            file.error() != QFileDevice::NoError
                ? file.errorString()
                : QStringLiteral("Only part of it could be written; the disk may be full."));
        file.cancelWriting();
        return failure;
    }
    if (!file.commit()) {
        return Failure(file.errorString());
    }
    return {};
}

bool IsSaveTemporaryName(QStringView name, QStringView fileName) {
    if (fileName.isEmpty() || name.size() != fileName.size() + 7 || !name.startsWith(fileName) ||
        name[fileName.size()] != QLatin1Char('.')) {
        return false;
    }
    bool capital = false;
    bool small = false;
    for (const QChar c : name.mid(fileName.size() + 1)) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            capital = true;
        } else if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            small = true;
        } else {
            return false;
        }
    }
    return capital && small;
}

QStringList RemoveStaleSaveTemporaries(const QString& folder,
                                       const std::function<bool(QStringView)>& isOwnFile) {
    QStringList removed;
    if (folder.isEmpty()) {
        return removed;
    }
    // Each name is looked at and removed relative to the folder as opened, and never followed
    // when it is a link.
    const int dirFd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        return removed;
    }
    DIR* dir = ::fdopendir(dirFd);
    if (dir == nullptr) {
        ::close(dirFd);
        return removed;
    }
    const uid_t me = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.size() < 8 || name[name.size() - 7] != QLatin1Char('.')) {
            continue;
        }
        const QStringView base = QStringView(name).chopped(7);
        if (!isOwnFile(base) || !IsSaveTemporaryName(name, base)) {
            continue;
        }
        struct stat info;
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != me || info.st_nlink != 1 ||
            !Before(info.st_mtim, kProcessStart)) {
            continue;
        }
        if (::unlinkat(dirFd, entry->d_name, 0) == 0) {
            removed.append(name);
        }
    }
    ::closedir(dir);
    return removed;
}
