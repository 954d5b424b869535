// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunRecord.h"

#include "AppState.h"
#include "engine/LivePace.h"

#include <QDateTime>

#include <algorithm>

namespace {

// Measures a reading run and hands it to the reading log. A RecordedRun starts the run in
// app.readingRun, and its destructor or an earlier call of EndRecordedRun finishes it; the active
// flag lets only the first of them record. The run points at the caller's text and position, and
// its title and document come from the session, so it has to end before Start replaces them.
constexpr int kTitleWords = 8;
constexpr int kTitleChars = 80;

const QString kLogFileName = QStringLiteral("Lexiglide-reading.sqlite");

// Text without a key that did not come from the clipboard is logged as typed.
QString DocumentOf(const AppState& app) {
    const ReadingSession& s = app.session;
    if (!s.documentKey.isEmpty()) {
        return s.documentKey;
    }
    return s.textFromClipboard ? QStringLiteral("clipboard") : QStringLiteral("typed");
}

// Uses the history title only for a document with a key: "... /books/a.txt" becomes "a.txt". Other
// texts, and titles with nothing left, are named by their first words.
QString TitleOf(const AppState& app, const QString& text) {
    const ReadingSession& s = app.session;
    const QString& title = s.history[static_cast<size_t>(s.currentHistoryIndex)].title;
    // The history keeps the caption after the program's name: "... NAME".
    QString shown = title.trimmed();
    while (shown.startsWith(QLatin1Char('.'))) {
        shown.remove(0, 1);
    }
    // The blank after the dots must go, or the test for a leading slash would miss a path.
    shown = shown.trimmed();
    if (shown.startsWith(QLatin1Char('/'))) {
        shown = shown.section(QLatin1Char('/'), -1);
    }
    if (!s.documentKey.isEmpty() && !shown.isEmpty()) {
        return shown;
    }
    return FirstWords(text);
}

}  // namespace

// Joins words with single blanks, whatever separated them. The character limit can cut a word
// short.
QString FirstWords(const QString& text) {
    QString out;
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool blank = c.unicode() <= 32 || c.isSpace();
        if (blank) {
            inWord = false;
            continue;
        }
        if (!inWord) {
            // The ninth word ends the loop before any of it is added.
            if (++words > kTitleWords) {
                break;
            }
            if (!out.isEmpty()) {
                out += QLatin1Char(' ');
            }
            inWord = true;
        }
        out += c;
        if (out.size() >= kTitleChars) {
            break;
        }
    }
    return out;
}

// Keeps the addresses of text and position, not copies, so both must outlive the run; the position
// is read again when it ends.
RecordedRun::RecordedRun(AppState& app, const QString& text, const int& position) : app_(app) {
    RunInProgress& run = app.readingRun;
    // A pass that only shows a unit paused is no run; typed text is not presented.
    if (run.active || app.session.stopRequested || !app.extras.readingLog ||
        !app.platform.openRunLog || app.settings.Mode() == ReadingMode::TypeYourOwn) {
        return;
    }
    run.active = true;
    // Marks which guard started the run: one created while another run is active does not end it.
    run.owner = this;
    run.text = &text;
    run.position = &position;
    run.startPosition = position;
    run.mode = app.settings.mode;
    // This clock gives the duration; the calendar time below is only logged.
    run.startMicros = app.pump().NowMicros();
    run.startedAt = QDateTime::currentMSecsSinceEpoch();
}

RecordedRun::~RecordedRun() {
    if (app_.readingRun.active && app_.readingRun.owner == this) {
        EndRecordedRun(app_);
    }
}

void EndRecordedRun(AppState& app) {
    RunInProgress& run = app.readingRun;
    if (!run.active) {
        return;
    }
    // Cleared before the early returns and the message box, so a second call, such as the owner's
    // destructor, does nothing.
    run.active = false;
    run.owner = nullptr;
    const QString& text = *run.text;
    // At the end of the text the presentations set the position back to the beginning.
    const bool ended = !app.session.textActive && *run.position < run.startPosition;
    const int end = ended ? static_cast<int>(text.size()) : *run.position;
    // The same count the live pace makes: the words the reading position passed.
    const int words = end > run.startPosition ? WordsBetween(text, run.startPosition, end) : 0;
    // The setting is checked again, since it may have been switched off during the run.
    if (words <= 0 || !app.extras.readingLog) {
        return;
    }
    FinishedRun done;
    done.document = DocumentOf(app);
    done.title = TitleOf(app, text);
    done.mode = run.mode;
    done.startedAt = run.startedAt;
    done.endedAt = QDateTime::currentMSecsSinceEpoch();
    done.durationMs = std::max<qint64>(0, (app.pump().NowMicros() - run.startMicros) / 1000);
    done.words = words;
    done.characters = end - run.startPosition;
    done.displayTime = app.settings.displayTime;
    // 300 words in 90000 ms give 200. The product is 64-bit because 40000 words times 60000 would
    // overflow an int; a run under 1 ms gets 0.
    done.wordsPerMinute =
        done.durationMs > 0 ? static_cast<int>(qint64(words) * 60000 / done.durationMs) : 0;
    done.voice = app.settings.useTextToSpeech != 0;
    // Opened at the first run worth recording and then kept. If opening fails, this run is dropped
    // and the next one tries again.
    if (!app.runLog) {
        app.runLog = app.platform.openRunLog(app.UserFile(kLogFileName));
        if (!app.runLog) {
            return;
        }
    }
    const QString why = app.runLog->Record(done);
    // An empty answer means success. The flag is set before the box opens and the constructor does
    // not reset it, so later failures stay silent.
    if (!why.isEmpty() && !run.logSaidWhy && !app.mainWindowClosed) {
        run.logSaidWhy = true;
        app.dialogs().MessageBox(why);
    }
}
