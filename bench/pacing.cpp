// SPDX-License-Identifier: GPL-3.0-or-later
// Pacing of a One Word run on the real main window and the real clock: how closely the words
// follow the times the pause table gives them, per word and over the whole run.
//
//   QT_QPA_PLATFORM=offscreen bench_pacing [--busy] [WORDS] [DISPLAY_MS]
//
// With --busy the run is made twice in the same process: once on the machine as it is, then with
// one busy loop per core that the benchmark starts itself (child processes) and stops after it.

#include "AppState.h"
#include "Percentile.h"
#include "TimedSurface.h"
#include "commands/Startup.h"
#include "engine/PauseMultipliers.h"
#include "engine/ReadingRun.h"
#include "platform/qt/QtPlatform.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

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

struct Figures {
    size_t shown = 0;
    double plannedTotal = 0;
    double measuredTotal = 0;
    double drift = 0;     // % of the planned total
    double errorP50 = 0;  // |measured - planned| per word, ms
    double errorP99 = 0;
    double errorMax = 0;
    double lateP99 = 0;  // behind the planned time line counted from the first word, ms
    double lateMax = 0;
};

// One run of the text from the start to its end, and how its words kept time.
bool Measure(AppState& app, TimedSurface& surface, const QString& text, Figures& out) {
    surface.drawnAt.clear();
    surface.words.clear();
    ReadingSession& s = app.session;
    s.stopRequested = false;
    s.textActive = false;
    Start(app, TextAsItStands(app, text, TextKind::Results));

    const size_t shown = surface.drawnAt.size();
    if (shown < 2) {
        std::fprintf(stderr, "only %zu words were shown\n", shown);
        return false;
    }
    // The last word is not waited for: the run is measured from the first word to the last.
    Figures f;
    f.shown = shown;
    std::vector<double> errors;
    std::vector<double> late;
    errors.reserve(shown - 1);
    late.reserve(shown - 1);
    for (size_t i = 0; i + 1 < shown; ++i) {
        const double planned = PlannedMs(app.settings, surface.words[i]);
        const double measured = double(surface.drawnAt[i + 1] - surface.drawnAt[i]) / 1000.0;
        f.plannedTotal += planned;
        errors.push_back(std::fabs(measured - planned));
        const double onLine = double(surface.drawnAt[i + 1] - surface.drawnAt.front()) / 1000.0;
        late.push_back(std::max(0.0, onLine - f.plannedTotal));
    }
    f.measuredTotal = double(surface.drawnAt.back() - surface.drawnAt.front()) / 1000.0;
    f.drift = (f.measuredTotal - f.plannedTotal) / f.plannedTotal * 100.0;
    f.errorP50 = Percentile(errors, 50);
    f.errorP99 = Percentile(errors, 99);
    f.errorMax = *std::max_element(errors.begin(), errors.end());
    f.lateP99 = Percentile(late, 99);
    f.lateMax = *std::max_element(late.begin(), late.end());
    out = f;
    return true;
}

// The scheduler's own figure beside the run's: how late a bare sleep of this thread on an
// absolute time wakes up, `count` sleeps `periodMs` apart.
struct WakeUps {
    double p50 = 0;
    double p99 = 0;
};

WakeUps BareWakeUps(int count, int periodMs) {
    const auto nanos = [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    std::vector<double> late;
    late.reserve(size_t(count));
    qint64 due = nanos();
    for (int i = 0; i < count; ++i) {
        due += qint64(periodMs) * 1'000'000;
        const timespec until{time_t(due / 1'000'000'000), long(due % 1'000'000'000)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
        late.push_back(double(nanos() - due) / 1e6);
    }
    return WakeUps{Percentile(late, 50), Percentile(late, 99)};
}

// One busy loop per core, as child processes forked before anything else runs (so they inherit
// no threads and none of the presentation thread's timing settings). They wait on a pipe until
// Start and spin until Stop; they die with the benchmark if it dies.
class BusyLoops {
public:
    explicit BusyLoops(int count) {
        int fds[2];
        if (pipe(fds) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        const pid_t parent = getpid();
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid < 0) {
                std::perror("fork");
                std::exit(1);
            }
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (getppid() != parent) {
                    _exit(0);
                }
                close(fds[1]);
                char c;
                while (read(fds[0], &c, 1) < 0) {
                }
                volatile unsigned long spins = 0;
                for (;;) {
                    spins = spins + 1;
                }
            }
            children_.push_back(pid);
        }
        close(fds[0]);
        go_ = fds[1];
    }
    ~BusyLoops() { Stop(); }
    int Count() const { return int(children_.size()); }
    // Every child's read ends when the pipe's last writer closes.
    void Start() {
        if (go_ >= 0) {
            close(go_);
            go_ = -1;
        }
    }
    void Stop() {
        Start();  // a child still waiting ends too
        for (const pid_t pid : children_) {
            kill(pid, SIGKILL);
        }
        for (const pid_t pid : children_) {
            waitpid(pid, nullptr, 0);
        }
        children_.clear();
    }

private:
    std::vector<pid_t> children_;
    int go_ = -1;
};

