// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/OpenFile.h"

#include "AppState.h"
#include "base/FileAccess.h"
#include "base/TextCodec.h"
#include "engine/ReadingRun.h"
#include "settings/CommonDialogs.h"
#include "settings/SettingsExport.h"
#include "sources/Archives.h"
#include "sources/Epub.h"
#include "sources/HandOverText.h"
#include "sources/Pdf.h"
#include "sources/Pgp.h"
#include "sources/SettingsImport.h"
#include "sources/WebPage.h"
#include "web/Download.h"
#include "web/HandOver.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <unistd.h>

#include <future>
#include <system_error>
#include <thread>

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
    EndFailedOpen(app, app.uiText.Text(UiText::MessageCouldNotOpen) + QLatin1Char(' ') +
                           NamePart(app.session.currentFilePath) + note);
}

// The first step of every hand-over: the old text's place is kept in its history entry.
void SaveHistoryPlace(AppState& app) {
    ReadingSession& s = app.session;
    s.history[static_cast<size_t>(s.currentHistoryIndex)].position = s.wordStartPosition;
}

QString TakeDecryptedText(AppState& app) {
    SetCaption(app, app.session.titleBase + QStringLiteral("... ") +
                        app.uiText.Text(UiText::CaptionLoadingFile));
    return DecodeFileBytes(app.sources.decryptedBytes);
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
    SetCaption(app,
               s.titleBase + QStringLiteral("... ") + app.uiText.Text(UiText::CaptionLoadingFile));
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

// Below this size a page's text needs no memory made ready for it.
constexpr qint64 kPreparedTextBytes = qint64(4) << 20;

// Memory for the text of the page at `path`, made ready on another thread while the file is
// read: taking fresh memory from the system costs about as much as reading the file. No
// thread for a small page or one too large to be read.
std::future<QString> PrepareTextMemory(const AppState& app, const QString& path) {
    const qint64 size = QFileInfo(path).size();
    if (size < kPreparedTextBytes || size > app.sources.maxLoadBytes) {
        return {};
    }
    const qsizetype units = HtmlTextRoom(qsizetype(size));
    try {
        return std::async(std::launch::async, [units] {
            QString memory(units, Qt::Uninitialized);
            char16_t* const d = reinterpret_cast<char16_t*>(memory.data());
            constexpr qsizetype kPageUnits = 4096 / sizeof(char16_t);
            for (qsizetype i = 0; i < units; i += kPageUnits) {
                d[i] = 0;
            }
            return memory;
        });
    } catch (const std::system_error&) {
        return {};  // no thread: the conversion takes its memory as it writes
    }
}

// Giving a large file's memory back to the system takes a while, which the reader need not
// wait for: another thread does it.
void ReleaseAside(QByteArray& bytes) {
    if (bytes.size() >= kPreparedTextBytes) {
        try {
            std::thread([held = std::move(bytes)]() mutable { held = QByteArray(); }).detach();
        } catch (const std::system_error&) {
            // Released here, as the thread's work is.
        }
    }
    bytes = QByteArray();
}

// A page read from a file, converted straight from its bytes when they are UTF-8 (the same
// conversion as the html command's); the decoded text serves other files and the rare page
// whose result only the decoded text gives. The conversion writes into `memory` when it is
// ready in time.
QString FileHtmlToText(AppState& app, QByteArray& bytes, const HtmlOptions& options,
                       std::future<QString>& memory) {
    QString text = memory.valid() ? memory.get() : QString();
    if (IsValidUtf8(bytes)) {
        QByteArrayView page(bytes);
        for (int mark = 0; mark < 2 && page.startsWith("\xef\xbb\xbf"); ++mark) {
            page = page.sliced(3);
        }
        if (HtmlToTextFromUtf8(app, page, text, options)) {
            ReleaseAside(bytes);
            return text;
        }
    }
    QString html = DecodeFileBytes(bytes);
    bytes = QByteArray();
    return HtmlToText(app, html, options);
}

}  // namespace

ReadResult ReadWholeFile(AppState& app, QString& text) {
    QByteArray bytes;
    const ReadResult read = ReadFileBytes(app, bytes);
    if (read == ReadResult::Read) {
        text = DecodeFileBytes(bytes);
    }
    return read;
}

