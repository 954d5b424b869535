// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A clipboard text read in `mode` from a start paused at its first unit, with the extras file
// saying whether the context is shown (absent: the default).
CliRun Read(int mode, const QString& text, const QString& during, const char* extras = nullptr,
            const QString& size = QStringLiteral("400x300")) {
    QTemporaryDir dir;
    if (extras != nullptr) {
        WriteFile(dir.filePath(QStringLiteral("Lexiglide-extras.ini")), extras);
    }
    CliOptions options;
    options.programDir = dir.path();
    options.size = size;
    return RunCli(QStringLiteral("set mode %1\nset displayTime 200\nset groupLength 9\n"
                                 "clipboard %2\nmenu mnuClipboard\n")
                          .arg(mode)
                          .arg(Json(text)) +
                      during,
                  options);
}

// A context line as "before[mark]after".
QString Marked(const QString& arg) {
    const QJsonArray parts = QJsonDocument::fromJson(arg.toUtf8()).array();
    return parts.at(0).toString() + QLatin1Char('[') + parts.at(1).toString() + QLatin1Char(']') +
           parts.at(2).toString();
}

// The units shown, the contexts (marked) and their ends, in order.
QStringList Seen(const CliRun& run) {
    QStringList out;
    for (const QString& line : run.lines) {
        const QString kind = line.section(QLatin1Char(' '), 1, 1);
        const QString arg = line.section(QLatin1Char(' '), 2);
        if (kind == QLatin1String("show")) {
            out.append(Unjson(arg));
        } else if (kind == QLatin1String("context")) {
            out.append(QStringLiteral("context ") + Marked(arg));
        } else if (kind == QLatin1String("context-end")) {
            out.append(kind);
        }
    }
    return out;
}

const char kOff[] = "[General]\npauseContext=false\n";

// Paused at the start, Space shows one more unit, a click reads on, Space pauses, Esc stops: the
// context is there exactly while the run rests on a unit, and goes as the run goes on.
TEST(PauseContext, EachUnitModeShowsTheSentenceAroundTheUnitWhilePaused) {
    const QString during = QStringLiteral(
        "at 1000 key Space\nat 2000 click left 5 5\nat 2500 key Space\nat 3000 key Esc\n");
    const struct {
        const char* name;
        int mode;
        QString text;
        QStringList seen;
    } cases[] = {
        {"One Word",
         1,
         QStringLiteral("Tom sat. The quick brown fox ran far. End."),
         {"Tom", "context [Tom] sat.", "context-end", "sat.", "context Tom [sat.]", "context-end",
          "The", "quick", "context The [quick] brown fox ran far.", "context-end"}},
        // A group of nine characters or more; its stop keeps the group's time, then it rests.
        {"Multiple Words",
         2,
         QStringLiteral("Go on. The quick brown fox ran far away. End."),
         {"Go on. The", "context [Go on. The] quick brown fox ran far away.", "context-end",
          "quick brown", "context The [quick brown] fox ran far away.", "context-end",
          "fox ran far", "context The quick brown [fox ran far] away.", "context-end"}},
        // A card is a line; its sentence goes on over the line breaks, which flow as blanks, and a
        // card across a sentence end shows both sentences.
        {"Flash Card",
         3,
         QStringLiteral("Cats sleep.\r\nDogs bark\r\nat night. Birds\r\nsing.\r\nEnd."),
         {"Cats sleep.", "context [Cats sleep.]", "context-end", "Dogs bark",
          "context [Dogs bark] at night.", "context-end", "at night. Birds",
          "context Dogs bark [at night. Birds] sing.", "context-end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = Read(c.mode, c.text, during);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(Seen(run), c.seen) << run.All().toStdString();

        // Off, the log is the one of a program without it: the same lines but the context's.
        const CliRun off = Read(c.mode, c.text, during, kOff);
        QStringList without = run.lines;
        without.removeIf([](const QString& line) {
            return line.section(QLatin1Char(' '), 1, 1).startsWith(QLatin1String("context"));
        });
        EXPECT_EQ(off.lines, without);
        EXPECT_TRUE(off.Of(QStringLiteral("context")).isEmpty());
    }
}

// The context never holds more than three lines at the window's width, however long the
// sentence: at the first word the first three, elsewhere the word's line and one on either side.
TEST(PauseContext, ALongSentenceShowsAtMostThreeLinesAroundTheWord) {
    // 10 MB of numbered words without a sentence end; a Shift+click in the middle jumps there,
    // paused.
    QString endless;
    for (int i = 0; endless.size() < 10'000'000; ++i) {
        endless += QStringLiteral("w%1 ").arg(i);
    }
    const struct {
        const char* name;
        QString during;
        int markLine;
    } cases[] = {
        {"at the first word", QString(), 0},
        {"in the middle", QStringLiteral("at 500 click left 200 5 shift\n"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = Read(1, endless, c.during);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QStringList contexts = run.Of(QStringLiteral("context"));
        ASSERT_FALSE(contexts.isEmpty()) << run.All().toStdString();
        const QJsonArray parts = QJsonDocument::fromJson(contexts.last().toUtf8()).array();
        const QString before = parts.at(0).toString();
        const QString whole = before + parts.at(1).toString() + parts.at(2).toString();
        const QStringList lines = whole.split(QLatin1Char('\n'));
        EXPECT_EQ(lines.size(), 3) << whole.toStdString();
        for (const QString& line : lines) {
            // 400 pixels less the margins, at 8 pixels a character of the 16-pixel face.
            EXPECT_LE(line.size(), 360 / 8) << line.toStdString();
        }
        EXPECT_EQ(parts.at(1).toString(), Shown(run).last());
        EXPECT_EQ(before.count(QLatin1Char('\n')), c.markLine) << whole.toStdString();
    }
}

TEST(PauseContext, EdgesShowWhatFitsOrNothing) {
    const struct {
        const char* name;
        QString text;
        QString during;
        QString size;
        QStringList contexts;
    } cases[] = {
        // Only punctuation: each run of it is a word, and a sentence of its own.
        {"only punctuation",
         QStringLiteral("... !!! ?? , ;"),
         QStringLiteral("at 500 key Space\n"),
         QStringLiteral("400x300"),
         {"[...]", "[!!!]"}},
        // One word far longer than the window: cut to what three lines could hold at the
        // narrowest, still marked, and an ellipsis on the next line says it goes on.
        {"one long word",
         QStringLiteral("x").repeated(5000),
         QString(),
         QStringLiteral("400x300"),
         {"[" + QStringLiteral("x").repeated(556) + "]\n\u2026"}},
        // No room below the word for a line.
        {"a window too low", QStringLiteral("Tom sat."), QString(), QStringLiteral("400x50"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = Read(1, c.text, c.during, nullptr, c.size);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        QStringList contexts;
        for (const QString& arg : run.Of(QStringLiteral("context"))) {
            contexts.append(Marked(arg));
        }
        EXPECT_EQ(contexts, c.contexts) << run.All().toStdString();
    }
}

}  // namespace
