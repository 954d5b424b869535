// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Presentations.h"

#include "AppState.h"
#include "engine/LivePace.h"
#include "engine/PauseContext.h"
#include "engine/PauseMultipliers.h"
#include "engine/PresentationCommon.h"
#include "engine/ReadingRun.h"
#include "engine/RunRecord.h"
#include "engine/SleepTimer.h"
#include "engine/WarmUp.h"

#include <algorithm>

namespace {

// Reads the line after `position` into visibleText: leading blanks and tabs skipped, a tab inside
// shown as four blanks. A CR is passed here; the LF after it, or a lone LF, is passed by the next
// card's first step, so LF-only texts give the same cards as CR LF texts.
void CollectCard(AppState& app, const QString& text, int& position) {
    ReadingSession& s = app.session;
    // A handler may have replaced the text during event processing; never read past its end.
    const int length = std::min(s.textLength, static_cast<int>(text.size()));
    ++position;
    while (position <= length &&
           (text[position - 1] == QLatin1Char(' ') || text[position - 1] == QLatin1Char('\t'))) {
        ++position;
    }
    while (position <= length) {
        const QChar c = text[position - 1];
        if (c == QLatin1Char('\r')) {
            ++position;
            break;
        }
        if (c == QLatin1Char('\n')) {
            break;
        }
        if (c == QLatin1Char('\t')) {
            s.visibleText.append(QLatin1String("    "));
        } else {
            s.visibleText.append(c);
        }
        ++position;
    }
}

void RunFlashCard(AppState& app, QString& text, int& position, int turn) {
    Settings& set = app.settings;
    ReadingSession& s = app.session;
    Surface& surface = app.surface();
    EventPump& pump = app.pump();

    set.mode = static_cast<int>(ReadingMode::FlashCard);
    const Rect window = surface.Area();
    Rect band = WordBand(app);
    surface.Clear();
    FontSpec font = DisplayFont(app);
    s.textLength = static_cast<int>(text.size());
    if (s.textLength == 0) {
        return;
    }
    surface.Fill(window);
    if (set.showPauseLength == 1) {
        ShowPauseLength(app);
    }
    double lastNudge = app.clock().SecondsSinceMidnight();
    RestartLivePace(app, position);
    RestartWarmUp(app);
    RestartSleepCount(app);

    for (;;) {
        if (SleepTimerStops(app)) {
            return;
        }
        s.wordStartPosition = position;
        KeepAwake(app, lastNudge);
        s.visibleText.clear();
        CollectCard(app, text, position);

        // An empty line draws nothing: the previous card stays for the empty card's time.
        if (!s.visibleText.isEmpty()) {
            surface.Fill(band);
            if (set.flashCardWrapped) {
                surface.DrawWrapped(s.visibleText, band, font, Align::Left, DrawRole::Unit);
            } else {
                surface.DrawCentered(s.visibleText, window, font, DrawRole::Unit);
            }
            surface.Invalidate(band);
            NoteShownUnit(app, turn, text, s.wordStartPosition, position);
        }
        const qint64 drawnAt = pump.NowMicros();

        ShowProgress(app, position);
        NoteLivePace(app, text, position);
        const int fontSize = set.fontSize;
        pump.ProcessEvents();
        if (set.fontSize != fontSize) {
            font = DisplayFont(app);
            band = WordBand(app);
        }

        const int cardTime =
            RoundTime(WarmedUp(app, LengthTime(set, static_cast<int>(s.visibleText.size()))));
        NoteWarmUpWords(app,
                        WordsBetween(s.visibleText, 0, static_cast<int>(s.visibleText.size())));
        const qint64 cardEnd = drawnAt + qint64(cardTime) * 1000;
        const auto speakStop = [&] {
            if (s.speechAvailable && set.useTextToSpeech != 0) {
                SpeakText(app, s.visibleText);
            }
        };
        // The stop rests on the card shown; a flashed card still blanks after its time unless a
        // handler showed another unit meanwhile.
        const auto stopOnCard = [&] {
            speakStop();
            if (set.flashWords == 1 && WaitForUnit(app, cardEnd, text, position)) {
                surface.Fill(band);
                surface.Repaint();
            }
        };
        if (s.stopRequested) {
            stopOnCard();
            return;
        }

        if (position >= s.textLength && set.cycleContinuously != 0 && s.wordStartPosition != 0) {
            position = 0;
        }
        if (position >= s.textLength) {
            break;
        }
        if (!WaitForUnit(app, cardEnd, text, position) && s.stopRequested) {
            stopOnCard();
            return;
        }
        if (set.flashWords == 1) {
            surface.Fill(band);
            surface.Repaint();
            const qint64 blankedAt = pump.NowMicros();
            if (!WaitForUnit(app, blankedAt + qint64(std::max(0, set.blankTime)) * 1000, text,
                             position) &&
                s.stopRequested) {
                speakStop();  // the card is blanked already
                return;
            }
        }
    }

    // Cards are not counted, so this mode shows no reading speed.
    SetCaption(app,
               s.titleBase + QStringLiteral("... ") + app.uiText.Text(UiText::CaptionFinished));
    s.textActive = false;
    app.control.typedNumber.clear();
    s.textHasFile = false;
    position = 0;
    s.stopRequested = true;
}

}  // namespace

void PresentFlashCard(AppState& app, QString& text, int& position) {
    const RecordedRun run(app, text, position);
    const int turn = BeginUnitTurn(app);
    RunFlashCard(app, text, position, turn);
    ShowContextIfPaused(app, turn, text);
}
