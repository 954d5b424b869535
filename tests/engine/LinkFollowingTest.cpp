// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A real web server on 127.0.0.1 serving a folder, for as long as the test needs it.
class WebServer {
public:
    // Port 0 lets the system pick a free port, which is then read from the server's own start
    // message. The switch -u turns off Python's output buffering, without which that message could
    // be held back in the pipe.
    explicit WebServer(const QString& folder) {
        process_.setProgram(QStringLiteral("python3"));
        process_.setArguments({QStringLiteral("-u"), QStringLiteral("-m"),
                               QStringLiteral("http.server"), QStringLiteral("0"),
                               QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                               QStringLiteral("--directory"), folder});
        process_.start();
        const QRegularExpression serving(QStringLiteral("port (\\d+)"));
        QString out;
        // The output may arrive in pieces, so it is collected and searched again after each one.
        // If the process ends or stays silent for 10 s, the loop gives up and port_ remains 0.
        while (port_ == 0 && process_.waitForReadyRead(10000)) {
            out += QString::fromUtf8(process_.readAllStandardOutput());
            const QRegularExpressionMatch m = serving.match(out);
            if (m.hasMatch()) {
                port_ = m.captured(1).toInt();
            }
        }
    }
    // Waiting after the kill makes sure that the process has ended before the QProcess member is
    // destroyed.
    ~WebServer() {
        process_.kill();
        process_.waitForFinished();
    }
    QString Url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(path);
    }
    int Port() const { return port_; }

private:
    QProcess process_;
    // 0 means that no port was reported; a test has to check Port() before it builds addresses
    // with Url().
    int port_ = 0;
};

}  // namespace

TEST(LinkFollowing, TypedNumberAndEnterReadTheLinkedPage) {
    // Declared before the server so that it is destroyed after it: the folder stays in place while
    // the server runs.
    QTemporaryDir site;
    WriteFile(site.filePath(QStringLiteral("two.html")),
              "<html><head><title>Page Two</title></head><body>Second page words "
              "<a href=\"three.html\">onwards</a></body></html>");
    WriteFile(
        site.filePath(QStringLiteral("moved.html")),
        "<html><head><META http-equiv=\"refresh\" content=\"0; URL=two.html\"></head></html>");
    WebServer server(site.path());
    ASSERT_NE(server.Port(), 0);
    const QString html =
        QStringLiteral(
            "<html><body>Start <a href=\"%1\">two</a> <a href=\"%2\">moved</a> "
            "<a href=\"%3\">gone</a></body></html>")
            .arg(server.Url(QStringLiteral("two.html")), server.Url(QStringLiteral("moved.html")),
                 server.Url(QStringLiteral("missing.html")));
    // Links are numbered in page order. Number 1 leads straight to two.html, number 2 to
    // moved.html, whose refresh tag names two.html relative to itself, so both runs must end on
    // the same page.
    for (const char* number : {"1", "2"}) {
        // The number is typed at 10 and confirmed at 20; the state is asked for only at 100000,
        // when the linked page has been loaded.
        const CliRun run =
            RunCli(QStringLiteral("set mode 1\nclipboard %1\nkey V ctrl\nat 10 type \"%2\"\n"
                                  "at 20 key Enter\nat 100000 state\n")
                       .arg(Json(html), QString::fromLatin1(number)));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QJsonObject s = run.LastState();
        EXPECT_EQ(s[QStringLiteral("caption")].toString(), QStringLiteral("Lexiglide Page Two"))
            << number;
        EXPECT_TRUE(
            s[QStringLiteral("currentText")].toString().contains(QStringLiteral("Second page")))
            << number;
        EXPECT_EQ(s[QStringLiteral("typedNumber")].toString(), QString());
        // Looks back at the captions during the run: while the number is being typed it stands in
        // front of the caption, and it is gone from typedNumber once Enter has used it.
        EXPECT_TRUE(run.Of(QStringLiteral("caption"))
                        .contains(Json(QStringLiteral("%1 Lexiglide... Clipboard Text")
                                           .arg(QString::fromLatin1(number)))))
            << run.All().toStdString();
    }
    // A link that loads nothing leaves the text as it was and forgets the number.
    const CliRun gone = RunCli(
        QStringLiteral("set mode 1\nclipboard %1\nkey V ctrl\nat 10 type \"3\"\nat 20 key Enter\n"
                       "at 100000 state\n")
            .arg(Json(html)));
    ASSERT_EQ(gone.exitCode, 0) << gone.errors.toStdString();
    const QString kept = gone.LastState()[QStringLiteral("currentText")].toString();
    EXPECT_TRUE(kept.contains(QStringLiteral("Start"))) << kept.toStdString();
    EXPECT_EQ(gone.LastState()[QStringLiteral("typedNumber")].toString(), QString());
}

