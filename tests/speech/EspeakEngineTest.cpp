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
