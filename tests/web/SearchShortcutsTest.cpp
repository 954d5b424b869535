// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "web/OpenUrl.h"
#include "web/SearchShortcuts.h"

#include <gtest/gtest.h>

namespace {

// Checks how typed text becomes an address, from the smallest step to the whole:
// FindSearchShortcut looks up a code, EncodeQuery joins and encodes the words,
// SearchShortcutAddress builds the full query, and PlanOpenUrl decides what to do with the result.
// No window is opened; PlanOpenUrl gets its application state from a HeadlessApp. Its effects are
// read from the returned plan, the remembered shortcut and the logged messages.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

TEST(SearchShortcuts, EveryCodeBuildsItsQueryAddress) {
    // Host, path and query, the words joined by "+", then the suffix.
    const struct {
        const char* code;
        const char* address;
    } cases[] = {
        {"gg", "http://www.google.com/search?q=two+words&num=30&sa=Google+Search"},
        {"yh", "http://search.yahoo.com/bin/search?p=two+words"},
        {"av", "http://www.altavista.com/cgi-bin/query?pg=q&what=web&fmt=.&q=two+words"},
        {"gt", "http://search.yahoo.com/d/search/p/befree/?Promo=lexiglide&Keywords=two+words"},
        {"dp", "http://www.dogpile.com/texis/search?q=two+words&geo=no&fs=web"},
        {"mc", "http://www.metacrawler.com/cgi-bin/nph-metaquery.p?general=two+words"},
        {"na", "http://www.dogpile.com/texis/catalog?a=news&q=two+words"},
        {"ni", "http://www.newsindex.com/cgi-bin/processvisual.cgi?query=two+words&mode=any"},
        {"gr", "http://groups.google.com/groups?q=two+words"},
        {"od", "http://curlie.org/cgi-bin/search?search=two+words"},
        {"ti", "http://onlinebooks.library.upenn.edu/webbin/book/search?title=two+words"},
        {"au", "http://onlinebooks.library.upenn.edu/webbin/book/search?author=two+words"},
        {"bb",
         "http://www.bartleby.com/cgi-bin/texis/webinator/sitesearch?filter=&query=two+words"},
        {"br", "http://www.britannica.com/bcom/search/results/1,5843,,00.html?p_query0=two+words"},
        {"di", "http://www.merriam-webster.com/cgi-bin/dictionary?book=Dictionary&va=two+words"},
        {"th", "http://www.merriam-webster.com/cgi-bin/thesaurus?book=Thesaurus&va=two+words"},
        {"mv", "http://www.imdb.com/SearchAll?two+words"},
        {"kb",
         "http://support.microsoft.com/us/SearchMS.asp?so=RECCNT&qu=two+words"
         "&boolean=ANY&intCat=7&p=1&nq=NEW&LOC="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // The result is dereferenced two lines on, so a null ends the test here instead of
        // crashing it.
        const SearchShortcut* s = FindSearchShortcut(U(c.code));
        ASSERT_NE(s, nullptr) << c.code;
        // For gg, "two words" becomes two+words and stands between "search?q=" and
        // "&num=30&sa=Google+Search". Codes without a suffix end with the words.
        EXPECT_EQ(SearchShortcutAddress(*s, U("two words")), U(c.address)) << c.code;
        // Compares pointers, not contents: a code in capitals has to lead to the very same entry,
        // so the lookup can't hand out a fresh copy each time.
        EXPECT_EQ(FindSearchShortcut(U(c.code).toUpper()), s) << c.code;
    }
    EXPECT_EQ(FindSearchShortcut(U("zz")), nullptr);
    // One letter is no match, although gg, gt and gr begin with it.
    EXPECT_EQ(FindSearchShortcut(U("g")), nullptr);
}

TEST(SearchShortcuts, EncodeQueryJoinsWordsAndEncodesPlusAndQuestionMark) {
    // A typed plus becomes %2B because a bare + separates words. It has to be encoded before the
    // words are joined, or the separators would be encoded too. Spaces at the ends vanish and
    // inner runs count as one.
    const struct {
        const char* words;
        const char* query;
    } cases[] = {
        {"c++ why?", "S:c%2B%2B+why%3F"},
        {"  runs   of    spaces  ", "S:runs+of+spaces"},
        {"a&b=c d/e", "S:a&b=c+d/e"},  // nothing else is changed
        {"one", "S:one"},
        {"", "S"},  // no words: the start loses its last character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        EXPECT_EQ(EncodeQuery(U(c.words), U("S:")), U(c.query)) << c.words;
    }
}

TEST(OpenUrlPlan, TypedTextBecomesAnAddressOrAShortcutQuery) {
    const struct {
        const char* typed;
        bool browser;
        // Pictures go to the shell whatever the browser flag says, and .JPG counts like .jpg;
        // other addresses go there only when the flag is set. Blank text closes the dialog and
        // comes back untrimmed.
        OpenUrlAction action;
        const char* address;
    } cases[] = {
        {"  GG Two  Words ", false, OpenUrlAction::Download,
         "http://www.google.com/search?q=Two+Words&num=30&sa=Google+Search"},
        {"mv Casablanca", true, OpenUrlAction::Shell, "http://www.imdb.com/SearchAll?Casablanca"},
        {"gg", false, OpenUrlAction::Download, "http://gg"},  // two letters are an address
        {"example.org/page", false, OpenUrlAction::Download, "http://example.org/page"},
        {"HTTPS://secure.example/", false, OpenUrlAction::Download, "HTTPS://secure.example/"},
        {"http://a.example/x", false, OpenUrlAction::Download, "http://a.example/x"},
        {"ftp://f.example/a", false, OpenUrlAction::Download, "ftp://f.example/a"},
        {"a.example/picture.JPG", false, OpenUrlAction::Shell, "http://a.example/picture.JPG"},
        {"http://a.example/b.png", false, OpenUrlAction::Shell, "http://a.example/b.png"},
        {"http://a.example/", true, OpenUrlAction::Shell, "http://a.example/"},
        {"   ", false, OpenUrlAction::Close, "   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // A new application for each case keeps messages and remembered shortcuts from reaching
        // the next one.
        HeadlessApp h;
        const OpenUrlPlan plan = PlanOpenUrl(*h.app, U(c.typed), c.browser);
        EXPECT_EQ(plan.action, c.action) << c.typed;
        EXPECT_EQ(plan.address, U(c.address)) << c.typed;
        EXPECT_TRUE(h.Of(QStringLiteral("message")).isEmpty()) << c.typed;
    }
}

TEST(OpenUrlPlan, ShortcutIsRememberedAndAnUnknownCodeIsReported) {
    HeadlessApp h;
    // The plan itself is ignored here; what counts is that the shortcut is stored without its
    // outer spaces.
    PlanOpenUrl(*h.app, U("  th big  "), false);
    EXPECT_EQ(h.app->web.lastShortcutText, U("th big"));

    const OpenUrlPlan unknown = PlanOpenUrl(*h.app, U("xq some words"), false);
    EXPECT_EQ(unknown.action, OpenUrlAction::StayOpen);
    EXPECT_EQ(unknown.address, U("xq some words"));
    EXPECT_EQ(h.Of(QStringLiteral("message")),
              QStringList{Json(U("xq does not correspond to a search."))});
    // The unknown code did not replace the last shortcut that worked.
    EXPECT_EQ(h.app->web.lastShortcutText, U("th big"));
}

TEST(OpenUrlPlan, LongTextIsOneAddress) {
    HeadlessApp h;
    // Without a space there is no code to look up, so even 10,000 characters are kept whole as one
    // address.
    const QString typed = QString(10000, u'w');
    const OpenUrlPlan plan = PlanOpenUrl(*h.app, typed, false);
    EXPECT_EQ(plan.action, OpenUrlAction::Download);
    EXPECT_EQ(plan.address, U("http://") + typed);
    // 3,000 words make 9,000 characters after the code. The typed text ends in a space, yet no +
    // may stand before the suffix.
    const OpenUrlPlan words =
        PlanOpenUrl(*h.app, U("gg ") + QStringLiteral("ab ").repeated(3000), false);
    EXPECT_TRUE(words.address.endsWith(U("ab+ab&num=30&sa=Google+Search")));
}

}  // namespace
