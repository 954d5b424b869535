#pragma once

#include "speech/SpeechEngine.h"

#include <QStringList>

#include <espeak-ng/speak_lib.h>

#include <atomic>
#include <memory>

// Speech through libespeak-ng. The library keeps one engine per process, so only one instance
// may exist at a time, and the output chosen first stays; Create returns null when the library
// cannot start or has no voices.
class EspeakEngine : public SpeechEngine {
public:
    enum class Output { Playback, Retrieval };
    static std::unique_ptr<EspeakEngine> Create(Output output = Output::Playback);
    ~EspeakEngine() override;

    int CountEngines() override;
    QString ModeName(int voice) override;
    void Select(int voice) override;
    void Speak(const QString& text) override;
    void AudioReset() override;

    // Retrieval mode: samples synthesised so far, and whether synthesis is still running.
    qint64 SamplesProduced() const { return samples_.load(); }
    bool IsSpeaking() const;
    void WaitUntilDone();

private:
    EspeakEngine() = default;
    static int OnSamples(short* wav, int count, espeak_EVENT* events);

    QStringList voiceNames_;
    static std::atomic<qint64> samples_;
    static std::atomic<bool> alive_;
    static std::atomic<bool> abort_;
};
