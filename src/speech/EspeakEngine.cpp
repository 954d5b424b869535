// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/EspeakEngine.h"

#include "platform/Plugin.h"
#include "speech/EspeakEngineLibrary.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

std::atomic<qint64> EspeakEngine::samples_{0};
std::atomic<bool> EspeakEngine::alive_{false};
std::atomic<bool> EspeakEngine::abort_{false};
EspeakEngine::Followed EspeakEngine::followed_;
bool EspeakEngine::retrieval_ = false;

namespace {
const PluginEntry& EspeakPart() {
    static const PluginEntry part = LoadPlugin("espeak", kEspeakTableEntry);
    return part;
}

// Called only once the part has loaded (Create returns no engine otherwise).
const EspeakTable& Espeak() {
    return *static_cast<const EspeakTable*>(EspeakPart().table);
}

// The library cannot be started again once terminated, so it starts once per process and stays,
// with the output chosen first. Its own start would end the program when its data are missing;
// the parts it is made of report that instead.
int StartLibrary(bool retrievalWanted, const QByteArray& device, bool& retrieval) {
    static const QByteArray kept = device;  // the library keeps the pointer
    static const int sampleRate = [&] {
        retrieval = retrievalWanted;
        Espeak().ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        if (Espeak().ng_Initialize(&context) != ENS_OK) {
            Espeak().ng_ClearErrorContext(&context);
            return 0;
        }
        const espeak_ng_OUTPUT_MODE mode =
            retrievalWanted ? espeak_ng_OUTPUT_MODE(0) : ENOUTPUT_MODE_SPEAK_AUDIO;
        if (Espeak().ng_InitializeOutput(mode, 200, kept.isEmpty() ? nullptr : kept.constData()) !=
            ENS_OK) {
            return 0;
        }
        return Espeak().ng_GetSampleRate();
    }();
    return sampleRate;
}
}  // namespace

qint64 EspeakEngine::SteadyMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void EspeakEngine::NoteEvents(const espeak_EVENT* events) {
    std::lock_guard<std::mutex> hold(followed_.lock);
    for (const espeak_EVENT* e = events; e != nullptr && e->type != espeakEVENT_LIST_TERMINATED;
         ++e) {
        if (reinterpret_cast<quintptr>(e->user_data) != followed_.generation) {
            continue;
        }
        if (e->type == espeakEVENT_WORD) {
            const size_t index = static_cast<size_t>(std::max(e->text_position - 1, 0));
            if (index < followed_.offsetOf.size()) {
                const qint64 due = retrieval_
                                       ? followed_.startMicros + qint64(e->audio_position) * 1000
                                       : SteadyMicros();
                followed_.heard.append({followed_.offsetOf[index], due});
            }
        } else if (e->type == espeakEVENT_MSG_TERMINATED) {
            followed_.ended = true;
        }
    }
}

int EspeakEngine::OnSamples(short* /*wav*/, int count, espeak_EVENT* events) {
    if (count > 0) {
        samples_ += count;
    }
    NoteEvents(events);
    // Returning 1 ends the synthesis in progress.
    return abort_.load() ? 1 : 0;
}

std::unique_ptr<EspeakEngine> EspeakEngine::Create(Output output, const QByteArray& device) {
    if (EspeakPart().table == nullptr) {
        // The program goes on without speech, as on a system without voices.
        static const bool told = [] {
            std::fprintf(stderr, "%s: speech is off: the speech engine could not be loaded: %s\n",
                         program_invocation_short_name,
                         EspeakPart().error.toLocal8Bit().constData());
            return true;
        }();
        Q_UNUSED(told);
        return nullptr;
    }
    if (alive_.exchange(true)) {
        return nullptr;
    }
    const int sampleRate = StartLibrary(output == Output::Retrieval, device, retrieval_);
    if (sampleRate <= 0) {
        alive_ = false;
        return nullptr;
    }
    std::unique_ptr<EspeakEngine> engine(new EspeakEngine);
    samples_ = 0;
    Espeak().SetSynthCallback(&EspeakEngine::OnSamples);
    if (const espeak_VOICE** voices = Espeak().ListVoices(nullptr)) {
        for (const espeak_VOICE** v = voices; *v != nullptr; ++v) {
            engine->voiceNames_.append(QString::fromUtf8((*v)->name));
        }
    }
    if (engine->voiceNames_.isEmpty()) {
        return nullptr;
    }
    engine->device_ = device;
    engine->sampleRate_ = sampleRate;
    return engine;
}

EspeakEngine::~EspeakEngine() {
    if (probe_.joinable()) {
        probe_.join();
    }
    Espeak().Cancel();
    alive_ = false;
}

// Playback looks at its output once, when speech is first wanted: a program that never speaks
// never touches the sound system.
void EspeakEngine::StartProbe() {
    if (retrieval_) {
        return;
    }
    std::lock_guard<std::mutex> hold(probeLock_);
    if (!probe_.joinable()) {
        probe_ = std::thread([this] { ProbeOutput(device_, sampleRate_); });
    }
}

