// SPDX-License-Identifier: GPL-3.0-or-later
// Search runs over a book on the headless platform, without drawing, and awk with sort counting
// the same book's words for comparison.
//
//   bench_search BOOK     BOOK: a plain text file (a 4 MB book is a good size)
//
// Last, searches that backtrack for long over generated 10 MB texts: the length of the engine's
// calls between two turns of the window's events.

#include "AppState.h"
#include "base/TextCodec.h"
#include "platform/headless/Headless.h"
#include "search/SearchRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The Find dialog's controls as a run reads them.
struct BenchDialog : SearchDialog {
    QString box;
    bool loadAll = false;
    int order = 1;
    QString SearchBoxText() const override { return box; }
    bool MatchCase() const override { return false; }
    bool WildcardsOff() const override { return false; }
    bool LoadAllMatches() const override { return loadAll; }
    int ResultOrder() const override { return order; }
    void SetPrompt(const QString&) override {}
    void SetSearchEnabled(bool) override {}
    void SetBusy(bool) override {}
    void MoveOutOfTheWay() override {}
    void SetHidden(bool) override {}
    void CloseDialog() override {}
};

struct Bench {
    explicit Bench(const QString& book)
        : headless([](const QString&) {}, windows), app(headless.platform), book(book) {
        app.settings.mode = 5;  // no presentation: the runs alone are measured
        app.uiText.StoreBuiltInTexts();
    }
    NoProgramWindows windows;
    HeadlessPlatform headless;
    AppState app;
    QString book;

    void Report(const char* name, double seconds, qsizetype words) {
        std::printf("%s: %.3f s (%lld words)\n", name, seconds, static_cast<long long>(words));
    }

    void Collect(const char* name, const QString& box, int order) {
        double best = 1e9;
        qsizetype words = 0;
        for (int run = 0; run < 3; ++run) {
            app.session.currentText = book;
            SearchState state;
            BenchDialog dialog;
            dialog.box = box;
            dialog.loadAll = true;
            dialog.order = order;
            QElapsedTimer timer;
            timer.start();
            SearchClick(app, state, dialog);
            best = std::min(best, timer.nsecsElapsed() / 1e9);
            words = app.session.currentText.count(QLatin1Char('\n')) + 1;
        }
        Report(name, best, words);
    }

    void FindNextWalk(const char* name, const QString& search) {
        double best = 1e9;
        qsizetype steps = 0;
        for (int run = 0; run < 3; ++run) {
            app.session.currentText = book + QLatin1Char(' ');
            SearchState state;
            state.searchText = search;
            BenchDialog dialog;
            QElapsedTimer timer;
            timer.start();
            steps = 0;
            while (FindNext(app, state, dialog, RunKind::FindNext)) {
                ++steps;
            }
            best = std::min(best, timer.nsecsElapsed() / 1e9);
        }
        Report(name, best, steps);
    }
};

// The engine's calls on searches that backtrack for long over 10 MB texts: how long one call
// runs before window events get their turn (the longest and the median), for at most 3 s each.
void RunawayCalls() {
    QString words;
    while (words.size() < 10 * 1024 * 1024) {
        words += QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaa! ");
    }
    const QString word = QString(10 * 1024 * 1024, QLatin1Char('a')) + QStringLiteral(" b ");
    const struct {
        const char* search;
        const QString* text;
    } cases[] = {
        {"/(a|aa)+$/", &words},
        {"*a*a*a*a*a*a*a*a*a*a*b", &words},
        {"(a*)=(a*)=(a*)=b", &word},
        {"/(a+)\\1+b/", &word},
    };
    for (const auto& c : cases) {
        Matcher matcher;
        // The working copy of the text is made before, by a search that ends at once.
        matcher.RegexFind(*c.text, QStringLiteral("^"), 1, Qt::CaseInsensitive);
        QElapsedTimer total;
        QElapsedTimer call;
        std::vector<double> calls;
        matcher.keepGoing = [&] {
            calls.push_back(call.nsecsElapsed() / 1e6);
            call.restart();
            return total.elapsed() < 3000;
        };
        total.start();
        call.start();
        matcher.LocateMatch(*c.text, QString::fromUtf8(c.search), 1, Qt::CaseInsensitive, false);
        calls.push_back(call.nsecsElapsed() / 1e6);
        std::vector<double> sorted = calls;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%-24s %zu calls in %.2f s, longest %.1f ms, median %.1f ms%s\n", c.search,
                    calls.size(), total.nsecsElapsed() / 1e9, sorted.back(),
                    sorted[sorted.size() / 2], matcher.tooComplex ? ", words given up" : "");
    }
}

void AwkAndSort(const QString& path) {
    double best = 1e9;
    qsizetype words = 0;
    for (int run = 0; run < 3; ++run) {
        QProcess awk;
        QProcess sort;
        awk.setStandardOutputProcess(&sort);
        QElapsedTimer timer;
        timer.start();
        awk.start(QStringLiteral("awk"),
                  {QStringLiteral("{ for (i = 1; i <= NF; i++) n[tolower($i)]++ } "
                                  "END { for (w in n) print n[w], w }"),
                   path});
        sort.start(QStringLiteral("sort"), {QStringLiteral("-rn")});
        if (!awk.waitForFinished(-1) || !sort.waitForFinished(-1)) {
            std::printf("awk + sort -rn: not run\n");
            return;
        }
        const QByteArray out = sort.readAllStandardOutput();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        words = out.count('\n');
    }
    std::printf("awk + sort -rn by frequency: %.3f s (%lld words)\n", best,
                static_cast<long long>(words));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_search BOOK\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    Bench bench(DecodeFileBytes(file.readAll()));
    std::printf("book: %s, %.1f MB\n", argv[1], double(file.size()) / 1e6);
    bench.Collect("all words by frequency", QStringLiteral("~"), 5);
    AwkAndSort(path);
    bench.Collect("th* alphabetical", QStringLiteral("th*"), 2);
    bench.Collect("#@# by length", QStringLiteral("#@#"), 4);
    bench.FindNextWalk("find next th* through the book", QStringLiteral("th*"));
    RunawayCalls();
    return 0;
}
