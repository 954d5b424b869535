// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up times of the programs beside empty Qt programs of the same kind, in interleaved runs:
//   the window program from start to its window mapped (needs an X display: run under xvfb-run -a)
//     beside an empty QWidget program;
//   lexiglide-cli script with an empty script beside an empty QCoreApplication, and a script that
//     opens one of the program's windows (the desktop toolkit started on first need) beside an
//     empty QApplication on the offscreen platform;
//   lexiglide-cli html on a 16 KB page beside the same empty QCoreApplication.
// Prints the medians and the ratios beside the goals.
// usage: bench_startup [--runs N] [--app PATH] [--cli PATH]

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#ifdef LEXIGLIDE_BENCH_XCB
#include <poll.h>
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

pid_t Start(const std::vector<std::string>& argv, const char* input) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(input != nullptr ? input : "/dev/null", O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// From fork to exit.
double TimeToExit(const std::vector<std::string>& argv, const char* input = nullptr) {
    const double start = NowMs();
    const pid_t pid = Start(argv, input);
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = NowMs() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not exit cleanly (%d)\n", argv[0].c_str(), status);
        std::exit(1);
    }
    return ms;
}

#ifdef LEXIGLIDE_BENCH_XCB
// From fork to the first top-level window mapped on the display, then the program is ended.
double TimeToMapped(xcb_connection_t* x, xcb_window_t root, const std::vector<std::string>& argv) {
    const double start = NowMs();
    const pid_t pid = Start(argv, nullptr);
    double ms = -1;
    const int fd = xcb_get_file_descriptor(x);
    while (ms < 0) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(x)) {
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY && ms < 0) {
                ms = NowMs() - start;
            }
            free(e);
        }
        if (ms >= 0) {
            break;
        }
        if (NowMs() - start > 20000) {
            std::fprintf(stderr, "%s showed no window\n", argv[0].c_str());
            std::exit(1);
        }
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 100);
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    (void)root;
    return ms;
}
#endif

void Row(const char* what, double program, const char* peerName, double peer, double goal,
         const char* goalText) {
    const double ratio = program / peer;
    std::printf("%-44s %7.1f ms   %-24s %6.1f ms   %5.2f x   goal %s: %s\n", what, program,
                peerName, peer, ratio, goalText, ratio <= goal ? "met" : "not met");
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 21;
    std::string app = LEXIGLIDE_APP;
    std::string cli = LEXIGLIDE_CLI;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--runs") {
            runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (a == "--app") {
            app = argv[i + 1];
        } else if (a == "--cli") {
            cli = argv[i + 1];
        } else {
            std::fputs("usage: bench_startup [--runs N] [--app PATH] [--cli PATH]\n", stderr);
            return 2;
        }
    }
    const std::string emptyCore = BENCH_EMPTY_CORE;
    const std::string emptyWidget = BENCH_EMPTY_WIDGET;
    const std::string emptyGui = BENCH_EMPTY_GUI;

    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string programDir = folder + "/program";
    QDir().mkpath(QString::fromStdString(programDir));
    // A home of its own, so that the window program finds no settings from elsewhere.
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    const std::string script = folder + "/empty.script";
    QFile(QString::fromStdString(script)).open(QIODevice::WriteOnly);
    const std::string windowScript = folder + "/window.script";
    {
        QFile f(QString::fromStdString(windowScript));
        f.open(QIODevice::WriteOnly);
        f.write("menu mnuOptions\n");
    }
    // A 16 KB page of ordinary markup.
    const std::string page = folder + "/page.html";
    {
        QByteArray html = "<html><head><title>A page</title></head><body>\n";
        int n = 0;
        while (html.size() < 16 * 1024 - 200) {
            const QByteArray number = QByteArray::number(++n);
            html += "<h2>Section " + number +
                    "</h2>\n<p>Reading at a steady pace, the text flows past &mdash; word by "
                    "word, line by line. See <a href=\"part" +
                    number + ".html\">the next part</a> for more.</p>\n";
        }
        html += "</body></html>\n";
        QFile f(QString::fromStdString(page));
        f.open(QIODevice::WriteOnly);
        f.write(html);
    }

    const std::vector<std::string> core{emptyCore};
    const std::vector<std::string> scriptRun{cli, "script", "--program-dir", programDir, script};
    const std::vector<std::string> windowRun{cli, "script", "--program-dir", programDir,
                                             windowScript};
    const std::vector<std::string> htmlRun{cli, "html", page};
    const std::vector<std::string> gui{emptyGui};
    std::vector<double> coreMs, scriptMs, htmlMs, guiMs, windowMs;
    for (int i = 0; i < runs + 1; ++i) {
        // The first round warms the file cache and is not counted.
        const double c = TimeToExit(core);
        const double s = TimeToExit(scriptRun);
        const double h = TimeToExit(htmlRun);
        const double g = TimeToExit(gui);
        const double w = TimeToExit(windowRun);
        if (i > 0) {
            windowMs.push_back(w);
            guiMs.push_back(g);
            coreMs.push_back(c);
            scriptMs.push_back(s);
            htmlMs.push_back(h);
        }
    }

    std::printf("start-up, medians of %d interleaved runs\n", runs);
#ifdef LEXIGLIDE_BENCH_XCB
    if (getenv("DISPLAY") != nullptr) {
        xcb_connection_t* x = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(x) == 0) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
            const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
            xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(x);
            const std::vector<std::string> window{app};
            const std::vector<std::string> widget{emptyWidget};
            std::vector<double> appMs, widgetMs;
            for (int i = 0; i < runs + 1; ++i) {
                const double w = TimeToMapped(x, root, widget);
                const double a = TimeToMapped(x, root, window);
                if (i > 0) {
                    widgetMs.push_back(w);
                    appMs.push_back(a);
                }
            }
            Row("window program, start to window mapped", Median(appMs), "empty QWidget",
                Median(widgetMs), 1.3, "<= 1.3 x");
        }
        xcb_disconnect(x);
    } else {
        std::puts("window program: no display (run under xvfb-run -a)");
    }
#else
    std::puts("window program: built without xcb");
#endif
    Row("lexiglide-cli script, empty script", Median(scriptMs), "empty QCoreApplication",
        Median(coreMs), 2.0, "<= 2 x");
    // What a script pays once it opens a window: the desktop toolkit on the offscreen platform.
    std::printf("%-44s %7.1f ms   %-24s %6.1f ms   %5.2f x\n", "  empty QApplication (offscreen)",
                Median(guiMs), "empty QCoreApplication", Median(coreMs),
                Median(guiMs) / Median(coreMs));
    std::printf("%-44s %7.1f ms   %-24s %6.1f ms   %5.2f x\n", "lexiglide-cli script, one window",
                Median(windowMs), "empty QApplication", Median(guiMs),
                Median(windowMs) / Median(guiMs));
    // The peer of the goal (a text-mode HTML converter at 9 ms) is not on this machine; the
    // empty QCoreApplication is the floor any Qt program starts from.
    Row("lexiglide-cli html, 16 KB page", Median(htmlMs), "empty QCoreApplication", Median(coreMs),
        9.0 / Median(coreMs), "<= 9 ms");
    return 0;
}
