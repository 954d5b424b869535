/*
 * Checks the voice list window against a recording speech engine: the row it opens on, what OK and
 * Cancel leave behind, its fixed size and its texts. The fixture gives the app its engine before
 * each test, and the tests set up settings and texts before they build a window. They work the
 * window through child widgets found by object name, then read the outcome from both the settings
 * and the engine. Voices count from 1 and rows from 0, and voice 0 means none.
 */
#include "HeadlessApp.h"
#include "ui/frmSpeechEngine.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

class VoiceChoice : public ::testing::Test {
protected:
    HeadlessApp h;
    // Borrowed from h.app->speech, which owns the engine once SetUp has run. GoogleTest builds a
    // new fixture for each test, so no chosen voice carries over.
    RecordingSpeech* engine = nullptr;
    void SetUp() override {
        auto speech = std::make_unique<RecordingSpeech>(h.headlessLog, h.clock);
        engine = speech.get();
        h.app->speech = std::move(speech);
        h.app->session.speechAvailable = true;
    }
};

TEST_F(VoiceChoice, ListsTheVoicesWithTheCurrentOneSelected) {
    h.app->settings.voiceIndex = 2;
    frmSpeechEngine window(*h.app);
    auto* list = window.findChild<QListWidget*>(QStringLiteral("List1"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Voice One"));
    // The stored voice 2 is expected as row 2 - 1 = 1.
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Choose a Voice"));
}

TEST_F(VoiceChoice, OkSelectsTheVoiceCancelChangesNothing) {
    {
        frmSpeechEngine window(*h.app);
        window.findChild<QListWidget*>(QStringLiteral("List1"))->setCurrentRow(1);
        window.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    }
    // Row 1 was current when Cancel was clicked, so an unwanted store would show here as 2.
    EXPECT_EQ(h.app->settings.voiceIndex, 1);
    EXPECT_EQ(engine->selected, 0);
    {
        frmSpeechEngine window(*h.app);
        window.findChild<QListWidget*>(QStringLiteral("List1"))->setCurrentRow(1);
        window.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    }
    EXPECT_EQ(h.app->settings.voiceIndex, 2);
    EXPECT_EQ(engine->selected, 2);
}

TEST_F(VoiceChoice, NoSelectionGivesVoiceZero) {
    // Voice 7 would be row 6 of a list that holds two.
    h.app->settings.voiceIndex = 7;  // beyond the list: nothing is selected
    frmSpeechEngine window(*h.app);
    // The list takes the focus when the window opens; that alone chooses no voice.
    auto* list = window.findChild<QListWidget*>(QStringLiteral("List1"));
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(list, &focus);
    window.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    EXPECT_EQ(h.app->settings.voiceIndex, 0);
    EXPECT_EQ(engine->selected, 0);
}

TEST_F(VoiceChoice, HasAFixedSize) {
    frmSpeechEngine window(*h.app);
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
}

TEST_F(VoiceChoice, TakesItsTextsFromTheLoadedTable) {
    h.app->uiText.entry[50] = QStringLiteral("Stimme");
    h.app->uiText.entry[39] = QStringLiteral("Gut");
    // Set before the window is built, so that its title is taken from entry 50 and its OK button
    // from entry 39.
    h.app->uiText.uiTextLoaded = true;
    frmSpeechEngine window(*h.app);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Stimme"));
    EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("btnOK"))->text(),
              QStringLiteral("Gut"));
}