// A page read from a file: its relative links lead to the files beside it, fragments cut.
TEST(LinkFollowing, LinksOfAPageFromAFileOpenTheFilesBesideIt) {
    QTemporaryDir dir;
    // The blank in the folder name makes sure that links are also resolved below a path that
    // contains one.
    const QString folder = dir.filePath(QStringLiteral("my books"));
    WriteFile(folder + QStringLiteral("/index.html"),
              "<html><body>Contents <a href=\"page3.html#part\">three</a> "
              "<a href=\"/nowhere/gone.html\">gone</a> "
              "<a href=\"notes/page%204.txt\">four</a></body></html>");
    WriteFile(folder + QStringLiteral("/page3.html"),
              "<html><head><title>Three</title></head><body>Third page</body></html>");
    WriteFile(folder + QStringLiteral("/notes/page 4.txt"), "Fourth words");
    // The order here is not the link order: in index.html number 1 is page3.html, number 2 the
    // missing file and number 3 the text file. Its link says page%204.txt and must be decoded to
    // find "page 4.txt" on disk.
    const struct {
        const char* typed;
        // For page3.html this is "Three" from the title, not "Third" from the body, so the title
        // is read ahead of the body. The caption still shows the file's path and not the title.
        const char* shown;    // the first word shown, or nullptr
        const char* message;  // a message, or nullptr
        QString caption;
    } cases[] = {
        {"1", "Three", nullptr, QStringLiteral("Lexiglide... ") + folder + "/page3.html"},
        {"3", "Fourth", nullptr, QStringLiteral("Lexiglide... ") + folder + "/notes/page 4.txt"},
        {"2", nullptr, "Couldn't Open gone.html", QStringLiteral("Lexiglide")},
    };
    for (const auto& c : cases) {
        // The loop variable is a reference into the array, so the distance between its address and
        // the first element is the index of the case.
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // The answer line holds the path for the file dialog and has to come before the menu
        // command that asks for it.
        const QString script = QStringLiteral(
                                   "set mode 1\nanswer %1\nmenu mnuOpenFile\n"
                                   "key %2\nkey Enter\nstate\n")
                                   .arg(Json(folder + QStringLiteral("/index.html")))
                                   .arg(QString::fromUtf8(c.typed));
        const CliRun run = RunCli(script);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QStringList shows = run.Of(QStringLiteral("show"));
        if (c.shown != nullptr) {
            // The first show is "Contents" from index.html and the second belongs to the linked
            // page; the size is asserted first because shows[1] needs it.
            ASSERT_EQ(shows.size(), 2) << run.All().toStdString();
            EXPECT_EQ(shows[1], Json(QString::fromUtf8(c.shown))) << run.All().toStdString();
        } else {
            EXPECT_EQ(run.Of(QStringLiteral("message")),
                      QStringList{Json(QString::fromUtf8(c.message))})
                << run.All().toStdString();
        }
        EXPECT_EQ(run.LastState()[QStringLiteral("caption")].toString(), c.caption)
            << run.All().toStdString();
        // A link from a local page must be opened as a file, so no message may speak of a
        // download, not even for the file that is missing.
        EXPECT_TRUE(run.Of(QStringLiteral("message")).filter(QStringLiteral("download")).isEmpty());
    }
}
