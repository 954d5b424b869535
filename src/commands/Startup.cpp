// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/Startup.h"

#include "AppState.h"
#include "base/FileAccess.h"
#include "engine/ReadingRun.h"
#include "engine/Resume.h"
#include "settings/ExtraSettings.h"
#include "settings/SettingsExport.h"
#include "settings/SettingsFile.h"
#include "settings/UiTextTable.h"
#include "sources/Archives.h"
#include "sources/OpenFile.h"
#include "sources/SettingsImport.h"
#include "speech/PronunciationRules.h"
#include "tools/TextCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

// Takes the main window from start-up to shutdown and settles which folders the program's files
// live in. FormLoad fills in defaults, loads settings slot 1 over them and looks at the command
// line; a document named there is only marked, and the first FormResize opens it, once the window
// has its size. FormUnload stops whatever still runs, offers to save typed text and releases the
// speech engine. The steps share the session, settings and sources state in AppState, and their
// order matters. ProgramFile and UserFile join a file name to its folder with exactly one added
// slash where it is missing.
QString AppState::ProgramFile(const QString& name) const {
    QString dir = platform.programDir;
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    return dir + name;
}

// Without a per-user folder the file goes beside the program's own, so both functions then give
// the same path.
QString AppState::UserFile(const QString& name) const {
    QString dir = platform.userDataDir.isEmpty() ? platform.programDir : platform.userDataDir;
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    return dir + name;
}

QString ChooseProgramDir(const QString& executableDir, const QString& userDataDir) {
    const QFileInfo info(executableDir);
    // An installation has its launcher in the share folder beside bin. Its bin folder is shared
    // by every user (and writable for root), so the program's files go to the user's own folder.
    const bool installed =
        QFileInfo::exists(executableDir + QStringLiteral("/../share/applications/") +
                          QLatin1String(kDesktopId) + QStringLiteral(".desktop"));
    // All three conditions must hold. With the program in /usr/bin, a launcher in
    // /usr/share/applications marks an installation, and the user's folder is taken even when root
    // could write to /usr/bin.
    if (info.isDir() && info.isWritable() && !installed) {
        return executableDir;
    }
    QDir().mkpath(userDataDir);
    return userDataDir;
}

