// SPDX-License-Identifier: GPL-3.0-or-later
#include "Harness.h"
#include "TestSupport.h"

#include "sources/OpenFile.h"
#include "sources/Pdf.h"

#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A real PDF with one page per entry, each line of it drawn as a line of text.
void WritePdf(const QString& path, const QList<QStringList>& pages, const QString& title) {
    QPdfWriter writer(path);
    writer.setTitle(title);
    writer.setPageSize(QPageSize(QPageSize::A5));
    // At 72 dots per inch one device unit is one point, so the pixel font size and the offsets
    // below are in points, with 20 of them from one baseline to the next.
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        // The painter starts on the writer's first page, so a new page is begun only between
        // entries. Calling this for p = 0 too would put a blank page in front of the text.
        if (p > 0) {
            writer.newPage();
        }
        // This is the baseline of the page's first line and starts over for each page. No line is
        // wrapped or carried over to a new page, so an entry has to be short enough to fit.
        int y = 40;
        for (const QString& line : pages[p]) {
            painter.drawText(30, y, line);
            y += 20;
        }
    }
}

// Each test gets a new application and an empty folder, both thrown away at its end, so a cap,
// text or message set in one test does not reach the next.
struct PdfTest : ::testing::Test {
    Harness h;
    QTemporaryDir files;
    // This refers into the harness's application, so it must stay declared after h: members are
    // initialised in the order of their declaration.
    ReadingSession& s = h.app->session;

    void Open(const QString& path) {
        // OpenFile is handed the application alone, so the path has to be in the session before
        // the call.
        s.currentFilePath = path;
        OpenFile(*h.app);
    }
    // Messages are joined rather than reduced to the last one, so a second, unexpected message
    // makes an equality check fail. No message at all gives a null string, which compares equal to
    // QString().
    QString Message() const {
        const QStringList messages = h.Of(QStringLiteral("message"));
        return messages.isEmpty() ? QString() : messages.join(QLatin1Char('|'));
    }
};

// The first page ends in a full stop and is set apart from the second by a blank line, while the
// line break inside it stays. The second page breaks a word, so "differ-" and "ent" must come back
// as "different" on one line.
TEST_F(PdfTest, ReadsThePagesInOrderUnderTheDocumentsTitle) {
    const QString path = files.filePath(QStringLiteral("essay.pdf"));
    WritePdf(
        path,
        {{QStringLiteral("Reading is a journey of"), QStringLiteral("many small steps.")},
         {QStringLiteral("The second page is differ-"), QStringLiteral("ent from the first.")}},
        QStringLiteral("On Reading"));
    Open(path);
    EXPECT_EQ(Message(), QString());
    EXPECT_EQ(s.currentText, QStringLiteral("Reading is a journey of\nmany small steps.\n\n"
                                            "The second page is different from the first."));
    EXPECT_EQ(h.Of(QStringLiteral("caption")).last(),
              QStringLiteral("\"Lexiglide... On Reading\""));
    EXPECT_TRUE(s.textHasFile);
}

TEST_F(PdfTest, ADocumentWithoutATitleIsShownByItsFileName) {
    const QString path = files.filePath(QStringLiteral("notes.pdf"));
    WritePdf(path, {{QStringLiteral("Just notes.")}}, QString());
    Open(path);
    EXPECT_EQ(s.currentText, QStringLiteral("Just notes."));
    EXPECT_EQ(h.Of(QStringLiteral("caption")).last(), QStringLiteral("\"Lexiglide... notes.pdf\""));
}

// The document encrypted by the real qpdf, opening with the user password "user".
QString Encrypted(const QString& plain, const QString& locked) {
    QProcess qpdf;
    // The order matters to qpdf: user password, owner password, key length, then "--" to end the
    // encryption options before the input and output names.
    qpdf.start(QStringLiteral("qpdf"),
               {QStringLiteral("--encrypt"), QStringLiteral("user"), QStringLiteral("owner"),
                QStringLiteral("256"), QStringLiteral("--"), plain, locked});
    qpdf.waitForFinished();
    // A non-zero exit is turned into a null string, so a caller can assert on the result before it
    // tries to open the file.
    return qpdf.exitCode() == 0 ? locked : QString();
}