void OpenFile(AppState& app, bool hideLinks) {
    ReadingSession& s = app.session;
    SourceState& src = app.sources;
    QString& path = s.currentFilePath;
    IncomingText in;
    in.kind = TextKind::File;
    in.hideLinks = hideLinks;
    app.surface().SetBusyPointer(true);
    bool decompressed = false;
    // A file's bytes wait here until it is known whether they are a page.
    QByteArray fileBytes;
    std::future<QString> textMemory;
    bool haveBytes = false;
    if (src.gunzipAvailable && path.endsWith(QLatin1Char('z'), Qt::CaseInsensitive)) {
        QByteArray output;
        SetCaption(app, s.titleBase + QStringLiteral("... ") +
                            app.uiText.Text(UiText::CaptionLoadingFile));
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
            in.text = TakeDecryptedText(app);
        } else if (IsEpubPath(path)) {
            SetCaption(app, s.titleBase + QStringLiteral("... ") +
                                app.uiText.Text(UiText::CaptionLoadingFile));
            const EpubResult book = ReadEpub(app, path, in.text, bookTitle);
            if (book == EpubResult::Unavailable) {
                FailOpen(app, ZipUnavailableNote());
                return;
            }
            if (book != EpubResult::Read) {
                FailOpen(app, book == EpubResult::TooLarge ? SizeCapNote(app) : QString());
                return;
            }
        } else if (IsPdfPath(path)) {
            SetCaption(app, s.titleBase + QStringLiteral("... ") +
                                app.uiText.Text(UiText::CaptionLoadingFile));
            const PdfResult pdf = ReadPdfFile(app, path, in.text, bookTitle);
            if (pdf == PdfResult::Cancelled) {
                EndFailedOpen(app, {});
                return;
            }
            if (pdf == PdfResult::WrongPassword) {
                FailOpen(app, QStringLiteral(" (wrong password)"));
                return;
            }
            if (pdf == PdfResult::Unavailable) {
                FailOpen(app, app.platform.documents->UnavailableNote());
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
            if (IsHtmlPath(path)) {
                textMemory = PrepareTextMemory(app, path);
            }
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
        // The relative links of a page read from a file lead to files beside it.
        app.web.siteRoot = QStringLiteral("file://");
        app.web.pageFolder = QUrl::fromLocalFile(QFileInfo(path).absolutePath() + QLatin1Char('/'))
                                 .toString(QUrl::FullyEncoded);
        if (haveBytes) {
            in.text = FileHtmlToText(app, fileBytes, HtmlOptionsFor(app, in), textMemory);
            haveBytes = false;
        } else {
            ConvertHtml(app, in);
        }
    }
    if (haveBytes) {
        in.text = DecodeFileBytes(fileBytes);
        fileBytes = QByteArray();
    }
    app.surface().SetBusyPointer(false);
    SaveHistoryPlace(app);
    in.caption = s.titleBase + QStringLiteral("... ") + shownName;
    in.filePath = path;
    in.archivePath = s.archivePath;
    s.textActive = false;
    s.textHasFile = true;
    s.stopRequested = true;
    HandOverText(app, in);
}

// Every command that brings in a text refuses while the reader types.
bool RefuseInTypeYourOwn(AppState& app) {
    if (!app.settings.InMode(ReadingMode::TypeYourOwn)) {
        return false;
    }
    app.dialogs().MessageBox(app.uiText.Loaded(UiText::MessageSwitchToAnotherMode,
                                               QStringLiteral("Please switch to another mode.")));
    return true;
}

void LoadClipboardText(AppState& app) {
    if (RefuseInTypeYourOwn(app)) {
        return;
    }
    ReadingSession& s = app.session;
    s.pendingTextReady = false;
    s.textActive = false;
    s.readingPosition = 0;
    StartWithClipboard(app);
}

void StartWithClipboard(AppState& app) {
    ReadingSession& s = app.session;
    ShowProgressMarker(app);
    if (!app.clipboard().HasText()) {
        s.stopRequested = true;
        return;
    }
    app.surface().Repaint();
    // Until it is decrypted and converted, the window keeps the caption it has.
    IncomingText in = TextAsItStands(app, app.clipboard().Text(), TextKind::Clipboard);
    in.filePath.clear();
    in.archivePath.clear();
    if (app.sources.pgpAvailable) {
        DecryptTextIfPgp(app, in);
    }
    if (in.text.contains(QLatin1String("<html>"), Qt::CaseInsensitive)) {
        ConvertHtml(app, in);
    }
    in.caption =
        s.titleBase + QStringLiteral("... ") + app.uiText.Text(UiText::CaptionClipboardText);
    Start(app, in);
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
        ImportSettings(app, OpenImportedText);
        return;
    }
    if (EndsWith(s.currentFilePath, QStringLiteral("zip"))) {
        if (!ZippityDooDah(app)) {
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
    if (const Outcome opened = OpenWithShell(app, lastFolder); !opened.Reason().isEmpty()) {
        app.dialogs().MessageBox(
            QStringLiteral("Could not open the folder %1: %2.").arg(lastFolder, opened.Reason()));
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
        if (!ZippityDooDah(app)) {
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
    QString dropped = text;
    if (dropped.size() < 4) {
        dropped += QStringLiteral("    ");
    }
    const bool address =
        dropped.startsWith(QLatin1String("ftp")) || dropped.startsWith(QLatin1String("http"));
    if (address) {
        DropAddress(app, dropped);
        return;
    }
    // A dropped text keeps the file and archive of the text it replaces.
    IncomingText in = TextAsItStands(app, dropped, TextKind::Dropped);
    const qsizetype html = in.text.indexOf(QLatin1String("<html>"), 0, Qt::CaseInsensitive);
    if (html >= 0 && html < 200) {
        ConvertHtml(app, in);
    }
    SaveHistoryPlace(app);
    in.caption = s.titleBase + QStringLiteral("... ") + app.uiText.Text(UiText::CaptionDroppedText);
    s.stopRequested = false;
    s.textActive = false;
    HandOverText(app, in);
}
