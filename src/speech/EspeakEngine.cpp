#include "speech/EspeakEngine.h"

#include <espeak-ng/speak_lib.h>

#include <QByteArray>

std::atomic<qint64> EspeakEngine::samples_{0};
std::atomic<bool> EspeakEngine::alive_{false};
std::atomic<bool> EspeakEngine::abort_{false};

namespace {
// The library cannot be started again once terminated, so it starts once per process and stays.
int StartLibrary(espeak_AUDIO_OUTPUT mode) {
    static const int sampleRate = espeak_Initialize(mode, 200, nullptr, 0);
    return sampleRate;
}
}  // namespace

int EspeakEngine::OnSamples(short* /*wav*/, int count, espeak_EVENT* /*events*/) {
    if (count > 0) {
        samples_ += count;
    }
    // Returning 1 ends the synthesis in progress.
    return abort_.load() ? 1 : 0;
}

std::unique_ptr<EspeakEngine> EspeakEngine::Create(Output output) {
    if (alive_.exchange(true)) {
        return nullptr;
    }
    const espeak_AUDIO_OUTPUT mode =
        output == Output::Playback ? AUDIO_OUTPUT_PLAYBACK : AUDIO_OUTPUT_RETRIEVAL;
    if (StartLibrary(mode) <= 0) {
        alive_ = false;
        return nullptr;
    }
    std::unique_ptr<EspeakEngine> engine(new EspeakEngine);
    samples_ = 0;
    espeak_SetSynthCallback(&EspeakEngine::OnSamples);
    if (const espeak_VOICE** voices = espeak_ListVoices(nullptr)) {
        for (const espeak_VOICE** v = voices; *v != nullptr; ++v) {
            engine->voiceNames_.append(QString::fromUtf8((*v)->name));
        }
    }
    if (engine->voiceNames_.isEmpty()) {
        return nullptr;
    }
    return engine;
}

EspeakEngine::~EspeakEngine() {
    espeak_Cancel();
    alive_ = false;
}

int EspeakEngine::CountEngines() {
    return static_cast<int>(voiceNames_.size());
}

QString EspeakEngine::ModeName(int voice) {
    if (voice < 1 || voice > voiceNames_.size()) {
        return {};
    }
    return voiceNames_[voice - 1];
}

void EspeakEngine::Select(int voice) {
    if (voice < 1 || voice > voiceNames_.size()) {
        return;
    }
    espeak_SetVoiceByName(voiceNames_[voice - 1].toUtf8().constData());
}

void EspeakEngine::Speak(const QString& text) {
    abort_ = false;
    const QByteArray utf8 = text.toUtf8();
    espeak_Synth(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                 espeakCHARS_UTF8, nullptr, nullptr);
}

void EspeakEngine::AudioReset() {
    abort_ = true;
    espeak_Cancel();
}

bool EspeakEngine::IsSpeaking() const {
    return espeak_IsPlaying() != 0;
}

void EspeakEngine::WaitUntilDone() {
    espeak_Synchronize();
}
