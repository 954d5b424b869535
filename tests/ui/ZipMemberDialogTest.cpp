// SPDX-License-Identifier: GPL-3.0-or-later
// The zip member dialog in its real window, worked with the keyboard and the mouse.
#include "HeadlessApp.h"
#include "ui/ZipMemberDialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct UnzipDialog : ::testing::Test {
    HeadlessApp h;
    AppState& app = *h.app;
    std::unique_ptr<ZipMemberDialog> window;
    QListWidget* list = nullptr;

    void SetUp() override {
        app.sources.memberList = {QStringLiteral("one.txt"), QStringLiteral("two.txt"),
                                  QStringLiteral("three.txt")};
        app.sources.memberCount = 3;
        window = std::make_unique<ZipMemberDialog>(app);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        list = window->findChild<QListWidget*>(QStringLiteral("Ziplistbox"));
        ASSERT_NE(list, nullptr);
    }
    QRect RowRect(int row) const { return list->visualItemRect(list->item(row)); }
};

}  // namespace

TEST_F(UnzipDialog, OpensWithNoRowCurrentSoNothingLooksChosen) {
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    // Enter at once chooses nothing, as nothing is shown chosen.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(app.sources.memberChoice, -1);
}

TEST_F(UnzipDialog, EnterOrADoubleClickOnARowChoosesIt) {
    const struct {
        const char* how;
        int row;
    } cases[] = {{"double click", 2}, {"keys", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        SetUp();
        if (c.how == std::string("keys")) {
            list->setFocus();
            for (int i = 0; i <= c.row; ++i) {
                QTest::keyClick(list, Qt::Key_Down);
            }
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            // A person's double click: a click, then the second press that Qt reports as double.
            const QPoint at = RowRect(c.row).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        }
        EXPECT_EQ(app.sources.memberChoice, c.row) << c.how;
        EXPECT_EQ(window->result(), QDialog::Accepted) << c.how;
    }
}
