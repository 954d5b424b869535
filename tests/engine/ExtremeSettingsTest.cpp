// SPDX-License-Identifier: GPL-3.0-or-later
// Settings slots with the most extreme values a settings file can hold: every presentation still
// runs, every wait stays between 0 and 2^31 - 1 ms, and no arithmetic overflows (the sanitizer
// build runs this too, and stops at the first undefined operation).

#include "TestSupport.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRows.h"
#include "settings/SettingsState.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int kMaxInt = std::numeric_limits<int>::max();
constexpr int kMinInt = std::numeric_limits<int>::min();

// Slot 1 of a settings file in `dir`, from these settings.
void WriteSlotOne(const QString& dir, const Settings& settings) {
    SettingsTable table;
    for (int row = 1; row <= kRecordItems; ++row) {
        table.At(1, row) = RowText(settings, row, QLocale::c());
        for (int slot = 2; slot <= kSlotCount; ++slot) {
            table.At(slot, row) = QString();
        }
    }
    WriteFile(dir + QStringLiteral("/Lexiglide.ini"), SettingsFileBytes(table, QString()));
}

struct Extreme {
    const char* name;
    double multiplier;
    int areaLow;
    int areaHigh;
};

TEST(ExtremeSettings, EveryPresentationRunsWithAnExtremeSlot) {
    const Extreme extremes[] = {
        {"huge multipliers, area past every edge", 1e308, kMinInt, kMaxInt},
        {"negative multipliers, area reversed", -1e308, kMaxInt, kMinInt},
        {"zero multipliers, area far outside", 0, kMaxInt - 1, kMaxInt},
    };
    const struct {
        int mode;
        const char* extra;
    } runs[] = {
        {1, ""},
        {1, "set teletypeByLetter 1\n"},
        {2, "set flashWords 1\n"},
        {3, "set flashWords 1\n"},
        {4, ""},
        {4, "set teletypeByWord 1\n"},
        {4, "set teletypeByLetter 1\n"},
    };
    for (const Extreme& e : extremes) {
        SCOPED_TRACE(testing::Message() << "case " << (&e - &*std::begin(extremes)));
        Settings settings;
        settings.displayTime = 2000;
        for (double& m : settings.pauseMultipliers.entry) {
            m = e.multiplier;
        }
        settings.useTextArea = true;
        settings.textAreaLeft = e.areaLow;
        settings.textAreaTop = e.areaLow;
        settings.textAreaRight = e.areaHigh;
        settings.textAreaBottom = e.areaHigh;
        settings.fontSize = 32767;
        settings.groupLength = 32767;
        settings.blankTime = -32768;
        settings.autoScrollTime = 32767;
        for (const auto& run : runs) {
            SCOPED_TRACE(std::string(e.name) + ", mode " + std::to_string(run.mode) + " " +
                         run.extra);
            QTemporaryDir dir;
            settings.mode = run.mode;
            WriteSlotOne(dir.path(), settings);
            CliOptions options;
            options.programDir = dir.path();
            const CliRun result =
                RunCli(QString::fromLatin1(run.extra) +
                           QStringLiteral("drop-text \"One, two. Three four five six seven.\"\n"
                                          "key Period ctrl\nkey Comma ctrl\nkey Period alt\n"
                                          "key Comma alt\nkey Add\nkey Subtract\nstate\n"),
                       options);
            ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
            // The slot was applied at start-up.
            EXPECT_EQ(result.LastState().value(QStringLiteral("fontSize")).toInt(), 32767);
            for (const QString& wait : result.Of(QStringLiteral("wait"))) {
                const qint64 ms = wait.toLongLong();
                EXPECT_GE(ms, 0);
                EXPECT_LE(ms, kMaxInt);
            }
        }
    }
}

// The keys that change speed, group length, font and text area, and move through the text.
const char kEveryKey[] =
    "key Space\nkey Add\nkey Add shift\nkey Subtract\nkey Subtract shift\nkey Up\nkey Down\n"
    "key Period\nkey Comma\nkey Period ctrl\nkey Comma ctrl\nkey Period alt\nkey Comma alt\n"
    "key PgDn\nkey PgUp\nkey End\nkey Home\nkey Right\nkey Left\nkey Space\n";

