#include "sources/OpenFile.h"

#include "AppState.h"
#include "engine/ReadingRun.h"
#include "settings/CommonDialogs.h"
#include "settings/SettingsExport.h"
#include "settings/TextCodec.h"
#include "sources/Archives.h"
#include "sources/Epub.h"
#include "sources/HtmlToText.h"
#include "sources/Pdf.h"
#include "sources/Pgp.h"
#include "web/Download.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

bool EndsWith(const QString& path, const QString& ending) {
    return path.endsWith(ending, Qt::CaseInsensitive);
}

bool IsEpubPath(const QString& path) {
    return EndsWith(path, QStringLiteral(".epub"));
}

bool IsPdfPath(const QString& path) {
    return EndsWith(path, QStringLiteral(".pdf"));
}

bool IsHtmlPath(const QString& path) {
    return EndsWith(path, QStringLiteral("html")) || EndsWith(path, QStringLiteral("htm"));
}

// Removes whatever temporary copy the open made and puts the reader's path back.
void RemoveTemporaries(AppState& app) {
    SourceState& src = app.sources;
    ReadingSession& s = app.session;
    if (src.extractedFromArchive) {
        RemoveExtractedMember(app);
    }
    if (src.gunzipTempActive) {
        src.gunzipTempActive = false;
        QFile::setPermissions(s.currentFilePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(s.currentFilePath);
        s.currentFilePath = src.sourcePath;
    }
    if (src.pgpTempActive) {
        DiscardDecrypted(app);
        s.currentFilePath = src.sourcePath;
    }
}

// An open that loads nothing: what it left behind goes, and `message` (when there is one) says
// why.
void EndFailedOpen(AppState& app, const QString& message) {
    ReadingSession& s = app.session;
    RemoveTemporaries(app);
    s.keepPosition = false;
    app.surface().SetBusyPointer(false);
    s.textHasFile = false;
    if (!message.isEmpty()) {
        app.dialogs().MessageBox(message);
    }
    SetCaption(app, s.titleBase);
}

void FailOpen(AppState& app, bool tooLarge, const QString& why = {}) {
    EndFailedOpen(app, app.uiText.Text(85) + QLatin1Char(' ') +
                           NamePart(app.session.currentFilePath) +
                           (tooLarge ? SizeCapNote(app) : why));
}

// The first step of every hand-over: the old text's place is kept in its history entry.
void SaveHistoryPlace(AppState& app) {
    ReadingSession& s = app.session;
    s.history[static_cast<size_t>(s.currentHistoryIndex)].position = s.wordStartPosition;
}

void TakeDecryptedText(AppState& app) {
    SetCaption(app, app.session.titleBase + QStringLiteral("... ") + app.uiText.Text(87));
    app.session.pendingText = DecodeFileBytes(app.sources.decryptedBytes);
}

}  // namespace

QList<FileFilter> OpenFileFilters() {
    return {{QStringLiteral("*.txt; *.zip; *.set; *.htm; *.html; *.epub; *.pdf; *.gz"),
             QStringLiteral("*.txt;*.zip;*.set;*.htm;*.html;*.epub;*.pdf;*.gz")},
            {QStringLiteral("All files(*.*)"), QStringLiteral("*.*")}};
}

ReadResult ReadWholeFile(AppState& app) {
    ReadingSession& s = app.session;
    const QString& path = s.currentFilePath;
    if (path.isEmpty() || QFileInfo(path).isDir()) {
        return ReadResult::Failed;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return ReadResult::Failed;
    }
    SetCaption(app, s.titleBase + QStringLiteral("... ") + app.uiText.Text(87));
    const qint64 cap = app.sources.maxLoadBytes;
    const qint64 size = file.size();
    if (size > cap) {
        return ReadResult::TooLarge;
    }
    // Read to the end rather than trusting the size, which a file that grows or a special file
    // does not tell; the cap still holds.
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > cap) {
                return ReadResult::TooLarge;
            }
            bytes.resize(std::min(cap + 1, std::max<qint64>(total * 2, 1 << 16)));
        }
        const qint64 n = file.read(bytes.data() + total, bytes.size() - total);
        if (n < 0) {
            return ReadResult::Failed;
        }
        if (n == 0) {
            break;
        }
        total += n;
    }
    if (total > cap) {
        return ReadResult::TooLarge;
    }
    bytes.truncate(total);
    s.pendingText = DecodeFileBytes(bytes);
    return ReadResult::Read;
}

