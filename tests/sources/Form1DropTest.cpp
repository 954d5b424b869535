#include "Fixtures.h"
#include "Harness.h"

#include "ui/Form1.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Drops onto the real main window, as the window system delivers them: the drag enters, then
// the data is dropped.
void Drop(Form1& form, QMimeData* data) {
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &event);
}

TEST(Form1Drop, FilesTextAndBrowserLinksReachTheirPaths) {
    QTemporaryDir dir;
    Write(dir.filePath(QStringLiteral("one.txt")), "first file");
    Write(dir.filePath(QStringLiteral("two.txt")), "second file");
    Harness h;
    Form1 form;
    form.Attach(h.app.get());
    form.show();
    ReadingSession& s = h.app->session;

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("one.txt"))),
                   QUrl::fromLocalFile(dir.filePath(QStringLiteral("two.txt")))});
    Drop(form, &files);
    EXPECT_EQ(s.currentText, QStringLiteral("first file"));

    QMimeData text;
    text.setText(QStringLiteral("dropped words"));
    Drop(form, &text);
    EXPECT_EQ(s.currentText, QStringLiteral("dropped words"));
    // The caption the drop set, as the history recorded it (the text is then read to its end).
    EXPECT_EQ(s.history[s.currentHistoryIndex].title, QStringLiteral("... Dropped Text"));

    // A link dragged from a browser carries the address as a URL and the link's words as text:
    // the address is fetched (nothing listens on port 1, so nothing arrives).
    QMimeData link;
    link.setUrls({QUrl(QStringLiteral("http://127.0.0.1:1/page.html"))});
    link.setText(QStringLiteral("Read the page"));
    Drop(form, &link);
    EXPECT_EQ(s.currentText, QStringLiteral("dropped words"));
    EXPECT_EQ(h.surface.Caption(), QStringLiteral("Lexiglide ") + s.pageTitle);
}

}  // namespace
