// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>

#include <zip.h>

#include <cstdlib>
#include <cstring>

// Writes bytes to a file, making its folders.
inline void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
}

// A zip archive with these members, in this order, under exactly these names.
inline bool MakeZip(const QString& path, const QList<QPair<QString, QByteArray>>& members) {
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        return false;
    }
    for (const auto& [name, bytes] : members) {
        void* copy = std::malloc(size_t(std::max<qsizetype>(bytes.size(), 1)));
        std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
        zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(bytes.size()), 1);
        if (source == nullptr ||
            zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// The end record of an archive that holds no members.
inline QByteArray EmptyZip() {
    return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
}

// A gzip file at `target` holding `bytes`, made by the system's gzip.
inline bool Gzip(const QByteArray& bytes, const QString& target) {
    const QString plain = target + QStringLiteral(".plain");
    Write(plain, bytes);
    QProcess gzip;
    gzip.setStandardOutputFile(target);
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-c"), QStringLiteral("--"), plain});
    const bool ok = gzip.waitForFinished(60000) && gzip.exitCode() == 0;
    QFile::remove(plain);
    return ok;
}
