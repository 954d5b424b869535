// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/HandOver.h"

#include "AppState.h"
#include "base/FileAccess.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Enough of a file for every content rule of the desktop's type database.
constexpr qsizetype kHeadBytes = 64 * 1024;

// Types whose program runs them whatever their permissions: launchers, Windows programs (run by
// a compatibility layer), Java archives and web-start files.
const char* const kLauncherTypes[] = {"application/x-desktop"};
const char* const kProgramTypes[] = {"application/x-ms-dos-executable",
                                     "application/x-msdownload",
                                     "application/vnd.microsoft.portable-executable",
                                     "application/x-msi",
                                     "application/x-ms-shortcut",
                                     "application/x-bat",
                                     "application/x-java-archive",
                                     "application/x-java-jnlp-file",
                                     "application/x-appimage"};
// Compiled programs, which are no documents either way (scripts are programs too in the type
// database, but without an execute bit they are texts).
const char* const kBinaryProgramTypes[] = {"application/x-executable", "application/x-sharedlib",
                                           "application/x-pie-executable"};

template <size_t N>
bool IsOneOf(const QMimeType& type, const char* const (&names)[N]) {
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* name) { return type.inherits(QLatin1String(name)); });
}

bool IsProgramType(const QMimeType& type) {
    return IsOneOf(type, kProgramTypes) ||
           (IsOneOf(type, kBinaryProgramTypes) && !type.inherits(QStringLiteral("text/plain")));
}

// What a file is: the type its bytes say, and the types its names say (the name asked for and
// the name its links end at), for the desktop goes by either.
struct FileKind {
    QMimeType byContent;
    QList<QMimeType> byName;
    bool executable = false;
    bool launcherGroup = false;  // a "[Desktop Entry]" line, wherever it stands
    bool readable = false;
};

FileKind Examine(const QString& asked, const QString& resolved) {
    FileKind kind;
    const QMimeDatabase db;
    for (const QString& name : {QFileInfo(asked).fileName(), QFileInfo(resolved).fileName()}) {
        kind.byName += db.mimeTypesForFileName(name);
    }
    const int fd = OpenRegularFile(resolved);
    if (fd < 0) {
        return kind;
    }
    struct stat st {};
    QByteArray head(kHeadBytes, Qt::Uninitialized);
    qsizetype got = 0;
    if (fstat(fd, &st) == 0) {
        kind.readable = true;
        kind.executable = (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
        while (got < head.size()) {
            const ssize_t n = read(fd, head.data() + got, size_t(head.size() - got));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            got += n;
        }
    }
    close(fd);
    head.truncate(got);
    kind.byContent = db.mimeTypeForData(head);
    static const QRegularExpression group(QStringLiteral("(^|\\n)[ \\t]*\\[Desktop Entry\\]"));
    kind.launcherGroup = group.match(QString::fromLatin1(head)).hasMatch();
    return kind;
}

bool IsPicture(const QMimeType& type) {
    return type.isValid() && type.name().startsWith(QLatin1String("image/"));
}

// What the shell is to open for the file at `path`, or why it must not.
Result<QUrl> LocalTarget(const QString& asked, const QString& path) {
    const QString notOpened = QStringLiteral("Not opened: ") + asked;
    const QFileInfo given(path);
    if (!given.exists()) {
        // A dangling link may be pointed anywhere before the shell follows it.
        if (given.isSymLink()) {
            return Failure(notOpened + QStringLiteral(" is a link that leads nowhere."));
        }
        return QUrl::fromLocalFile(path);  // the shell says that it is missing
    }
    const QString resolved = given.canonicalFilePath();
    const QFileInfo real(resolved);
    const QUrl url = QUrl::fromLocalFile(resolved);
    if (real.isDir()) {
        return url;
    }
    if (!real.isFile()) {
        return Failure(notOpened + QStringLiteral(" is neither a file nor a folder."));
    }
    const FileKind kind = Examine(path, resolved);
    if (!kind.readable) {
        return Failure(notOpened + QStringLiteral(" could not be read."));
    }
    const auto any = [&](const auto& is) {
        return is(kind.byContent) || std::any_of(kind.byName.begin(), kind.byName.end(), is);
    };
    const auto isLauncher = [](const QMimeType& t) { return IsOneOf(t, kLauncherTypes); };
    if (kind.launcherGroup || any(isLauncher)) {
        return Failure(notOpened + QStringLiteral(" is a launcher, which would start a program."));
    }
    if (any(IsProgramType)) {
        return Failure(notOpened + QStringLiteral(" is a program."));
    }
    // A picture stays a document whatever its permissions say (files from other systems often
    // carry an execute bit), when its bytes and every name agree that it is one.
    const bool picture =
        IsPicture(kind.byContent) && std::all_of(kind.byName.begin(), kind.byName.end(), IsPicture);
    if (kind.executable && !picture) {
        return Failure(notOpened + QStringLiteral(" is a program."));
    }
    return url;
}

}  // namespace

Result<CheckedTarget> CheckHandOver(const QString& target) {
    const QUrl url(target);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("ftp")) {
        return CheckedTarget(target, url);
    }
    // A bare address for the mail program; parameters could attach files to the message.
    if (scheme == QLatin1String("mailto") && !url.hasQuery() && !url.hasFragment()) {
        return CheckedTarget(target, url);
    }
    QString path;
    if (scheme == QLatin1String("file")) {
        const QString host = url.host().toLower();
        if (host.isEmpty() || host == QLatin1String("localhost")) {
            path = url.path(QUrl::FullyDecoded);
        }
    } else if (target.startsWith(u'/')) {
        path = target;
    }
    if (!path.startsWith(u'/')) {
        return Failure(QStringLiteral("Not opened: ") + target +
                       QStringLiteral(" is neither a web address nor a file on this computer."));
    }
    Result<QUrl> local = LocalTarget(target, path);
    if (!local) {
        return Failure(local.Reason());
    }
    return CheckedTarget(target, std::move(local).Value());
}

Outcome OpenWithShell(AppState& app, const QString& target) {
    const Result<CheckedTarget> checked = CheckHandOver(target);
    if (!checked) {
        app.dialogs().MessageBox(checked.Reason());
        return Failure(QString());
    }
    return app.platform.shell->Open(*checked);
}
