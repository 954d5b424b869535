// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "TestWebServer.h"
#include "ui/OpenUrlWindow.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Drives an OpenUrlWindow through its child widgets and checks what it leaves in the application
// state, on the surface and in the headless log. The fixture tests share one TestWebServer, but
// each gets its own HeadlessApp. A test prepares session text or a request, calls Open, fills the
// box, then clicks a button or sends a key. The last test does without the fixture and runs
// scripts through RunCli, so that the menu and the shortcut keys are covered too.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class OpenUrlDialog : public testing::Test {
protected:
    // One server is started for the whole suite, so what it has noted carries over from test to
    // test. A port of 0 or less fails the setup, with the server's own errors as the message.
    static void SetUpTestSuite() {
        server_ = new TestWebServer;
        ASSERT_GT(server_->Port(), 0) << server_->Errors().toStdString();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        app.uiText.StoreBuiltInTexts();
        app.settings.mode = 1;
    }
    // The request is stored before the window is built, since the dialog takes it from app.web.
    // Assigning to window destroys the one from an earlier call, so a test may call Open
    // repeatedly while the session state carries on.
    void Open(OpenUrlRequest request = OpenUrlRequest::None) {
        app.web.openUrlRequest = request;
        window = std::make_unique<OpenUrlWindow>(app);
        window->show();
    }
    // Needs a window from Open. findChild matches the object name and gives null when nothing
    // matches, and the tests use the result unchecked, so a renamed widget has to be renamed here
    // as well.
    QLineEdit* Text1() { return window->findChild<QLineEdit*>(QStringLiteral("Text1")); }
    QPushButton* Button(const char* name) {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Replaces the whole content at once and sends no key events; tests that depend on a key use
    // QTest::keyClick.
    void Type(const QString& text) { Text1()->setText(text); }
    // The text that was current before the dialog, to see whether it stays.
    void ReadSomething() {
        app.session.currentText = U("the text before");
        app.session.textActive = true;
    }

    static TestWebServer* server_;
    // The order of these members matters: app binds to *h.app, so h has to be built first, and
    // window comes last so that it is destroyed while the application state it was given still
    // exists.
    HeadlessApp h;
    AppState& app = *h.app;
    std::unique_ptr<OpenUrlWindow> window;
};

TestWebServer* OpenUrlDialog::server_ = nullptr;

TEST_F(OpenUrlDialog, ShowsTheLegendAndTheCaptions) {
    Open();
    EXPECT_EQ(window->windowTitle(), U("Open URL"));
    EXPECT_EQ(Button("btnOpen")->text(), U("Open"));
    EXPECT_EQ(Button("btnCancel")->text(), U("Cancel"));
    EXPECT_EQ(Button("btnDefaultBrowser")->text(), U("Open In Default Browser"));
    const auto label = [&](const char* name) {
        return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
    };
    // The legends are compared character for character, so the uneven runs of spaces and the \r\n
    // line ends are part of what is expected.
    EXPECT_EQ(label("Label1"),
              U("yh  Yahoo  \r\ngr   Newsgroups \r\nav  Altavista \r\ngg  Google \r\ngt   GoTo"));
    EXPECT_EQ(label("Label2"),
              U("dp   Dogpile  \r\nmc  Metacrawler  \r\nau   Etext by Author \r\n"
                "ti     Etext by Title \r\nmv  Movie Database \r\nkb   MS Knowledge Base"));
    EXPECT_EQ(label("Label3"),
              U("\r\nna   News Archive  \r\nbb   Bartleby \r\nod   Open Directory\r\n"
                "di    Dictionary\r\nth    Thesaurus"));
}

