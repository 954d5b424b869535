// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ReadingRun.h"

#include "AppState.h"
#include "engine/Presentations.h"
#include "engine/Resume.h"
#include "engine/RunRecord.h"
#include "speech/PronunciationRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Carries a text from its source to the screen, and helps the presentations with timing, progress
// and speech. Start puts the text into the session and its history, settles the reading position
// and calls the presentation for the current mode; Modes takes just that last step for the text
// already in the session. Both work on app.session, so the order inside Start matters: the place
// in the old document is saved before the new one takes over its key and length. SpeakText stands
// apart and shapes words for the speech engine.
int RoundTime(double ms) {
    // Extreme multipliers make any time up to infinity; a wait is 0 to 2^31 - 1 ms.
    if (!(ms > 0)) {
        // The negated test sends NaN here too; a plain ms <= 0 would let it through to the cast.
        return 0;
    }
    if (ms >= double(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(std::nearbyint(ms));
}

// In full screen the caption is only stored; CurrentCaption reads from the same place, so a
// caption set here is read back in either state.
void SetCaption(AppState& app, const QString& caption) {
    if (!app.session.fullScreen) {
        app.surface().SetCaption(caption);
    } else {
        app.session.fullScreenCaption = caption;
    }
}

QString CurrentCaption(const AppState& app) {
    return app.session.fullScreen ? app.session.fullScreenCaption : app.platform.surface->Caption();
}

// Packs a text with the caption and paths already in the session, so that passing it to Start
// leaves those as they are.
IncomingText TextAsItStands(const AppState& app, const QString& text, TextKind kind) {
    IncomingText in;
    in.text = text;
    in.kind = kind;
    in.caption = CurrentCaption(app);
    in.filePath = app.session.currentFilePath;
    in.archivePath = app.session.archivePath;
    return in;
}

void ShowProgressMarker(AppState& app) {
    app.surface().SetProgressLineVisible(true);
    app.session.startedOnce = true;
}

void Start(AppState& app, const IncomingText& in) {
    ReadingSession& s = app.session;
    // A run of the text being left ends here, before that text is replaced.
    EndRecordedRun(app);
    ShowProgressMarker(app);
    s.currentText = in.text;
    s.textFromClipboard = in.kind == TextKind::Clipboard;
    if (in.kind == TextKind::Clipboard) {
        s.firstCopyPending = true;
    } else if (in.kind == TextKind::File) {
        s.textFromFile = true;
    }
    SetCaption(app, in.caption);
    s.currentFilePath = in.filePath;
    s.archivePath = in.archivePath;

    // The text being left is still the current document here: its place is kept for later.
    RememberDocumentPlace(app);
    // Needs currentText, the file paths and the clipboard flag already set: the key and the length
    // are taken from them.
    BeginDocument(app, DocumentKey(app));
    // A percentage, or -1 when nothing is resumed. On success ResumePlace sets keepPosition
    // itself, so the branch below keeps its place instead of going to 0.
    const int resumedAt = !s.textActive && !s.keepPosition ? ResumePlace(app) : -1;

    auto& h = s.history;
    // Stores the place in the text being left. A next slot of 0 means either an unused history or
    // one that has just wrapped round; a filled slot 9 tells the two apart.
    if (s.nextHistorySlot != 0) {
        h[s.currentHistoryIndex].position = s.wordStartPosition;
    } else if (!h[9].text.isEmpty()) {
        h[9].position = s.wordStartPosition;
    }
    // Steps over the marked slot so its text is not overwritten: with 9 marked and next, the text
    // goes to slot 0. The first test lets the very first text into slot 0 although the mark starts
    // at 0 as well.
    if ((!h[0].text.isEmpty() || s.markedHistorySlot != 0) &&
        s.nextHistorySlot == s.markedHistorySlot) {
        s.nextHistorySlot = s.markedHistorySlot == 9 ? 0 : s.markedHistorySlot + 1;
    }
    HistoryEntry& entry = h[s.nextHistorySlot];
    entry.text = s.currentText;
    const QString caption = CurrentCaption(app);
    // Keeps what follows the program's name: "Lexiglide... a.txt" gives "... a.txt". A caption no
    // longer than the name gives an empty title.
    entry.title = caption.size() > s.titleBase.size() ? caption.mid(s.titleBase.size()) : QString();
    s.previousHistoryIndex = s.currentHistoryIndex;
    s.currentHistoryIndex = s.nextHistorySlot;
    s.nextHistorySlot = (s.nextHistorySlot + 1) % 10;

    // While a text is still active, its position, meter and page are left alone.
    if (!s.textActive) {
        if (s.keepPosition) {
            // The flag serves one text; left set, it would carry this position into the next one.
            s.keepPosition = false;
            // A kept place (an import's, a bookmark's) lies within this text.
            s.readingPosition =
                std::clamp(s.readingPosition, 0, static_cast<int>(s.currentText.size()));
        } else {
            s.readingPosition = 0;
        }
        s.runStartTime = static_cast<float>(app.clock().SecondsSinceMidnight());
        s.wordsShown = 0;
        app.page.Empty();
    }
    h[s.currentHistoryIndex].filePath = s.currentFilePath;
    h[s.currentHistoryIndex].archivePath = s.archivePath;
    h[s.currentHistoryIndex].documentKey = s.documentKey;
    s.textActive = true;
    // Added only after the history entry took its title, so the title does not contain the note.
    if (resumedAt >= 0) {
        SetCaption(app, CurrentCaption(app) + QStringLiteral("... resumed at ") +
                            QString::number(resumedAt) + QStringLiteral(" %"));
    }

    switch (app.settings.Mode()) {
        case ReadingMode::Page: PresentPage(app, s.currentText, s.readingPosition); break;
        case ReadingMode::OneWord:
            if (app.settings.processTildes != 0) {
                // The history entry above already holds the text with its tildes. The longer
                // expanded text is read from 0, since readingPosition counts characters of the
                // unexpanded one.
                s.currentText = ProcessTildes(s.currentText);
                int ownPosition = 0;
                PresentOneWord(app, s.currentText, ownPosition);
            } else {
                PresentOneWord(app, s.currentText, s.readingPosition);
            }
            break;
        case ReadingMode::MultipleWords:
            PresentGroups(app, s.currentText, s.readingPosition);
            break;
        case ReadingMode::FlashCard: PresentFlashCard(app, s.currentText, s.readingPosition); break;
        default: s.textFromClipboard = false; break;
    }
}

// Unlike Start, this leaves the history, the document key and the meter untouched and does not
// expand tildes.
void Modes(AppState& app) {
    ReadingSession& s = app.session;
    switch (app.settings.Mode()) {
        case ReadingMode::Page:
            // Teletype wins when auto scroll is on as well.
            if (app.settings.teletypeByWord == 1 || app.settings.teletypeByLetter == 1) {
                TeletypePages(app);
            } else if (app.settings.autoScroll != 0) {
                AutoScrollPages(app);
            } else {
                PresentPage(app, s.currentText, s.readingPosition);
            }
            break;
        case ReadingMode::OneWord: PresentOneWord(app, s.currentText, s.readingPosition); break;
        case ReadingMode::MultipleWords:
            PresentGroups(app, s.currentText, s.readingPosition);
            break;
        case ReadingMode::FlashCard: PresentFlashCard(app, s.currentText, s.readingPosition); break;
        default: break;
    }
}

void UpdateWordsPerMinute(AppState& app) {
    ReadingSession& s = app.session;
    const float now = static_cast<float>(app.clock().SecondsSinceMidnight());
    if (now == s.runStartTime) {
        s.runStartTime = now + 1.0f;
    }
    float elapsed = now - s.runStartTime;
    // The clock restarts at midnight: a run begun at 86390 s and measured at 20 s lasted 20 +
    // 86400 - 86390 = 30 s, so 150 words make 300 a minute.
    if (!(elapsed > 0)) {
        elapsed = now + 86400.0f - s.runStartTime;
    }
    s.wordsPerMinute = static_cast<int>(std::floor(double(s.wordsShown) / double(elapsed) * 60.0));
}

void ShowProgress(AppState& app, int position) {
    const int textLength = app.session.textLength;
    // An empty text has no share to show; the marker stays at the left edge.
    const qint64 scaled = std::llround(double(app.surface().Width()) * position);
    // Multiplied before dividing, to keep the fraction: at width 800, position 50 of 200 gives
    // 40000 / 200 = 200.
    const int x = textLength > 0 ? static_cast<int>(scaled / textLength) : 0;
    app.surface().SetProgressLine(x, 0, x, 2);
}

// Both ends of the line fall on one point, which leaves it without length.
void HideProgress(AppState& app, int at) {
    app.surface().SetProgressLine(at, at, at, at);
}

// A box 100 wide and 40 high, 22 from the right and bottom edges: in an 800 by 600 window it runs
// from 678, 538 to 778, 578.
Rect PauseLengthBox(const Surface& surface) {
    return Rect{surface.Width() - 122, surface.Height() - 62, surface.Width() - 22,
                surface.Height() - 22};
}

void ShowPauseLength(AppState& app) {
    Surface& surface = app.surface();
    const Rect box = PauseLengthBox(surface);
    // Filled first, so that a shorter number does not leave parts of a longer one beside it.
    surface.Fill(box);
    surface.DrawCentered(QString::number(app.settings.displayTime) + QStringLiteral(" ms"), box,
                         FontSpec{app.settings.fontName, 22}, DrawRole::Decoration);
    surface.Invalidate(box);
}

// Repeats a word in growing steps, one for each tilde and then the whole: "un~der~stand" becomes
// "un under understand".
QString ProcessTildes(const QString& text) {
    QString spaced = text;
    // Splits a word from the line break after it; otherwise "un~do" and the first word of the next
    // line would be one piece and grow together.
    spaced.replace(QLatin1String("\r\n"), QLatin1String(" \r\n"));
    const QStringList pieces = spaced.split(QLatin1Char(' '));
    QStringList words;
    words.reserve(pieces.size());
    for (const QString& piece : pieces) {
        if (!piece.contains(QLatin1Char('~'))) {
            words.append(piece);
            continue;
        }
        // Each tilde marks a place up to which the word is shown first.
        QString shown;
        for (const QChar c : piece) {
            if (c == QLatin1Char('~')) {
                words.append(shown);
            } else {
                shown.append(c);
            }
        }
        words.append(shown);
    }
    return words.join(QLatin1Char(' '));
}

QString ShapeSpeechText(const AppState& app, const QString& text) {
    QString t = text;
    // Quotes go first, because removing them can bring marks together: in "Stop!", he said, the
    // exclamation mark and comma meet only then, and the next step drops the comma.
    t.remove(QLatin1Char('"'));
    t.replace(QLatin1String("!,"), QLatin1String("!"));
    t.replace(QLatin1String("?,"), QLatin1String("?"));
    t.replace(QLatin1String(".,"), QLatin1String("."));
    const ReadingMode mode = app.settings.Mode();
    // These two modes keep their line breaks and spacing unless slow speaking is on; otherwise the
    // steps below put a colon after each word that has no mark of its own.
    if ((mode == ReadingMode::Page || mode == ReadingMode::TypeYourOwn) &&
        app.settings.slowSpeaking == 0) {
        return t;
    }
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t = TrimBlanks(t);
    // Blank text stays empty rather than becoming a lone colon.
    if (!t.isEmpty()) {
        t.append(QLatin1Char(':'));
    }
    // "Go on, now.:" becomes "Go: on,: now.:" here, and the next replacements drop the colon after
    // a mark, leaving "Go: on, now."
    t.replace(QLatin1String(" "), QLatin1String(": "));
    t.replace(QLatin1String(".:"), QLatin1String("."));
    t.replace(QLatin1String(",:"), QLatin1String(","));
    t.replace(QLatin1String("?:"), QLatin1String("?"));
    t.replace(QLatin1String("!:"), QLatin1String("!"));
    // Double blanks leave a stray colon, "a: : b:", which this turns into "a: b:".
    t.replace(QLatin1String(" :"), QString());
    t.replace(QLatin1String("::"), QLatin1String(":"));
    t.replace(QLatin1String(" ."), QLatin1String(" "));
    return t;
}

// The pronunciation rules run last, so they meet the text already lower-cased and with its colons
// in place. Without a speech engine nothing is spoken.
void SpeakText(AppState& app, const QString& text) {
    QString t = text;
    if (app.settings.sendLowerCaseToTts != 0) {
        t = t.toLower();
    }
    t = ShapeSpeechText(app, t);
    if (app.settings.phoneticPronunciations != 0) {
        t = ApplyPronunciationRules(app, t);
    }
    if (app.speech) {
        app.speech->Speak(t);
    }
}
