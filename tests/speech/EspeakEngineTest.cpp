// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/EspeakEngine.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {
// Waits until `done` holds or two seconds pass.
template <typename F>
bool WaitFor(F done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 2000) {
        QThread::msleep(5);
    }
    return done();
}
}  // namespace

TEST(EspeakEngine, SynthesisesAWordWithTheInstalledVoices) {
    std::unique_ptr<EspeakEngine> engine = EspeakEngine::Create(EspeakEngine::Output::Retrieval);
    ASSERT_NE(engine, nullptr);
    ASSERT_GT(engine->CountEngines(), 0);
    EXPECT_FALSE(engine->ModeName(1).isEmpty());
    EXPECT_TRUE(engine->ModeName(0).isEmpty());
    EXPECT_TRUE(engine->ModeName(engine->CountEngines() + 1).isEmpty());
    engine->Select(1);
    engine->Select(99999);  // out of range: ignored
    engine->Speak(QStringLiteral("hello"));
    engine->WaitUntilDone();
    EXPECT_GT(engine->SamplesProduced(), 1000);
}

// The library's own default voice speaks until one is chosen; the engine finds it in its list.
TEST(EspeakEngine, TellsTheVoiceInUse) {
    std::unique_ptr<EspeakEngine> engine = EspeakEngine::Create(EspeakEngine::Output::Retrieval);
    ASSERT_NE(engine, nullptr);
    engine->Speak(QStringLiteral("hello"));
    engine->WaitUntilDone();
    const int spoken = engine->VoiceInUse();
    ASSERT_GE(spoken, 1);
    EXPECT_EQ(engine->ModeName(spoken), QString::fromUtf8(espeak_GetCurrentVoice()->name));
    const int other = spoken == 1 ? 2 : 1;
    engine->Select(other);
    EXPECT_EQ(engine->VoiceInUse(), other);
    engine->Select(99999);  // refused: the voice stays
    EXPECT_EQ(engine->VoiceInUse(), other);
}

TEST(EspeakEngine, OnlyOneEngineAtATime) {
    std::unique_ptr<EspeakEngine> first = EspeakEngine::Create(EspeakEngine::Output::Retrieval);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(EspeakEngine::Create(EspeakEngine::Output::Retrieval), nullptr);
    first.reset();
    EXPECT_NE(EspeakEngine::Create(EspeakEngine::Output::Retrieval), nullptr);
}

TEST(EspeakEngine, AudioResetStopsALongTextAtOnce) {
    std::unique_ptr<EspeakEngine> engine = EspeakEngine::Create(EspeakEngine::Output::Retrieval);
    ASSERT_NE(engine, nullptr);
    QString longText;
    for (int i = 0; i < 200; ++i) {
        longText += QStringLiteral("This sentence goes on for quite a while. ");
    }
    const qint64 start = engine->SamplesProduced();
    engine->Speak(longText);
    engine->WaitUntilDone();
    const qint64 whole = engine->SamplesProduced() - start;
    ASSERT_GT(whole, 0);

    // Retrieval synthesises on the calling thread; the reset comes from another, as a key
    // press would while the sound card plays.
    const qint64 before = engine->SamplesProduced();
    std::thread speaker([&] { engine->Speak(longText); });
    ASSERT_TRUE(WaitFor([&] { return engine->SamplesProduced() > before; }));
    engine->AudioReset();
    speaker.join();
    const qint64 afterReset = engine->SamplesProduced();
    QThread::msleep(100);
    EXPECT_EQ(engine->SamplesProduced(), afterReset);
    EXPECT_LT(afterReset - before, whole / 4);

    // The engine still speaks after a reset.
    engine->Speak(QStringLiteral("again"));
    engine->WaitUntilDone();
    EXPECT_GT(engine->SamplesProduced(), afterReset);
}

// Real synthesis: the words of the text are reported where they begin in it, each when its sound
// is due, and the end of the text is noticed.
TEST(EspeakEngine, WordEventsNameWhereEachWordBeginsAsItSounds) {
    std::unique_ptr<EspeakEngine> engine = EspeakEngine::Create(EspeakEngine::Output::Retrieval);
    ASSERT_NE(engine, nullptr);
    engine->Select(1);
    engine->SetRate(300);
    const QString text = QStringLiteral("one two \U0001F600 three, four");
    const qint64 start = EspeakEngine::SteadyMicros();
    engine->SpeakFollowed(text);
    QVector<SpeechEngine::WordEvent> heard;
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& e : engine->TakeWordEvents()) {
            EXPECT_LE(e.dueMicros, EspeakEngine::SteadyMicros());
            heard.append(e);
        }
        return engine->FollowedDone();
    }));
    QList<int> offsets;
    for (const auto& e : heard) {
        offsets.append(e.offset);
    }
    EXPECT_TRUE(offsets.contains(0));
    EXPECT_TRUE(offsets.contains(4));
    EXPECT_TRUE(offsets.contains(11)) << "after a character of two UTF-16 units";
    EXPECT_TRUE(offsets.contains(18));
    // The voice may name more places than words (a symbol read as words), not always in
    // order; the times are.
    for (qsizetype i = 1; i < heard.size(); ++i) {
        EXPECT_LE(heard[i - 1].dueMicros, heard[i].dueMicros);
    }
    // The last word sounds a while after the first: the events are paced by the sound.
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_GT(heard.back().dueMicros - start, 300'000);

    engine->SpeakFollowed(text);
    engine->AudioReset();
    EXPECT_TRUE(engine->FollowedDone());
    EXPECT_TRUE(engine->TakeWordEvents().isEmpty());
}