TEST_F(OpenUrlDialog, OpenReadsThePagePausedAtItsStart) {
    ReadSomething();
    Open();
    const QString address = server_->Base() + U("/words.html");
    Type(address);
    Button("btnOpen")->click();
    EXPECT_FALSE(window->isVisible());
    // Trimming ignores white space around the text, but the blank line between title and body has
    // to be there.
    EXPECT_EQ(app.session.currentText.trimmed(),
              U("Word Page\n\nalpha beta gamma delta epsilon zeta eta theta"));
    EXPECT_EQ(app.session.currentFilePath, address);
    EXPECT_TRUE(app.session.archivePath.isEmpty());
    EXPECT_TRUE(app.session.textHasFile);
    // This is the pause from the test's name: the page has become the current text, yet
    // stopRequested is set.
    EXPECT_TRUE(app.session.stopRequested);
    EXPECT_EQ(h.surface.Caption(), U("Lexiglide Word Page"));
    EXPECT_FALSE(h.surface.busy_);
    EXPECT_EQ(app.web.lastUrl, address);
}

TEST_F(OpenUrlDialog, EqualsKeyOpensThePageWithoutItsLinks) {
    Open();
    Type(server_->Base() + U("/docs/index.html"));
    QTest::keyClick(Text1(), Qt::Key_Equal);
    EXPECT_FALSE(window->isVisible());
    // The '<' character tells the two ways of opening apart: the text has none after the equals
    // key and has some after btnOpen, for the same page.
    EXPECT_TRUE(app.session.currentText.contains(U("NextTop")))
        << app.session.currentText.toStdString();
    EXPECT_FALSE(app.session.currentText.contains(u'<'));

    // The request holds for that page only: Open reads the next one with its links.
    Open();
    Type(server_->Base() + U("/docs/index.html"));
    Button("btnOpen")->click();
    EXPECT_TRUE(app.session.currentText.contains(u'<')) << app.session.currentText.toStdString();
}

TEST_F(OpenUrlDialog, BrowserButtonAndPicturesGoToTheShell) {
    const struct {
        const char* typed;
        const char* button;
        const char* opened;
    } cases[] = {
        {"gg lexi glide", "btnDefaultBrowser",
         "http://www.google.com/search?q=lexi+glide&num=30&sa=Google+Search"},
        {"https://example.org/a", "btnDefaultBrowser", "https://example.org/a"},
        {"example.org/photo.jpg", "btnOpen", "http://example.org/photo.jpg"},
    };
    // c has to be a reference: the trace computes the case number as the distance of its address
    // from the start of the array, which a copy would not give.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        h.log.clear();
        ReadSomething();
        Open();
        Type(U(c.typed));
        Button(c.button)->click();
        EXPECT_FALSE(window->isVisible()) << c.typed;
        // Comparing the whole list demands exactly one shell entry, so a second launch would fail
        // as well. This relies on the log being cleared for each case.
        EXPECT_EQ(h.Of(QStringLiteral("shell")), QStringList{Json(U(c.opened))}) << c.typed;
        EXPECT_EQ(app.session.currentText, U("the text before")) << c.typed;
    }
}