namespace {

// The files the program saves in its folders: each is written beside itself and renamed over.
bool IsOwnSavedFile(QStringView name) {
    // A new file that the program saves by renaming must be added here, or its leftover
    // temporaries are not recognised.
    static const QStringList kOwnFiles = {
        QStringLiteral("Lexiglide.ini"),
        QStringLiteral("Lexiglide.bkm"),
        QStringLiteral("Lexiglide-extras.ini"),
        QStringLiteral("Lexiglide-resume.json"),
    };
    if (kOwnFiles.contains(name)) {
        return true;
    }
    // The backup of typed text: "~" and the tick count.
    if (name.size() < 2 || name[0] != QLatin1Char('~')) {
        return false;
    }
    // Only the ASCII digits count: "~48213" is accepted, "~48a" is not, and a lone "~" was turned
    // down above.
    return std::all_of(name.begin() + 1, name.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

}  // namespace

void RemoveStaleSaveTemporaries(AppState& app) {
    const Platform& p = app.platform;
    RemoveStaleSaveTemporaries(p.programDir, IsOwnSavedFile);
    // The canonical paths are compared, so one folder reached by two spellings or through a link
    // is gone through only once.
    if (!p.userDataDir.isEmpty() && QFileInfo(p.userDataDir).canonicalFilePath() !=
                                        QFileInfo(p.programDir).canonicalFilePath()) {
        RemoveStaleSaveTemporaries(p.userDataDir, IsOwnSavedFile);
    }
}

namespace {
// Compares without regard to case, so "BOOK.ZIP" ends in "zip". A path shorter than `count` is
// compared whole.
bool LastCharsAre(const QString& path, int count, const QString& ending) {
    return path.right(count).compare(ending, Qt::CaseInsensitive) == 0;
}
}  // namespace

// Speech counts as available only when an engine was created and reports at least one voice
// engine. Otherwise the object is dropped again, so the flag and the pointer agree.
void StartSpeech(AppState& app) {
    app.session.speechAvailable = false;
    if (app.platform.createSpeechEngine) {
        app.speech = app.platform.createSpeechEngine();
        if (app.speech && app.speech->CountEngines() > 0) {
            app.session.speechAvailable = true;
        } else {
            app.speech.reset();
        }
    }
}

// The defaults come first and LoadSlot runs after them; a default moved below that call would
// overwrite what the slot had set.
void FormLoad(AppState& app) {
    Settings& set = app.settings;
    ReadingSession& s = app.session;
    set.voiceIndex = 1;
    set.pauseMultipliers = PauseMultiplierTable::Defaults();
    app.sources.initialClientHeight = app.surface().Height();
    app.sources.initialClientWidth = app.surface().Width();
    s.markedHistorySlot = 0;
    LoadExtraSettings(app);

    // The platform's PGP and gzip programs.
    if (app.platform.findProgram) {
        app.sources.pgpProgram = app.platform.findProgram(QStringLiteral("gpg"));
        app.sources.gunzipProgram = app.platform.findProgram(QStringLiteral("gunzip"));
    }
    // A program that was not found, or a platform without a finder, leaves the path empty and the
    // feature off.
    app.sources.pgpAvailable = !app.sources.pgpProgram.isEmpty();
    app.sources.gunzipAvailable = !app.sources.gunzipProgram.isEmpty();

    StartSpeech(app);

    set.useTextToSpeech = 0;
    set.blankTime = 1000;
    app.links.Reset();
    s.nextHistorySlot = 0;
    set.fillWindowStep = 1;
    s.firstCopyPending = true;
    // Folders of earlier runs that were killed or crashed are removed, and so are the
    // temporaries their saves left beside the program's own files.
    RemoveStaleTempFolders();
    RemoveStaleSaveTemporaries(app);
    s.titleBase = QStringLiteral("Lexiglide");
    app.surface().SetCaption(s.titleBase);
    s.textHasFile = false;
    s.textActive = false;
    app.sources.extractedFromArchive = false;
    // No run is going on yet, so the session starts out as stopped.
    s.stopRequested = true;

    set.sendLowerCaseToTts = 1;
    set.mode = static_cast<int>(ReadingMode::Page);
    set.displayTime = 200;
    set.autoScrollTime = 2000;
    set.fontName = QStringLiteral("Tahoma");
    set.fontSize = 32;
    set.printFontName = QStringLiteral("Tahoma");
    set.printFontSize = 22;
    set.groupLength = 20;
    set.reservedValue = 2;

    set.windowState = 2;
    app.surface().SetWindowState(2);
    set.cycleContinuously = 0;
    app.settingsFilePath = app.ProgramFile(QStringLiteral("Lexiglide.ini"));
    app.surface().SetColors(set.backColor, set.textColor);
    s.textFromClipboard = false;
    set.flashCardWrapped = false;
    set.lastFolder = app.platform.workingDir;

    LoadPronunciationRules(app);
    LoadSlot(app, 1);

    const QString commandLine = app.platform.commandLine;
    if (!commandLine.isEmpty()) {
        s.archivePath.clear();
        s.currentFilePath = commandLine;
        s.textFromFile = true;
        bool cancelled = false;
        // ZippityDooDah returning false counts as cancelled, and then nothing is opened. After it
        // succeeds currentFilePath is tested again, since it may by then name an extracted member.
        if (LastCharsAre(s.currentFilePath, 3, QStringLiteral("zip"))) {
            cancelled = !ZippityDooDah(app);
        }
        if (!cancelled) {
            if (LastCharsAre(s.currentFilePath, 3, QStringLiteral("set"))) {
                // The flag and the path are copied before the import, which may change the
                // session; the clean-up below relies on the copies.
                const bool fromArchive = app.sources.extractedFromArchive;
                const QString extracted = s.currentFilePath;
                app.sources.extractedFromArchive = false;
                ImportSettings(app, OpenImportedText);
                if (fromArchive) {
                    QFile::remove(extracted);
                    // rmdir removes the folder only if it is empty, so the extracted file has to
                    // go first.
                    QDir().rmdir(app.sources.archiveTempFolder);
                }
            } else {
                // Not opened here, because the window has not been shown; FormResize picks the
                // mark up.
                app.sources.openAtFirstResize = true;
            }
        }
    }
    LoadUiTextTable(app);
}

void FormResize(AppState& app) {
    ReadingSession& s = app.session;
    // The switch to or from full screen resizes the window on its way, and those events are passed
    // over.
    if (app.sources.switchingFullScreen) {
        return;
    }
    if (s.textActive) {
        // Goes back to the start of the current word, so the text is laid out again for the new
        // size from there and no word is lost.
        s.readingPosition = s.wordStartPosition;
        // With a document waiting to be opened, the old text is not presented again first.
        if (!app.sources.openAtFirstResize) {
            Modes(app);
        }
    } else {
        // Coordinates outside the window hide the progress line while there is no text.
        app.surface().SetProgressLine(-5, -5, -5, -5);
        app.surface().Clear();
    }
    if (app.sources.openAtFirstResize) {
        // Cleared before the call, so a resize that arrives during opening does not open the
        // document a second time.
        app.sources.openAtFirstResize = false;
        OpenFile(app);
    }
    app.sources.openAtFirstResize = false;
}

void FormUnload(AppState& app) {
    // Closing can be reported more than once; the later calls must not ask or save again.
    if (app.mainWindowClosed) {
        return;
    }
    app.mainWindowClosed = true;
    // A presentation or download still running ends with the window, and nothing resumes it; a
    // cycling text would otherwise keep the program alive with nothing on screen.
    app.session.stopRequested = true;
    app.session.textActive = false;
    app.session.escapeRequested = true;
    RememberDocumentPlace(app);
    if (TypedTextUnsaved(app) &&
        app.dialogs().Question(app.uiText.Text(UiText::QuestionSaveTypedText))) {
        SaveText(app);
    }
    // The backup goes only after the question above, so it is still on disk while the reader
    // decides and the text is saved.
    if (!app.typing.typingBackupPath.isEmpty()) {
        QFile::remove(app.typing.typingBackupPath);
    }
    app.settings.autoScroll = 0;
    app.page.autoScrollHalted = 1;
    // The sound is stopped while the engine still exists; the reset below destroys it.
    if (app.session.speechAvailable && app.speech) {
        app.speech->AudioReset();
    }
    app.speech.reset();
    if (app.settings.emptyClipboardOnExit == 1) {
        app.clipboard().Clear();
    }
}