// A person at the pass-phrase window: types `password` and presses OK, or closes it when empty.
// `named` gets what the window says it asks for.
std::function<void(ProgramWindow&)> Typing(const QString& password, QString* offered,
                                           QString* named = nullptr) {
    // The returned function runs later, when the window is up, and holds the two pointers
    // themselves. The strings they point to must therefore outlive the OpenFile call that shows
    // the window.
    return [password, offered, named](ProgramWindow& w) {
        auto* box = qobject_cast<QLineEdit*>(w.AnswerControl());
        *offered = box->text();
        if (named != nullptr) {
            *named = w.findChild<QLabel*>(QStringLiteral("lblFor"))->text();
        }
        // An empty password stands for closing the window, so this helper cannot press OK on an
        // empty box.
        if (password.isEmpty()) {
            w.close();
            return;
        }
        box->setText(password);
        w.OkButton()->click();
    };
}

TEST_F(PdfTest, AnEncryptedDocumentAsksForItsPassword) {
    const QString good = files.filePath(QStringLiteral("good.pdf"));
    WritePdf(good, {{QStringLiteral("Secret words here.")}}, QStringLiteral("Secret"));
    const QString locked = Encrypted(good, files.filePath(QStringLiteral("locked.pdf")));
    ASSERT_FALSE(locked.isEmpty());
    // A PGP pass phrase from the environment is no document's password.
    qputenv("PGPPASS", "pgp phrase");
    struct Case {
        const char* typed;
        const char* text;  // after the open
        const char* says;  // the message, if any
    };
    // The right password replaces the text, a wrong one leaves it and gives a message, and a
    // closed window leaves it without a word.
    const Case cases[] = {
        {"user", "Secret words here.", nullptr},
        {"wrong", "kept", "Couldn't Open locked.pdf (wrong password)"},
        {"", "kept", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The starting value differs from the empty string expected below. The later check thus
        // proves both that the window was answered and that the box had not been filled from
        // PGPPASS.
        QString offered = QStringLiteral("unset");
        QString named;
        h.windowAnswer = Typing(QString::fromLatin1(c.typed), &offered, &named);
        // Each round starts from a known text, so a failed or cancelled open shows that it left
        // the current text as it was, and a successful one cannot pass on the text of an earlier
        // round.
        s.currentText = QStringLiteral("kept");
        h.lines.clear();
        Open(locked);
        // Comparing the whole list allows exactly one window per open: a wrong password ends the
        // attempt instead of bringing the question up again.
        EXPECT_EQ(h.Of(QStringLiteral("dialog")), QStringList{Json(QStringLiteral("frmPassword"))});
        EXPECT_EQ(offered, QString());
        EXPECT_EQ(named, QStringLiteral("Password for locked.pdf"));
        EXPECT_EQ(s.currentText, QString::fromLatin1(c.text));
        EXPECT_EQ(Message(), c.says ? Json(QString::fromLatin1(c.says)) : QString());
    }
    qunsetenv("PGPPASS");
}

// Encrypted by the real qpdf with `password` under the key length `bits` and its extra options;
// the older handlers are weak crypto to qpdf, which writes them only when told so.
QString EncryptedWith(const QString& plain, const QString& locked, const QString& password,
                      const QString& bits, const QStringList& extra = {}) {
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"),
               QStringList{QStringLiteral("--allow-weak-crypto"), QStringLiteral("--encrypt"),
                           password, QStringLiteral("owner"), bits} +
                   extra + QStringList{QStringLiteral("--"), plain, locked});
    qpdf.waitForFinished();
    return qpdf.exitCode() == 0 ? locked : QString();
}

