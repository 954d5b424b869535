// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

#include <memory>

// The one text-to-speech object. Voices are numbered from 1. Speak queues and returns at once;
// AudioReset stops at once and drops the queue. Implementations never throw.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    virtual int CountEngines() = 0;
    virtual QString ModeName(int voice) = 0;
    virtual void Select(int voice) = 0;
    virtual void Speak(const QString& text) = 0;
    virtual void AudioReset() = 0;
    // The voice now speaking, counted from 1; 0 when none is or the engine cannot tell.
    virtual int VoiceInUse() { return 0; }

    // Speaking in step with the screen: an engine that can tell when each word begins to sound.
    struct WordEvent {
        int offset = 0;        // where the word begins in the text given to SpeakFollowed
        qint64 dueMicros = 0;  // when it began to sound, on the event pump's clock
    };
    virtual bool HasWordEvents() const { return false; }
    // Queues `text` like Speak, reporting its words through TakeWordEvents as they are heard.
    virtual void SpeakFollowed(const QString& text) { Speak(text); }
    // The words that began to sound since the last call, in order.
    virtual QVector<WordEvent> TakeWordEvents() { return {}; }
    // Everything given to SpeakFollowed has been heard, or was cut off by AudioReset.
    virtual bool FollowedDone() { return true; }
    // When the next word will begin to sound, when the engine knows it; else -1.
    virtual qint64 NextWordDueMicros() { return -1; }
    // The speaking rate in words per minute, from the next SpeakFollowed on.
    virtual void SetRate(int /*wordsPerMinute*/) {}
    // Why nothing the voice says can be heard (the sound output cannot be opened), once the
    // engine knows it; empty while it may be heard.
    virtual QString Unheard() { return {}; }
};
