// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "settings/Settings.h"
#include "settings/SettingsRows.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using Rows = QMap<int, QString>;

// A record as the program writes one from the default settings, with some rows replaced.
QStringList Record(const Rows& rows = {}) {
    QStringList items;
    for (int r = 1; r <= kSettingsRowCount; ++r) {
        // Rows for which the defaults have no text, such as 15 and 90, stay empty unless replaced.
        // Row numbers in the map count from 1.
        items.append(rows.value(r, RowText(Settings{}, r, QLocale::c())));
    }
    return items;
}

// A slot never saved is still a full record of empty items, so the slots after it keep their
// positions.
QStringList NeverSaved() {
    return QStringList(kSettingsRowCount, QString());
}

QByteArray Line(const QStringList& items) {
    QStringList quoted;
    for (const QString& item : items) {
        // Items are wrapped as they are, without any escaping, so a test must not pass one that
        // contains a double quote.
        quoted.append(QLatin1Char('"') + item + QLatin1Char('"'));
    }
    return quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

// The tail follows the last record unchanged; after five records it can serve as the caption line.
QByteArray Ini(const QList<QStringList>& records, const QByteArray& tail = {}) {
    QByteArray out;
    for (const QStringList& r : records) {
        out += Line(r);
    }
    return out + tail;
}

// The items of one line of a settings file written by the program.
QStringList ItemsOfLine(const QByteArray& file, int line) {
    // Lines count from 1, so slot n is line n. A line beyond the end gives an empty text, and the
    // callers' size checks or value() calls then report it.
    QByteArray text = file.split('\n').value(line - 1);
    text.chop(1);  // CR
    // Takes off the first opening and the last closing quote, so that only the `","` between items
    // is left to split at. In this way `"a","b, c"` gives a and `b, c`, with the comma in the name
    // intact.
    text = text.mid(1, text.size() - 2);
    return QString::fromUtf8(text).split(QStringLiteral("\",\""));
}

// The pop-up menu's captions by code name, from each `inspect menu` of a run.
QList<QMap<QString, QString>> Menus(const CliRun& run) {
    QList<QMap<QString, QString>> menus;
    for (const QString& line : run.Of(QStringLiteral("window"))) {
        if (!line.startsWith(QLatin1String("mnuRightClick "))) {
            continue;
        }
        // 14 is the length of "mnuRightClick " with its blank; the JSON starts right behind it.
        const QJsonObject o = QJsonDocument::fromJson(line.mid(14).toUtf8()).object();
        const QJsonObject controls = o.value(QStringLiteral("controls")).toObject();
        QMap<QString, QString> captions;
        for (auto it = controls.begin(); it != controls.end(); ++it) {
            captions.insert(it.key(),
                            it.value().toObject().value(QStringLiteral("text")).toString());
        }
        // One map for each inspection, in script order, so a test can compare the menu before and
        // after a command.
        menus.append(captions);
    }
    return menus;
}

QJsonObject WindowControls(const CliRun& run, const QString& name, QString* caption = nullptr) {
    for (const QString& line : run.Of(QStringLiteral("window"))) {
        // The blank after the name keeps a window whose name merely begins the same from matching.
        // The first inspection of that window wins.
        if (line.startsWith(name + QLatin1Char(' '))) {
            const QJsonObject o =
                QJsonDocument::fromJson(line.mid(name.size() + 1).toUtf8()).object();
            // Written only when the window is found; otherwise the caller's text stays as it was.
            if (caption != nullptr) {
                *caption = o.value(QStringLiteral("caption")).toString();
            }
            return o.value(QStringLiteral("controls")).toObject();
        }
    }
    return {};
}

QString ControlText(const QJsonObject& controls, const QString& name) {
    // A control that is missing gives an empty text, not an error.
    return controls.value(name).toObject().value(QStringLiteral("text")).toString();
}

// Each test gets a new fixture and with it an empty folder of its own. Between two runs in one
// test only the files in that folder carry anything over.
class Slots : public testing::Test {
protected:
    QTemporaryDir dir;
    QString IniPath() const { return dir.filePath(QStringLiteral("Lexiglide.ini")); }
    void Write(const QByteArray& bytes) { WriteFile(IniPath(), bytes); }
    CliRun Run(const QString& script) {
        CliOptions options;
        options.programDir = dir.path();
        CliRun run = RunCli(script, options);
        // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT; the
        // test goes on with what the run printed.
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        return run;
    }
};

TEST_F(Slots, SavingTheDefaultsWritesFiveRecordsAndNamesTheItems) {
    // The answer is given ahead of the menu command, since the dialog opens while that command
    // runs.
    const CliRun run =
        Run(QStringLiteral("answer \"Everyday\"\nmenu mnuSaveDefault\ninspect menu\n"));
    EXPECT_TRUE(run.Of(QStringLiteral("dialog")).contains(QStringLiteral("\"Form3\"")))
        << run.All().toStdString();
    const QByteArray file = ReadAll(IniPath());
    EXPECT_TRUE(file.startsWith("\"12615680\",\"12632256\",\"200\",\"4\","))
        << file.left(80).data();
    // Equal counts of CR LF and of LF show that no line ends in a bare line feed, and five of them
    // that there is no caption line.
    EXPECT_EQ(file.count("\r\n"), 5);
    EXPECT_EQ(file.count('\n'), 5);
    const QStringList first = ItemsOfLine(file, 1);
    ASSERT_EQ(first.size(), kSettingsRowCount);
    // The name is row 16, so it is at index 15.
    EXPECT_EQ(first[15], QStringLiteral("Everyday"));
    EXPECT_EQ(first[8], QStringLiteral("2"));  // the window is maximised
    for (int row : {15, 17, 18, 21, 22, 76, 90}) {
        EXPECT_EQ(first[row - 1], QString()) << "row " << row;
    }
    for (int line = 2; line <= 5; ++line) {
        // Splitting at the line feed leaves the CR in place, so only the last byte of the expected
        // line is taken off.
        EXPECT_EQ(file.split('\n')[line - 1], Line(NeverSaved()).chopped(1)) << "line " << line;
    }
    const auto menus = Menus(run);
    ASSERT_EQ(menus.size(), 1);
    // After a save the item shows the bare name. After a load it has a prefix and a blank in
    // front, as the loading tests below expect.
    EXPECT_EQ(menus[0].value(QStringLiteral("mnuLoadDefault")), QStringLiteral("Everyday"));
    EXPECT_EQ(menus[0].value(QStringLiteral("mnuSaveDefault")), QStringLiteral("Everyday..."));
    EXPECT_EQ(menus[0].value(QStringLiteral("mnuLoadTwo")), QStringLiteral("Load Two"));
}

TEST_F(Slots, SavingKeepsTheCaptionLineAndTheRowsItDoesNotWrite) {
    // Besides the name, these are rows a save does not fill itself. Each gets a text of its own,
    // so that a lost or swapped one is noticed.
    const QStringList slot1 = Record({{15, "k15"},
                                      {16, "Old"},
                                      {17, "/books/a.txt"},
                                      {18, "77"},
                                      {21, "/books/a.zip"},
                                      {22, "k22"},
                                      {76, "k76"},
                                      {90, "k90"}});
    // Slot 3 differs from the defaults as well, to show that saving slot 1 copies its neighbours
    // and does not write them anew from the current settings.
    const QStringList slot3 = Record({{4, "1"}, {16, "Third"}, {80, "x"}});
    const QByteArray before =
        Ini({slot1, NeverSaved(), slot3, NeverSaved(), NeverSaved()}, "\"My Reader\"\r\n");
    Write(before);
    // Slot 1 has already been applied at start-up, so mode 2 is a real change that must arrive in
    // row 4.
    const CliRun run =
        Run(QStringLiteral("set mode 2\nanswer \"New\"\nmenu mnuSaveDefault\nstate\n"));
    EXPECT_EQ(run.LastState().value(QStringLiteral("titleBase")).toString(),
              QStringLiteral("My Reader"));

    const QByteArray after = ReadAll(IniPath());
    const QList<QByteArray> was = before.split('\n');
    const QList<QByteArray> now = after.split('\n');
    // Five records, the caption line and the empty rest after the last line end.
    ASSERT_EQ(now.size(), 7);
    for (int line = 2; line <= 6; ++line) {
        EXPECT_EQ(now[line - 1], was[line - 1]) << "line " << line;
    }
    const QStringList saved = ItemsOfLine(after, 1);
    ASSERT_EQ(saved.size(), kSettingsRowCount);
    EXPECT_EQ(saved[3], QStringLiteral("2"));
    EXPECT_EQ(saved[15], QStringLiteral("New"));
    // Read from the old record, these rows pass through the save with their old texts.
    for (int row : {15, 17, 18, 21, 22, 76, 90}) {
        EXPECT_EQ(saved[row - 1], slot1[row - 1]) << "row " << row;
    }
}

TEST_F(Slots, ANameWithACommaComesBackWhole) {
    Run(QStringLiteral("answer \"Fast, then slow\"\nmenu mnuSaveTwo\n"));
    // A second run has nothing but the file to go by, so the comma must have been kept inside the
    // quotes.
    const CliRun run =
        Run(QStringLiteral("menu mnuLoadTwo\ninspect menu\nmenu mnuSaveTwo\n"
                           "inspect Form3\npress Form3 btnCancel\n"));
    const auto menus = Menus(run);
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0].value(QStringLiteral("mnuLoadTwo")), QStringLiteral(" Fast, then slow"));
    EXPECT_EQ(menus[0].value(QStringLiteral("mnuSaveTwo")), QStringLiteral(" Fast, then slow..."));
    const QJsonObject form = WindowControls(run, QStringLiteral("Form3"));
    EXPECT_EQ(ControlText(form, QStringLiteral("Label1")), QStringLiteral(" Fast, then slow..."));
    // The edit field gets the name alone, without the blank and the dots that belong to the menu
    // caption.
    EXPECT_EQ(ControlText(form, QStringLiteral("Text1")), QStringLiteral("Fast, then slow"));
}

