// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fixtures.h"
#include "Harness.h"

#include "TestSupport.h"
#include "ui/MainWindow.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Drops onto the real main window, as the window system delivers them: the drag enters, then
// the data is dropped.
void Drop(MainWindow& form, QMimeData* data) {
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &event);
}

TEST(Form1Drop, FilesTextAndBrowserLinksReachTheirPaths) {
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("one.txt")), "first file");
    WriteFile(dir.filePath(QStringLiteral("two.txt")), "second file");
    Harness h;
    MainWindow form;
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

// The small web server of the download tests on 127.0.0.1, for as long as a test needs it.
class PageServer {
public:
    PageServer() {
        server_.start(QStringLiteral("python3"), {TestData(QStringLiteral("web/server.py"))});
        if (server_.waitForStarted()) {
            while (!server_.canReadLine() && server_.waitForReadyRead(30000)) {
            }
            port_ = server_.readLine().trimmed().toInt();
        }
    }
    ~PageServer() {
        server_.closeWriteChannel();
        if (!server_.waitForFinished(10000)) {
            server_.kill();
            server_.waitForFinished();
        }
    }
    int Port() const { return port_; }
    QString Url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }

private:
    QProcess server_;
    int port_ = 0;
};

// What file managers and browsers put into a drag, byte for byte, and what the window makes of
// it: the first file of a list, the page behind a link, the words of a selection.
TEST(Form1Drop, DataAsFileManagersAndBrowsersOfferIt) {
    QTemporaryDir dir;
    const QString spaced = dir.filePath(QString::fromUtf8("My notes \xc3\xbc.txt"));
    WriteFile(spaced, "notes with a blank and an umlaut in the name");
    WriteFile(dir.filePath(QStringLiteral("second.txt")), "second file");
    PageServer server;
    ASSERT_NE(server.Port(), 0);
    const QByteArray page = server.Url(QStringLiteral("/page.html")).toUtf8();
    const QByteArray files =
        QUrl::fromLocalFile(spaced).toEncoded() + "\r\n" +
        QUrl::fromLocalFile(dir.filePath(QStringLiteral("second.txt"))).toEncoded() + "\r\n";

    const struct {
        const char* name;
        QList<QPair<QString, QByteArray>> formats;
        QString text;     // the text read
        QString caption;  // the caption it was read under
    } cases[] = {
        {"files from a file manager, percent-encoded, with their paths as text",
         {{QStringLiteral("text/uri-list"), "# dragged\r\n" + files},
          {QStringLiteral("text/plain"), spaced.toUtf8()}},
         QStringLiteral("notes with a blank and an umlaut in the name"),
         QStringLiteral("Lexiglide... ") + spaced},
        {"a link from a browser: its address, its words and its markup",
         {{QStringLiteral("text/uri-list"), page + "\r\n"},
          {QStringLiteral("text/plain"), "Read the page"},
          {QStringLiteral("text/html"), "<a href=\"" + page + "\">Read the page</a>"}},
         QStringLiteral("The page"),
         QStringLiteral("Lexiglide ")},
        {"a selection from a browser: its words are read, not its markup",
         {{QStringLiteral("text/html"), "<meta charset=\"utf-8\"><p>Some <b>bold</b> words</p>"},
          {QStringLiteral("text/plain"), "Some bold words"}},
         QStringLiteral("Some bold words"),
         QStringLiteral("Lexiglide... Dropped Text")},
        {"a selection offered only as markup is read as a page",
         {{QStringLiteral("text/html"), "<p>Only <i>markup</i> here</p>"}},
         QStringLiteral("Only markup here"),
         QStringLiteral("Lexiglide... Dropped Text")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        MainWindow form;
        form.Attach(h.app.get());
        form.show();
        QMimeData data;
        for (const auto& [format, bytes] : c.formats) {
            data.setData(format, bytes);
        }
        Drop(form, &data);
        EXPECT_EQ(h.app->session.currentText.trimmed(), c.text);
        // The caption the text was read under, as its history entry keeps it (a text read at
        // once has gone on to its end caption since).
        const ReadingSession& s = h.app->session;
        EXPECT_EQ(QStringLiteral("Lexiglide") + s.history[s.currentHistoryIndex].title, c.caption);
    }
}

}  // namespace