void OpenFile(AppState& app) {
    ReadingSession& s = app.session;
    SourceState& src = app.sources;
    QString& path = s.currentFilePath;
    app.surface().SetBusyPointer(true);
    if (src.gunzipAvailable && path.endsWith(QLatin1Char('z'), Qt::CaseInsensitive)) {
        if (GunzipFile(app) == GunzipResult::TooLarge) {
            FailOpen(app, true);
            return;
        }
    }
    if (src.pgpAvailable) {
        if (EndsWith(path, QStringLiteral("PGP"))) {
            DecryptFile(app);
        }
        if (EndsWith(path, QStringLiteral("ASC"))) {
            DecryptFile(app);
        }
    }
    QString bookTitle;
    if (src.pgpTempActive) {
        // A decrypted text is read from memory; it never was on the disk.
        TakeDecryptedText(app);
    } else if (IsEpubPath(path)) {
        SetCaption(app, s.titleBase + QStringLiteral("... ") + app.uiText.Text(87));
        const EpubResult book = ReadEpub(app, path, s.pendingText, bookTitle);
        if (book != EpubResult::Read) {
            FailOpen(app, book == EpubResult::TooLarge);
            return;
        }
    } else if (IsPdfPath(path)) {
        SetCaption(app, s.titleBase + QStringLiteral("... ") + app.uiText.Text(87));
        const PdfResult pdf = ReadPdfFile(app, path, s.pendingText, bookTitle);
        if (pdf == PdfResult::Cancelled) {
            EndFailedOpen(app, {});
            return;
        }
        if (pdf == PdfResult::WrongPassword) {
            FailOpen(app, false, QStringLiteral(" (wrong password)"));
            return;
        }
        if (pdf != PdfResult::Read) {
            FailOpen(app, pdf == PdfResult::TooLarge);
            return;
        }
    } else {
        const ReadResult read = ReadWholeFile(app);
        if (read != ReadResult::Read) {
            FailOpen(app, read == ReadResult::TooLarge);
            return;
        }
    }
    QString shownName = path;
    // A member of an archive is shown by the archive's name, also when it was packed once more.
    const bool fromArchive = src.extractedFromArchive;
    if (fromArchive) {
        RemoveExtractedMember(app);
        shownName = s.archivePath + QStringLiteral(">>") + src.archiveMemberName;
    }
    if (src.gunzipTempActive) {
        src.gunzipTempActive = false;
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(path);
        path = src.sourcePath;
        if (!fromArchive) {
            shownName = src.sourcePath;
        }
    }
    if (src.pgpTempActive) {
        DiscardDecrypted(app);
        path = src.sourcePath;
        if (!fromArchive) {
            shownName = src.sourcePath;
        }
    }
    if (!bookTitle.isEmpty()) {
        shownName = bookTitle;
    } else if (IsHtmlPath(path)) {
        s.htmlFromClipboard = false;
        // The relative links of a page read from a file lead to files beside it.
        app.web.siteRoot = QStringLiteral("file://");
        app.web.pageFolder = QUrl::fromLocalFile(QFileInfo(path).absolutePath() + QLatin1Char('/'))
                                 .toString(QUrl::FullyEncoded);
        s.pendingText = HtmlToText(app, s.pendingText);
    }
    app.surface().SetBusyPointer(false);
    SaveHistoryPlace(app);
    s.pendingTextReady = true;
    s.textFromFile = true;
    SetCaption(app, s.titleBase + QStringLiteral("... ") + shownName);
    s.textActive = false;
    s.textHasFile = true;
    s.stopRequested = true;
    Start(app);
}

