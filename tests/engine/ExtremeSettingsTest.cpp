// Settings slots with the most extreme values a settings file can hold: every presentation still
// runs, every wait stays between 0 and 2^31 - 1 ms, and no arithmetic overflows (the sanitizer
// build runs this too, and stops at the first undefined operation).

#include "TestSupport.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRows.h"
#include "settings/SettingsTable.h"

#include <QJsonObject>
#include <QLocale>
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

}  // namespace
