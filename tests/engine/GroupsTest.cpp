// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresentationScript.h"

#include <gtest/gtest.h>

namespace {

// Checks how mode 2 gathers words into groups, how long a group stays, and what happens at a stop,
// at the end of the text and when cycling. The tests run a text through ReadInMode with settings
// and sometimes a command timed to arrive during the reading. They then compare either the shown
// groups, selected waits or the whole transcript, and often the final state too. Most texts are
// chosen so that a group is followed by another one, because the last group of a reading that
// simply runs out gets no wait.
struct GroupCase {
    const char* name;
    int groupLength;
    QString text;
    QStringList groups;
    int wordsShown;
};

// The length is tested after whole words, so a group may exceed it. With 20, "one two three four"
// has 18 characters and is still open; "five" brings it to 23 and closes it, leaving "six" for the
// next group.
TEST(PresentGroups, GathersWordsUntilTheGroupIsLongEnough) {
    const GroupCase cases[] = {
        {"closed only after reaching the length",
         20,
         "one two three four five six",
         {"one two three four five", "six"},
         6},
        {"a long word stands alone", 5, "extraordinarily hi", {"extraordinarily", "hi"}, 2},
        {"dashes do not split words", 20, "well-known words", {"well-known words"}, 2},
        {"dashed word on its own", 1, "well-known words", {"well-known", "words"}, 2},
        {"length 1 gives one word a group", 1, "a b c", {"a", "b", "c"}, 3},
        {"line breaks end words, not groups", 20, "one\r\ntwo\nthree", {"one two three"}, 3},
        {"a blank line adds an empty word to the count", 20, "one\r\n\r\ntwo", {"one two"}, 3},
        {"a tab stays inside the word as a blank", 3, "a\tb c", {"a b", "c"}, 2},
        {"runs of blanks are skipped", 20, "  one    two  ", {"one two"}, 3},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run =
            ReadInMode(2, c.text, QStringLiteral("set groupLength %1").arg(c.groupLength));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.Of(QStringLiteral("show")), Quoted(c.groups)) << run.All().toStdString();
        // The count goes by words, not groups: "well-known" counts once, and the blank line in
        // "one\r\n\r\ntwo" counts as a word although nothing is shown for it.
        EXPECT_EQ(run.LastState()[QStringLiteral("wordsShown")].toInt(), c.wordsShown);
    }
}

