// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "ui/BookmarkManagerWindow.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the bookmark window through a headless app. Each test writes a text file and a bookmark
// file with a header and one entry before it builds the window, so that the list can show both
// rows. Mouse or key events then go to the list widget, and the outcome is read from the recorded
// messages and shown words, the window's visibility and the session.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A double click on an entry of the real window loads it as Load Bookmark does.
TEST(BookmarkWindow, DoubleClickLoadsTheEntry) {
    HeadlessApp h;
    AppState& app = *h.app;
    app.uiText.StoreBuiltInTexts();
    app.settings.mode = 1;
    const QString text = h.programDir.filePath(QStringLiteral("a.txt"));
    WriteFile(text, "Alpha beta gamma delta.");
    WriteFile(BookmarkFilePath(app),
              FormatBookmarks({{U("Heading"), {}, {}, {}}, {U("a"), {}, text, U("11")}}));
    BookmarkManagerWindow window(app);
    window.show();
    auto* list = window.findChild<QListWidget*>(QStringLiteral("List1"));
    ASSERT_NE(list, nullptr);
    // visualItemRect gives viewport coordinates, so the events go to the viewport and not to the
    // list itself.
    const auto doubleClick = [&](int row) {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(0);
    EXPECT_EQ(h.Of(QStringLiteral("message")),
              QStringList{Json(U("This is a header. Nothing is bookmarked here."))});
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isEnabled());

    doubleClick(1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(app.session.currentText, U("Alpha beta gamma delta."));
    // Counted from 0, position 11 is the g of gamma (Alpha is 0 to 4, beta 6 to 9), so reading
    // resumes at the bookmark and not at Alpha.
    EXPECT_EQ(h.Of(QStringLiteral("show")).last(), Json(U("gamma")));
}

// Enter on the entry chosen with the arrow keys loads it, as a double click does; on a header it
// says so and the window stays.
TEST(BookmarkWindow, EnterLoadsTheSelectedEntry) {
    // Each key gets an app of its own, so a message recorded for Return cannot satisfy the check
    // for Enter.
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        HeadlessApp h;
        AppState& app = *h.app;
        app.uiText.StoreBuiltInTexts();
        app.settings.mode = 1;
        const QString text = h.programDir.filePath(QStringLiteral("a.txt"));
        WriteFile(text, "Alpha beta gamma delta.");
        WriteFile(BookmarkFilePath(app),
                  FormatBookmarks({{U("Heading"), {}, {}, {}}, {U("a"), {}, text, U("11")}}));
        BookmarkManagerWindow window(app);
        window.show();
        auto* list = window.findChild<QListWidget*>(QStringLiteral("List1"));
        ASSERT_NE(list, nullptr);
        list->setFocus();
        // Qt reports the Enter of the number pad as Key_Enter with the keypad modifier, and the
        // main one as Key_Return without it.
        const Qt::KeyboardModifiers pad =
            enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(list, enter, pad);
        EXPECT_EQ(h.Of(QStringLiteral("message")),
                  QStringList{Json(U("This is a header. Nothing is bookmarked here."))});
        EXPECT_TRUE(window.isVisible());

        QTest::keyClick(list, Qt::Key_Down);
        // The window's own selection must have followed the arrow key before Enter is tried on the
        // entry.
        ASSERT_EQ(window.List().selected, 1);
        QTest::keyClick(list, enter, pad);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(app.session.currentText, U("Alpha beta gamma delta."));
        EXPECT_EQ(h.Of(QStringLiteral("show")).last(), Json(U("gamma")));
    }
}

}  // namespace
