// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "engine/FollowVoice.h"
#include "engine/LivePace.h"
#include "engine/PauseContext.h"
#include "engine/PauseMultipliers.h"
#include "engine/PresentationCommon.h"
#include "engine/Presentations.h"
#include "engine/ReadingRun.h"
#include "engine/RecognitionPoint.h"
#include "engine/RunRecord.h"
#include "engine/SleepTimer.h"
#include "engine/WarmUp.h"

#include <algorithm>

namespace {

// The character at a 1-based position; NUL outside the text, so that a text changed by a
// handler while the loop runs can never be read past its end.
QChar CharAt(const QString& text, int position) {
    if (position < 1 || position > text.size()) {
        return QChar();
    }
    return text[position - 1];
}

// The word, or its first `shown` letters while it is typed out, placed by its recognition letter
// when the reader chose that, else centred.
void DrawWord(AppState& app, const QString& word, qsizetype shown, const Rect& window,
              const FontSpec& font) {
    const qsizetype focus = app.extras.recognitionPoint ? RecognitionLetter(word) : -1;
    if (focus < 0) {
        app.surface().DrawCentered(word.left(shown), window, font, DrawRole::Unit);
    } else {
        app.surface().DrawFocused(word, shown, focus, window, font, app.extras.recognitionColor,
                                  DrawRole::Unit);
    }
}

// The word shown letter by letter. Returns when the whole word is on screen.
void TeletypeWord(AppState& app, const Rect& window, const Rect& band, const FontSpec& font) {
    ReadingSession& s = app.session;
    ControlState& control = app.control;
    Surface& surface = app.surface();
    control.teletypeInProgress = true;
    const QString word = s.visibleText;
    for (qsizetype i = 1; i <= word.size(); ++i) {
        surface.Clear();
        if (control.finishTeletypeRequested) {
            // A key or click during the typing shows the whole word and ends reading.
            DrawWord(app, word, word.size(), window, font);
            surface.Invalidate(band);
            s.stopRequested = true;
            break;
        }
        DrawWord(app, word, i, window, font);
        const qint64 drawnAt = app.pump().NowMicros();
        surface.Invalidate(band);
        if (app.settings.useTextToSpeech != 0) {
            const QChar letter = word[i - 1];
            if (app.speech) {
                app.speech->Speak(letter.unicode() == 223 ? QStringLiteral("sz") : QString(letter));
            }
            WaitProcessingForUnit(app, 1000, word, s.wordStartPosition);
        } else {
            WaitForUnit(app, drawnAt + qint64(std::max(0, app.settings.displayTime)) * 1000, word,
                        s.wordStartPosition);
        }
        app.pump().ProcessEvents();
    }
    control.teletypeInProgress = false;
    control.finishTeletypeRequested = false;
}

void RunOneWord(AppState& app, QString& text, int& position, int turn) {
    Settings& settings = app.settings;
    ReadingSession& s = app.session;
    Surface& surface = app.surface();

    settings.mode = static_cast<int>(ReadingMode::OneWord);
    const Rect window = surface.Area();
    surface.Clear();
    s.textLength = static_cast<int>(text.size());
    if (s.textLength == 0) {
        return;
    }
    if (settings.showPauseLength == 1) {
        ShowPauseLength(app);
    }
    FontSpec font = DisplayFont(app);
    Rect band = WordBand(app);
    double lastNudge = app.clock().SecondsSinceMidnight();
    qint64 dueAt = 0;  // when the next word is due, after a wait
    RestartLivePace(app, position);
    RestartWarmUp(app);
    RestartSleepCount(app);
    app.control.voice = VoiceFollowState{};

    for (;;) {
        if (SleepTimerStops(app)) {
            return;
        }
        s.wordStartPosition = position;
        KeepAwake(app, lastNudge);
        s.visibleText.clear();

        // The word starts after any blanks, tabs and line breaks, at the last dash of a run.
        ++position;
        while (position <= s.textLength && CharAt(text, position).unicode() <= 32) {
            ++position;
        }
        while (position <= s.textLength - 1 && CharAt(text, position) == QLatin1Char('-') &&
               CharAt(text, position + 1) == QLatin1Char('-')) {
            ++position;
        }
        const int wordIndex = position - 1;  // where the word begins, 0-based
        surface.Fill(band);

        int wordEnd = 0;
        bool wordEndSet = false;
        bool stoppedAtDash = false;
        QChar last;
        while (position <= s.textLength) {
            QChar c = CharAt(text, position);
            if (c == QLatin1Char('\t')) {
                c = QLatin1Char(' ');
            }
            const QChar n = CharAt(text, position + 1);
            last = c;
            if (n == QLatin1Char('\n') || n == QLatin1Char('\r')) {
                if (c != QLatin1Char(' ')) {
                    wordEnd = position;
                    s.visibleText.append(c);
                } else {
                    wordEnd = position - 1;
                }
                wordEndSet = true;
                // A CR LF pair is passed in one step; a CR standing alone is one line break,
                // so the word after it is not lost.
                const bool pair =
                    n == QLatin1Char('\r') && CharAt(text, position + 2) == QLatin1Char('\n');
                position += pair ? 2 : 1;
                break;
            }
            if (c == QLatin1Char(' ') || c == QLatin1Char('-')) {
                wordEnd = position - 1;
                wordEndSet = true;
                stoppedAtDash = c == QLatin1Char('-');
                break;
            }
            s.visibleText.append(c);
            ++position;
        }

        if (last == QLatin1Char('-')) {
            const QChar after = CharAt(text, position + 1);
            if (after == QLatin1Char(' ') || after == QLatin1Char('\n')) {
                ++position;
            }
        }
        if (stoppedAtDash) {
            s.visibleText.append(QLatin1Char('-'));
        }

        // Only a word that a separator ends, inside the text, is stretched by the table.
        double wordTime = settings.displayTime;
        if (wordEndSet && wordEnd > 0 && position > 0 && position < s.textLength) {
            wordTime =
                WordTime(settings, static_cast<int>(s.visibleText.size()), CharAt(text, wordEnd));
        }
        const int wordMs = RoundTime(WarmedUp(app, wordTime));

        // Following the voice, the word appears when it begins to sound.
        bool following = !s.stopRequested && settings.teletypeByLetter == 0 &&
                         settings.flashWords != 1 && FollowingVoice(app);
        if (following) {
            dueAt = 0;  // the voice sets the time, not the line
            const VoiceStep step = FollowVoiceTo(app, text, wordIndex, position);
            if (step == VoiceStep::Stopped) {
                return;
            }
            if (step == VoiceStep::Moved) {
                continue;
            }
            following = step != VoiceStep::Unheard;
        }

        ++s.wordsShown;
        NoteWarmUpWords(app, 1);
        if (settings.teletypeByLetter != 0) {
            TeletypeWord(app, window, band, font);
        } else {
            DrawWord(app, s.visibleText, s.visibleText.size(), window, font);
            surface.Invalidate(band);
        }
        NoteShownUnit(app, turn, text, wordIndex, position);
        const qint64 drawnAt = settings.teletypeByLetter != 0
                                   ? app.pump().NowMicros()
                                   : UnitDrawnAt(app, dueAt, qint64(wordMs) * 1000);
        ShowProgress(app, position);
        NoteLivePace(app, text, position);

        const int fontSize = settings.fontSize;
        app.pump().ProcessEvents();
        if (settings.fontSize != fontSize) {
            font = DisplayFont(app);
            band = WordBand(app);
        }

        if (s.stopRequested && following) {
            StopFollowingVoice(app);
            return;
        }
        // The stop rests on the word shown: it is spoken, and a flashed word still blanks.
        const auto speakStop = [&] {
            if (s.speechAvailable && settings.useTextToSpeech != 0) {
                if (s.visibleText.toLower() == QLatin1String("in")) {
                    s.visibleText.append(QLatin1Char(' '));
                }
                SpeakText(app, s.visibleText);
            }
        };
        const auto stopOnWord = [&] {
            speakStop();
            // A handler that showed another unit meanwhile keeps it on screen.
            if (settings.flashWords == 1 &&
                WaitForUnit(app, drawnAt + qint64(std::max(0, wordMs)) * 1000, text, position)) {
                surface.Fill(band);
                surface.Repaint();
            }
        };
        if (s.stopRequested) {
            stopOnWord();
            return;
        }

        if (position >= s.textLength && settings.cycleContinuously != 0 &&
            s.wordStartPosition != 0) {
            position = 0;
        }
        if (position >= s.textLength) {
            EndOfTextWithSpeed(app, position);
            return;
        }
        if (following) {
            continue;  // the voice sets the pace
        }
        dueAt = drawnAt + qint64(wordMs) * 1000;
        if (!WaitForUnit(app, dueAt, text, position) && s.stopRequested) {
            stopOnWord();
            return;
        }
        if (settings.flashWords == 1) {
            surface.Fill(band);
            surface.Repaint();
            const qint64 blankMicros = qint64(settings.blankTime) * 1000;
            dueAt = UnitDrawnAt(app, dueAt, blankMicros) + blankMicros;
            if (!WaitForUnit(app, dueAt, text, position) && s.stopRequested) {
                speakStop();  // the word is blanked already
                return;
            }
        }
    }
}

}  // namespace

void PresentOneWord(AppState& app, QString& text, int& position) {
    const RecordedRun run(app, text, position);
    const int turn = BeginUnitTurn(app);
    RunOneWord(app, text, position, turn);
    ShowContextIfPaused(app, turn, text);
}
