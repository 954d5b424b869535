// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SpeechEngine.h"

#include <QByteArray>
#include <QStringList>

#include <espeak-ng/speak_lib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Speech through libespeak-ng. The library keeps one engine per process, so only one instance
// may exist at a time, and the output chosen first stays; Create returns null when the library
// cannot start or has no voices.
class EspeakEngine : public SpeechEngine {
public:
    enum class Output { Playback, Retrieval };
    // `device` names the sound output for playback; empty: the system's default one.
    static std::unique_ptr<EspeakEngine> Create(Output output = Output::Playback,
                                                const QByteArray& device = {});
    ~EspeakEngine() override;

    int CountEngines() override;
    QString ModeName(int voice) override;
    void Select(int voice) override;
    int VoiceInUse() override;
    void Speak(const QString& text) override;
    void AudioReset() override;

    // Word events come from the library as the words are played; in retrieval mode, where
    // nothing is played, each is released when it would have sounded, as if a silent sound card
    // played the samples. Their times are steady-clock microseconds (SteadyMicros).
    bool HasWordEvents() const override { return true; }
    void SpeakFollowed(const QString& text) override;
    QVector<WordEvent> TakeWordEvents() override;
    bool FollowedDone() override;
    void SetRate(int wordsPerMinute) override;
    // Playback learns whether its sound output opens on a thread of its own, started when speech
    // is first wanted, so that a missing or hanging device never holds up the window; until it
    // knows, the voice counts as heard.
    QString Unheard() override;
    static qint64 SteadyMicros();

    // Retrieval mode: samples synthesised so far, and whether synthesis is still running.
    qint64 SamplesProduced() const { return samples_.load(); }
    bool IsSpeaking() const;
    void WaitUntilDone();

private:
    EspeakEngine() = default;
    static int OnSamples(short* wav, int count, espeak_EVENT* events);

    // What the synthesis thread reports of the text given to SpeakFollowed.
    struct Followed {
        std::mutex lock;
        std::vector<int> offsetOf;  // the text's offset of each character the library counts
        QVector<WordEvent> heard;
        bool ended = true;
        // Tags the events of the text being followed; AudioReset moves it on, so that events
        // of a text cut off are never taken for the next one's.
        quintptr generation = 1;
        qint64 startMicros = 0;
    };
    static void NoteEvents(const espeak_EVENT* events);

    void StartProbe();
    void ProbeOutput(const QByteArray& device, int sampleRate);

    QStringList voiceNames_;
    int inUse_ = 0;  // the voice chosen with Select; 0: the library's default
    QByteArray device_;
    int sampleRate_ = 0;
    std::thread probe_;  // started with probeLock_ held
    std::mutex probeLock_;
    QString unheard_;
    int followRate_ = 0;  // words per minute while following; 0: the library's own rate
    static Followed followed_;
    static bool retrieval_;
    static std::atomic<qint64> samples_;
    static std::atomic<bool> alive_;
    static std::atomic<bool> abort_;
};