// Opens the output the library plays through as the library does (same device, format and
// rate) and closes it again. The library itself only complains on the terminal when it cannot
// and then never reports the words of what it was given.
void EspeakEngine::ProbeOutput(const QByteArray& device, int sampleRate) {
    audio_object* audio = Espeak().audio_create(device.isEmpty() ? nullptr : device.constData(),
                                                "Lexiglide", "Text-to-Speech");
    QString reason;
    if (audio == nullptr) {
        reason = QStringLiteral("no sound output");
    } else {
        const int error = Espeak().audio_open(audio, AUDIO_OBJECT_FORMAT_S16LE,
                                              static_cast<uint32_t>(sampleRate), 1);
        if (error != 0) {
            const char* text = Espeak().audio_strerror(audio, error);
            reason = text != nullptr && *text != 0 ? QString::fromLocal8Bit(text)
                                                   : QStringLiteral("no sound output");
        } else {
            Espeak().audio_close(audio);
        }
        Espeak().audio_destroy(audio);
    }
    std::lock_guard<std::mutex> hold(probeLock_);
    unheard_ = reason;
}

QString EspeakEngine::Unheard() {
    StartProbe();
    std::lock_guard<std::mutex> hold(probeLock_);
    return unheard_;
}

int EspeakEngine::CountEngines() {
    return static_cast<int>(voiceNames_.size());
}

int EspeakEngine::VoiceInUse() {
    // Until a voice is chosen the library speaks its own default, which it names once it has
    // spoken; before that no voice is in use.
    if (inUse_ == 0) {
        if (const espeak_VOICE* current = Espeak().GetCurrentVoice();
            current != nullptr && current->name != nullptr) {
            return static_cast<int>(voiceNames_.indexOf(QString::fromUtf8(current->name))) + 1;
        }
    }
    return inUse_;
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
    if (Espeak().SetVoiceByName(voiceNames_[voice - 1].toUtf8().constData()) == EE_OK) {
        inUse_ = voice;
    }
}

void EspeakEngine::Speak(const QString& text) {
    StartProbe();
    abort_ = false;
    // Following the voice sets a rate of its own; every other speech keeps the library's.
    if (followRate_ != 0) {
        followRate_ = 0;
        Espeak().SetParameter(espeakRATE, espeakRATE_NORMAL, 0);
    }
    const QByteArray utf8 = text.toUtf8();
    Espeak().Synth(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                   espeakCHARS_UTF8, nullptr, nullptr);
}

void EspeakEngine::AudioReset() {
    abort_ = true;
    Espeak().Cancel();
    std::lock_guard<std::mutex> hold(followed_.lock);
    followed_.heard.clear();
    followed_.ended = true;
    ++followed_.generation;
}

void EspeakEngine::SpeakFollowed(const QString& text) {
    StartProbe();
    abort_ = false;
    // The library counts characters of the text as given; a wide-character text makes each of
    // them one code point, which maps back to an offset of the QString.
    const std::wstring wide = text.toStdWString();
    {
        std::lock_guard<std::mutex> hold(followed_.lock);
        followed_.offsetOf.clear();
        followed_.offsetOf.reserve(wide.size());
        int offset = 0;
        for (const wchar_t c : wide) {
            followed_.offsetOf.push_back(offset);
            offset += c > 0xFFFF ? 2 : 1;
        }
        followed_.heard.clear();
        followed_.ended = false;
        followed_.startMicros = SteadyMicros();
    }
    void* tag = nullptr;
    {
        std::lock_guard<std::mutex> hold(followed_.lock);
        tag = reinterpret_cast<void*>(followed_.generation);
    }
    Espeak().SetParameter(espeakRATE, followRate_ != 0 ? followRate_ : espeakRATE_NORMAL, 0);
    if (Espeak().Synth(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t), 0, POS_CHARACTER, 0,
                       espeakCHARS_WCHAR, nullptr, tag) != EE_OK) {
        // Nothing will be heard: the follower must not wait for words that never come.
        std::lock_guard<std::mutex> hold(followed_.lock);
        followed_.ended = true;
    }
}

QVector<SpeechEngine::WordEvent> EspeakEngine::TakeWordEvents() {
    std::lock_guard<std::mutex> hold(followed_.lock);
    const qint64 now = SteadyMicros();
    qsizetype due = 0;
    while (due < followed_.heard.size() && followed_.heard[due].dueMicros <= now) {
        ++due;
    }
    QVector<WordEvent> taken = followed_.heard.mid(0, due);
    followed_.heard.remove(0, due);
    return taken;
}

bool EspeakEngine::FollowedDone() {
    std::lock_guard<std::mutex> hold(followed_.lock);
    return followed_.ended && followed_.heard.isEmpty();
}

void EspeakEngine::SetRate(int wordsPerMinute) {
    followRate_ = std::clamp(wordsPerMinute, espeakRATE_MINIMUM, espeakRATE_MAXIMUM);
}

bool EspeakEngine::IsSpeaking() const {
    return Espeak().IsPlaying() != 0;
}

void EspeakEngine::WaitUntilDone() {
    Espeak().Synchronize();
}
