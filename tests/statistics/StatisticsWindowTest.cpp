// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessApp.h"
#include "TestSupport.h"

#include "AppState.h"
#include "statistics/ReadingLog.h"
#include "ui/StatisticsWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tests the statistics window at three levels: the figures it shows after a scripted reading, its
// save and forget buttons with scripted answers, and the colours of its charts as drawn pixels.
// The scripted tests set the program folder to a temporary one, run a script, read the window's
// controls from the JSON in the output, and check them against the log file opened directly. The
// drawing test fills a log first and builds the window in this process, because it needs the
// painted image.
CliOptions InFolder(const QString& folder) {
    CliOptions o;
    o.programDir = folder;
    return o;
}

// The controls of the last `window` line of the window.
QJsonObject Controls(const CliRun& run) {
    // Returns an empty object when the script never inspected the window, so a caller should check
    // for that before reading controls.
    const QStringList windows = run.Of(QStringLiteral("window"));
    if (windows.isEmpty()) {
        return {};
    }
    const QString last = windows.back();
    // The line has other text before the JSON, so parsing starts at the first brace.
    const QJsonObject o = QJsonDocument::fromJson(last.mid(last.indexOf(u'{')).toUtf8()).object();
    return o.value(QStringLiteral("controls")).toObject();
}

// A control or text that is absent gives an empty string, since Qt turns a missing JSON value into
// an empty object and then into an empty string. A misspelt name therefore shows up as a failed
// comparison, not as a crash.
QString TextOf(const QJsonObject& controls, const char* name) {
    return controls.value(QLatin1String(name)).toObject().value(QStringLiteral("text")).toString();
}

// The duration must be above zero because the pace is divided by it. 100 words in 30000 ms give
// 200 words per minute.
FinishedRun MadeRun(const QString& document, int words, qint64 at, qint64 ms) {
    FinishedRun r;
    r.document = document;
    r.title = QFileInfo(document).fileName();
    r.mode = 1;
    r.startedAt = at;
    r.endedAt = at + ms;
    r.durationMs = ms;
    r.words = words;
    r.wordsPerMinute = int(words * 60000 / ms);
    r.displayTime = 200;
    return r;
}

}  // namespace

TEST(StatisticsWindow, ShowsTheFiguresOfAScriptedSessionAndOpensADocumentAgain) {
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("book.txt"));
    WriteFile(book, "one two three four five six seven eight nine ten\r\n");
    // Two runs of 100 ms words: 4 words, then after a pause on to the end.
    const CliRun run = RunCli(
        QStringLiteral("set mode 1\nset displayTime 100\ndrop-files ") + Json(book) +
            QStringLiteral("\nclick left 5 5\nat 450 click left 5 5\nat 1000 click left 5 5\n"
                           "at 3000 menu mnuStatistics\nat 3000 inspect frmStatistics\n"
                           "at 3000 control frmStatistics lstRecent 0\n"),
        InFolder(dir.path()));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonObject c = Controls(run);
    ASSERT_FALSE(c.isEmpty()) << run.All().toStdString();
    ReadingLog log(dir.filePath(QStringLiteral("Lexiglide-reading.sqlite")));
    const QVector<FinishedRun> runs = log.AllRuns();
    ASSERT_EQ(runs.size(), 2);
    const int words = runs[0].words + runs[1].words;
    EXPECT_EQ(words, 9);  // "one" was shown paused before the first run
    const qint64 ms = runs[0].durationMs + runs[1].durationMs;
    // The expected text is built from the stored runs because the exact duration depends on the
    // session. The reading takes far less than a minute, hence 0 min; 9 words in 900 ms, for
    // example, would be 600 wpm.
    const QString figures =
        QStringLiteral("0 min, %1 words, 1 documents, %2 wpm").arg(words).arg(words * 60000 / ms);
    // Both runs have just been made, so today, the week, the month and all time must agree. Only
    // the end is compared, which leaves each label free to have its own beginning.
    for (const char* label : {"lblToday", "lblWeek", "lblMonth", "lblAllTime"}) {
        EXPECT_TRUE(TextOf(c, label).endsWith(figures))
            << label << " " << TextOf(c, label).toStdString();
    }
    const QJsonArray rows =
        c.value(QStringLiteral("lstRecent")).toObject().value(QStringLiteral("value")).toArray();
    // Two runs of one book make a single row, with their words added together.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toArray()[0].toString(), QStringLiteral("book.txt"));
    EXPECT_EQ(rows[0].toArray()[2].toString(), QString::number(words));
    const QJsonArray pace =
        c.value(QStringLiteral("picPace")).toObject().value(QStringLiteral("value")).toArray();
    EXPECT_EQ(pace[0].toString(), QStringLiteral("runs 2"));
    const QJsonArray minutes =
        c.value(QStringLiteral("picMinutes")).toObject().value(QStringLiteral("value")).toArray();
    ASSERT_EQ(minutes.size(), StatisticsWindow::kMinuteDays);
    // The last bar is today. It is given in minutes with one decimal, so a session of about a
    // second shows as 0.0.
    EXPECT_EQ(minutes.last().toString(), QString::number(ms / 60000.0, 'f', 1));
    // The double click opened the book again where it was left.
    const QStringList captions = run.Of(QStringLiteral("caption"));
    EXPECT_TRUE(captions.back().contains(QStringLiteral("resumed at")))
        << captions.join(u'\n').toStdString();
}

