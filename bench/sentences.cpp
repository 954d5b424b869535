// SPDX-License-Identifier: GPL-3.0-or-later
// The sentence keys' searches from the last word of a book, and over one 10 MB "sentence" that
// never ends. Each figure is printed beside its goal of 1 ms.
//
//   bench_sentences [BOOK]   BOOK: a plain text file; without one a 4.4 MB text shaped like the
//                            King James Bible is made (numbered verses on lines of their own,
//                            a blank line after each chapter)

#include "engine/Sentences.h"
#include "base/TextCodec.h"

#include <QCoreApplication>
#include "MadeBook.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Median microseconds of `runs` calls of `f`.
template <typename F>
double MedianMicros(int runs, F f) {
    std::vector<double> us;
    qsizetype sink = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        sink += f();
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    std::sort(us.begin(), us.end());
    if (sink == -12345) {
        std::puts("");
    }
    return us[us.size() / 2];
}

void Report(const char* what, double us) {
    std::printf("%-52s %9.1f us   goal < 1000 us: %s\n", what, us, us < 1000 ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString book;
    if (argc > 1) {
        QFile f(QString::fromLocal8Bit(argv[1]));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
        book = DecodeFileBytes(f.readAll());
    } else {
        book = MadeBook(4400000);
    }
    const qsizetype last = WordAt(book, std::max<qsizetype>(0, book.size() - 20));
    std::printf("book: %lld characters, from its last word\n", static_cast<long long>(book.size()));
    Report("back to the sentence start",
           MedianMicros(101, [&] { return SentenceStart(book, last); }));
    Report("the sentence before",
           MedianMicros(101, [&] { return SentenceStart(book, SentenceStart(book, last) - 2); }));
    Report("on to the next sentence (none after the last)",
           MedianMicros(101, [&] { return NextSentenceStart(book, last); }));
    Report("back to the paragraph start",
           MedianMicros(101, [&] { return ParagraphStart(book, last); }));
    const QString endless = QStringLiteral("word ").repeated(2000000);
    std::printf("one 10 MB sentence without an end (the search goes back to its start):\n");
    const double back =
        MedianMicros(11, [&] { return SentenceStart(endless, endless.size() - 5); });
    std::printf("%-52s %9.1f us   (no goal: the whole sentence is its length)\n",
                "back to the sentence start from its last word", back);
    return 0;
}
