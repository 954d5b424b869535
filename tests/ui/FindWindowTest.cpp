// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "search/HiLite.h"
#include "ui/FindWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

// Drives a FindWindow through its own widgets, looked up by object name, with a HeadlessApp
// supplying the program state, the clock and a log of what was shown. A test puts its text and
// settings in place, calls Open, then types, ticks and presses, and checks the session, the prompt
// and the log. A press on a button returns when the run it started is over, so results can be read
// on the next line. To act in the middle of a run, a test hangs a function on h.clock.deliverDue,
// which the run calls as it lets events through. The last test stands outside the fixture because
// its window deletes itself.
class FindDialog : public ::testing::Test {
protected:
    // Declared first because app is bound to *h.app, and destroyed last, so the window goes while
    // the state it was built on still exists.
    HeadlessApp h;
    AppState& app = *h.app;
    std::unique_ptr<FindWindow> window;

    // The built-in texts must be stored before a window is made, since the captions and prompts
    // compared below come from that table. A test that changes an entry does so after this and
    // before its next Open.
    void SetUp() override {
        app.uiText.StoreBuiltInTexts();
        app.settings.mode = 1;
    }
    // Puts the text straight into the session. Other session state, such as readingPosition, stays
    // as it was, so a test that depends on it sets it after this call.
    void Text(const QString& text) {
        app.session.currentText = text;
        app.session.textActive = true;
    }
    // May be called again within a test to see changed settings or texts. The new window is built
    // before the old one is destroyed, and pointers obtained from Control for the old one are then
    // dangling.
    void Open() {
        window = std::make_unique<FindWindow>(app);
        window->show();
    }
    // The lookup needs both the name and the type to fit. An ASSERT cannot be used in a function
    // that returns a value, so a missing control is reported by name and null is returned to the
    // caller.
    template <typename T>
    T* Control(const char* name) {
        T* control = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // The reader types into the search box.
    void Type(const QString& text) {
        // The combo box is editable, and its line edit is what takes the keys. Selecting
        // everything and pressing Delete first means that Type(QString()) leaves the box empty, as
        // keyClicks then sends nothing.
        QLineEdit* edit = Control<QComboBox>("Combo1")->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // click() does nothing on a disabled button, so the search box has to hold text before
    // btnSearch is pressed.
    void Press(const char* name) { Control<QPushButton>(name)->click(); }
    // setChecked gives the stated value whatever the settings had loaded into the box; a click
    // would toggle it.
    void Check(const char* name, bool on) { Control<QCheckBox>(name)->setChecked(on); }
    // The label above the search box doubles as the status line: "Find:" before a search, "Find
    // Next:" after a hit and "Search finished." at the end.
    QString Prompt() { return Control<QLabel>("lblSearch")->text(); }
};

}  // namespace

// Three separate rules: the search button follows whether the box holds text, the five order
// options follow CheckClip, and the hi-lite group follows the font name, which is why the font is
// changed before a second Open.
TEST_F(FindDialog, EnablingRules) {
    Open();
    EXPECT_FALSE(Control<QPushButton>("btnSearch")->isEnabled());
    Type(QStringLiteral("x"));
    EXPECT_TRUE(Control<QPushButton>("btnSearch")->isEnabled());
    Type(QString());
    EXPECT_FALSE(Control<QPushButton>("btnSearch")->isEnabled());
    for (int k = 1; k <= 5; ++k) {
        EXPECT_FALSE(
            window->findChild<QRadioButton*>(QStringLiteral("Option%1").arg(k))->isEnabled());
    }
    Check("CheckClip", true);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_TRUE(
            window->findChild<QRadioButton*>(QStringLiteral("Option%1").arg(k))->isEnabled());
    }
    // The hi-lite tool needs a display font named for it.
    EXPECT_FALSE(Control<QGroupBox>("FrameSub")->isEnabled());
    app.settings.fontName = QStringLiteral("Lexiglide Bold");
    Open();
    EXPECT_TRUE(Control<QGroupBox>("FrameSub")->isEnabled());
    EXPECT_TRUE(Control<QPushButton>("btnReplace")->isEnabled());
}