TEST_F(OpenUrlDialog, LaunchersAndProgramsTypedAsAddressesAreRefused) {
    QTemporaryDir dir;
    const QString launcher = dir.filePath(U("x.desktop"));
    WriteFile(launcher, "[Desktop Entry]\nType=Application\nExec=sh -c true\n");
    const QString script = dir.filePath(U("prog.sh"));
    WriteFile(script, "#!/bin/sh\necho run\n");
    // The owner's execute permission is set for the script only; the launcher is expected to be
    // refused for being a launcher.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString file = U("file://");
    // The endings "#y.png" and "?.jpg" make the address look like a picture, which btnOpen would
    // hand to the shell. The refusal has to look at the file named before the # or ?, while the
    // message repeats the typed text in full.
    const struct {
        QString typed;
        const char* button;
        const char* refusal;
    } cases[] = {
        {file + launcher, "btnDefaultBrowser", " is a launcher, which would start a program."},
        {file + launcher + U("#y.png"), "btnOpen", " is a launcher, which would start a program."},
        {file + script, "btnDefaultBrowser", " is a program."},
        {file + script + U("?.jpg"), "btnOpen", " is a program."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        h.log.clear();
        ReadSomething();
        Open();
        Type(c.typed);
        Button(c.button)->click();
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(h.Of(QStringLiteral("shell")).isEmpty());
        EXPECT_EQ(h.Of(QStringLiteral("message")),
                  QStringList{Json(U("Not opened: ") + c.typed + U(c.refusal))});
        EXPECT_EQ(app.session.currentText, U("the text before"));
    }
}

TEST_F(OpenUrlDialog, UnknownCodeKeepsTheDialogOpenForCorrection) {
    Open();
    Type(U("zz words"));
    Button("btnOpen")->click();
    // Unlike a failed download, which closes the dialog, an unknown code leaves it open with the
    // typed text untouched.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(h.Of(QStringLiteral("message")),
              QStringList{Json(U("zz does not correspond to a search."))});
    EXPECT_EQ(Text1()->text(), U("zz words"));
    Button("btnCancel")->click();  // no download runs: Cancel closes
    EXPECT_FALSE(window->isVisible());
}

TEST_F(OpenUrlDialog, RequestsShowTheLastAddressOrTheLastShortcutOnce) {
    app.web.lastUrl = U("http://last.example/page");
    app.web.lastShortcutText = U("gg some words");
    Open(OpenUrlRequest::LastUrl);
    EXPECT_EQ(Text1()->text(), U("http://last.example/page"));
    Open(OpenUrlRequest::LastShortcut);
    EXPECT_EQ(Text1()->text(), U("gg some words"));
    // Only the code is selected, so typing another one replaces "gg" and keeps "some words".
    EXPECT_EQ(Text1()->selectedText(), U("gg"));
    // This line shows that the window used up the request. The empty box below can't show it,
    // because Open() writes None itself.
    EXPECT_EQ(app.web.openUrlRequest, OpenUrlRequest::None);
    Open();
    EXPECT_EQ(Text1()->text(), QString());
}

TEST_F(OpenUrlDialog, CancelOrEscDuringATricklingDownloadEndsItAndKeepsTheText) {
    // Each lambda has a type of its own; std::function gives them a common one so that they fit in
    // one array.
    const std::function<void(OpenUrlWindow&)> ends[] = {
        [](OpenUrlWindow& w) { w.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click(); },
        [](OpenUrlWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); },
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(testing::Message() << "case " << (&end - &*std::begin(ends)));
        h.log.clear();
        ReadSomething();
        Open();
        Type(server_->Base() + U("/trickle"));
        // Done before the click, so that Said("trickling") answers for this round's download and
        // not for an earlier one.
        server_->Forget();
        int afterStart = 0;
        // The person ends the download a little after the first bytes came; the dialog stays
        // until the download has stopped.
        h.clock.deliverDue = [&] {
            // The count grows only once the server has begun to trickle, because && skips the
            // increment before that. Testing for exactly 20 makes end run once, however often the
            // hook is called afterwards.
            if (server_->Said("trickling") && ++afterStart == 20) {
                end(*window);
                EXPECT_TRUE(window->isVisible());
            }
        };
        // The click returns only when the download is over; the hook above runs inside this call.
        Button("btnOpen")->click();
        // The hook holds references to afterStart and end, which are gone after this round, while
        // h lives on.
        h.clock.deliverDue = nullptr;
        // Proves that the cancelling branch was reached, without which the checks below would say
        // nothing about cancelling.
        EXPECT_GE(afterStart, 20);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(app.session.currentText, U("the text before"));
        EXPECT_TRUE(h.Of(QStringLiteral("message")).isEmpty());
        EXPECT_FALSE(h.surface.busy_);
    }
}

