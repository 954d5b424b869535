// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/FollowVoice.h"

#include "AppState.h"
#include "engine/PresentationCommon.h"
#include "engine/ReadingRun.h"

#include <algorithm>

namespace {

// The voice gets the text in pieces of about this many characters, ended at a blank, so that a
// step back or a new speed never waits for a whole book to be synthesised.
constexpr int kChunkCharacters = 2000;
// A voice given a piece to say that has not begun its first word after this long is not heard
// (no sound output, a failing one): the word is shown at once and the timer takes over.
constexpr qint64 kFirstWordMicros = 1'000'000;
// A voice that falls silent in the middle of a piece for this long is not waited for any more.
constexpr qint64 kSilenceMicros = 10'000'000;
// How often the presentation looks for the voice when the engine cannot say when it is due.
constexpr qint64 kPollMicros = 5'000;

int RateOf(int displayTime) {
    return displayTime > 0 ? 60000 / displayTime : 450;
}

void SpeakFrom(AppState& app, const QString& text, int wordIndex) {
    VoiceFollowState& v = app.control.voice;
    SpeechEngine& speech = *app.speech;
    speech.AudioReset();
    int end = std::min<int>(static_cast<int>(text.size()), wordIndex + kChunkCharacters);
    while (end < text.size() && text[end].unicode() > 32) {
        ++end;
    }
    v.speaking = true;
    v.chunkStart = wordIndex;
    v.chunkEnd = end;
    v.heard = -1;
    v.askedMicros = app.pump().NowMicros();
    v.heardAny = false;
    v.displayTime = app.settings.displayTime;
    speech.SetRate(RateOf(app.settings.displayTime));
    QString piece = text.mid(wordIndex, end - wordIndex);
    if (app.settings.sendLowerCaseToTts != 0) {
        // Character by character: a whole-string lower case may change the length ("İ").
        for (QChar& c : piece) {
            c = c.toLower();
        }
    }
    speech.SpeakFollowed(piece);
}

// From now on the timer paces every run; the caption says why, once.
void NoteUnheard(AppState& app) {
    StopFollowingVoice(app);
    if (!app.control.voiceUnheard) {
        app.control.voiceUnheard = true;
        SetCaption(app, app.surface().Caption() + QStringLiteral("... voice not heard"));
    }
}

}  // namespace

bool FollowingVoice(AppState& app) {
    if (!app.extras.followVoice || app.settings.useTextToSpeech == 0 ||
        !app.session.speechAvailable || !app.speech || !app.speech->HasWordEvents()) {
        return false;
    }
    if (!app.control.voiceUnheard && !app.speech->Unheard().isEmpty()) {
        NoteUnheard(app);
    }
    return !app.control.voiceUnheard;
}

VoiceStep FollowVoiceTo(AppState& app, const QString& text, int wordIndex, const int& position) {
    VoiceFollowState& v = app.control.voice;
    EventPump& pump = app.pump();
    const int expected = position;
    if (!v.speaking || wordIndex < v.chunkStart || wordIndex >= v.chunkEnd) {
        SpeakFrom(app, text, wordIndex);
    }
    qint64 lastSound = pump.NowMicros();
    for (;;) {
        for (const SpeechEngine::WordEvent& e : app.speech->TakeWordEvents()) {
            v.heard = std::max(v.heard, v.chunkStart + e.offset);
            v.heardAny = true;
            lastSound = pump.NowMicros();
        }
        if (v.heard >= wordIndex) {
            return VoiceStep::Reached;
        }
        const qint64 now = pump.NowMicros();
        if (app.speech->FollowedDone()) {
            // The voice ended before this word: it read the piece differently, or has nothing to
            // say for the word itself.
            if (v.chunkStart == wordIndex) {
                return VoiceStep::Reached;
            }
            SpeakFrom(app, text, wordIndex);
            lastSound = now;
        } else if ((!v.heardAny && now - v.askedMicros > kFirstWordMicros) ||
                   now - lastSound > kSilenceMicros || !app.speech->Unheard().isEmpty()) {
            // A voice that cannot be heard (no sound device, a stuck output) is not waited for
            // again: this word is shown now and the timer paces the rest.
            NoteUnheard(app);
            return VoiceStep::Unheard;
        }
        const qint64 due = app.speech->NextWordDueMicros();
        WaitForUnit(app, due > now ? due : now + kPollMicros, text, position);
        pump.ProcessEvents();
        if (app.session.stopRequested) {
            StopFollowingVoice(app);
            return VoiceStep::Stopped;
        }
        if (position != expected) {
            StopFollowingVoice(app);
            return VoiceStep::Moved;
        }
        if (app.settings.displayTime != v.displayTime) {
            // A speed key: the voice goes on at the new rate from the word the screen waits for.
            SpeakFrom(app, text, wordIndex);
        }
    }
}

void StopFollowingVoice(AppState& app) {
    if (app.control.voice.speaking && app.speech) {
        app.speech->AudioReset();
    }
    app.control.voice = VoiceFollowState{};
}
