#pragma once

#include <QString>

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
};
