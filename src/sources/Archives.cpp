#include "sources/Archives.h"

#include "AppState.h"
#include "settings/SettingsExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <zip.h>

#include <memory>

namespace {

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

ZipArchive OpenZip(const QString& path) {
    int error = 0;
    return ZipArchive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
}

QString MemberName(zip_t* archive, zip_uint64_t index) {
    // Names flagged as UTF-8 or valid as such are taken as UTF-8, others as code page 437.
    const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    return name != nullptr ? QString::fromUtf8(name) : QString();
}

bool IsFolderEntry(const QString& name) {
    return name.endsWith(QLatin1Char('/'));
}

enum class Extraction { Done, Failed, TooLarge };

// Writes the first member called `member` into `target`, a file that must not exist yet. The
// declared size is checked first and the bytes are counted while they are written, so that a
// member that lies about its size still stops at the cap.
Extraction ExtractMember(const QString& archivePath, const QString& member, const QString& target,
                         qint64 cap) {
    ZipArchive archive = OpenZip(archivePath);
    if (!archive) {
        return Extraction::Failed;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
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
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), zip_uint64_t(found), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > zip_uint64_t(cap)) {
        return Extraction::TooLarge;
    }
    ZipFile in(zip_fopen_index(archive.get(), zip_uint64_t(found), 0));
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
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            result = Extraction::Failed;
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
            result = Extraction::Failed;
            break;
        }
    }
    if (!out.flush()) {
        result = Extraction::Failed;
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

QString ExtractedPath(const QString& folder, const QString& member) {
    return folder + QLatin1Char('/') + NamePart(member);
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

QString CreateTemporary(AppState& app, bool folder) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (attempt > 0) {
            app.pump().Wait(2);
        }
        const QString path =
            app.ProgramFile(QLatin1Char('~') + QString::number(app.clock().TickCount()));
        if (folder) {
            // mkdir fails when anything of that name exists, so the folder is always fresh.
            if (QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner)) {
                return path;
            }
        } else {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
                return path;
            }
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
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = MemberName(archive.get(), zip_uint64_t(i));
        if (!IsFolderEntry(name)) {
            names.append(name);
        }
    }
    return true;
}

void ZippityDooDah(AppState& app) {
    SourceState& src = app.sources;
    ReadingSession& s = app.session;
    src.memberChoice = -1;
    src.memberCount = 0;
    src.memberList.clear();
    const QString archive = s.currentFilePath;
    if (!ListZipMembers(archive, src.memberList)) {
        src.memberList.clear();
        CouldNotUnzip(app, archive);
        return;
    }
    src.memberCount = static_cast<int>(src.memberList.size());
    if (src.memberList.isEmpty()) {
        return;
    }
    if (src.memberCount > 1) {
        app.windows().ShowModal(app, QStringLiteral("frmUnzip"));
    } else {
        src.memberChoice = 0;
    }
    if (src.memberChoice < 0 || src.memberChoice >= src.memberCount) {
        src.memberChoice = -1;
        return;
    }
    const QString member = src.memberList[src.memberChoice];
    src.archiveMemberName = member;
    if (!IsSafeMemberName(member)) {
        src.memberChoice = -1;
        CouldNotUnzip(app, archive);
        return;
    }
    const QString folder = CreateTemporary(app, true);
    if (folder.isEmpty()) {
        src.memberChoice = -1;
        CouldNotUnzip(app, archive);
        return;
    }
    src.archiveTempFolder = folder;
    const QString target = ExtractedPath(folder, member);
    switch (ExtractMember(archive, member, target, src.maxLoadBytes)) {
        case Extraction::Done: break;
        case Extraction::TooLarge:
            QDir().rmdir(folder);
            src.memberChoice = -1;
            CouldNotUnzip(app, archive, SizeCapNote(app));
            return;
        case Extraction::Failed:
            // The open that follows reports the missing file and removes the folder.
            CouldNotUnzip(app, archive);
            break;
    }
    s.archivePath = archive;
    s.currentFilePath = target;
    src.extractedFilePath = target;
    src.extractedFromArchive = true;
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
    const QString folder = CreateTemporary(app, true);
    if (folder.isEmpty()) {
        return false;
    }
    src.archiveTempFolder = folder;
    const QString target = ExtractedPath(folder, member);
    switch (ExtractMember(s.archivePath, member, target, src.maxLoadBytes)) {
        case Extraction::Done: break;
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
    ImportSettings(app);
    if (fromArchive) {
        QFile::setPermissions(extracted, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(extracted);
        QDir().rmdir(folder);
    }
}

GunzipResult GunzipFile(AppState& app) {
    SourceState& src = app.sources;
    QString& path = app.session.currentFilePath;
    const QString temp = CreateTemporary(app, false);
    if (temp.isEmpty()) {
        return GunzipResult::Unchanged;
    }
    QProcess gunzip;
    gunzip.setProgram(src.gunzipProgram);
    // "--" keeps a path that starts with "-" from being read as an option.
    gunzip.setArguments({QStringLiteral("-c"), QStringLiteral("--"), path});
    gunzip.setStandardInputFile(QProcess::nullDevice());
    gunzip.setStandardOutputFile(temp, QIODevice::Truncate);
    gunzip.setStandardErrorFile(QProcess::nullDevice());
    gunzip.start();
    bool tooLarge = false;
    bool succeeded = false;
    if (gunzip.waitForStarted()) {
        // Window events run between the polls; the output is watched so that a gzip bomb is
        // stopped close to the cap.
        while (!gunzip.waitForFinished(50) && gunzip.state() != QProcess::NotRunning) {
            app.pump().ProcessEvents();
            if (QFileInfo(temp).size() > src.maxLoadBytes) {
                tooLarge = true;
                gunzip.kill();
                gunzip.waitForFinished();
                break;
            }
        }
        succeeded =
            !tooLarge && gunzip.exitStatus() == QProcess::NormalExit && gunzip.exitCode() == 0;
    }
    const QFileInfo output(temp);
    if (tooLarge || output.size() > src.maxLoadBytes) {
        QFile::remove(temp);
        return GunzipResult::TooLarge;
    }
    // Empty output means the file was not gzip data or gunzip failed, and the file is read as it
    // is; a gzip file that holds nothing decompresses cleanly to an empty text.
    if (output.exists() && output.size() == 0 && !succeeded) {
        QFile::remove(temp);
        return GunzipResult::Unchanged;
    }
    src.gunzipTempActive = true;
    src.sourcePath = path;
    path = temp;
    return GunzipResult::Decompressed;
}