// Passwords of any length end as the document opening or as "wrong password", never a crash:
// AES-256 looks at the first 127 bytes of the UTF-8 form (a character may be cut), the older
// handlers at the first 32.
TEST_F(PdfTest, ALongPasswordOpensByItsBoundedPartOrIsWrong) {
    const QString good = files.filePath(QStringLiteral("good.pdf"));
    WritePdf(good, {{QStringLiteral("Secret words here.")}}, QStringLiteral("Secret"));
    // 127 bytes: 125 letters and a two-byte letter.
    const QString p127 = QString(125, QLatin1Char('p')) + QChar(0x00e9);
    ASSERT_EQ(p127.toUtf8().size(), 127);
    const QString p32 = QString(32, QLatin1Char('k'));
    struct Locked {
        const char* name;
        QString password;
        QString bits;
        QStringList extra;
    };
    // The 256-bit document is locked with a password of exactly 127 bytes and the other three with
    // one of 32, so each sits on the limit of its handler and one character more or less shows
    // where the cut falls.
    const Locked documents[] = {
        {"aes256.pdf", p127, QStringLiteral("256"), {}},
        {"aes128.pdf", p32, QStringLiteral("128"), {QStringLiteral("--use-aes=y")}},
        {"rc4.pdf", p32, QStringLiteral("128"), {QStringLiteral("--use-aes=n")}},
        {"rc4-40.pdf", p32, QStringLiteral("40"), {}},
    };
    const QString wrongLong = QString(1000, QLatin1Char('x'));
    for (const Locked& d : documents) {
        SCOPED_TRACE(testing::Message() << "case " << (&d - &*std::begin(documents)));
        const QString locked =
            EncryptedWith(good, files.filePath(QLatin1String(d.name)), d.password, d.bits, d.extra);
        ASSERT_FALSE(locked.isEmpty()) << d.name;
        struct Case {
            QString typed;
            bool opens;
        };
        // A thousand letters after the full password fall past the limit and still open the
        // document. One character less leaves 125 bytes of the 127, as the last letter takes two,
        // or 31 of the 32, and is wrong. The euro signs take three bytes each in UTF-8: 42 of them
        // fill 126 bytes, so a cut at 127 falls inside the 43rd.
        const Case cases[] = {
            {d.password, true},
            {d.password + QString(1000, QLatin1Char('z')), true},
            {d.password.left(d.password.size() - 1), false},
            {QString(128, QLatin1Char('q')), false},
            {wrongLong, false},
            {QString(300, QChar(0x20ac)), false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(d.name) + " typed " + std::to_string(c.typed.size()));
            QString offered;
            h.windowAnswer = Typing(c.typed, &offered);
            s.currentText = QStringLiteral("kept");
            h.lines.clear();
            Open(locked);
            if (c.opens) {
                EXPECT_EQ(s.currentText, QStringLiteral("Secret words here."));
                EXPECT_EQ(Message(), QString());
            } else {
                EXPECT_EQ(s.currentText, QStringLiteral("kept"));
                EXPECT_EQ(Message(), Json(QStringLiteral("Couldn't Open ") + QLatin1String(d.name) +
                                          QStringLiteral(" (wrong password)")));
            }
        }
    }
}

