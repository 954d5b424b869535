// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessApp.h"
#include "ui/VoiceDialog.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

class VoiceChoice : public ::testing::Test {
protected:
    HeadlessApp h;
    // Not owned: it points into the engine that h.app->speech holds, so it is valid only after
    // SetUp and until that engine is replaced.
    RecordingSpeech* engine = nullptr;
    void SetUp() override {
        auto speech = std::make_unique<RecordingSpeech>(h.headlessLog, h.clock);
        // The pointer has to be taken before the move below, which leaves `speech` null.
        engine = speech.get();
        h.app->speech = std::move(speech);
        h.app->session.speechAvailable = true;
    }
};

TEST_F(VoiceChoice, ListsTheVoicesWithTheOneInUseSelected) {
    // The stored voiceIndex is not applied at start; what speaks is what the list shows.
    struct Case {
        const char* name;
        int stored;
        int chosenEarlier;  // 0: no voice chosen in this session
        // Rows count from 0 and voices from 1, so voice 2 chosen earlier is expected as row 1.
        QList<int> selectedRows;
    };
    const Case cases[] = {
        {"nothing chosen: no voice is in use", 1, 0, {}},
        {"a stored choice alone selects nothing", 2, 0, {}},
        {"the voice chosen earlier", 1, 2, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.app->settings.voiceIndex = c.stored;
        // The engine outlives the loop's rounds, so both values are set anew for each case, and
        // before the window that reads them is built.
        engine->selected = c.chosenEarlier;
        VoiceDialog window(*h.app);
        auto* list = window.findChild<QListWidget*>(QStringLiteral("List1"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("Voice One"));
        // The selection is read rather than the current row, since a Qt list can have a current
        // row that is not selected.
        QList<int> rows;
        for (const QListWidgetItem* item : list->selectedItems()) {
            rows.append(list->row(item));
        }
        EXPECT_EQ(rows, c.selectedRows);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Choose a Voice"));
    }
}

// Each window lives in its own block, so the cancelled one is destroyed before the second opens.
// Both pick row 1, which is voice 2; only the button differs, so any difference in the outcome
// comes from it.
TEST_F(VoiceChoice, OkSelectsTheVoiceCancelChangesNothing) {
    {
        VoiceDialog window(*h.app);
        window.findChild<QListWidget*>(QStringLiteral("List1"))->setCurrentRow(1);
        window.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    }
    // This test has not set voiceIndex, so 1 is the value it started with; a Cancel that stored
    // the row would have left 2.
    EXPECT_EQ(h.app->settings.voiceIndex, 1);
    EXPECT_EQ(engine->selected, 0);
    {
        VoiceDialog window(*h.app);
        window.findChild<QListWidget*>(QStringLiteral("List1"))->setCurrentRow(1);
        window.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    }
    EXPECT_EQ(h.app->settings.voiceIndex, 2);
    EXPECT_EQ(engine->selected, 2);
}

TEST_F(VoiceChoice, NoSelectionGivesVoiceZero) {
    // Starting from a number other than 0 matters: the 0 expected at the end can then only have
    // been written after this line.
    h.app->settings.voiceIndex = 7;  // beyond the list: nothing is selected
    VoiceDialog window(*h.app);
    // The list takes the focus when the window opens; that alone chooses no voice.
    auto* list = window.findChild<QListWidget*>(QStringLiteral("List1"));
    // The window is never shown here, so the focus event is made by hand and sent straight to the
    // list.
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(list, &focus);
    window.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    EXPECT_EQ(h.app->settings.voiceIndex, 0);
    EXPECT_EQ(engine->selected, 0);
}

TEST_F(VoiceChoice, HasAFixedSize) {
    VoiceDialog window(*h.app);
    // Equal minimum and maximum sizes are how a Qt widget is kept from being resized.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
}

TEST_F(VoiceChoice, TakesItsTextsFromTheLoadedTable) {
    h.app->uiText.entry[50] = QStringLiteral("Stimme");
    h.app->uiText.entry[39] = QStringLiteral("Gut");
    // The entries and this flag are in place before the window is built, as nothing later asks it
    // to read its texts again.
    h.app->uiText.uiTextLoaded = true;
    VoiceDialog window(*h.app);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Stimme"));
    EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("btnOK"))->text(),
              QStringLiteral("Gut"));
}
