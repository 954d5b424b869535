// Pacing of a One Word run on the real main window and the real clock: how closely the words
// follow the times the pause table gives them, per word and over the whole run.
//
//   QT_QPA_PLATFORM=offscreen bench_pacing [WORDS] [DISPLAY_MS]

#include "AppState.h"
#include "engine/PauseMultipliers.h"
#include "engine/ReadingRun.h"
#include "platform/qt/QtPlatform.h"
#include "sources/Startup.h"
#include "ui/Form1.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The main window as the presentation sees it, noting the moment each reading unit is drawn.
class TimedSurface : public Surface {
public:
    TimedSurface(Form1& window, EventPump& pump) : w_(window), pump_(pump) {}

    std::vector<qint64> drawnAt;
    std::vector<QString> words;

    int Width() const override { return w_.Width(); }
    int Height() const override { return w_.Height(); }
    void SetColors(int b, int t) override { w_.SetColors(b, t); }
    void Clear() override { w_.Clear(); }
    void Fill(const Rect& r) override { w_.Fill(r); }
    void DrawCentered(const QString& text, const Rect& r, const FontSpec& f,
                      DrawRole role) override {
        w_.DrawCentered(text, r, f, role);
        if (role == DrawRole::Unit) {
            drawnAt.push_back(pump_.NowMicros());
            words.push_back(text);
        }
    }
    void DrawFocused(const QString& word, qsizetype shown, qsizetype focus, const Rect& r,
                     const FontSpec& f, int color, DrawRole role) override {
        w_.DrawFocused(word, shown, focus, r, f, color, role);
        if (role == DrawRole::Unit) {
            drawnAt.push_back(pump_.NowMicros());
            words.push_back(word.left(shown));
        }
    }
    void DrawWrapped(const QString& text, const Rect& r, const FontSpec& f, Align a,
                     DrawRole role) override {
        w_.DrawWrapped(text, r, f, a, role);
    }
    int MeasureWrapped(const QString& text, int width, const FontSpec& f) override {
        return w_.MeasureWrapped(text, width, f);
    }
    void Invalidate(const Rect& r) override { w_.Invalidate(r); }
    void Repaint() override { w_.Repaint(); }
    void SetProgressLine(int a, int b, int c, int d) override { w_.SetProgressLine(a, b, c, d); }
    void SetProgressLineVisible(bool v) override { w_.SetProgressLineVisible(v); }
    QString Caption() const override { return w_.Caption(); }
    void SetCaption(const QString& c) override { w_.SetCaption(c); }
    void SetBusyPointer(bool busy) override { w_.SetBusyPointer(busy); }
    bool IsForeground() const override { return w_.IsForeground(); }
    void NudgeMouse() override {}
    int WindowState() const override { return w_.WindowState(); }
    void SetWindowState(int s) override { w_.SetWindowState(s); }
    QRectF GeometryTwips() const override { return w_.GeometryTwips(); }
    void SetGeometryTwips(const QRectF& g) override { w_.SetGeometryTwips(g); }
    void SetFocus() override { w_.SetFocus(); }
    void Close() override { w_.Close(); }

private:
    Form1& w_;
    EventPump& pump_;
};

// A text of words of 1 to 24 letters, some ending in a comma or a period.
QString MakeText(int words) {
    QString text;
    unsigned seed = 12345;
    for (int i = 0; i < words; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int length = 1 + int((seed >> 16) % 24);
        QString word(length, QLatin1Char('a' + char(i % 26)));
        const unsigned mark = (seed >> 8) % 10;
        if (mark == 0) {
            word += QLatin1Char(',');
        } else if (mark == 1) {
            word += QLatin1Char('.');
        }
        text += word;
        text += (i % 17 == 16) ? QStringLiteral("\r\n") : QStringLiteral(" ");
    }
    return text.trimmed();
}

// The time the presentation gives a shown word that is not the last one.
int PlannedMs(const Settings& settings, const QString& word) {
    return RoundTime(WordTime(settings, int(word.size()), word.back()));
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const size_t index =
        std::min(values.size() - 1, size_t(std::ceil(p / 100.0 * double(values.size())) - 1));
    return values[index];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const int wordCount = argc > 1 ? std::max(2, std::atoi(argv[1])) : 1200;
    const int displayMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 10;

    QTemporaryDir programDir;
    Form1 window;
    window.resize(1000, 700);
    QtPlatformSet qt(&window, window);
    TimedSurface surface(window, qt.pump);
    Platform& platform = qt.platform;
    platform.surface = &surface;
    platform.programDir = programDir.path();
    AppState app(platform);
    window.Attach(&app);
    FormLoad(app);
    window.show();
    QCoreApplication::processEvents();

    app.settings.mode = static_cast<int>(ReadingMode::OneWord);
    app.settings.displayTime = displayMs;
    ReadingSession& s = app.session;
    s.stopRequested = false;
    s.textActive = false;
    s.pendingText = MakeText(wordCount);
    s.pendingTextReady = true;
    Start(app);

    const size_t shown = surface.drawnAt.size();
    if (shown < 2) {
        std::fprintf(stderr, "only %zu words were shown\n", shown);
        return 1;
    }
    // The last word is not waited for: the run is measured from the first word to the last.
    double plannedTotal = 0;
    std::vector<double> errors;
    errors.reserve(shown - 1);
    for (size_t i = 0; i + 1 < shown; ++i) {
        const double planned = PlannedMs(app.settings, surface.words[i]);
        const double measured = double(surface.drawnAt[i + 1] - surface.drawnAt[i]) / 1000.0;
        plannedTotal += planned;
        errors.push_back(std::fabs(measured - planned));
    }
    const double measuredTotal = double(surface.drawnAt.back() - surface.drawnAt.front()) / 1000.0;
    std::printf("words shown         %zu\n", shown);
    std::printf("display time        %d ms\n", displayMs);
    std::printf("planned total       %.3f ms\n", plannedTotal);
    std::printf("measured total      %.3f ms\n", measuredTotal);
    std::printf("drift               %+.4f %%\n",
                (measuredTotal - plannedTotal) / plannedTotal * 100.0);
    std::printf("per-word error p50  %.3f ms\n", Percentile(errors, 50));
    std::printf("per-word error p99  %.3f ms\n", Percentile(errors, 99));
    std::printf("per-word error max  %.3f ms\n", *std::max_element(errors.begin(), errors.end()));
    return 0;
}
