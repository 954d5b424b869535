// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "TestWebServer.h"
#include "base/SizeCap.h"
#include "sources/HtmlToText.h"
#include "sources/WebPage.h"
#include "web/Download.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The event processing a download does between pieces, where a person's Esc would arrive.
class CountingPump : public EventPump {
public:
    // The count goes up before the hook runs, so a hook that reads calls already sees the current
    // round included. The hook stands in for window input: it sets escapeRequested from inside the
    // download, which is where a key press would be handled.
    void ProcessEvents() override {
        ++calls;
        if (onProcess) {
            onProcess();
        }
    }
    // The clock stands still and both waits return true at once without looking at their
    // condition. Nothing here can be timed by this pump, so the tests that need real time measure
    // it with QElapsedTimer.
    qint64 NowMicros() const override { return 0; }
    bool WaitUntil(qint64, const Changed&) override { return true; }
    bool WaitProcessing(int, const Changed&) override { return true; }

    int calls = 0;
    // Empty unless a test sets it. The hooks capture locals of the test body by reference, so they
    // must not run once that body has returned.
    std::function<void()> onProcess;
};

// One web server serves the whole suite, while the app, its log and the pump are new for each
// test. Flags, limits and hooks set in one test therefore do not reach the next, but whatever the
// server has counted or noted does.
class DownloadTest : public testing::Test {
protected:
    // A failed assertion returns from this function at once, so without a port base_ stays empty.
    // The server's own error text goes into the failure message.
    static void SetUpTestSuite() {
        server_ = new TestWebServer;
        ASSERT_GT(server_->Port(), 0) << server_->Errors().toStdString();
        base_ = server_->Base();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { h.platform.pump = &pump; }

    // Download takes the address by reference and may shorten it, so it gets a local copy here.
    // Tests about that change call Download themselves with a variable they can look at
    // afterwards.
    QString Get(const QString& path) {
        QString address = base_ + path;
        return Download(*h.app, address);
    }
    QStringList Messages() const { return h.Of(QStringLiteral("message")); }
    // Requests the server answered so far.
    int Requests() {
        // The number is itself fetched through Download with the same app, so it passes through
        // the pump and any hook a test has set. Only differences between two calls mean something,
        // because the server goes on counting across tests. The expected differences leave no
        // share for the /count request. An answer that is not a number gives 0.
        QString address = base_ + QStringLiteral("/count");
        return Download(*h.app, address).toInt();
    }

    // Static because the suite's setup runs before any fixture object exists.
    static TestWebServer* server_;
    static QString base_;
    HeadlessApp h;
    CountingPump pump;
};

TestWebServer* DownloadTest::server_ = nullptr;
QString DownloadTest::base_;

TEST_F(DownloadTest, PageIsReadAndSetsTheAddressesForItsLinks) {
    const QString address = base_ + QStringLiteral("/docs/index.html");
    EXPECT_EQ(Get(QStringLiteral("/docs/index.html")),
              U("<html><title>Index</title><a href=\"page2.html\">Next</a>"
                "<a href=\"/top.html\">Top</a></html>\n"));
    // The root has no slash at its end and the page's folder has one. That fits the two kinds of
    // link checked below: "/top.html" lands right under the root, "page2.html" inside /docs/.
    EXPECT_EQ(h.app->web.lastUrl, address);
    EXPECT_EQ(h.app->web.siteRoot, base_);
    EXPECT_EQ(h.app->web.pageFolder, base_ + QStringLiteral("/docs/"));
    EXPECT_TRUE(h.surface.busy_);  // the caller restores the pointer
    EXPECT_TRUE(Messages().isEmpty());

    // The links of the page resolve against where it came from.
    EXPECT_EQ(HtmlToText(*h.app, Get(QStringLiteral("/docs/index.html"))),
              U("\n\nIndex\n\n<1>Next<2>Top "));
    // Links are counted from 1, and the number is the one shown in the text: <1> stands before
    // "Next" and <2> before "Top".
    EXPECT_EQ(h.app->links.At(1), base_ + QStringLiteral("/docs/page2.html"));
    EXPECT_EQ(h.app->links.At(2), base_ + QStringLiteral("/top.html"));
}

TEST_F(DownloadTest, LocalhostIsReachedByName) {
    // The host in base_ is the literal 127.0.0.1. Replacing just that part keeps the scheme and
    // the port, so the same server is reached through name lookup.
    QString address = base_;
    address.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    address += QStringLiteral("/page.html");
    EXPECT_EQ(Download(*h.app, address), U("<html>The page</html>\n"));
}

TEST_F(DownloadTest, RedirectIsFollowedAndLinksResolveWhereItEnded) {
    EXPECT_EQ(Get(QStringLiteral("/redirect")), U("<html>Target page</html>\n"));
    // The two addresses part ways after a redirect: lastUrl keeps what was asked for, while the
    // folder for relative links comes from the page that finally answered.
    EXPECT_EQ(h.app->web.lastUrl, base_ + QStringLiteral("/redirect"));
    EXPECT_EQ(h.app->web.pageFolder, base_ + QStringLiteral("/docs/"));
}

TEST_F(DownloadTest, FragmentIsCutFromTheCallersAddress) {
    QString address = base_ + QStringLiteral("/page.html#part");
    EXPECT_EQ(Download(*h.app, address), U("<html>The page</html>\n"));
    // The caller's string loses "#part", but lastUrl keeps the address as it was given. Both are
    // checked because callers can rely on either.
    EXPECT_EQ(address, base_ + QStringLiteral("/page.html"));
    EXPECT_EQ(h.app->web.lastUrl, base_ + QStringLiteral("/page.html#part"));
}

TEST_F(DownloadTest, AddressThatIsOnlyAFragmentLoadsNothingQuietly) {
    QString address = QStringLiteral("#top");
    // With the fragment cut off nothing is left to fetch. This must end before the pointer turns
    // busy and before anything is logged. QString() compares equal to any empty string, null or
    // not.
    EXPECT_EQ(Download(*h.app, address), QString());
    EXPECT_EQ(address, QString());
    EXPECT_TRUE(h.log.isEmpty());
    EXPECT_FALSE(h.surface.busy_);
}

TEST_F(DownloadTest, AddressesThatCannotBeOpenedAreReported) {
    for (const QString& address :
         {base_ + QStringLiteral("/missing.html"), QStringLiteral("http://127.0.0.1:1/x.html")}) {
        h.log.clear();
        // Download needs a variable it may change, while the message is compared with the
        // untouched address. Both kinds of failure, at the running server and at a port where none
        // is expected, must read the same and leave the pointer normal.
        QString a = address;
        EXPECT_EQ(Download(*h.app, a), QString());
        EXPECT_EQ(Messages(), QStringList{Json(U("Couldn't download ") + address + U("."))});
        EXPECT_FALSE(h.surface.busy_);
    }
}

TEST_F(DownloadTest, PicturesProgramsArchivesSoundAndPdfGoToTheSystem) {
    // The mixed spellings ".PDF" and ".Jpg" show that the ending is compared without regard to
    // case. The hosts are never contacted: no event processing takes place, so no download began,
    // yet lastUrl is set all the same.
    for (const char* address :
         {"http://x.example/doc.PDF", "http://x.example/a.gif", "http://x.example/b.Jpg",
          "http://x.example/song.ra", "http://x.example/setup.exe", "http://x.example/a.zip"}) {
        h.log.clear();
        QString a = U(address);
        EXPECT_EQ(Download(*h.app, a), QString());
        EXPECT_EQ(h.Of(QStringLiteral("shell")), QStringList{Json(U(address))});
        EXPECT_EQ(h.app->web.lastUrl, U(address));
        EXPECT_EQ(pump.calls, 0);
    }
}

TEST_F(DownloadTest, SendsTheProgramsUserAgent) {
    EXPECT_EQ(Get(QStringLiteral("/agent")), U("Mozilla/2.0 (compatible; MSIE 3.01; Windows 95)"));
}

TEST_F(DownloadTest, ReadsInPiecesLettingEventsThroughAfterEach) {
    h.app->session.escapeRequested = true;  // an Esc from before does not end this download
    EXPECT_EQ(Get(QStringLiteral("/long.html")), QString(10000, u'x'));
    // Four full pieces carry at most 8,192 bytes, so a fifth is needed for the rest, and each
    // piece is followed by at least one round of events.
    EXPECT_GE(pump.calls, 5);  // 10,000 bytes in pieces of at most 2,048
}

TEST_F(DownloadTest, EscEndsASlowDownloadWithWhatWasRead) {
    // This is 12 characters of tags and 300 times 11 characters, 3,312 in all. That is more than
    // one piece of 2,048, so the result may be a shorter beginning of it.
    const QString firstPart = U("<html><body>") + QString(U("first part ")).repeated(300);
    QElapsedTimer sinceSent;
    // Another test asks the shared server for /slow as well, so its earlier notes are dropped
    // before this test waits for "sent-first".
    server_->Forget();
    pump.onProcess = [&] {
        // The timer is invalid until it is started, which makes it serve as the mark that the
        // first part was sent. The half second after that gives the download time to read
        // something, so that the result is not empty.
        if (!sinceSent.isValid() && server_->Said("sent-first")) {
            sinceSent.start();
        }
        // The person presses Esc a moment after the first part arrived.
        if (sinceSent.isValid() && sinceSent.elapsed() > 500) {
            h.app->session.escapeRequested = true;
        }
    };
    const QString result = Get(QStringLiteral("/slow"));
    EXPECT_FALSE(result.isEmpty());
    // Esc keeps what was read and reports nothing, unlike a stall or a time limit, which return an
    // empty text and a message.
    EXPECT_TRUE(firstPart.startsWith(result)) << result.size();
    EXPECT_TRUE(Messages().isEmpty());
}

// While the server says nothing at all, window input still comes through every 50 ms or sooner:
// an Esc at the thirtieth event processing ends the download before the one-second stall would.
TEST_F(DownloadTest, EscActsWhileTheServerIsSilent) {
    h.app->web.stallSeconds = 1;
    int processed = 0;
    pump.onProcess = [&] {
        // Comparing with 30 exactly sets the flag a single time. An Esc and a stall both give an
        // empty result here, so only the missing message below proves which of them ended the
        // download.
        if (++processed == 30) {
            h.app->session.escapeRequested = true;
        }
    };
    EXPECT_EQ(Get(U("/silent")), QString());
    EXPECT_GE(processed, 30);
    // Ended by Esc, not reported as a failed download.
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(U("\n")).toStdString();
}

TEST_F(DownloadTest, DecodesByTheDeclaredCharsetElseUtf8ElseWindows1252) {
    // The letter é is the two bytes C3 A9 in UTF-8, and windows-1252 shows those bytes as "Ã©".
    // Where that pair is expected, the charset named in the page won although the bytes would also
    // read as UTF-8. In the last case the page names iso-8859-1 and still reads "café", so there
    // the meta tag was overruled.
    struct {
        const char* path;
        QString text;
    } cases[] = {
        {"/utf8-declared.html", U("<html>Café — 日本</html>\n")},
        {"/utf8-plain.html", U("<html>Café — 日本</html>\n")},
        {"/cp1252-plain.html", U("<html>“quoted” café</html>\n")},
        {"/meta-latin1.html", U("<html><head><meta charset=\"iso-8859-1\"></head>cafÃ©</html>\n")},
        {"/meta-http-equiv.html",
         U("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
           "charset=windows-1252\"></head>“q” cafÃ©</html>\n")},
        {"/header-over-meta.html", U("<html><meta charset=\"iso-8859-1\">café</html>\n")},
    };
    for (const auto& c : cases) {
        // The loop variable is a reference into the array, so its distance from the first element
        // is the number of the case. With a copy the subtraction would be meaningless.
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        EXPECT_EQ(Get(U(c.path)), c.text) << c.path;
    }
}

TEST_F(DownloadTest, DocumentOverTheSizeCapLoadsNothing) {
    struct {
        const char* path;
        qint64 cap;
        // The cap as the message words it: a whole number of megabytes is given in MB, while 5000
        // stays in bytes.
        const char* size;
    } cases[] = {
        {"/huge", kMaxLoadBytes, "512 MB"},  // told by its length before it comes
        {"/long.html", 5000, "5000 bytes"},  // found out while it comes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        h.log.clear();
        h.app->sources.maxLoadBytes = c.cap;
        // The second page is 10,000 bytes long and passes its cap of 5,000 on the way. What had
        // come by then is thrown away, not shown as a shortened page.
        EXPECT_EQ(Get(U(c.path)), QString());
        EXPECT_EQ(Messages(),
                  QStringList{Json(U("The document at ") + base_ + U(c.path) +
                                   U(" is larger than ") + U(c.size) + U(" and was not loaded."))});
        EXPECT_FALSE(h.surface.busy_);
    }
}

TEST_F(DownloadTest, APageAndItsFramesShareOneSizeCap) {
    h.app->sources.maxLoadBytes = 1024 * 1024;
    // The %1 stays in the text until each case fills in the number of the frame that went over.
    // Frames are numbered from 0, so that number equals the count of frames that fitted.
    const QString frame = base_ + U("/bulk/300/frame%1.html");
    const QString overCap = U("The document at ") + frame +
                            U(" would make its page larger than 1 MB and was not loaded, nor any "
                              "frame after it.");
    // The cap is 1,024 KiB. In the first case three frames make 900 and a fourth would make 1,200,
    // so three fit. In the second the page's own 600 count too: one frame makes 900, a second
    // would make 1,200, so one fits.
    struct {
        const char* page;  // N frames of 300 KiB, the frame set itself padded to P KiB
        bool withPage;     // loaded as a page (the frame set counts) or converted alone
        int loaded;        // frames that fit
    } cases[] = {
        {"/bulkset/8/300/0.html", false, 3},
        {"/bulkset/2/300/600.html", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        h.log.clear();
        const int before = Requests();
        QString text;
        if (c.withPage) {
            ASSERT_TRUE(LoadWebPage(*h.app, base_ + U(c.page)));
            text = h.app->session.currentText;
        } else {
            text = HtmlToText(*h.app, Get(U(c.page)));
        }
        EXPECT_FALSE(h.surface.busy_);
        // The frame that went over was reported once; none after it was asked for.
        EXPECT_EQ(Messages(), QStringList{Json(overCap.arg(c.loaded))});
        // The page, the frames that fitted, and the one that went over: 5 requests in the first
        // case and 3 in the second.
        EXPECT_EQ(Requests() - before, 1 + c.loaded + 1);
        // The loop runs one past the frames that fitted, so it also checks that no text of the
        // refused frame got in.
        for (int i = 0; i <= c.loaded; ++i) {
            EXPECT_EQ(text.contains(QStringLiteral("frame%1 ").arg(i)), i < c.loaded) << i;
        }
    }
    // The next command has the whole cap again.
    h.log.clear();
    // Three frames of 300 KiB make 900 KiB, which fits under the same 1 MB cap only if nothing is
    // carried over from the cases above. Finding the last frame, number 2, shows that all of them
    // came.
    EXPECT_TRUE(HtmlToText(*h.app, Get(U("/bulkset/3/300/0.html"))).contains(U("frame2 ")));
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(DownloadTest, FrameSetIsReadFromItsFrames) {
    const QString text = HtmlToText(*h.app, Get(QStringLiteral("/frames.html")));
    // The second frame's relative address resolves against the first frame's page.
    EXPECT_EQ(text, U("\n\nLeft\n\nLeft text <1>L \n\nRight\n\nRight text <2>R "));
    // The titles of the frames are joined in their order with nothing between them, and the link
    // numbers run on from one frame to the next.
    EXPECT_EQ(h.app->session.pageTitle, U("LeftRight"));
    EXPECT_EQ(h.app->links.At(1), base_ + QStringLiteral("/frames/l.html"));
    EXPECT_EQ(h.app->links.At(2), base_ + QStringLiteral("/frames/r.html"));
    // The frame set itself lies at the root, so this folder is that of its frames: loading them
    // moves the page address along.
    EXPECT_EQ(h.app->web.pageFolder, base_ + QStringLiteral("/frames/"));
    EXPECT_FALSE(h.surface.busy_);
}

TEST_F(DownloadTest, FrameSetThatLoadsItselfEnds) {
    HtmlOptions hidden;
    hidden.hideLinks = true;
    // The frames are converted as their page is: without links.
    const QString text = HtmlToText(*h.app, Get(QStringLiteral("/loop.html")), hidden);
    // Link marks are the source of "<" in converted text, so one left over would mean that a frame
    // was converted without the options given for its page. Returning at all shows that the loop
    // was broken.
    EXPECT_FALSE(text.contains(u'<'));
}

TEST_F(DownloadTest, FrameDownloadsOfOneConversionAreBounded) {
    struct {
        const char* path;
        // Ten frames, with ten in each and ten again in each of those, are 10 + 100 + 1,000 =
        // 1,110 pages, so the second case runs into the limit.
        int frames;
    } cases[] = {
        {"/self.html", 1},                   // 30 frames of the page itself: fetched once
        {"/fan/.html", kMaxFrameDownloads},  // ten new frames on each of 1,110 pages
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        const int before = Requests();
        QElapsedTimer hangGuard;
        hangGuard.start();
        const QString text = HtmlToText(*h.app, Get(U(c.path)));
        // The time is looked at after the conversion has returned. It catches a runaway that ends
        // late but cannot interrupt one.
        EXPECT_LT(hangGuard.elapsed(), 30000) << c.path;
        // The 1 taken off is the page itself, fetched by Get before its frames.
        EXPECT_EQ(Requests() - before - 1, c.frames) << c.path;
        // The record of fetched frames belongs to one conversion. If it outlived it, a later page
        // would miss frames it shares with this one.
        EXPECT_TRUE(h.app->web.framesFetched.isEmpty());
        EXPECT_FALSE(text.isEmpty()) << c.path;
    }
    // The next conversion has its own allowance.
    const int before = Requests();
    // The frame is asked for again, so neither the remembered addresses nor the used-up count
    // carry over.
    HtmlToText(*h.app, Get(QStringLiteral("/self.html")));
    EXPECT_EQ(Requests() - before - 1, 1);
}

TEST_F(DownloadTest, EscEndsTheWholeConversionOfAFrameSet) {
    // The page is fetched before the hook is set, so that Esc falls into the conversion and not
    // into the loading of the page.
    const QString page = Get(QStringLiteral("/fan/.html"));
    const int before = Requests();
    // The person presses Esc once, while the first frame comes.
    bool pressed = false;
    pump.onProcess = [&] {
        // The hook is still in place when Requests() downloads the count below. Without this flag
        // it would press Esc again there and could cut off the number.
        if (!pressed) {
            pressed = true;
            h.app->session.escapeRequested = true;
        }
    };
    HtmlToText(*h.app, page);
    EXPECT_LE(Requests() - before, 1);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(DownloadTest, EscFromBeforeTheConversionDoesNotStopItsFrames) {
    h.app->session.escapeRequested = true;
    // No page has been loaded in this test, so the frame needs a full address. Its text arrives
    // only if the conversion drops the old Esc before it starts on its frames.
    const QString text = HtmlToText(*h.app, QStringLiteral("<html><frameset><frame src=\"") +
                                                base_ + QStringLiteral("/page.html\"></html>"));
    EXPECT_EQ(text, U("\n\nThe page "));
}

TEST_F(DownloadTest, StalledServerEndsTheDownloadAsFailed) {
    h.app->web.stallSeconds = 1;
    // The first address never sends anything, the second stops after a first part. Both count as
    // failed, and the part already received is not returned.
    for (const char* path : {"/silent", "/slow"}) {
        SCOPED_TRACE(path);
        h.log.clear();
        QElapsedTimer hangGuard;
        hangGuard.start();
        EXPECT_EQ(Get(U(path)), QString());
        EXPECT_LT(hangGuard.elapsed(), 25000);  // the server holds the line for 30 s
        EXPECT_EQ(Messages(),
                  QStringList{Json(U("Couldn't download ") + base_ + U(path) + U("."))});
        EXPECT_FALSE(h.surface.busy_);
    }
}

// The trickling page sends a byte every 50 ms for a minute: never stalled, never done.
TEST_F(DownloadTest, ADownloadEndsAtItsTimeLimitAndShowsWhatHasCome) {
    h.app->extras.downloadTimeLimit = 2;
    // The caption is set before the log is cleared, so the caption entries collected later come
    // from the download alone.
    h.surface.SetCaption(U("Lexiglide Before"));
    h.log.clear();
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Get(U("/trickle")), QString());
    const qint64 elapsed = timer.elapsed();
    EXPECT_LT(elapsed, 25000);  // the server goes on for 60 s
    EXPECT_EQ(Messages(), QStringList{Json(U("Couldn't download ") + base_ +
                                           U("/trickle: it took longer than 2 seconds."))});
    EXPECT_FALSE(h.surface.busy_);

    // The bytes received, more each time and at most four times a second; then the caption is
    // the caller's again.
    QStringList captions = h.Of(QStringLiteral("caption"));
    ASSERT_GE(captions.size(), 3);
    // The restored caption is taken off the list, which leaves only progress captions for the
    // checks below.
    EXPECT_EQ(captions.takeLast(), Json(U("Lexiglide Before")));
    // One caption for each full quarter of a second and one for the start: a download of 2,000 ms
    // may show at most 9.
    EXPECT_LE(captions.size(), elapsed / 250 + 1);
    const QRegularExpression progress(
        QStringLiteral("^\"Lexiglide\\.\\.\\. (\\d+) bytes received\"$"));
    // Starting at -1 lets a first caption with 0 bytes pass. After that each number must be larger
    // than the one before, so a caption that repeats the same count fails.
    qint64 received = -1;
    for (const QString& caption : captions) {
        const QRegularExpressionMatch m = progress.match(caption);
        ASSERT_TRUE(m.hasMatch()) << caption.toStdString();
        EXPECT_GT(m.captured(1).toLongLong(), received) << caption.toStdString();
        received = m.captured(1).toLongLong();
    }

    // A quick download leaves the caption alone.
    h.log.clear();
    EXPECT_FALSE(Get(U("/page.html")).isEmpty());
    EXPECT_TRUE(h.Of(QStringLiteral("caption")).isEmpty());
    // A limit out of range counts as the nearest one allowed.
    h.app->extras.downloadTimeLimit = 0;
    // A limit of 0 is used as 1, and the message says "1 second" in the singular.
    EXPECT_EQ(Get(U("/trickle")), QString());
    EXPECT_EQ(Messages(), QStringList{Json(U("Couldn't download ") + base_ +
                                           U("/trickle: it took longer than 1 second."))});
}

TEST_F(DownloadTest, LocalProgramsAndLaunchersNeverGoToTheSystem) {
    QTemporaryDir dir;
    // The permissions are set outright after writing, so the execute bit depends on the argument
    // and not on the defaults of the machine. The content is a shell script whatever the name
    // says.
    const auto make = [&](const char* name, bool executable) {
        const QString path = dir.filePath(U(name));
        WriteFile(path, "#!/bin/sh\n");
        QFile::setPermissions(path, executable ? QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner
                                               : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    };
    const QString exe = make("setup.exe", true);
    const QString zip = make("run.zip", true);
    const QString pdf = make("doc.pdf", false);
    const QString png = make("pic.png", true);
    const QString launcher = make("start.desktop", false);
    // The link has a document's name but leads to a launcher, so judging by the name alone would
    // let it through.
    ASSERT_TRUE(QFile::link(launcher, dir.filePath(U("notes.pdf"))));
    const QString file = QStringLiteral("file://");
    const struct {
        QString address;
        // Each address ends in a way that sends it to the system instead of being downloaded, and
        // the file behind it is judged only then. In "start.desktop#.pdf" just the fragment looks
        // like a document, and the launcher is still refused. A program at a web address is handed
        // on, since it is no file on this computer.
        const char* refusal;  // nullptr: handed to the system
    } cases[] = {
        {file + exe, " is a program."},
        {zip, " is a program."},
        {file + launcher + U("#.pdf"), " is a launcher, which would start a program."},
        {file + dir.filePath(U("notes.pdf")), " is a launcher, which would start a program."},
        {U("smb://host/share/doc.pdf"), " is neither a web address nor a file on this computer."},
        {file + pdf, nullptr},
        {pdf, nullptr},
        // A script named as a picture is still a script.
        {file + png, " is a program."},
        {U("https://x.example/setup.exe"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        h.log.clear();
        QString address = c.address;
        EXPECT_EQ(Download(*h.app, address), QString());
        if (c.refusal == nullptr) {
            EXPECT_EQ(h.Of(QStringLiteral("shell")), QStringList{Json(c.address)});
            EXPECT_TRUE(Messages().isEmpty());
        } else {
            EXPECT_TRUE(h.Of(QStringLiteral("shell")).isEmpty());
            EXPECT_EQ(Messages(), QStringList{Json(U("Not opened: ") + c.address + U(c.refusal))});
        }
    }
}

TEST(PageAddress, SiteRootAndPageFolder) {
    struct {
        const char* address;
        const char* root;
        const char* folder;
    } cases[] = {
        {"http://host.example", "http://host.example", "http://host.example/"},
        {"http://host.example/", "http://host.example", "http://host.example/"},
        {"http://host.example/docs/index.html", "http://host.example", "http://host.example/docs/"},
        {"https://host.example/a/b.html", "https://host.example", "https://host.example/a/"},
        {"https://host.example", "https://host.example", "https://host.example/"},
        {"http://host.example/find?q=a/b", "http://host.example", "http://host.example/"},
        {"http://host.example/app#/route/x", "http://host.example", "http://host.example/"},
        {"ftp://f.example/pub/x.txt", "ftp://f.example", "ftp://f.example/pub/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // A new state for each case, so an address part that was not set shows up as empty and not
        // as the value from the case before.
        DownloadState web;
        SetPageAddress(web, U(c.address));
        EXPECT_EQ(web.siteRoot, U(c.root)) << c.address;
        EXPECT_EQ(web.pageFolder, U(c.folder)) << c.address;
    }
}

}  // namespace