TEST_F(FindDialog, CaptionsAndLegendComeFromTheTextTable) {
    // These two entries are used although no language file is loaded: 122 supplies the wording
    // after "?" in the legend, and 131 the button caption, to which the window adds the three
    // dots.
    app.uiText.entry[122] = QStringLiteral("one letter");
    app.uiText.entry[131] = QStringLiteral("Saved");
    Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Find"));
    EXPECT_EQ(Control<QPushButton>("btnOpenSearches")->text(), QStringLiteral("Saved..."));
    EXPECT_EQ(Control<QLabel>("lblWilds")->text(),
              QStringLiteral("Wildcards:\n?   one letter\n*    matches zero or more characters\n"
                             "@ matches a single vowel\n#    matches a single consonent\n"
                             "=    matches the inside of ( )\n\n+    combines searches\n"
                             "~    search subtraction"));
    // Entries 11 and 74 to 76 replace the built-in captions only from a language file.
    app.uiText.entry[11] = QStringLiteral("Suchen");
    app.uiText.entry[74] = QStringLiteral("Los");
    Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Find"));
    // The flag is the one thing changed between the two openings, so it alone turns the title from
    // "Find" to "Suchen".
    app.uiText.uiTextLoaded = true;
    Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Suchen"));
    EXPECT_EQ(Control<QPushButton>("btnSearch")->text(), QStringLiteral("Los"));
}

TEST_F(FindDialog, SettingsAndTheLastSearchOutliveTheDialog) {
    app.settings.searchLoadAllMatches = 1;
    app.settings.searchResultOrder = 4;
    app.settings.searchMatchCase = QStringLiteral("1");
    app.search.lastSearchText = QStringLiteral("th*");
    // The file mixes both kinds of line end and starts with a line marked by an apostrophe. That
    // line is not offered, which leaves two entries, with "#@#" at index 1.
    WriteFile(h.programDir.filePath(QStringLiteral("searches.txt")), "'saved\r\nc?t\n#@#\n");
    Open();
    EXPECT_TRUE(Control<QCheckBox>("CheckClip")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>("Check1")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>("Option4")->isChecked());
    QComboBox* combo = Control<QComboBox>("Combo1");
    EXPECT_EQ(combo->currentText(), QStringLiteral("th*"));
    // The last search comes up selected, so the first key typed replaces it. It is not added to
    // the list, whose count stays at two.
    EXPECT_EQ(combo->lineEdit()->selectedText(), QStringLiteral("th*"));
    EXPECT_TRUE(Control<QPushButton>("btnSearch")->isEnabled());
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("#@#"));

    Check("CheckClip", false);
    Check("Check1", false);
    Type(QStringLiteral("new"));
    // No search was run with the new values, so it is closing that stores them. The result order
    // remains 4 even though CheckClip, which enables the order options, is now off.
    window->close();
    EXPECT_EQ(app.search.lastSearchText, QStringLiteral("new"));
    EXPECT_EQ(app.settings.searchLoadAllMatches, 0);
    EXPECT_EQ(app.settings.searchMatchCase, QStringLiteral("0"));
    EXPECT_EQ(app.settings.searchResultOrder, 4);
}

TEST_F(FindDialog, FindNextMovesTheReadingPositionToTheSeparatorBeforeTheWord) {
    Text(QStringLiteral("Then a cat\nthe thin"));
    Open();
    Type(QStringLiteral("th*"));
    // Reading resumes with the found word: the position is the separator before it.
    for (const char* shown : {"Then", "the", "thin"}) {
        Press("btnSearch");
        EXPECT_EQ(h.Of(QStringLiteral("show")).last(), Json(QString::fromLatin1(shown)));
        EXPECT_EQ(Prompt(), QStringLiteral("Find Next:"));
    }
    // The text gained a blank at the first search, so the last word was found.
    EXPECT_EQ(app.session.currentText, QStringLiteral("Then a cat\nthe thin "));
    // After "thin" nothing is left to find. The position, which counts from 1, goes back to the
    // top, so the following press finds "Then" once more.
    Press("btnSearch");
    EXPECT_EQ(Prompt(), QStringLiteral("Search finished."));
    EXPECT_EQ(window->State().startPosition, 1);
    Press("btnSearch");  // from the top again
    EXPECT_EQ(h.Of(QStringLiteral("show")).last(), Json(QStringLiteral("Then")));
    EXPECT_TRUE(window->isVisible());
    // Typing another search starts again from the top.
    Press("btnSearch");
    Type(QStringLiteral("cat"));
    EXPECT_EQ(window->State().startPosition, 1);
    EXPECT_EQ(Prompt(), QStringLiteral("Find:"));
}