TEST_F(Slots, CancelLeavesTheFileByteForByte) {
    // Hand-written, in forms the program would not write itself.
    QByteArray before;
    for (int slot = 1; slot <= 5; ++slot) {
        QStringList items;
        for (int r = 1; r <= kSettingsRowCount; ++r) {
            // Only the name is quoted. The other items are bare with a blank in front, the lines
            // end in a lone line feed, and the caption has no line end at all. A rewrite by the
            // program would change each of these.
            items.append(r == 16 ? QStringLiteral("\"Name %1\"").arg(slot)
                                 : QStringLiteral(" %1").arg(r));
        }
        before += items.join(QLatin1Char(',')).toUtf8() + "\n";
    }
    before += "Caption";
    Write(before);
    const CliRun run = Run(QStringLiteral("answer cancel\nmenu mnuSaveThree\ninspect menu\n"));
    EXPECT_EQ(ReadAll(IniPath()), before);
    const auto menus = Menus(run);
    ASSERT_EQ(menus.size(), 1);
    // The name comes from the file. After a cancelled save it is shown bare, just as after one
    // that went through.
    EXPECT_EQ(menus[0].value(QStringLiteral("mnuLoadThree")), QStringLiteral("Name 3"));
    EXPECT_EQ(menus[0].value(QStringLiteral("mnuSaveThree")), QStringLiteral("Name 3..."));
}