TEST(PresentGroups, TheLastGroupIsFollowedAtOnceByTheFigures) {
    const CliRun run = ReadInMode(2, QStringLiteral("one two three four five six"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // 23 characters use entry 21 (2): 200 + 200 × 2.
    EXPECT_EQ(Transcript(run), std::string(R"(0 caption "Lexiglide... Clipboard Text"
0 show "one two three four five"
0 wait 600
600 show "six"
600 caption "Lexiglide... Finished  598wpm  200ms")"));
    const QJsonObject state = run.LastState();
    EXPECT_FALSE(state[QStringLiteral("textActive")].toBool());
    EXPECT_TRUE(state[QStringLiteral("stopRequested")].toBool());
    EXPECT_EQ(state[QStringLiteral("readingPosition")].toInt(), 0);
}

// "wonderful" has 9 characters and a factor of 1.5, so a display time of 1 gives 1 + 1.5 = 2.5 and
// a display time of 3 gives 3 + 4.5 = 7.5; rounding to the even neighbour yields 2 and 8. The
// trailing "x" is needed because a last group would not be waited for. "end." and "so," get the
// 400 ms that the plain word "one" gets elsewhere in these tests.
TEST(PresentGroups, GroupTimeComesFromTheLengthAloneRoundedHalvesToEven) {
    struct Case {
        const char* name;
        QString settings;
        QString text;
        QString firstWait;
    };
    const Case cases[] = {
        {"2.5 ms rounds down", "set displayTime 1\nset groupLength 9", "wonderful x", "0 wait 2"},
        {"7.5 ms rounds up", "set displayTime 3\nset groupLength 9", "wonderful x", "0 wait 8"},
        {"a period adds nothing", "set groupLength 1", "end. x", "0 wait 400"},
        {"a comma adds nothing", "set groupLength 1", "so, x", "0 wait 400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = ReadInMode(2, c.text, c.settings);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QStringList waits = run.lines.filter(QStringLiteral(" wait "));
        // Stops the test before first(), which must not be called on an empty list.
        ASSERT_FALSE(waits.isEmpty()) << run.All().toStdString();
        EXPECT_EQ(waits.first(), c.firstWait);
    }
}

// The blank time is a wait of its own after the display time: 400 + 100 puts "two" at 500. The
// last group gets neither wait, so the figures appear at 500 as well.
TEST(PresentGroups, FlashedGroupsAreFollowedByTheBlankTime) {
    const CliRun run =
        ReadInMode(2, QStringLiteral("one two"),
                   QStringLiteral("set groupLength 1\nset flashWords 1\nset blankTime 100"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(Transcript(run), std::string(R"(0 caption "Lexiglide... Clipboard Text"
0 show "one"
0 wait 400
400 wait 100
500 show "two"
500 caption "Lexiglide... Finished  240wpm  200ms")"));
}

TEST(PresentGroups, AStopSpeaksTheGroupAndOnlyTheLastOneEndsTheText) {
    struct Case {
        const char* name;
        QString text;
        std::string events;
        // Where the reading stands afterwards. In "one two three" the word "three" starts at 8,
        // the place to go on from; 0 means that the text was finished. The check of textActive
        // relies on this double meaning.
        int position;
    };
    // The group on which reading stops is spoken and still waited for.
    const Case cases[] = {
        {"stop on the last group", "one two", R"(0 caption "Lexiglide... Clipboard Text"
0 show "one"
0 wait 400
400 show "two"
400 speak "two:"
400 wait 400
800 caption "Lexiglide... Finished  149wpm  200ms")",
         0},
        {"stop inside the text", "one two three", R"(0 caption "Lexiglide... Clipboard Text"
0 show "one"
0 wait 400
400 show "two"
400 speak "two:"
400 wait 400)",
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = ReadInMode(
            2, c.text, QStringLiteral("speech on\nset useTextToSpeech 1\nset groupLength 1"),
            QStringLiteral("at 400 set stopRequested true"));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(Transcript(run), c.events);
        const QJsonObject state = run.LastState();
        EXPECT_EQ(state[QStringLiteral("textActive")].toBool(), c.position != 0);
        EXPECT_EQ(state[QStringLiteral("readingPosition")].toInt(), c.position);
        EXPECT_TRUE(state[QStringLiteral("stopRequested")].toBool());
    }
}

// At 400 ms a group, the second "b" is due at 1200, the moment of the stop, so two full rounds are
// seen. The text stays active although the stop falls on its last group. A text that forms a
// single group is shown once and ends despite the setting; otherwise the same group would be
// repeated without end.
TEST(PresentGroups, CyclingStartsOverUnlessTheTextIsOneGroup) {
    const CliRun cycling = ReadInMode(2, QStringLiteral("a b"),
                                      QStringLiteral("set groupLength 1\nset cycleContinuously 1"),
                                      QStringLiteral("at 1200 set stopRequested true"));
    ASSERT_EQ(cycling.exitCode, 0) << cycling.errors.toStdString();
    const QStringList shown = cycling.Of(QStringLiteral("show"));
    // Keeps the comparison below from working on a shorter list; more than four groups are
    // allowed.
    ASSERT_GE(shown.size(), 4) << cycling.All().toStdString();
    EXPECT_EQ(shown.mid(0, 4), Quoted({"a", "b", "a", "b"}));
    EXPECT_TRUE(cycling.LastState()[QStringLiteral("textActive")].toBool());

    const CliRun single =
        ReadInMode(2, QStringLiteral("a"), QStringLiteral("set cycleContinuously 1"));
    ASSERT_EQ(single.exitCode, 0) << single.errors.toStdString();
    EXPECT_EQ(single.Of(QStringLiteral("show")), Quoted({"a"}));
    EXPECT_FALSE(single.LastState()[QStringLiteral("textActive")].toBool());
}

// The groups are drawn at 0, 10, 20 and so on up to 70 s. The 58 s run out while the group from 50
// s is up, and the nudge waits for the next drawing at 60 s. A second one would need another 58 s,
// but the text ends before that, so exactly one is expected.
TEST(PresentGroups, NudgesTheMouseEveryFiftyEightSeconds) {
    // Every group stays 10 s (the longest display time the Options dialog gives, 5 s, doubled):
    // the nudge comes with the group drawn at 60 s.
    const CliRun run = ReadInMode(2, QStringLiteral("a b c d e f g h"),
                                  QStringLiteral("set groupLength 1\nset displayTime 5000"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.lines.filter(QStringLiteral(" nudge")),
              QStringList{QStringLiteral("60000 nudge")});
}

}  // namespace