// Every command that brings in a text refuses while the reader types.
bool RefuseInTypeYourOwn(AppState& app) {
    if (!app.settings.InMode(ReadingMode::TypeYourOwn)) {
        return false;
    }
    app.dialogs().MessageBox(
        app.uiText.Loaded(79, QStringLiteral("Please switch to another mode.")));
    return true;
}

void LoadClipboardText(AppState& app) {
    if (RefuseInTypeYourOwn(app)) {
        return;
    }
    app.session.pendingTextReady = false;
    app.session.textActive = false;
    app.session.readingPosition = 0;
    Start(app);
}

void LoadAFile(AppState& app) {
    if (RefuseInTypeYourOwn(app)) {
        return;
    }
    ReadingSession& s = app.session;
    // After a zip member the current path is its extracted copy, which is gone by now: the
    // title names the archive the reader chose.
    const QString title = s.archivePath.isEmpty() ? s.currentFilePath : s.archivePath;
    s.archivePath.clear();
    s.currentFilePath = AskOpenFileName(app, title, 0, OpenFileFilters());
    if (s.currentFilePath.isEmpty()) {
        return;
    }
    s.readingPosition = 0;
    if (EndsWith(s.currentFilePath, QStringLiteral("set"))) {
        ImportSettings(app);
        return;
    }
    if (EndsWith(s.currentFilePath, QStringLiteral("zip"))) {
        ZippityDooDah(app);
        if (app.sources.memberChoice == -1) {
            return;
        }
    }
    OpenFile(app);
}

void OpenFolder(AppState& app) {
    if (RefuseInTypeYourOwn(app)) {
        return;
    }
    QString& lastFolder = app.settings.lastFolder;
    if (lastFolder.isEmpty()) {
        lastFolder = app.platform.workingDir;
    }
    app.shell().Open(lastFolder);
}

void DropFiles(AppState& app, const QStringList& paths) {
    if (RefuseInTypeYourOwn(app) || paths.isEmpty()) {
        return;
    }
    ReadingSession& s = app.session;
    s.archivePath.clear();
    s.currentFilePath = paths.first();
    s.textFromFile = true;
    if (EndsWith(s.currentFilePath, QStringLiteral("ZIP"))) {
        ZippityDooDah(app);
        if (app.sources.memberChoice == -1) {
            return;
        }
    }
    if (EndsWith(s.currentFilePath, QStringLiteral("set"))) {
        ImportSettingsFile(app);
        return;
    }
    app.control.typedNumber.clear();
    OpenFile(app);
}

void DropText(AppState& app, const QString& text) {
    if (RefuseInTypeYourOwn(app)) {
        return;
    }
    ReadingSession& s = app.session;
    s.textHasFile = false;
    s.pendingText = text;
    if (s.pendingText.size() < 4) {
        s.pendingText += QStringLiteral("    ");
    }
    const bool address = s.pendingText.startsWith(QLatin1String("ftp")) ||
                         s.pendingText.startsWith(QLatin1String("http"));
    if (!address) {
        const qsizetype html =
            s.pendingText.indexOf(QLatin1String("<html>"), 0, Qt::CaseInsensitive);
        if (html >= 0 && html < 200) {
            s.htmlFromClipboard = true;
            s.pendingText = HtmlToText(app, s.pendingText);
        }
        SaveHistoryPlace(app);
        s.pendingTextReady = true;
        SetCaption(app, s.titleBase + QStringLiteral("... ") + app.uiText.Text(84));
        s.stopRequested = false;
        s.textActive = false;
    } else {
        QString dropped = s.pendingText;
        s.pendingText = Download(app, dropped);
        if (s.pendingText.isEmpty()) {
            app.control.typedNumber.clear();
            SetCaption(app, s.titleBase + QLatin1Char(' ') + s.pageTitle);
            return;
        }
        s.pendingText = HtmlToText(app, s.pendingText);
        SaveHistoryPlace(app);
        s.stopRequested = true;
        s.textActive = false;
        s.pendingTextReady = true;
        s.textHasFile = true;
        s.currentFilePath = dropped;
        SetCaption(app, s.titleBase + QLatin1Char(' ') + s.pageTitle);
        app.surface().SetBusyPointer(false);
    }
    Start(app);
}