TEST_F(Slots, CancelWithNoNameKnownKeepsTheItems) {
    const CliRun run = Run(QStringLiteral("answer cancel\nmenu mnuSaveFour\ninspect menu\n"));
    // Cancelling must not even create an empty settings file.
    EXPECT_FALSE(QFile::exists(IniPath()));
    const auto menus = Menus(run);
    ASSERT_EQ(menus.size(), 1);
    // Neither the dialog nor a file supplies a name, so the captions the menu started with remain.
    EXPECT_EQ(menus[0].value(QStringLiteral("mnuLoadFour")), QStringLiteral("Load Four"));
    EXPECT_EQ(menus[0].value(QStringLiteral("mnuSaveFour")), QStringLiteral("Four..."));
}

TEST_F(Slots, LoadingANeverSavedSlotChangesNothing) {
    Write(Ini({Record({{4, "1"}, {16, "One"}, {3, "350"}}), NeverSaved(), NeverSaved(),
               NeverSaved(), NeverSaved()}));
    // Slot 1 is applied at start-up with a display time of 350 and mode 1. The script then sets
    // 480 and 3, so values taken from the file or from the defaults would stand out after loading
    // the empty slot.
    const CliRun run =
        Run(QStringLiteral("set displayTime 480\nset mode 3\nstate\ninspect menu\n"
                           "menu mnuLoadFour\nstate\ninspect menu\n"));
    const QStringList states = run.Of(QStringLiteral("state"));
    ASSERT_EQ(states.size(), 2);
    // The whole state is compared as text, so a change to any value it prints is caught.
    EXPECT_EQ(states[0], states[1]);
    EXPECT_EQ(run.LastState().value(QStringLiteral("displayTime")).toInt(), 480);
    const auto menus = Menus(run);
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0], menus[1]);
    // Slot 1 was applied at start-up, which names all items from the file. With no prefix and no
    // name, only the blank between them is left.
    EXPECT_EQ(menus[1].value(QStringLiteral("mnuLoadFour")), QStringLiteral(" "));
    EXPECT_EQ(menus[1].value(QStringLiteral("mnuLoadDefault")), QStringLiteral(" One"));
}

