// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Presentations.h"

#include "AppState.h"
#include "engine/FollowVoice.h"
#include "engine/LivePace.h"
#include "engine/PauseContext.h"
#include "engine/PauseMultipliers.h"
#include "engine/PresentationCommon.h"
#include "engine/ReadingRun.h"
#include "engine/RunRecord.h"
#include "engine/SleepTimer.h"
#include "engine/WarmUp.h"

#include <algorithm>
#include <utility>

namespace {

// Gathers the words of one group from the character after `position`, up to groupLength
// characters. Only blanks are skipped between words; a tab inside a word counts as a blank;
// line breaks end words but not the group. Returns whether a group was collected at all.
bool CollectGroup(AppState& app, const QString& text, int& position) {
    ReadingSession& s = app.session;
    // A handler may have replaced the text during event processing; never read past its end.
    const int length = std::min(s.textLength, static_cast<int>(text.size()));
    bool collected = false;
    while (position <= length) {
        collected = true;
        ++position;
        QString word;
        while (position <= length && text[position - 1] == QLatin1Char(' ')) {
            ++position;
        }
        QChar stop;
        while (position <= length) {
            const QChar c = text[position - 1];
            if (c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                stop = c;
                break;
            }
            word.append(c == QLatin1Char('\t') ? QLatin1Char(' ') : c);
            ++position;
        }
        // An empty word between two line breaks counts too.
        ++s.wordsShown;
        if (s.visibleGroup.isEmpty()) {
            s.visibleGroup = word;
        } else if (!word.isEmpty()) {
            s.visibleGroup += QLatin1Char(' ') + word;
        }
        if (stop == QLatin1Char('\r')) {
            ++position;  // the LF of a CR LF pair
        }
        if (s.visibleGroup.size() >= app.settings.groupLength || position >= length) {
            break;
        }
    }
    return collected;
}

void RunGroups(AppState& app, QString& text, int& position, int turn) {
    Settings& set = app.settings;
    ReadingSession& s = app.session;
    Surface& surface = app.surface();
    EventPump& pump = app.pump();

    set.mode = static_cast<int>(ReadingMode::MultipleWords);
    const Rect window = surface.Area();
    surface.Clear();
    s.textLength = static_cast<int>(text.size());
    if (s.textLength == 0) {
        return;
    }
    Rect band = WordBand(app);
    surface.Fill(window);
    double lastNudge = app.clock().SecondsSinceMidnight();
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
        s.visibleGroup.clear();
        surface.Fill(band);
        if (set.showPauseLength == 1) {
            ShowPauseLength(app);
        }
        qint64 drawnAt = pump.NowMicros();
        int groupFirst = position;  // where the group's first word begins, 0-based
        // Read through const access: a look must not copy a text shared with the history.
        while (groupFirst < s.textLength && std::as_const(text)[groupFirst].unicode() <= 32) {
            ++groupFirst;
        }
        const bool collected = CollectGroup(app, text, position);
        // Following the voice, the group appears when its first word begins to sound.
        bool following =
            collected && !s.stopRequested && set.flashWords != 1 && FollowingVoice(app);
        if (following) {
            const VoiceStep step = FollowVoiceTo(app, text, groupFirst, position);
            if (step == VoiceStep::Stopped) {
                return;
            }
            if (step == VoiceStep::Moved) {
                continue;
            }
            following = step != VoiceStep::Unheard;
        }
        if (collected) {
            surface.DrawCentered(s.visibleGroup, window, DisplayFont(app), DrawRole::Unit);
            NoteShownUnit(app, turn, text, groupFirst, position);
            drawnAt = pump.NowMicros();
            ShowProgress(app, position);
            NoteLivePace(app, text, position);
            surface.Invalidate(band);
        }

        const int fontSize = set.fontSize;
        pump.ProcessEvents();
        if (set.fontSize != fontSize) {
            band = WordBand(app);
        }

        const int groupTime =
            RoundTime(WarmedUp(app, LengthTime(set, static_cast<int>(s.visibleGroup.size()))));
        NoteWarmUpWords(app,
                        WordsBetween(s.visibleGroup, 0, static_cast<int>(s.visibleGroup.size())));
        const qint64 groupEnd = drawnAt + qint64(groupTime) * 1000;
        bool waited = following;  // the voice sets the pace
        if (s.stopRequested && following) {
            StopFollowingVoice(app);
            return;
        }
        const auto speakStop = [&] {
            if (s.speechAvailable && set.useTextToSpeech != 0) {
                SpeakText(app, s.visibleGroup);
            }
        };
        // The stop rests on the group shown: it is spoken and keeps its time; a handler that
        // showed another unit meanwhile keeps that on screen.
        const auto stopOnGroup = [&] {
            speakStop();
            if (WaitForUnit(app, groupEnd, text, position) && set.flashWords == 1) {
                surface.Fill(band);
                surface.Repaint();
            }
        };
        if (s.stopRequested) {
            // A stop on the last group still ends the text with its figures.
            if (position < s.textLength) {
                stopOnGroup();
                return;
            }
            speakStop();
            waited = true;
            if (WaitForUnit(app, groupEnd, text, position) && set.flashWords == 1) {
                surface.Fill(band);
                surface.Repaint();
            }
        }

        if (position >= s.textLength && set.cycleContinuously != 0 && s.wordStartPosition != 0) {
            position = 0;
        }
        if (position >= s.textLength) {
            break;
        }
        if (!waited) {
            if (!WaitForUnit(app, groupEnd, text, position) && s.stopRequested) {
                stopOnGroup();
                return;
            }
            if (set.flashWords == 1) {
                surface.Fill(band);
                surface.Repaint();
            }
        }
        if (set.flashWords == 1) {
            const qint64 blankedAt = pump.NowMicros();
            if (!WaitForUnit(app, blankedAt + qint64(std::max(0, set.blankTime)) * 1000, text,
                             position) &&
                s.stopRequested) {
                speakStop();  // the group is blanked already
                return;
            }
        }
    }
    EndOfTextWithSpeed(app, position);
}

}  // namespace

void PresentGroups(AppState& app, QString& text, int& position) {
    const RecordedRun run(app, text, position);
    const int turn = BeginUnitTurn(app);
    RunGroups(app, text, position, turn);
    ShowContextIfPaused(app, turn, text);
}