void PrintOne(const Figures& f, int displayMs) {
    std::printf("words shown         %zu\n", f.shown);
    std::printf("display time        %d ms\n", displayMs);
    std::printf("planned total       %.3f ms\n", f.plannedTotal);
    std::printf("measured total      %.3f ms\n", f.measuredTotal);
    std::printf("drift               %+.4f %%\n", f.drift);
    std::printf("per-word error p50  %.3f ms\n", f.errorP50);
    std::printf("per-word error p99  %.3f ms\n", f.errorP99);
    std::printf("per-word error max  %.3f ms\n", f.errorMax);
    std::printf("behind the line p99 %.3f ms\n", f.lateP99);
    std::printf("behind the line max %.3f ms\n", f.lateMax);
}

void PrintSideBySide(const Figures& idle, const Figures& busy, const WakeUps& idleWake,
                     const WakeUps& busyWake, int loops, int displayMs) {
    std::printf("%zu words at %d ms, planned %.3f ms; busy: one loop on each of %d cores\n",
                busy.shown, displayMs, busy.plannedTotal, loops);
    std::printf("%-22s %12s %12s %12s\n", "", "idle", "busy", "goal (busy)");
    std::printf("%-22s %+11.4f%% %+11.4f%% %12s\n", "drift", idle.drift, busy.drift, "< 0.01 %");
    std::printf("%-22s %9.3f ms %9.3f ms\n", "per-word error p99", idle.errorP99, busy.errorP99);
    std::printf("%-22s %9.3f ms %9.3f ms\n", "per-word error p50", idle.errorP50, busy.errorP50);
    std::printf("%-22s %9.3f ms %9.3f ms\n", "per-word error max", idle.errorMax, busy.errorMax);
    std::printf("%-22s %9.3f ms %9.3f ms %12s\n", "behind the line p99", idle.lateP99, busy.lateP99,
                "< 1 ms");
    std::printf("%-22s %9.3f ms %9.3f ms\n", "behind the line max", idle.lateMax, busy.lateMax);
    std::printf("%-22s %9.3f ms %9.3f ms\n", "bare sleep late p50", idleWake.p50, busyWake.p50);
    std::printf("%-22s %9.3f ms %9.3f ms\n", "bare sleep late p99", idleWake.p99, busyWake.p99);
    // The goal is on lateness: how far a word comes behind its planned time. A word after a late
    // one comes early to make up for it, so the gap between two words errs twice as often.
    const bool met = std::fabs(busy.drift) < 0.01 && busy.lateP99 < 1.0;
    std::printf("goal under load      %s\n", met ? "met" : "not met");
}

}  // namespace

int main(int argc, char** argv) {
    bool busyMode = false;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--busy") == 0) {
            busyMode = true;
        } else {
            numbers.push_back(std::atoi(argv[i]));
        }
    }
    const int wordCount = !numbers.empty() ? std::max(2, numbers[0]) : 1200;
    const int displayMs = numbers.size() > 1 ? std::max(0, numbers[1]) : 10;
    // Forked first, while the process has one thread.
    std::unique_ptr<BusyLoops> loops;
    if (busyMode) {
        loops = std::make_unique<BusyLoops>(int(std::max(1u, std::thread::hardware_concurrency())));
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QTemporaryDir programDir;
    MainWindow window;
    window.resize(1000, 700);
    QtPlatformSet qt(&window, window);
    TimedSurface surface(window, [&qt] { return qt.pump.NowMicros(); });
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
    const QString text = MakeText(wordCount);

    Figures idle;
    if (!Measure(app, surface, text, idle)) {
        return 1;
    }
    if (!loops) {
        PrintOne(idle, displayMs);
        return 0;
    }
    const WakeUps idleWake = BareWakeUps(300, std::max(1, displayMs));
    loops->Start();
    // Let every loop reach its core before the run begins.
    QThread::msleep(200);
    Figures busy;
    const bool ok = Measure(app, surface, text, busy);
    const WakeUps busyWake = BareWakeUps(300, std::max(1, displayMs));
    const int count = loops->Count();
    loops->Stop();
    if (!ok) {
        return 1;
    }
    PrintSideBySide(idle, busy, idleWake, busyWake, count, displayMs);
    return 0;
}