TEST_F(FindDialog, CollectHandsOverTheDistinctWordsInTheChosenOrder) {
    Text(QStringLiteral("(The) then, the other\tthing Then the-end"));
    app.session.titleBase = QStringLiteral("Lexiglide");
    Open();
    Check("CheckClip", true);
    // Option2 gives alphabetical order without regard to case. Words differing only in case are
    // kept apart and stand in text order: "The" precedes "the", but "then" precedes "Then".
    // Punctuation is dropped, so "the-end" is collected as "theend".
    Control<QRadioButton>("Option2")->click();
    Type(QStringLiteral("th"));
    Press("btnSearch");
    // Plain "th" is found inside "other" too; a tab ends the word but the walk goes past it.
    EXPECT_EQ(app.session.currentText,
              QStringLiteral("other\r\nThe\r\nthe\r\ntheend\r\nthen\r\nThen"));
    EXPECT_TRUE(h.Of(QStringLiteral("caption"))
                    .contains(Json(QStringLiteral("Lexiglide...   6 Search Results"))));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(app.session.textHasFile);
}

TEST_F(FindDialog, SubtractionGoesThroughTheWildcardsWhateverTheBoxSays) {
    Text(QStringLiteral("cat cot cut dog"));
    Open();
    Check("CheckClip", true);
    // With this box ticked a plain search would take wildcards literally, but the subtraction
    // below must still work.
    Check("CheckNoWildcards", true);
    Type(QStringLiteral("~ c o t"));  // every word, less the ones "cot" matches
    Press("btnSearch");
    EXPECT_EQ(app.session.currentText, QStringLiteral("cat\r\ncut\r\ndog"));
    EXPECT_TRUE(h.Of(QStringLiteral("caption"))
                    .contains(Json(QStringLiteral("Lexiglide...   3 Search Results"))));

    // A malformed subtraction is silent and takes nothing out.
    Text(QStringLiteral("ab cd"));
    Open();
    Check("CheckClip", true);
    // "=" stands for the inside of parentheses and there are none here. The same "=x" without the
    // tilde brings up an error message in AnEngineFailureIsShownWithTheDialogHidden.
    Type(QStringLiteral("~=x"));
    Press("btnSearch");
    EXPECT_EQ(app.session.currentText, QStringLiteral("ab\r\ncd"));
    EXPECT_TRUE(h.Of(QStringLiteral("message")).isEmpty());

    // A subtraction of every word loads an empty text.
    Text(QStringLiteral("ab cd"));
    Open();
    Check("CheckClip", true);
    Type(QStringLiteral("~*"));
    Press("btnSearch");
    EXPECT_EQ(app.session.currentText, QString());
    EXPECT_TRUE(h.Of(QStringLiteral("caption"))
                    .contains(Json(QStringLiteral("Lexiglide...   0 Search Results"))));
}

TEST_F(FindDialog, ACollectWithoutAnyMatchLoadsNothing) {
    Text(QStringLiteral("one two"));
    Open();
    Check("CheckClip", true);
    Type(QStringLiteral("zebra"));
    Press("btnSearch");
    // The old text stays, with just the blank that a search puts at its end. Compare "~*" above,
    // where an empty result does replace the text.
    EXPECT_EQ(app.session.currentText, QStringLiteral("one two "));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Prompt(), QStringLiteral("Search finished."));
    EXPECT_TRUE(Control<QPushButton>("btnSearch")->isEnabled());
}