TEST_F(Slots, WindowPlacementOnlyForANormalWindow) {
    struct Case {
        const char* state;
        double top, left, height, width;
    };
    // The file holds the same four numbers each time. Only state 0 takes them; states 1 and 2 keep
    // 540, 2475, 3195 and 8355, while the window state itself is applied in all three cases.
    const Case cases[] = {
        {"2", 540, 2475, 3195, 8355}, {"1", 540, 2475, 3195, 8355}, {"0", 100, 200.5, 3000, 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Slot 1 is empty, so nothing is applied at start-up and the result is due to slot 2
        // alone.
        Write(Ini({NeverSaved(),
                   Record({{9, c.state}, {10, "100"}, {11, "200.5"}, {12, "3000"}, {13, "4000"}}),
                   NeverSaved(), NeverSaved(), NeverSaved()}));
        const QJsonObject s = Run(QStringLiteral("menu mnuLoadTwo\nstate\n")).LastState();
        EXPECT_EQ(s.value(QStringLiteral("windowState")).toInt(),
                  QString::fromLatin1(c.state).toInt());
        EXPECT_DOUBLE_EQ(s.value(QStringLiteral("windowTop")).toDouble(), c.top);
        EXPECT_DOUBLE_EQ(s.value(QStringLiteral("windowLeft")).toDouble(), c.left);
        EXPECT_DOUBLE_EQ(s.value(QStringLiteral("windowHeight")).toDouble(), c.height);
        EXPECT_DOUBLE_EQ(s.value(QStringLiteral("windowWidth")).toDouble(), c.width);
    }
}

// The limit of 2000 works on loading only: 4000 can be set, is saved as "4000", and comes back as
// 2000. The text in the file is not changed by the load.
TEST_F(Slots, ALongDisplayTimeComesBackCapped) {
    const CliRun run =
        Run(QStringLiteral("set displayTime 4000\nanswer \"Slow\"\nmenu mnuSaveTwo\n"
                           "state\nmenu mnuLoadTwo\nstate\n"));
    const QStringList states = run.Of(QStringLiteral("state"));
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(states[0].toUtf8())["displayTime"].toInt(), 4000);
    EXPECT_EQ(run.LastState().value(QStringLiteral("displayTime")).toInt(), 2000);
    EXPECT_EQ(ItemsOfLine(ReadAll(IniPath()), 2).value(2), QStringLiteral("4000"));
}