// An export file whose every number is at one end of what its row's type can hold, naming
// `textPath` as the text being read at the position `position` in mode `mode`.
QByteArray ExtremeExport(bool high, const QString& textPath, int position, int mode) {
    QStringList items;
    for (int row = 1; row <= kRecordItems; ++row) {
        const RowInfo info = SettingsRow(row);
        switch (info.kind) {
            case RowKind::Empty: items.append(QString()); break;
            case RowKind::Int16:
                items.append(row == 4 ? QString::number(mode)
                             : high   ? QStringLiteral("32767")
                                      : QStringLiteral("-32768"));
                break;
            case RowKind::Int32:
                items.append(QString::number(row == 18 ? position : high ? kMaxInt : kMinInt));
                break;
            case RowKind::Float:
                items.append(high ? QStringLiteral("3.4e38") : QStringLiteral("-3.4e38"));
                break;
            case RowKind::Text:
                items.append(Json(row == 17 ? textPath : QStringLiteral("Tahoma")));
                break;
            case RowKind::Bool: items.append(QStringLiteral("#TRUE#")); break;
            case RowKind::PauseEntry: items.append(QStringLiteral("1")); break;
        }
    }
    return items.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

// Every number the driver can set, at one end of an int (or far past a float's range).
QString ExtremeSets(const QJsonObject& state, bool high) {
    QString lines;
    for (auto it = state.begin(); it != state.end(); ++it) {
        if (!it.value().isDouble()) {
            continue;
        }
        const bool isFloat = (it.key().startsWith(QLatin1String("window")) &&
                              it.key() != QLatin1String("windowState")) ||
                             it.key() == QLatin1String("runStartTime");
        const QString value = isFloat ? (high ? QStringLiteral("1e308") : QStringLiteral("-1e308"))
                                      : QString::number(high ? kMaxInt : kMinInt);
        lines += QStringLiteral("set ") + it.key() + QLatin1Char(' ') + value + QLatin1Char('\n');
    }
    return lines;
}

// Numbers at the ends of their range entering by each door (a settings slot at start, an
// imported export file, the driver's `set`) reach every presentation only within the ranges the
// program's own controls give them: no overflow anywhere (the sanitizer build stops at the
// first), and the values themselves are brought into range.
TEST(ExtremeSettings, ExtremeValuesAreBroughtIntoRangeWhereTheyEnter) {
    const QJsonObject fields = RunCli(QStringLiteral("state\n")).LastState();
    ASSERT_FALSE(fields.isEmpty());
    const struct {
        int mode;
        const char* extra;
        bool window;
    } runs[] = {
        {1, "", false},
        {2, "", false},
        {3, "", false},
        {3, "set flashCardWrapped true\n", false},
        {4, "", false},
        {4, "set teletypeByLetter 1\n", false},
        {4, "set autoScroll 1\n", false},
        {5, "", false},
        {4, "", true},
    };
    for (const bool high : {false, true}) {
        Settings slot;
        for (int row = 1; row <= kRecordItems; ++row) {
            const RowInfo info = SettingsRow(row);
            if (info.kind == RowKind::Int16) {
                slot.*info.intField = high ? 32767 : -32768;
            } else if (info.kind == RowKind::Int32) {
                slot.*info.intField = high ? kMaxInt : kMinInt;
            } else if (info.kind == RowKind::Float) {
                slot.*info.floatField = high ? 3.4e38f : -3.4e38f;
            }
        }
        for (const auto& run : runs) {
            SCOPED_TRACE(::testing::Message() << (high ? "high" : "low") << ", mode " << run.mode
                                              << " " << run.extra << (run.window ? "window" : ""));
            QTemporaryDir dir;
            WriteSlotOne(dir.path(), slot);
            const QString text = dir.filePath(QStringLiteral("words.txt"));
            WriteFile(text, "One, two. Three four five six seven.\nEight nine ten.\n");
            const QString exported = dir.filePath(QStringLiteral("far.set"));
            WriteFile(exported, ExtremeExport(high, text, high ? kMaxInt : kMinInt, run.mode));
            // Typing is on only in its own mode (a slot's mode 5 turned it on).
            const QString mode = QStringLiteral("set mode %1\nset typingActive %2\n")
                                     .arg(run.mode)
                                     .arg(run.mode == 5 ? "true" : "false") +
                                 QString::fromLatin1(run.extra);
            const QString keys = QString::fromLatin1(kEveryKey);
            CliOptions options;
            options.programDir = dir.path();
            options.windowSurface = run.window;
            const CliRun result = RunCli(
                QStringLiteral("state\n") + mode +
                    QStringLiteral("drop-text \"One, two. Three four five six seven.\"\n") + keys +
                    QStringLiteral("key Esc\ndrop-files ") + Json(exported) +
                    QStringLiteral("\nstate\n") + keys + mode + keys + QStringLiteral("key Esc\n") +
                    ExtremeSets(fields, high) + QStringLiteral("state\n") + mode +
                    QStringLiteral("drop-text \"Eleven twelve, thirteen.\"\n") + keys,
                options);
            EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
            // The last text was presented with what the driver let in.
            if (run.mode != 5) {
                EXPECT_TRUE(
                    result.Of(QStringLiteral("show")).filter(QStringLiteral("Eleven")).size() > 0)
                    << result.All().toStdString();
            }
            const QStringList states = result.Of(QStringLiteral("state"));
            EXPECT_EQ(states.size(), 3);
            // What each door let in: the slot at start, the import, the driver.
            for (const QString& line : states) {
                const QJsonObject st = QJsonDocument::fromJson(line.toUtf8()).object();
                EXPECT_GE(st[QStringLiteral("displayTime")].toInt(), 0);
                EXPECT_LE(st[QStringLiteral("displayTime")].toInt(), 5000);
                EXPECT_GE(st[QStringLiteral("groupLength")].toInt(), 1);
                EXPECT_LE(st[QStringLiteral("groupLength")].toInt(), 50);
                EXPECT_GE(st[QStringLiteral("mode")].toInt(), 1);
                EXPECT_LE(st[QStringLiteral("mode")].toInt(), 5);
                EXPECT_GE(st[QStringLiteral("readingPosition")].toInt(), 0);
                EXPECT_GE(st[QStringLiteral("textAreaLeft")].toInt(), 0);
                EXPECT_GE(st[QStringLiteral("fontSize")].toInt(), 1);
            }
        }
    }
}

}  // namespace