TEST(StatisticsWindow, SaveAsCsvWritesTheLogAndForgetEmptiesItAfterAYes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lexiglide-reading.sqlite"));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    {
        // The log is closed at the end of this block, before the program opens the same file.
        ReadingLog log(path);
        ASSERT_TRUE(log.Record(MadeRun(QStringLiteral("/a/first.txt"), 300, now - 86400000, 60000))
                        .isEmpty());
        ASSERT_TRUE(
            log.Record(MadeRun(QStringLiteral("/a/second.txt"), 100, now, 30000)).isEmpty());
    }
    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    // Each answer has to come before the press that asks for it: the path for the save dialog,
    // then no and yes for the two questions about forgetting. An inspection after each of these
    // shows the window's state at that point.
    const CliRun run =
        RunCli(QStringLiteral("menu mnuStatistics\nanswer ") + Json(csv) +
                   QStringLiteral("\npress frmStatistics btnSaveCsv\n"
                                  "answer no\npress frmStatistics btnForget\n"
                                  "inspect frmStatistics\n"
                                  "answer yes\npress frmStatistics btnForget\n"
                                  "inspect frmStatistics\npress frmStatistics btnOK\n"),
               InFolder(dir.path()));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const Result<QVector<FinishedRun>> saved = RunsFromCsv(ReadAll(csv));
    ASSERT_TRUE(saved.Ok()) << saved.Reason().toStdString();
    ASSERT_EQ(saved->size(), 2);
    EXPECT_EQ((*saved)[0].document, QStringLiteral("/a/first.txt"));
    EXPECT_EQ((*saved)[1].words, 100);
    // The start time comes back to the exact millisecond, so the CSV does not round it to seconds.
    EXPECT_EQ((*saved)[1].startedAt, now);
    const QStringList windows = run.Of(QStringLiteral("window"));
    ASSERT_EQ(windows.size(), 2);
    // After the no, everything is still there: 60000 + 30000 ms is 1.5 minutes, shown as 2, with
    // 300 + 100 words.
    EXPECT_TRUE(windows[0].contains(QStringLiteral("All time: 2 min, 400 words, 2 documents")));
    EXPECT_TRUE(windows[1].contains(QStringLiteral("All time: 0 min, 0 words, 0 documents")));
    // The window showing zeros is not enough, so the file itself is read again.
    EXPECT_EQ(ReadingLog(path).AllRuns().size(), 0);
}

// The window as it is drawn, in a light and a dark palette, for looking at.
TEST(StatisticsWindow, ChartsAreDrawnInTheWindowsColours) {
    QTemporaryDir dir;
    HeadlessApp h;
    // Set before the log is opened and before a window is built, so that both use the temporary
    // folder.
    h.platform.programDir = dir.path();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    {
        ReadingLog log(h.app->UserFile(QStringLiteral("Lexiglide-reading.sqlite")));
        for (int i = 0; i < 200; ++i) {
            // Spreads 200 runs evenly over 90 days, 10.8 hours apart, with the oldest about 89.5
            // days back. Multiplying in 64 bits before dividing keeps the step exact.
            const qint64 at = now - qint64(i) * 86400000 * 90 / 200;
            // The remainders vary the data in a repeatable way: seven books, 200 to 349 words, one
            // to five minutes. Run 3, for instance, has 311 words in 150000 ms.
            ASSERT_TRUE(log.Record(MadeRun(QStringLiteral("/books/b%1.txt").arg(i % 7),
                                           200 + (i * 37) % 150, at, 60000 + (i % 9) * 30000))
                            .isEmpty());
        }
    }
    for (const bool dark : {false, true}) {
        StatisticsWindow window(*h.app);
        QPalette p = window.palette();
        if (dark) {
            p.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
            p.setColor(QPalette::WindowText, Qt::white);
            p.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
            p.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
            p.setColor(QPalette::Highlight, QColor(0x4a, 0x90, 0xe2));
        }
        // The palette is set before the window is first shown, and the events are then processed
        // so that layout and painting are done before the grab.
        window.setPalette(p);
        window.resize(900, 640);
        window.show();
        QApplication::processEvents();
        const QImage shot = window.grab().toImage();
        const QString file =
            dir.filePath(dark ? QStringLiteral("dark.png") : QStringLiteral("light.png"));
        ASSERT_TRUE(shot.save(file));
        // The temporary folder is deleted with the test, so pictures to be looked at need a copy
        // in the folder this variable names.
        if (qEnvironmentVariableIsSet("LEXIGLIDE_KEEP_SHOTS")) {
            shot.save(qEnvironmentVariable("LEXIGLIDE_KEEP_SHOTS") +
                      (dark ? QStringLiteral("/dark.png") : QStringLiteral("/light.png")));
        }
        // The chart area holds marks in the text colour and in the highlight colour.
        auto* chart = window.findChild<QWidget*>(QStringLiteral("picMinutes"));
        ASSERT_NE(chart, nullptr);
        const QImage part = chart->grab().toImage();
        int accent = 0;
        int ink = 0;
        for (int y = 0; y < part.height(); ++y) {
            for (int x = 0; x < part.width(); ++x) {
                const QColor c = part.pixelColor(x, y);
                // Only exact matches count. Pixels blended at smoothed edges are left out, so the
                // limits below ask for solid areas in the palette's own colours, which a chart
                // with fixed colours would not reach in both passes.
                accent += c == p.color(QPalette::Highlight) ? 1 : 0;
                ink += c == p.color(QPalette::Text) ? 1 : 0;
            }
        }
        EXPECT_GT(accent, 200) << (dark ? "dark" : "light");
        EXPECT_GT(ink, 50) << (dark ? "dark" : "light");
        window.close();
    }
}
