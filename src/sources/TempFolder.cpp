// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/TempFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder of this user's own, not a link or anything planted under the name.
bool IsOwnFolder(const QString& path) {
    struct stat info;
    // lstat looks at the link itself, so a link to a folder fails the S_ISDIR test.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid();
}

bool ProcessRuns(pid_t pid) {
    // Signal 0 delivers nothing and only tests for the process; EPERM means it exists under
    // another user. Zero and negative ids would address process groups.
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

}  // namespace

PrivateTempFolder::~PrivateTempFolder() {
    Remove();
}

QString PrivateTempFolder::Path() {
    // The folder is checked on each call, since something else may have deleted it; a new one is
    // then made.
    if (!path_.isEmpty() && IsOwnFolder(path_)) {
        return path_;
    }
    path_.clear();
    const QString base = QDir::tempPath() + QLatin1Char('/') + QLatin1String(kTempFolderPrefix) +
                         QString::number(::getpid()) + QLatin1Char('.');
    for (int n = 0; n < 100; ++n) {
        const QString path = base + QString::number(n);
        // mkdir makes the folder only when nothing of that name exists, a link included.
        if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) == 0) {
            path_ = path;
            return path_;
        }
        // A taken name leads to the next number, .0 up to .99; another error would most likely
        // repeat, so it ends the search.
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

void PrivateTempFolder::Remove() {
    if (!path_.isEmpty() && IsOwnFolder(path_)) {
        QDir(path_).removeRecursively();
    }
    path_.clear();
}

void RemoveStaleTempFolders() {
    const QDir temp(QDir::tempPath());
    const QStringList names = temp.entryList({QLatin1String(kTempFolderPrefix) + u'*'},
                                             QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    // sizeof counts the closing zero byte, which is no part of the name.
    const qsizetype prefix = qsizetype(sizeof kTempFolderPrefix - 1);
    for (const QString& name : names) {
        const QString rest = name.mid(prefix);
        const qsizetype dot = rest.indexOf(u'.');
        bool isNumber = false;
        const qint64 pid = rest.left(dot).toLongLong(&isNumber);
        bool suffixIsNumber = false;
        rest.mid(dot + 1).toInt(&suffixIsNumber);
        // "lexiglide-4711.0" gives process 4711 and suffix 0. Without a dot, "4711" would parse as
        // both numbers, so only the dot test rejects it. The upper bound keeps the cast to pid_t
        // exact.
        if (dot <= 0 || !isNumber || !suffixIsNumber || pid <= 0 || pid > INT32_MAX) {
            continue;
        }
        const QString path = temp.filePath(name);
        // If a new process has since been given the old id, the folder stays until a later run.
        if (!ProcessRuns(pid_t(pid)) && IsOwnFolder(path)) {
            QDir(path).removeRecursively();
        }
    }
}