TEST_F(FindDialog, EscCancelsARunAndLeavesTheDialogOpen) {
    QString big;
    for (int i = 0; i < 20000; ++i) {
        // Each word ends in a blank, so the search has none to add and the text can be compared
        // with big unchanged after the cancelled run.
        big += QStringLiteral("w%1 ").arg(i);
    }
    Text(big);
    Open();
    Check("CheckClip", true);
    Control<QRadioButton>("Option5")->click();
    Type(QStringLiteral("~"));
    // The reader presses Esc while the run lets events through.
    h.clock.deliverDue = [this] { QTest::keyClick(window.get(), Qt::Key_Escape); };
    Press("btnSearch");
    // Unhooked before the checks, so that event processing after the run does not press Esc again.
    h.clock.deliverDue = nullptr;
    EXPECT_EQ(app.session.currentText, big);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->State().cancelRequested);
    EXPECT_TRUE(Control<QPushButton>("btnSearch")->isEnabled());
    EXPECT_GT(window->State().startPosition, 1);  // where the collection stopped
}

// An expression that backtracks for long at every word: Esc in the dialog, pressed at the
// run's first full event processing, ends either kind of run there.
TEST_F(FindDialog, EscEndsASearchThatBacktracksForLong) {
    QString words;
    // The "!" after the letters keeps "$" from matching, so the engine tries the many ways of
    // splitting the a's into ones and twos before it gives up on a word.
    while (words.size() < 64 * 1024) {
        words += QStringLiteral("aaaaaaaaaaaaaaaaaaaa! ");
    }
    // False runs a find-next and true a collection; both have to stop at the Esc.
    for (const bool loadAll : {false, true}) {
        SCOPED_TRACE(loadAll);
        Text(words);
        Open();
        Check("CheckClip", loadAll);
        Type(QStringLiteral("/(a|aa)+$/"));
        int pressed = 0;
        h.clock.deliverDue = [this, &pressed] {
            // Esc is sent on the first call alone; a second one could reach the dialog after the
            // run had stopped and close it.
            if (pressed++ == 0) {
                QTest::keyClick(window.get(), Qt::Key_Escape);
            }
        };
        Press("btnSearch");
        h.clock.deliverDue = nullptr;
        EXPECT_TRUE(window->State().cancelRequested);
        // Stopped, not finished: the prompt is as it was, nothing was said or loaded.
        EXPECT_EQ(Prompt(), QStringLiteral("Find:"));
        EXPECT_TRUE(h.Of(QStringLiteral("message")).isEmpty());
        EXPECT_EQ(app.session.currentText, words);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(Control<QPushButton>("btnSearch")->isEnabled());
    }
}

TEST_F(FindDialog, AnEngineFailureIsShownWithTheDialogHidden) {
    Text(QStringLiteral("a b"));
    Open();
    bool hiddenDuringMessage = false;
    // The window is visible again by the time Press returns, so its state has to be sampled as the
    // message is logged. The replacement log must still append to h.log, which h.Of reads.
    h.headless.log = HeadlessLog([&](const QString& line) {
        h.log.append(line);
        if (line.contains(QLatin1String(" message "))) {
            hiddenDuringMessage = !window->isVisible();
        }
    });
    Type(QStringLiteral("=x"));
    Press("btnSearch");
    EXPECT_EQ(h.Of(QStringLiteral("message")),
              QStringList{Json(QStringLiteral("Error: Either a misformed regular expression or a "
                                              "PCRE2 regular-expression engine is required."))});
    EXPECT_TRUE(hiddenDuringMessage);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Prompt(), QStringLiteral("Search finished."));
}