TEST_F(Slots, LoadingAppliesTheRecord) {
    // Rows 23, 29 and 56 are empty on purpose, to show what a load does with a row that has no
    // text. The other rows hold values that differ from the defaults.
    const QStringList slot2 = Record({{1, "255"},
                                      {4, "1"},
                                      {5, "40"},
                                      {6, "Arial"},
                                      {8, "7"},
                                      {14, "1"},
                                      {16, "Reading"},
                                      {19, "True"},
                                      {23, ""},
                                      {29, ""},
                                      {30, "1"},
                                      {35, "2.5"},
                                      {53, "4"},
                                      {56, ""},
                                      {66, "True"},
                                      {71, "300"},
                                      {75, "1"}});
    Write(Ini({Record({{16, "First"}}), slot2, NeverSaved(), NeverSaved(), NeverSaved()}));
    // The voice and the scroll time are set before the load, so that keeping them can be told from
    // falling back to a default.
    const CliRun run = Run(QStringLiteral(
        "set voiceIndex 2\nset autoScrollTime 5000\nmenu mnuLoadTwo\nstate\ninspect menu\n"));
    const QJsonObject s = run.LastState();
    EXPECT_EQ(s.value(QStringLiteral("backColor")).toInt(), 255);
    EXPECT_EQ(s.value(QStringLiteral("mode")).toInt(), 1);
    EXPECT_EQ(s.value(QStringLiteral("fontSize")).toInt(), 40);
    EXPECT_EQ(s.value(QStringLiteral("fontName")).toString(), QStringLiteral("Arial"));
    EXPECT_EQ(s.value(QStringLiteral("groupLength")).toInt(), 7);
    EXPECT_EQ(s.value(QStringLiteral("cycleContinuously")).toInt(), 1);
    EXPECT_TRUE(s.value(QStringLiteral("flashCardWrapped")).toBool());
    // Row 23 is empty and the step is 3, whereas the empty rows 29 and 56 keep what the script
    // set.
    EXPECT_EQ(s.value(QStringLiteral("fillWindowStep")).toInt(), 3);
    EXPECT_EQ(s.value(QStringLiteral("voiceIndex")).toInt(), 2);  // row 29 empty: kept
    EXPECT_EQ(s.value(QStringLiteral("observeNewLines")).toInt(), 1);
    // The array index is the entry number, so row 35 shows at index 5 and row 53 at index 23.
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("pauseMultipliers")).toArray()[5].toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("pauseMultipliers")).toArray()[23].toDouble(), 4);
    EXPECT_EQ(s.value(QStringLiteral("autoScrollTime")).toInt(), 5000);  // row 56 empty: kept
    EXPECT_TRUE(s.value(QStringLiteral("useTextArea")).toBool());
    EXPECT_EQ(s.value(QStringLiteral("blankTime")).toInt(), 300);
    EXPECT_EQ(s.value(QStringLiteral("searchMatchCase")).toString(), QStringLiteral("1"));
    EXPECT_FALSE(s.value(QStringLiteral("typingActive")).toBool());
    const auto menus = Menus(run);
    ASSERT_EQ(menus.size(), 1);
    // Loading slot 2 refreshes the names of the other slots too.
    EXPECT_EQ(menus[0].value(QStringLiteral("mnuLoadDefault")), QStringLiteral(" First"));
    EXPECT_EQ(menus[0].value(QStringLiteral("mnuLoadTwo")), QStringLiteral(" Reading"));
    EXPECT_EQ(menus[0].value(QStringLiteral("mnuSaveTwo")), QStringLiteral(" Reading..."));
    // Slot 5 has no name: an empty prefix, the blank, an empty name and the dots.
    EXPECT_EQ(menus[0].value(QStringLiteral("mnuSaveFive")), QStringLiteral(" ..."));
}

TEST_F(Slots, ASavedSlotDrivesTheNextReading) {
    // Saves mode 1 with 300 ms as slot 2, then moves to mode 4 with 200 ms. Only the load can
    // bring the first pair back, and the reading that follows shows it: one word at a time, with
    // 300ms in the caption.
    const CliRun run = Run(
        QStringLiteral("set mode 1\nset displayTime 300\nanswer \"Quick\"\nmenu mnuSaveTwo\n"
                       "set mode 4\nset displayTime 200\nmenu mnuLoadTwo\nset stopRequested false\n"
                       "clipboard \"Go on now.\"\nmenu mnuClipboard\n"));
    EXPECT_EQ(run.Of(QStringLiteral("show")),
              (QStringList{QStringLiteral("\"Go\""), QStringLiteral("\"on\""),
                           QStringLiteral("\"now.\"")}))
        << run.All().toStdString();
    EXPECT_TRUE(run.Of(QStringLiteral("caption")).last().contains(QStringLiteral("300ms")))
        << run.All().toStdString();
}

