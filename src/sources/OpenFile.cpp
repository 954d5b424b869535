// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/OpenFile.h"

#include "AppState.h"
#include "engine/ReadingRun.h"
#include "settings/CommonDialogs.h"
#include "settings/FileAccess.h"
#include "settings/SettingsExport.h"
#include "settings/TextCodec.h"
#include "sources/Archives.h"
#include "sources/Epub.h"
#include "sources/HtmlToText.h"
#include "sources/Pdf.h"
#include "sources/Pgp.h"
#include "web/Download.h"
#include "web/HandOver.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <unistd.h>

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

// "Couldn't Open" and the name; `note` says why, where the name alone would not tell the reader.
void FailOpen(AppState& app, const QString& note = {}) {
    EndFailedOpen(
        app, app.uiText.Text(85) + QLatin1Char(' ') + NamePart(app.session.currentFilePath) + note);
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

namespace {

// The file's bytes, not decoded yet.
ReadResult ReadFileBytes(AppState& app, QByteArray& bytes) {
    ReadingSession& s = app.session;
    // Opened without waiting and only as a regular file: a FIFO or a device named here would
    // hold the program or feed it without end.
    const int fd = OpenRegularFile(s.currentFilePath);
    if (fd < 0) {
        return ReadResult::Failed;
    }
    SetCaption(app, s.titleBase + QStringLiteral("... ") + app.uiText.Text(87));
    const FileBytes read = ReadOpenFile(fd, app.sources.maxLoadBytes);
    ::close(fd);
    switch (read.status) {
        case FileReadStatus::Read: break;
        case FileReadStatus::TooLarge: return ReadResult::TooLarge;
        default: return ReadResult::Failed;
    }
    bytes = read.bytes;
    return ReadResult::Read;
}

// A page read from a file, converted straight from its bytes when they are UTF-8 (the same
// conversion as the html command's); the decoded text serves other files and the rare page
// whose result only the decoded text gives.
QString FileHtmlToText(AppState& app, QByteArray& bytes) {
    if (IsValidUtf8(bytes)) {
        QByteArrayView page(bytes);
        for (int mark = 0; mark < 2 && page.startsWith("\xef\xbb\xbf"); ++mark) {
            page = page.sliced(3);
        }
        QByteArray utf8Text;
        if (HtmlToTextFromUtf8(app, page, utf8Text)) {
            bytes = QByteArray();
            QString text;
            DecodeUtf8(utf8Text, text);
            return text;
        }
    }
    QString html = DecodeFileBytes(bytes);
    bytes = QByteArray();
    return HtmlToText(app, html);
}

}  // namespace

ReadResult ReadWholeFile(AppState& app) {
    QByteArray bytes;
    const ReadResult read = ReadFileBytes(app, bytes);
    if (read == ReadResult::Read) {
        app.session.pendingText = DecodeFileBytes(bytes);
    }
    return read;
}

void OpenFile(AppState& app) {
    ReadingSession& s = app.session;
    SourceState& src = app.sources;
    QString& path = s.currentFilePath;
    app.surface().SetBusyPointer(true);
    bool decompressed = false;
    // A file's bytes wait here until it is known whether they are a page.
    QByteArray fileBytes;
    bool haveBytes = false;
    if (src.gunzipAvailable && path.endsWith(QLatin1Char('z'), Qt::CaseInsensitive)) {
        QByteArray output;
        SetCaption(app, s.titleBase + QStringLiteral("... ") + app.uiText.Text(87));
        switch (GunzipFile(app, output)) {
            case GunzipResult::Decompressed:
                decompressed = true;
                fileBytes = std::move(output);
                haveBytes = true;
                break;
            case GunzipResult::Unchanged: break;
            case GunzipResult::TooLarge: FailOpen(app, SizeCapNote(app)); return;
            case GunzipResult::Damaged:
                FailOpen(app, QStringLiteral(" (damaged or incomplete)"));
                return;
            case GunzipResult::Stopped: EndFailedOpen(app, {}); return;
        }
    }
    // A decompressed text is already in memory; its name ends in "z", never in "PGP", "ASC",
    // "epub" or "pdf".
    QString bookTitle;
    if (!decompressed) {
        if (src.pgpAvailable) {
            if (EndsWith(path, QStringLiteral("PGP"))) {
                DecryptFile(app);
            }
            if (EndsWith(path, QStringLiteral("ASC"))) {
                DecryptFile(app);
            }
        }
        if (src.pgpTempActive) {
            // A decrypted text is read from memory; it never was on the disk.
            TakeDecryptedText(app);
        } else if (IsEpubPath(path)) {
            SetCaption(app, s.titleBase + QStringLiteral("... ") + app.uiText.Text(87));
            const EpubResult book = ReadEpub(app, path, s.pendingText, bookTitle);
            if (book != EpubResult::Read) {
                FailOpen(app, book == EpubResult::TooLarge ? SizeCapNote(app) : QString());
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
                FailOpen(app, QStringLiteral(" (wrong password)"));
                return;
            }
            if (pdf == PdfResult::NoText) {
                FailOpen(app, QStringLiteral(" (it holds no text, only pictures)"));
                return;
            }
            if (pdf != PdfResult::Read) {
                FailOpen(app, pdf == PdfResult::TooLarge ? SizeCapNote(app) : QString());
                return;
            }
        } else {
            const ReadResult read = ReadFileBytes(app, fileBytes);
            if (read != ReadResult::Read) {
                FailOpen(app, read == ReadResult::TooLarge ? SizeCapNote(app) : QString());
                return;
            }
            haveBytes = true;
        }
    }
    QString shownName = path;
    // A member of an archive is shown by the archive's name, also when it was packed once more.
    const bool fromArchive = src.extractedFromArchive;
    if (fromArchive) {
        RemoveExtractedMember(app);
        shownName = s.archivePath + QStringLiteral(">>") + src.archiveMemberName;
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
        s.pendingText = haveBytes ? FileHtmlToText(app, fileBytes) : HtmlToText(app, s.pendingText);
        haveBytes = false;
    }
    if (haveBytes) {
        s.pendingText = DecodeFileBytes(fileBytes);
        fileBytes = QByteArray();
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
    QString failure;
    if (!OpenWithShell(app, lastFolder, &failure) && !failure.isEmpty()) {
        app.dialogs().MessageBox(
            QStringLiteral("Could not open the folder %1: %2.").arg(lastFolder, failure));
    }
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
        app.sources.messageName = app.uiText.Extension(147);
        SetCaption(app, s.titleBase + QStringLiteral("... ") + app.uiText.Text(84));
        s.stopRequested = false;
        s.textActive = false;
    } else {
        QString dropped = s.pendingText;
        // Esc during the page ends the download of its frames too.
        FetchScope fetching(app);
        s.pendingText = Download(app, dropped);
        if (s.pendingText.isEmpty()) {
            app.control.typedNumber.clear();
            SetCaption(app, s.titleBase + QLatin1Char(' ') + s.pageTitle);
            return;
        }
        s.pendingText = HtmlToText(app, s.pendingText);
        fetching.End();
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