TEST_F(PdfTest, WhatCannotBeReadLoadsNothingAndSaysWhy) {
    const QString good = files.filePath(QStringLiteral("good.pdf"));
    WritePdf(good, {{QStringLiteral("Secret words here.")}}, QStringLiteral("Secret"));

    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // The first third keeps the start of a real PDF but loses its end, while the other file has no
    // PDF structure at all. Both must fail without a more specific reason.
    const QString truncated = files.filePath(QStringLiteral("truncated.pdf"));
    WriteFile(truncated, bytes.left(bytes.size() / 3));
    const QString text = files.filePath(QStringLiteral("text.pdf"));
    WriteFile(text, "this is no PDF at all");

    struct Case {
        QString path;
        qint64 cap;
        const char* says;
    };
    // The last case uses the intact document with a cap of 10 bytes, so its size is the sole
    // reason for the refusal. Its expected text is a fragment, which is why the messages are
    // searched and not compared whole.
    const Case cases[] = {
        {truncated, kMaxLoadBytes, "Couldn't Open truncated.pdf"},
        {text, kMaxLoadBytes, "Couldn't Open text.pdf"},
        {good, 10, "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        h.app->sources.maxLoadBytes = c.cap;
        s.currentText = QStringLiteral("kept");
        h.lines.clear();
        Open(c.path);
        EXPECT_EQ(s.currentText, QStringLiteral("kept"));
        EXPECT_TRUE(Message().contains(QLatin1String(c.says))) << Message().toStdString();
    }
}

// A long document, plain and encrypted, gives every page in order (its pages are read by more
// than one thread); one whose text is over the cap as a whole loads nothing.
TEST_F(PdfTest, ALongDocumentGivesEveryPageInOrder) {
    constexpr int kPages = 90;
    QList<QStringList> pages;
    QString expected;
    // The expected text grows along with the pages: a newline between the two lines of a page, a
    // blank line between pages and none after the last. Page 45 is the exception, ending in "hyph"
    // with neither hyphen nor gap, because its word goes on overleaf.
    for (int p = 1; p <= kPages; ++p) {
        pages.append({QStringLiteral("Page %1 begins here").arg(p),
                      p == 45 ? QStringLiteral("and ends with a hyph-")
                              : QStringLiteral("and ends on page %1.").arg(p)});
        expected += pages.back()[0] + QLatin1Char('\n');
        expected += p == 45 ? QStringLiteral("and ends with a hyph")
                            : pages.back()[1] + (p < kPages ? QStringLiteral("\n\n") : QString());
    }
    // Index 45 is page 46. Its first line is changed here and in the expected text alike, so the
    // join must read "hyphenated word; page 46 begins here" across the page boundary.
    pages[45][0] = QStringLiteral("enated word; page 46 begins here");
    expected.replace(QStringLiteral("Page 46 begins here"), pages[45][0]);
    const QString plain = files.filePath(QStringLiteral("long.pdf"));
    WritePdf(plain, pages, QStringLiteral("Long"));
    const QString locked = Encrypted(plain, files.filePath(QStringLiteral("locked.pdf")));
    ASSERT_FALSE(locked.isEmpty());
    QString offered;
    h.windowAnswer = Typing(QStringLiteral("user"), &offered);
    for (const QString& path : {plain, locked}) {
        SCOPED_TRACE(path.toStdString());
        // The end of each round lowers the cap, so it has to be raised again before the next path
        // is opened.
        h.app->sources.maxLoadBytes = kMaxLoadBytes;
        h.lines.clear();
        Open(path);
        EXPECT_EQ(Message(), QString());
        EXPECT_EQ(s.currentText, expected);
        // Half of the text's characters, at two bytes each, is under the cap; all of it is over.
        h.app->sources.maxLoadBytes = expected.size();
        s.currentText = QStringLiteral("kept");
        h.lines.clear();
        Open(path);
        EXPECT_EQ(s.currentText, QStringLiteral("kept"));
        EXPECT_TRUE(Message().contains(QLatin1String("larger than"))) << Message().toStdString();
    }
}

TEST(JoinPdfPages, JoinsHyphenatedWordsAndSetsPagesApart) {
    struct Case {
        QStringList pages;
        QString text;
    };
    // A hyphen at a line end goes when a lower-case letter follows, even in a compound such as
    // "well-known". It stays after a blank, as in "with -", and before a capital, as in
    // "Anglo-Saxon". Soft hyphens and U+2010 join in the same way, and the ligatures become plain
    // letters. A page of blanks adds no gap of its own: "first" and "third" end up one blank line
    // apart, not two.
    const Case cases[] = {
        {{QStringLiteral("a well-\nknown fact")}, QStringLiteral("a wellknown fact")},
        {{QStringLiteral("ends with -\nnext")}, QStringLiteral("ends with -\nnext")},
        {{QStringLiteral("Anglo-\nSaxon")}, QStringLiteral("Anglo-\nSaxon")},
        {{QStringLiteral("soft\u00ad\nhyphen")}, QStringLiteral("softhyphen")},
        {{QStringLiteral("\ufb01ne \ufb00 \ufb03")}, QStringLiteral("fine ff ffi")},
        {{QStringLiteral("an exam-"), QStringLiteral("ple here")},
         QStringLiteral("an example here")},
        {{QStringLiteral("an exam\u2010\nple")}, QStringLiteral("an example")},
        {{QStringLiteral("one\r\ntwo\n\n")}, QStringLiteral("one\ntwo")},
        {{QStringLiteral("first"), QStringLiteral(" \n"), QStringLiteral("third")},
         QStringLiteral("first\n\nthird")},
        {{}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(JoinPdfPages(c.pages), c.text);
    }
}

}  // namespace
