// SPDX-License-Identifier: GPL-3.0-or-later
// The context on pause on a full-HD main window with real fonts: the time from the pause to the
// frame that shows it (the sentence found, its lines chosen, the window painted), against the 16 ms
// of one frame at 60 Hz. On a 4.4 MB book shaped like the King James Bible (at its last word and
// in its middle) and on one 10 MB "sentence" that never ends (in its middle).
//
//   bench_pause_context        (QT_QPA_PLATFORM=offscreen unless set)

#include "engine/PauseContext.h"
#include "engine/Sentences.h"
#include "ui/CellFont.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include "MadeBook.h"

#include <QElapsedTimer>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Figures {
    double median;
    double worst;
};

// Median and worst milliseconds of `runs` pauses on the word at `word`: the context found and
// shown, and the window painted with it.
Figures PauseToFrame(MainWindow& form, const QString& text, qsizetype word, int runs,
                     bool withContext) {
    qsizetype end = word;
    while (end < text.size() && text[end].unicode() > 32) {
        ++end;
    }
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        form.HideContext();
        QElapsedTimer t;
        t.start();
        if (withContext) {
            const int bandBottom = form.Height() / 2 + 22;
            const PauseContext c = ContextAround(form, text, word, end, QStringLiteral("Tahoma"),
                                                 32, bandBottom, form.Height() - 4);
            if (c.lines.isEmpty()) {
                std::fprintf(stderr, "no context\n");
            }
            form.ShowContext(c);
        }
        const QPixmap frame = form.grab();  // paints the window as a frame on screen
        if (frame.isNull()) {
            std::fprintf(stderr, "no frame\n");
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void Report(const char* what, const Figures& f) {
    std::printf("%-46s median %6.2f ms  worst %6.2f ms   goal < 16 ms: %s\n", what, f.median,
                f.worst, f.worst < 16 ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    AddDefaultFace();
    MainWindow form;
    form.resize(1920, 1080);
    form.show();
    form.DrawCentered(QStringLiteral("word"), form.Area(), FontSpec{QStringLiteral("Tahoma"), 32},
                      DrawRole::Unit);
    std::printf("window %dx%d, display font 32 px, context font %d px\n", form.Width(),
                form.Height(), ContextFontHeight(32));

    const QString book = MadeBook(4400000);
    const qsizetype last = WordAt(book, std::max<qsizetype>(0, book.size() - 20));
    const qsizetype middle = WordAt(book, book.size() / 2);
    QString endless;
    for (int i = 0; endless.size() < 10'000'000; ++i) {
        endless += QStringLiteral("word%1 ").arg(i);
    }
    const qsizetype inside = WordAt(endless, endless.size() / 2);

    constexpr int kRuns = 51;
    Report("a frame without context (for comparison)",
           PauseToFrame(form, book, middle, kRuns, false));
    Report("4.4 MB book, its last word", PauseToFrame(form, book, last, kRuns, true));
    Report("4.4 MB book, its middle", PauseToFrame(form, book, middle, kRuns, true));
    Report("10 MB sentence without an end, its middle",
           PauseToFrame(form, endless, inside, kRuns, true));
    return 0;
}