TEST_F(FindDialog, HiLiteRewritesTheTextAndReadsItFromTheStart) {
    app.settings.fontName = QStringLiteral("LexiglideHi");
    Text(QStringLiteral("the other The"));
    // A position inside the text, so that the first word shown proves that reading went back to
    // the start.
    app.session.readingPosition = 5;
    Open();
    Control<QLineEdit>("txtReplace")->setText(QStringLiteral("the"));
    Press("btnReplace");
    const QString the = HiLiteForm(QStringLiteral("the"));
    // The replacement works inside words and respects case: "other" becomes "o", the hi-lited form
    // and "r", while "The" is left alone.
    EXPECT_EQ(app.session.currentText, the + QStringLiteral(" o") + the + QStringLiteral("r The"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(h.Of(QStringLiteral("show")).first(), Json(the));

    Text(QStringLiteral("ab"));
    Open();
    Control<QLineEdit>("txtReplace")->setText(QStringLiteral("*"));
    Press("btnReplace");
    // A lone "*" is expanded in the box itself to the full set of letters before the text is
    // rewritten.
    EXPECT_EQ(Control<QLineEdit>("txtReplace")->text(), kHiLiteAllLetters);
    EXPECT_EQ(app.session.currentText, HiLiteForm(QStringLiteral("ab")));
}

TEST_F(FindDialog, TypingDuringARunDoesNotCutItShort) {
    QString text;
    for (int i = 0; i < 3000; ++i) {
        text += QStringLiteral("w%1 ").arg(i);
    }
    Text(text);
    Open();
    Check("CheckClip", true);
    Type(QStringLiteral("w*"));
    bool typed = false;
    // The reader edits the search box while the run lets events through.
    h.clock.deliverDue = [&] {
        if (!typed) {
            // Set before typing, so that a call made while the keys are being handled does not
            // type again.
            typed = true;
            Type(QStringLiteral("w1*"));
        }
    };
    Press("btnSearch");
    h.clock.deliverDue = nullptr;
    EXPECT_TRUE(typed);
    // The 3000 words that "w*" matches are joined by 2999 line ends. Had the run picked up "w1*"
    // from its start, 1 + 10 + 100 + 1000 = 1111 words would have been collected.
    EXPECT_EQ(app.session.currentText.count(QLatin1Char('\n')), 2999);
    EXPECT_EQ(window->State().startPosition, 1);
}

TEST_F(FindDialog, AnExpressionThatMatchesEverywhereStillEndsAtTheTextsEnd) {
    // An empty expression matches at once wherever it starts, the put-in blank past the end of
    // the text too; the collection must end there.
    Text(QStringLiteral("to be or not"));
    Open();
    Check("CheckClip", true);
    // The slashes enclose a regular expression, here one with nothing in it.
    Type(QStringLiteral("//"));
    Press("btnSearch");
    EXPECT_EQ(app.session.currentText, QStringLiteral("to\r\nbe\r\nor\r\nnot"));
    EXPECT_FALSE(window->isVisible());
}

// The close box pressed while a find-next reads on: the dialog goes out of sight at once and is
// gone once the run has returned; nothing uses it after that (the sanitizer build checks).
TEST(FindDialogLifetime, ClosedWhileAFindNextReadsOn) {
    HeadlessApp h;
    AppState& app = *h.app;
    app.uiText.StoreBuiltInTexts();
    app.settings.mode = 1;
    QString text;
    for (int i = 0; i < 300; ++i) {
        text += QStringLiteral("w%1 ").arg(i);
    }
    app.session.currentText = text;
    app.session.textActive = true;
    app.session.stopRequested = false;  // the reader is reading
    // Window events come in while the reading runs, as in the real window.
    h.clock.deliverDue = [] { QCoreApplication::processEvents(); };
    // Held by a plain pointer because WA_DeleteOnClose makes the window delete itself; an owning
    // pointer would delete it a second time. The QPointer below turns null when that happens.
    auto* window = new FindWindow(app);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QPointer<FindWindow> alive(window);
    QTest::keyClicks(window->findChild<QComboBox*>(QStringLiteral("Combo1"))->lineEdit(),
                     QStringLiteral("w1*"));
    // The two zero timers fire in the order they were started. The click does not return while the
    // reading runs, so the second timer fires from the processEvents call inside it and closes the
    // window with the click still on the stack.
    QTimer::singleShot(0, window, [window] {
        window->findChild<QPushButton*>(QStringLiteral("btnSearch"))->click();
    });
    QTimer::singleShot(0, window, [window] { window->close(); });
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
    // processEvents alone does not deliver a deferred delete outside a running event loop, so it
    // is sent explicitly before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    // Shows that the reading did take place, without which the close would have met no run.
    EXPECT_FALSE(h.Of(QStringLiteral("show")).isEmpty());
}
