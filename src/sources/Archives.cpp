// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/Archives.h"

#include "AppState.h"
#include "base/FileAccess.h"
#include "platform/Plugin.h"
#include "settings/SettingsExport.h"
#include "sources/ArchivesZip.h"
#include "sources/ChildProcess.h"
#include "sources/SettingsImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <memory>

#include <unistd.h>

namespace {

const PluginEntry& ZipPart() {
    static const PluginEntry part = LoadPlugin("zip", kZipTableEntry);
    return part;
}

}  // namespace

const ZipTable* LoadZip() {
    return static_cast<const ZipTable*>(ZipPart().table);
}

QString ZipUnavailableNote() {
    return QStringLiteral(" (the archive reader could not be loaded: ") + ZipPart().error + u')';
}

namespace {

struct ZipCloser {
    void operator()(zip_t* archive) const { LoadZip()->discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { LoadZip()->fclose(file); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Only a regular file is opened as an archive: a FIFO or a device named like one would hold the
// program or never end.
ZipArchive OpenZip(const QString& path) {
    if (LoadZip() == nullptr) {
        return nullptr;
    }
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        return nullptr;
    }
    int error = 0;
    zip_t* archive = LoadZip()->fdopen(fd, 0, &error);
    if (archive == nullptr) {
        ::close(fd);
    }
    return ZipArchive(archive);
}

QString MemberName(zip_t* archive, zip_uint64_t index) {
    // Names flagged as UTF-8 or valid as such are taken as UTF-8, others as code page 437.
    const char* name = LoadZip()->get_name(archive, index, ZIP_FL_ENC_GUESS);
    return name != nullptr ? QString::fromUtf8(name) : QString();
}

bool IsFolderEntry(const QString& name) {
    return name.endsWith(QLatin1Char('/'));
}

// Damaged: the member's data broke off or did not check out part-way, or its copy could not be
// written whole.
enum class Extraction { Done, Failed, TooLarge, Damaged };

// Writes the first member called `member` into `target`, a file that must not exist yet. The
// declared size is checked first and the bytes are counted while they are written, so that a
// member that lies about its size still stops at the cap.
Extraction ExtractMember(const QString& archivePath, const QString& member, const QString& target,
                         qint64 cap) {
    ZipArchive archive = OpenZip(archivePath);
    if (!archive) {
        return Extraction::Failed;
    }
    const zip_int64_t count = LoadZip()->get_num_entries(archive.get(), 0);
    zip_int64_t found = -1;
    for (zip_int64_t i = 0; i < count && found < 0; ++i) {
        if (MemberName(archive.get(), zip_uint64_t(i)) == member) {
            found = i;
        }
    }
    if (found < 0) {
        return Extraction::Failed;
    }
    zip_stat_t stat;
    LoadZip()->stat_init(&stat);
    if (LoadZip()->stat_index(archive.get(), zip_uint64_t(found), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > zip_uint64_t(cap)) {
        return Extraction::TooLarge;
    }
    ZipFile in(LoadZip()->fopen_index(archive.get(), zip_uint64_t(found), 0));
    if (!in) {
        return Extraction::Failed;
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return Extraction::Failed;
    }
    Extraction result = Extraction::Done;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t n =
            LoadZip()->fread(in.get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            result = Extraction::Damaged;
            break;
        }
        if (n == 0) {
            break;
        }
        total += n;
        if (total > cap) {
            result = Extraction::TooLarge;
            break;
        }
        if (out.write(buffer.constData(), n) != n) {
            result = Extraction::Damaged;
            break;
        }
    }
    if (!out.flush()) {
        result = Extraction::Damaged;
    }
    out.close();
    if (result != Extraction::Done) {
        QFile::remove(target);
    }
    return result;
}

void CouldNotUnzip(AppState& app, const QString& what, const QString& note = {}) {
    app.dialogs().MessageBox(QStringLiteral("Could not unzip ") + what + note);
}

QString DamagedNote() {
    return QStringLiteral(" (damaged or incomplete)");
}

QString ExtractedPath(const QString& folder, const QString& member) {
    return folder + QLatin1Char('/') + NamePart(member);
}

// Whether the file's first bytes are, or begin, the signature of a format gunzip unpacks (gzip,
// its older form, compress, pack, LZH), read without moving the descriptor's offset. A file cut
// to one byte still counts.
bool BeginsAsCompressed(int fd) {
    unsigned char head[2];
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    if (got < 1 || head[0] != 0x1f) {
        return false;
    }
    return got == 1 || head[1] == 0x8b || head[1] == 0x9e || head[1] == 0x9d || head[1] == 0x1e ||
           head[1] == 0xa0;
}

}  // namespace

QString NamePart(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool IsSafeMemberName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/'))) {
        return false;
    }
    const QString part = NamePart(name);
    return !part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..");
}

QString SizeCapNote(const AppState& app) {
    const qint64 cap = app.sources.maxLoadBytes;
    constexpr qint64 kMiB = 1024 * 1024;
    const QString size = cap % kMiB == 0 ? QString::number(cap / kMiB) + QStringLiteral(" MB")
                                         : QString::number(cap) + QStringLiteral(" bytes");
    return QStringLiteral(" (larger than ") + size + QLatin1Char(')');
}

QString CreateTemporary(AppState& app) {
    const QString base = app.sources.tempFolder.Path();
    if (base.isEmpty()) {
        return {};
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (attempt > 0) {
            app.pump().Wait(2);
        }
        const QString path = base + QStringLiteral("/~") + QString::number(app.clock().TickCount());
        // mkdir fails when anything of that name exists, so the folder is always fresh.
        if (QDir().mkdir(
                path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
            return path;
        }
    }
    return {};
}

bool ListZipMembers(const QString& archivePath, QStringList& names) {
    names.clear();
    ZipArchive archive = OpenZip(archivePath);
    if (!archive) {
        return false;
    }
    const zip_int64_t count = LoadZip()->get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = MemberName(archive.get(), zip_uint64_t(i));
        if (!IsFolderEntry(name)) {
            names.append(name);
        }
    }
    return true;
}

bool ZippityDooDah(AppState& app) {
    SourceState& src = app.sources;
    ReadingSession& s = app.session;
    src.memberChoice = -1;
    src.memberCount = 0;
    src.memberList.clear();
    const QString archive = s.currentFilePath;
    if (!ListZipMembers(archive, src.memberList)) {
        src.memberList.clear();
        CouldNotUnzip(app, archive, LoadZip() == nullptr ? ZipUnavailableNote() : QString());
        return false;
    }
    src.memberCount = static_cast<int>(src.memberList.size());
    if (src.memberList.isEmpty()) {
        return false;
    }
    if (src.memberCount > 1) {
        app.windows().ShowModal(app, QStringLiteral("frmUnzip"));
    } else {
        src.memberChoice = 0;
    }
    if (src.memberChoice < 0 || src.memberChoice >= src.memberCount) {
        src.memberChoice = -1;
        return false;
    }
    const QString member = src.memberList[src.memberChoice];
    src.archiveMemberName = member;
    if (!IsSafeMemberName(member)) {
        src.memberChoice = -1;
        CouldNotUnzip(app, archive);
        return false;
    }
    const QString folder = CreateTemporary(app);
    if (folder.isEmpty()) {
        src.memberChoice = -1;
        CouldNotUnzip(app, archive);
        return false;
    }
    src.archiveTempFolder = folder;
    const QString target = ExtractedPath(folder, member);
    switch (ExtractMember(archive, member, target, src.maxLoadBytes)) {
        case Extraction::Done: break;
        case Extraction::TooLarge:
            QDir().rmdir(folder);
            src.memberChoice = -1;
            CouldNotUnzip(app, archive, SizeCapNote(app));
            return false;
        case Extraction::Damaged:
            // Part of a text would pass for all of it; nothing is opened.
            QDir().rmdir(folder);
            src.memberChoice = -1;
            CouldNotUnzip(app, archive, DamagedNote());
            return false;
        case Extraction::Failed:
            // The open that follows reports the missing file and removes the folder.
            CouldNotUnzip(app, archive);
            break;
    }
    s.archivePath = archive;
    s.currentFilePath = target;
    src.extractedFilePath = target;
    src.extractedFromArchive = true;
    return true;
}

bool ExtractBookmarkedMember(AppState& app) {
    SourceState& src = app.sources;
    ReadingSession& s = app.session;
    const QString member = s.currentFilePath;
    if (!QFileInfo::exists(s.archivePath)) {
        app.dialogs().MessageBox(s.archivePath + QStringLiteral(" not found"));
        return false;
    }
    if (!IsSafeMemberName(member)) {
        CouldNotUnzip(app, member);
        return false;
    }
    const QString folder = CreateTemporary(app);
    if (folder.isEmpty()) {
        return false;
    }
    src.archiveTempFolder = folder;
    const QString target = ExtractedPath(folder, member);
    switch (ExtractMember(s.archivePath, member, target, src.maxLoadBytes)) {
        case Extraction::Done: break;
        case Extraction::Damaged:
            QDir().rmdir(folder);
            CouldNotUnzip(app, member, DamagedNote());
            return false;
        case Extraction::TooLarge: CouldNotUnzip(app, member, SizeCapNote(app)); break;
        case Extraction::Failed: CouldNotUnzip(app, member); break;
    }
    // On failure the open that follows finds no file, says so and removes the folder.
    s.currentFilePath = target;
    src.extractedFilePath = target;
    src.extractedFromArchive = true;
    return true;
}

void RemoveExtractedMember(AppState& app) {
    SourceState& src = app.sources;
    src.extractedFromArchive = false;
    const QString file = src.extractedFilePath;
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(file);
    QDir().rmdir(src.archiveTempFolder);
}

void ImportSettingsFile(AppState& app) {
    SourceState& src = app.sources;
    const bool fromArchive = src.extractedFromArchive;
    const QString extracted = app.session.currentFilePath;
    const QString folder = src.archiveTempFolder;
    src.extractedFromArchive = false;
    ImportSettings(app, OpenImportedText);
    if (fromArchive) {
        QFile::setPermissions(extracted, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(extracted);
        QDir().rmdir(folder);
    }
}

GunzipResult GunzipFile(AppState& app, QByteArray& output) {
    SourceState& src = app.sources;
    const QString& path = app.session.currentFilePath;
    output.clear();
    // The file is opened here, not by gunzip, so that a FIFO or a device never reaches it; a
    // name that is no file is then read, and refused, as it is.
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        return GunzipResult::Unchanged;
    }
    const bool packed = BeginsAsCompressed(fd);
    QProcess gunzip;
    gunzip.setProgram(src.gunzipProgram);
    gunzip.setArguments({QStringLiteral("-c")});
    gunzip.setStandardInputFile(QProcess::nullDevice());
    gunzip.setStandardErrorFile(QProcess::nullDevice());
    // gunzip reads the file we opened, and dies with the program instead of writing on.
    const bool started = StartChildProcess(gunzip, [fd] { ::dup2(fd, STDIN_FILENO); });
    ::close(fd);
    if (!started) {
        return GunzipResult::Unchanged;
    }
    // The output comes through a pipe into memory, checked against the cap as it arrives;
    // window events run between the pieces.
    bool tooLarge = false;
    bool stopped = false;
    app.session.escapeRequested = false;
    for (;;) {
        const bool more = gunzip.waitForReadyRead(50);
        output.append(gunzip.readAllStandardOutput());
        if (output.size() > src.maxLoadBytes) {
            tooLarge = true;
            gunzip.kill();
            break;
        }
        if (!more && gunzip.state() == QProcess::NotRunning) {
            break;
        }
        app.pump().ProcessEvents();
        // Esc or the close box gives the file up, however long gunzip would still take.
        if (app.session.escapeRequested || app.mainWindowClosed) {
            stopped = true;
            gunzip.kill();
            break;
        }
    }
    gunzip.waitForFinished();
    if (stopped) {
        output.clear();
        return GunzipResult::Stopped;
    }
    if (!tooLarge) {
        output.append(gunzip.readAllStandardOutput());
        tooLarge = output.size() > src.maxLoadBytes;
    }
    if (tooLarge) {
        output.clear();
        return GunzipResult::TooLarge;
    }
    // Status 2 is a warning (trailing bytes after the data, for one); the data came out whole.
    const bool succeeded = gunzip.exitStatus() == QProcess::NormalExit &&
                           (gunzip.exitCode() == 0 || gunzip.exitCode() == 2);
    if (succeeded) {
        return GunzipResult::Decompressed;
    }
    // No output from a file that does not begin as compressed data means it was none, and it is
    // read as it is; output that broke off is part of a text that would pass for all of it, and
    // a file cut before its first output is still no text.
    if (output.isEmpty() && !packed) {
        return GunzipResult::Unchanged;
    }
    output.clear();
    return GunzipResult::Damaged;
}