TEST_F(Slots, TypeYourOwnModeStartsTyping) {
    Write(Ini({Record({{4, "5"}}), NeverSaved(), NeverSaved(), NeverSaved(), NeverSaved()}));
    // The script asks for nothing but the state, so both values come from slot 1 being applied at
    // start-up.
    const QJsonObject s = Run(QStringLiteral("state\n")).LastState();
    EXPECT_EQ(s.value(QStringLiteral("mode")).toInt(), 5);
    EXPECT_TRUE(s.value(QStringLiteral("typingActive")).toBool());
}

TEST_F(Slots, ATextThatDoesNotConvertEndsTheApplyThere) {
    struct Case {
        const char* name;
        Rows rows;
        int mode;              // row 4 applied?
        const char* fontName;  // row 6 applied?
        bool renamed;          // step 8 reached?
        int fillWindowStep;
        double entry9, entry10;
        int blankTime;
    };
    // Rows 39 and 40 are pause entries 9 and 10. In the third case 39 is "9" and 40 is empty:
    // entry 9 becomes 9, entry 10 keeps 1.6, and the 300 in row 71 is not reached, so the blank
    // time stays 1000. In the first case row 5 stops the load after the mode, before the font and
    // the menu names. What was applied before the bad row is not taken back.
    const Case cases[] = {
        {"row 5", {{4, "1"}, {5, "huge"}, {6, "Arial"}}, 1, "Tahoma", false, 1, 1.5, 1.6, 1000},
        {"row 19", {{4, "1"}, {6, "Arial"}, {19, "maybe"}}, 1, "Arial", true, 1, 1.5, 1.6, 1000},
        {"empty pause row",
         {{6, "Arial"}, {23, "5"}, {39, "9"}, {40, ""}, {41, "9"}, {71, "300"}},
         4,
         "Arial",
         true,
         5,
         9,
         1.6,
         1000},
        {"pause row not a number", {{39, "9"}, {40, "lots"}}, 4, "Tahoma", true, 1, 9, 1.6, 1000},
        {"row 71", {{39, "9"}, {40, "8"}, {71, "soon"}}, 4, "Tahoma", true, 1, 9, 8, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows = c.rows;
        rows.insert(16, QStringLiteral("Named"));
        // Cases that do not concern row 23 get "1" there, which is the step they expect.
        if (!rows.contains(23)) {
            rows.insert(23, QStringLiteral("1"));
        }
        // Slot 1 stays empty so that start-up does not already rename the menu items; a new name
        // then proves that the load itself got that far.
        Write(Ini({NeverSaved(), Record(rows), NeverSaved(), NeverSaved(), NeverSaved()}));
        const CliRun run = Run(QStringLiteral("menu mnuLoadTwo\nstate\ninspect menu\n"));
        const QJsonObject s = run.LastState();
        EXPECT_EQ(s.value(QStringLiteral("mode")).toInt(), c.mode);
        EXPECT_EQ(s.value(QStringLiteral("fontName")).toString(), QString::fromLatin1(c.fontName));
        EXPECT_EQ(s.value(QStringLiteral("fillWindowStep")).toInt(), c.fillWindowStep);
        const QJsonArray pauses = s.value(QStringLiteral("pauseMultipliers")).toArray();
        EXPECT_DOUBLE_EQ(pauses[9].toDouble(), c.entry9);
        EXPECT_DOUBLE_EQ(pauses[10].toDouble(), c.entry10);
        EXPECT_EQ(s.value(QStringLiteral("blankTime")).toInt(), c.blankTime);
        const auto menus = Menus(run);
        ASSERT_EQ(menus.size(), 1);
        // "Load Two" is the caption the menu starts with.
        EXPECT_EQ(menus[0].value(QStringLiteral("mnuLoadTwo")),
                  c.renamed ? QStringLiteral(" Named") : QStringLiteral("Load Two"));
    }
}

TEST_F(Slots, AFileWithThreeRecordsAppliesNothing) {
    // The three slots are alike, so whichever was applied would show as colour 255 and mode 1.
    const QStringList one = Record({{1, "255"}, {4, "1"}, {16, "One"}});
    Write(Ini({one, one, one}, "\"Caption\"\r\n"));
    const CliRun run = Run(QStringLiteral("state\nmenu mnuLoadDefault\nstate\ninspect menu\n"));
    const QStringList states = run.Of(QStringLiteral("state"));
    ASSERT_EQ(states.size(), 2);
    // Equal states show that the menu command did nothing. The default values checked below show
    // that start-up applied nothing either.
    EXPECT_EQ(states[0], states[1]);
    const QJsonObject s = run.LastState();
    EXPECT_EQ(s.value(QStringLiteral("backColor")).toInt(), 12615680);
    EXPECT_EQ(s.value(QStringLiteral("mode")).toInt(), 4);
    // Behind only three records the last line is an ordinary item and must not become the window
    // title.
    EXPECT_EQ(s.value(QStringLiteral("titleBase")).toString(), QStringLiteral("Lexiglide"));
    EXPECT_EQ(Menus(run).value(0).value(QStringLiteral("mnuLoadDefault")),
              QStringLiteral("Load Default"));
}

TEST_F(Slots, DamagedFilesNeverStopTheProgram) {
    QByteArray binary(4096, '\0');
    for (int i = 0; i < binary.size(); ++i) {
        // 131 is odd, so each stretch of 256 bytes holds every byte value once, among them zero,
        // quotes and line ends.
        binary[i] = static_cast<char>((i * 131) % 256);
    }
    QByteArray missingQuote = Ini({Record(), Record(), Record(), Record(), Record()});
    // Takes the closing quote away in all five records. The font name then runs on to the next
    // quote, the one meant to open the following item.
    missingQuote.replace("\"Tahoma\"", "\"Tahoma");
    const QByteArray inputs[] = {binary, missingQuote, QByteArray(10 * 1024 * 1024, 'x'),
                                 QByteArray(3 * 1024 * 1024, '"')};
    for (const QByteArray& input : inputs) {
        SCOPED_TRACE(testing::Message() << "case " << (&input - &*std::begin(inputs)));
        Write(input);
        const CliRun run =
            Run(QStringLiteral("menu mnuLoadThree\nanswer \"After\"\nmenu mnuSaveFive\n"));
        EXPECT_EQ(run.exitCode, 0);
        // Whatever the file held, the save must leave a well-formed fifth line with the new name
        // in row 16.
        EXPECT_EQ(ItemsOfLine(ReadAll(IniPath()), 5).value(15), QStringLiteral("After"));
    }
}

TEST_F(Slots, AWindows1252FileIsReadAndRewrittenAsUtf8) {
    QByteArray file =
        Ini({Record({{16, "NAME"}}), NeverSaved(), NeverSaved(), NeverSaved(), NeverSaved()});
    // The byte is put in after the file is built, because Line() encodes as UTF-8 and would turn é
    // into two bytes.
    file.replace("NAME", "Caf\xE9");
    Write(file);
    // Saving slot 2 writes the whole file, so the name in slot 1 is encoded again although that
    // slot was not saved.
    const CliRun run = Run(QStringLiteral("inspect menu\nanswer \"Tea\"\nmenu mnuSaveTwo\n"));
    EXPECT_EQ(Menus(run).value(0).value(QStringLiteral("mnuLoadDefault")), QStringLiteral(" Café"));
    // ItemsOfLine decodes as UTF-8, so a 0xE9 copied over unchanged would not compare equal.
    EXPECT_EQ(ItemsOfLine(ReadAll(IniPath()), 1).value(15), QStringLiteral("Café"));
}

TEST_F(Slots, UiTextsGiveThePrefixesAndTheDialogCaptions) {
    QStringList lines(80, QString());
    lines[0] = QStringLiteral("Lexi");
    lines[18] = QStringLiteral("Save");
    lines[19] = QStringLiteral("Load");
    lines[38] = QStringLiteral("Okay");
    lines[39] = QStringLiteral("Abort");
    lines[68] = QStringLiteral("Keep Settings");
    lines[69] = QStringLiteral("Name:");
    WriteFile(dir.filePath(QStringLiteral("language.txt")),
              lines.join(QStringLiteral("\r\n")).toUtf8());
    Write(Ini({Record({{16, "Mine"}}), NeverSaved(), NeverSaved(), NeverSaved(), NeverSaved()}));
    // Looks at the menu on both sides of a load, because the names are put together anew on
    // loading and only then pick up the prefixes.
    const CliRun run =
        Run(QStringLiteral("inspect menu\nmenu mnuLoadDefault\ninspect menu\n"
                           "menu mnuSaveTwo\ninspect Form3\npress Form3 btnCancel\n"));
    const auto menus = Menus(run);
    ASSERT_EQ(menus.size(), 2);
    // Slot 1 is applied at start-up, before the texts are read.
    EXPECT_EQ(menus[0].value(QStringLiteral("mnuLoadDefault")), QStringLiteral(" Mine"));
    EXPECT_EQ(menus[1].value(QStringLiteral("mnuLoadDefault")), QStringLiteral("Load Mine"));
    EXPECT_EQ(menus[1].value(QStringLiteral("mnuSaveDefault")), QStringLiteral("Save Mine..."));
    QString caption;
    const QJsonObject form = WindowControls(run, QStringLiteral("Form3"), &caption);
    EXPECT_EQ(caption, QStringLiteral("Keep Settings"));
    // Slot 2 has no name yet, so the label is the prefix, the blank, an empty name and the dots.
    EXPECT_EQ(ControlText(form, QStringLiteral("Label1")), QStringLiteral("Save ..."));
    EXPECT_EQ(ControlText(form, QStringLiteral("Label2")), QStringLiteral("Name:"));
    EXPECT_EQ(ControlText(form, QStringLiteral("btnOK")), QStringLiteral("Okay"));
    EXPECT_EQ(ControlText(form, QStringLiteral("btnCancel")), QStringLiteral("Abort"));
}

TEST_F(Slots, AWriteThatFailsHalfWayLeavesTheOldFile) {
    const QByteArray before =
        Ini({Record({{16, "Old"}}), NeverSaved(), NeverSaved(), NeverSaved(), NeverSaved()});
    // Written by the test itself, which is not under the size limit set for the child process
    // below.
    Write(before);
    // A file size limit of 1 KiB: the new file is larger, so its writing fails part-way.
    QProcess process;
    process.setProgram(QStringLiteral("bash"));
    // Ignoring XFSZ makes a write beyond the limit fail with an error; otherwise the signal would
    // end the program. Both the ignored signal and the limit survive exec. The first argument
    // after the command text becomes $0, so exec starts the CLI with the rest as its arguments.
    // Even an empty record takes 90 * 2 + 89 + 2 = 271 bytes, so five come to at least 1355, more
    // than the 1024 allowed.
    process.setArguments({QStringLiteral("-c"),
                          QStringLiteral("trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\""),
                          QStringLiteral(LEXIGLIDE_CLI), QStringLiteral("script"),
                          QStringLiteral("--program-dir"), dir.path(), QStringLiteral("-")});
    process.start();
    process.write("answer \"New\"\nmenu mnuSaveDefault\ninspect menu\n");
    // The script is read from standard input, so the program needs to see its end.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The failure must be reported in a message that names the file, while the program itself
    // still ends normally.
    EXPECT_TRUE(out.contains(QStringLiteral(" message ")) &&
                out.contains(QStringLiteral("Lexiglide.ini")))
        << out.toStdString();
    EXPECT_EQ(ReadAll(IniPath()), before);
    // The listing includes hidden files, so a half-written temporary file left behind would show
    // up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Lexiglide.ini")});
    // The menu shows the name that is really in the file, not the "New" that could not be saved.
    EXPECT_TRUE(
        out.contains(QStringLiteral("\"mnuLoadDefault\":{\"checked\":false,\"enabled\":true,"
                                    "\"text\":\"Old\"")))
        << out.toStdString();
}

}  // namespace
