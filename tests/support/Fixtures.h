// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>

#include <zip.h>

#include <cstdlib>
#include <cstring>

// Archives made for a test: every zip archive of the suite is made here.

enum class ZipMethod { Deflate, Store };

// A zip archive with these members, in this order, under exactly these names (hostile ones
// included); a name ending in "/" is a folder entry, as the zip program writes one. With no
// members it is the end record alone, which is what an empty archive is. `Store` keeps the
// members uncompressed, as a book's mimetype must be.
inline bool MakeZip(const QString& path, const QList<QPair<QString, QByteArray>>& members,
                    ZipMethod method = ZipMethod::Deflate) {
    if (members.isEmpty()) {
        // libzip writes no file for an archive without members.
        WriteFile(path, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
        return QFile::exists(path);
    }
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        return false;
    }
    for (const auto& [name, bytes] : members) {
        const QByteArray utf8 = name.toUtf8();
        zip_int64_t index;
        if (name.endsWith(QLatin1Char('/'))) {
            index = zip_dir_add(archive, utf8.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            void* copy = std::malloc(size_t(std::max<qsizetype>(bytes.size(), 1)));
            std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
            zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(bytes.size()), 1);
            index = source == nullptr
                        ? -1
                        : zip_file_add(archive, utf8.constData(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(source);
            }
        }
        if (index < 0 ||
            (method == ZipMethod::Store &&
             zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) < 0)) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// A gzip file at `target` holding `bytes`, made by the system's gzip.
inline bool Gzip(const QByteArray& bytes, const QString& target) {
    const QString plain = target + QStringLiteral(".plain");
    WriteFile(plain, bytes);
    QProcess gzip;
    gzip.setStandardOutputFile(target);
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-c"), QStringLiteral("--"), plain});
    const bool ok = gzip.waitForFinished(60000) && gzip.exitCode() == 0;
    QFile::remove(plain);
    return ok;
}
