// SPDX-License-Identifier: GPL-3.0-or-later
// How closely the screen follows the voice: One Word with "Follow the voice" on the real main
// window (offscreen) and the real espeak-ng engine, whose samples go to a silent sink that plays
// them in real time. For every word drawn, the lag from the moment its word began to sound.
//   bench_voice_sync [BOOK [WORDS]]   (default: a built-in paragraph, 300 words)

#include "AppState.h"
#include "Percentile.h"
#include "TimedSurface.h"
#include "commands/Startup.h"
#include "engine/ReadingRun.h"
#include "platform/qt/QtPlatform.h"
#include "speech/EspeakEngine.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The engine as the presentation uses it, noting each word event it hands over.
class NotingEngine : public SpeechEngine {
public:
    explicit NotingEngine(std::unique_ptr<EspeakEngine> engine) : e_(std::move(engine)) {}
    std::vector<std::pair<qint64, qint64>> taken;  // (sounded, handed over), steady micros

    int CountEngines() override { return e_->CountEngines(); }
    QString ModeName(int voice) override { return e_->ModeName(voice); }
    void Select(int voice) override { e_->Select(voice); }
    void Speak(const QString& text) override { e_->Speak(text); }
    void AudioReset() override { e_->AudioReset(); }
    bool HasWordEvents() const override { return true; }
    void SpeakFollowed(const QString& text) override { e_->SpeakFollowed(text); }
    QVector<WordEvent> TakeWordEvents() override {
        const QVector<WordEvent> events = e_->TakeWordEvents();
        for (const WordEvent& e : events) {
            taken.emplace_back(e.dueMicros, EspeakEngine::SteadyMicros());
        }
        return events;
    }
    bool FollowedDone() override { return e_->FollowedDone(); }
    void SetRate(int wordsPerMinute) override { e_->SetRate(wordsPerMinute); }

private:
    std::unique_ptr<EspeakEngine> e_;
};

const char* const kParagraph =
    "Reading at a steady pace, the eye rests on one word at a time while the voice speaks it. "
    "A good reading aid keeps the two together, so that what is heard is always what is seen, "
    "and the reader can stop, step back or go faster without losing the thread of the text. ";

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const int wordCount = argc > 2 ? std::max(10, std::atoi(argv[2])) : 300;
    QString source = QString::fromLatin1(kParagraph).repeated(20);
    if (argc > 1) {
        QFile book(QString::fromLocal8Bit(argv[1]));
        if (!book.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
        source = QString::fromUtf8(book.read(1 << 20));
    }
    const QStringList words = source.simplified().split(QLatin1Char(' '));
    const QString text = words.mid(0, wordCount).join(QLatin1Char(' '));

    std::unique_ptr<EspeakEngine> espeak = EspeakEngine::Create(EspeakEngine::Output::Retrieval);
    if (!espeak) {
        std::fprintf(stderr, "espeak-ng could not start\n");
        return 1;
    }
    QTemporaryDir programDir;
    MainWindow window;
    window.resize(1000, 700);
    QtPlatformSet qt(&window, window);
    TimedSurface surface(window, [] { return EspeakEngine::SteadyMicros(); });
    Platform& platform = qt.platform;
    platform.surface = &surface;
    platform.programDir = programDir.path();
    AppState app(platform);
    window.Attach(&app);
    FormLoad(app);
    auto engine = std::make_unique<NotingEngine>(std::move(espeak));
    NotingEngine& noting = *engine;
    app.speech = std::move(engine);
    app.session.speechAvailable = true;
    window.show();
    QCoreApplication::processEvents();

    app.settings.mode = static_cast<int>(ReadingMode::OneWord);
    app.settings.displayTime = 200;  // 300 words a minute
    app.settings.useTextToSpeech = 1;
    app.extras.followVoice = true;
    ReadingSession& s = app.session;
    s.stopRequested = false;
    s.textActive = false;
    Start(app, TextAsItStands(app, text, TextKind::Results));

    // Each word is drawn right after the event that let it through: the newest one handed over
    // before the drawing.
    std::vector<double> lags;
    size_t next = 0;
    for (const qint64 drawn : surface.drawnAt) {
        const std::pair<qint64, qint64>* cause = nullptr;
        while (next < noting.taken.size() && noting.taken[next].second <= drawn) {
            cause = &noting.taken[next++];
        }
        if (cause != nullptr) {
            lags.push_back(double(drawn - cause->first) / 1000.0);
        }
    }
    if (lags.empty()) {
        std::fprintf(stderr, "no word followed the voice\n");
        return 1;
    }
    std::printf("words shown %zu, followed %zu; lag ms: median %.3f, p99 %.3f, max %.3f\n",
                surface.drawnAt.size(), lags.size(), Percentile(lags, 50), Percentile(lags, 99),
                *std::max_element(lags.begin(), lags.end()));
    return 0;
}