TEST_F(OpenUrlDialog, AddressThatFailsIsReportedAndTheTextStays) {
    // A missing page, and a text of 10,000 characters typed into the box.
    for (const QString& path : {U("/missing.html"), U("/") + QString(10000, u'w')}) {
        h.log.clear();
        ReadSomething();
        Open();
        const QString address = server_->Base() + path;
        Type(address.mid(7));  // without the scheme
        Button("btnOpen")->click();
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(h.Of(QStringLiteral("message")),
                  QStringList{Json(U("Couldn't download ") + address + U("."))});
        EXPECT_EQ(app.session.currentText, U("the text before"));
        EXPECT_FALSE(h.surface.busy_);
    }
}

TEST(OpenUrlKeys, MenuAndKeysOpenTheDialogWithTheirRequests) {
    const CliRun typing = RunCli(QStringLiteral("set mode 5\nclick right 5 5\nmenu mnuOpenUrl\n"));
    EXPECT_EQ(typing.Of(QStringLiteral("message")),
              QStringList{Json(U("Please switch to another mode."))});
    EXPECT_FALSE(typing.Of(QStringLiteral("dialog")).contains(Json(U("frmOpenUrl"))));

    // F2 brings the last shortcut back with its code selected, for that opening only.
    const CliRun shortcut = RunCli(QStringLiteral(
        "click right 5 5\nmenu mnuOpenUrl\ncontrol frmOpenUrl Text1 \"GG two  words \"\n"
        "press frmOpenUrl btnDefaultBrowser\nkey F2\ninspect frmOpenUrl\nclose frmOpenUrl\n"
        "key U\ninspect frmOpenUrl\n"));
    ASSERT_EQ(shortcut.exitCode, 0) << shortcut.errors.toStdString();
    EXPECT_EQ(
        shortcut.Of(QStringLiteral("shell")),
        QStringList{Json(U("http://www.google.com/search?q=two+words&num=30&sa=Google+Search"))});
    const QStringList windows = shortcut.Of(QStringLiteral("window"));
    // Asserted, not just expected, because windows[0] and windows[1] are read below.
    ASSERT_EQ(windows.size(), 2);
    // Drops the line's first word, up to the first space, and parses the rest as JSON. Missing
    // keys give an empty object, so a wrong name shows up as a failed comparison.
    const auto text1 = [](const QString& line) {
        return QJsonDocument::fromJson(line.section(QLatin1Char(' '), 1).toUtf8())
            .object()[QStringLiteral("controls")][QStringLiteral("Text1")]
            .toObject();
    };
    // The trailing space is gone, but the capitals and the inner double space are kept as typed.
    EXPECT_EQ(text1(windows[0])[QStringLiteral("text")].toString(), U("GG two  words"));
    EXPECT_EQ(text1(windows[0])[QStringLiteral("value")].toInt(), 2);
    EXPECT_EQ(text1(windows[1])[QStringLiteral("text")].toString(), QString());

    // F1 shows the address of the link whose number was typed, and forgets the number.
    const CliRun link = RunCli(
        QStringLiteral("set mode 1\nclipboard \"<html><body>Go <a "
                       "href=\\\"http://x.example/page.html\\\">there</a>"
                       "</body></html>\"\nkey V ctrl\ntype \"1\"\nkey F1\ninspect frmOpenUrl\n"
                       "close frmOpenUrl\nstate\n"));
    ASSERT_EQ(link.exitCode, 0) << link.errors.toStdString();
    ASSERT_EQ(link.Of(QStringLiteral("window")).size(), 1);
    EXPECT_EQ(text1(link.Of(QStringLiteral("window"))[0])[QStringLiteral("text")].toString(),
              U("http://x.example/page.html"));
    // The number has to vanish from the stored state and from the front of the caption, so both
    // are checked.
    EXPECT_EQ(link.LastState()[QStringLiteral("typedNumber")].toString(), QString());
    EXPECT_FALSE(link.LastState()[QStringLiteral("caption")].toString().startsWith(U("1 ")));
}

}  // namespace
