// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/ProgramStart.h"

#include "base/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Turns the command line into a plain result, holds the help text, and copies a language file into
// a program folder that has none. Parsing only records what it finds and neither prints nor opens
// anything, so acting on help, version or error is left to the caller. The functions share no
// state; the copy depends only on the folder, the sources and what is on the disk.
ProgramArguments ParseProgramArguments(const QStringList& arguments) {
    ProgramArguments result;
    bool options = true;
    QStringList paths;
    for (const QString& a : arguments) {
        if (options && a == QLatin1String("--")) {
            options = false;
        } else if (options && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
            result.help = true;
        } else if (options && a == QLatin1String("--version")) {
            result.version = true;
        } else if (options && a.startsWith(QLatin1Char('-')) && a != QLatin1String("-")) {
            // Only the first unknown option is kept, and parsing goes on after it. A lone "-"
            // counts as a path.
            if (result.error.isEmpty()) {
                result.error = a;
            }
        } else if (!a.isEmpty()) {
            paths.append(a);
        }
    }
    // For the arguments a, --, -b, c the path is "a" and the ignored ones are "-b" and "c".
    if (!paths.isEmpty()) {
        result.path = paths.takeFirst();
        result.ignored = paths;
    }
    return result;
}

QString ProgramUsage() {
    return QStringLiteral(
        "Usage: lexiglide [FILE]\n"
        "Presents a text at a controlled pace. FILE is a text, HTML, EPUB, PDF, zip, gzip or PGP\n"
        "file, or a settings export (.set) to import.\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the version and exit\n"
        "      --         the next argument is a file, even if it starts with '-'\n");
}

bool SeedLanguageFile(const QString& programDir, const QStringList& sources) {
    const QDir dir(programDir);
    const QString target = dir.filePath(QStringLiteral("language.txt"));
    // exists() follows links and is false for a dangling one, hence the separate link test.
    if (QFileInfo::exists(dir.filePath(QStringLiteral("Lexiglide.ini"))) ||
        QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        return false;
    }
    for (const QString& source : sources) {
        // A source that cannot be read gives way to the next, but once one is read, a failed write
        // ends the search.
        const FileBytes read = ReadRegularFile(source, 1 << 20);
        if (read.status != FileReadStatus::Read) {
            continue;
        }
        const QByteArray& bytes = read.bytes;
        QFile out(target);
        // NewOnly: never through a name that appeared meanwhile, a link included.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return false;
        }
        // Writes are buffered, so a full disk may show only at the flush.
        if (out.write(bytes) != bytes.size() || !out.flush()) {
            out.remove();  // a half-written file would be read as a short table
            return false;
        }
        return true;
    }
    return false;
}
