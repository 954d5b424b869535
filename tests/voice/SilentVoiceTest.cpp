// SPDX-License-Identifier: GPL-3.0-or-later
// Real espeak-ng playing into a sound output that cannot be opened, as on a machine without a
// sound device. The library keeps its output for the whole process, so these tests have an
// executable of their own.

#include "../../bench/TimedSurface.h"
#include "AppState.h"
#include "commands/Startup.h"
#include "engine/PauseMultipliers.h"
#include "engine/ReadingRun.h"
#include "platform/qt/QtPlatform.h"
#include "speech/EspeakEngine.h"
#include "ui/MainWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A name no sound system knows: opening it fails in every back end.
const QByteArray kNoSuchOutput = "lexiglide-no-such-output";

template <typename F>
bool WaitFor(F done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) {
        QThread::msleep(5);
    }
    return done();
}

// The real engine, except that it never tells what it knows of its output: a sink that opens
// and then plays nothing looks like this.
class Uncomplaining : public SpeechEngine {
public:
    explicit Uncomplaining(std::unique_ptr<EspeakEngine> engine) : e_(std::move(engine)) {}
    int CountEngines() override { return e_->CountEngines(); }
    QString ModeName(int voice) override { return e_->ModeName(voice); }
    void Select(int voice) override { e_->Select(voice); }
    void Speak(const QString& text) override { e_->Speak(text); }
    void AudioReset() override { e_->AudioReset(); }
    bool HasWordEvents() const override { return true; }
    void SpeakFollowed(const QString& text) override { e_->SpeakFollowed(text); }
    QVector<WordEvent> TakeWordEvents() override { return e_->TakeWordEvents(); }
    bool FollowedDone() override { return e_->FollowedDone(); }
    void SetRate(int wordsPerMinute) override { e_->SetRate(wordsPerMinute); }

private:
    std::unique_ptr<EspeakEngine> e_;
};

// The window's surface, also noting when the caption changes.
class CaptionTimes : public TimedSurface {
public:
    using TimedSurface::TimedSurface;
    std::function<qint64()> clock;
    std::vector<std::pair<qint64, QString>> captions;
    void SetCaption(const QString& c) override {
        TimedSurface::SetCaption(c);
        captions.emplace_back(clock(), c);
    }
};

TEST(SilentVoice, TheEngineNamesAnOutputThatCannotBeOpened) {
    std::unique_ptr<EspeakEngine> engine =
        EspeakEngine::Create(EspeakEngine::Output::Playback, kNoSuchOutput);
    ASSERT_NE(engine, nullptr);
    EXPECT_GT(engine->CountEngines(), 0);
    EXPECT_TRUE(WaitFor([&] { return !engine->Unheard().isEmpty(); }));
}

// One Word with "Follow the voice" on: whether the engine says that its output failed or
// simply no word ever sounds, every word is shown from the first, the timer paces them, and the
// caption says once why.
TEST(SilentVoice, FollowingAVoiceThatIsNotHeardGoesByTheTimerFromTheFirstWord) {
    for (const bool engineTells : {true, false}) {
        SCOPED_TRACE(engineTells ? "the engine finds its output failing"
                                 : "no word of the voice ever sounds");
        std::unique_ptr<EspeakEngine> espeak =
            EspeakEngine::Create(EspeakEngine::Output::Playback, kNoSuchOutput);
        ASSERT_NE(espeak, nullptr);
        if (engineTells) {
            ASSERT_TRUE(WaitFor([&] { return !espeak->Unheard().isEmpty(); }));
        }

        QTemporaryDir programDir;
        MainWindow window;
        window.resize(1000, 700);
        QtPlatformSet qt(&window, window);
        CaptionTimes surface(window, [&] { return qt.pump.NowMicros(); });
        surface.clock = [&] { return qt.pump.NowMicros(); };
        qt.platform.surface = &surface;
        qt.platform.programDir = programDir.path();
        AppState app(qt.platform);
        window.Attach(&app);
        FormLoad(app);
        if (engineTells) {
            app.speech = std::move(espeak);
        } else {
            app.speech = std::make_unique<Uncomplaining>(std::move(espeak));
        }
        app.session.speechAvailable = true;
        window.show();
        QCoreApplication::processEvents();

        app.settings.mode = static_cast<int>(ReadingMode::OneWord);
        app.settings.displayTime = 200;
        app.settings.useTextToSpeech = 1;
        app.extras.followVoice = true;
        ReadingSession& s = app.session;
        s.textActive = false;
        s.stopRequested = false;
        surface.captions.clear();
        const qint64 start = qt.pump.NowMicros();
        Start(app,
              TextAsItStands(app, QStringLiteral("one two three four five"), TextKind::Results));

        EXPECT_EQ(surface.words,
                  (std::vector<QString>{QStringLiteral("one"), QStringLiteral("two"),
                                        QStringLiteral("three"), QStringLiteral("four"),
                                        QStringLiteral("five")}));
        ASSERT_EQ(surface.drawnAt.size(), 5u);
        // Found out by the engine at once, or by the first word not sounding within a second.
        EXPECT_LE(surface.drawnAt[0] - start, engineTells ? 500'000 : 1'500'000);
        // The timer waits out each word's time: no word comes before its time on the planned
        // line from the first word (a late word is made up for by the next waits, so a single
        // gap may be shorter).
        double planned = 0;
        for (size_t i = 1; i < surface.drawnAt.size(); ++i) {
            const QString& word = surface.words[i - 1];
            planned += WordTime(app.settings, static_cast<int>(word.size()), QLatin1Char(' '));
            EXPECT_GE(surface.drawnAt[i] - surface.drawnAt[0], qint64(planned * 1000) - 2'000)
                << word.toStdString();
        }
        int said = 0;
        for (const auto& [at, caption] : surface.captions) {
            if (caption.endsWith(QStringLiteral("... voice not heard"))) {
                ++said;
                EXPECT_LE(at, surface.drawnAt[0]) << "said before the first word appears";
            }
        }
        EXPECT_EQ(said, 1);

        // The next run knows it already: no waiting, no second notice.
        surface.captions.clear();
        surface.words.clear();
        surface.drawnAt.clear();
        s.textActive = false;
        s.stopRequested = false;
        Start(app, TextAsItStands(app, QStringLiteral("six seven"), TextKind::Results));
        EXPECT_EQ(surface.words,
                  (std::vector<QString>{QStringLiteral("six"), QStringLiteral("seven")}));
        for (const auto& [at, caption] : surface.captions) {
            EXPECT_FALSE(caption.contains(QStringLiteral("voice not heard")));
        }
        window.Attach(nullptr);
    }
}

}  // namespace
