// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/SearchShortcuts.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

// The services' hosts. Where a service has closed, its successor or the site its old address now
// leads to answers instead; the paths, query keys and suffixes are the ones the codes always built.
const SearchShortcut kShortcuts[] = {
    {"gg", "www.google.com", "/search?q=", "&num=30&sa=Google+Search"},
    {"yh", "search.yahoo.com", "/bin/search?p=", ""},
    {"av", "www.altavista.com", "/cgi-bin/query?pg=q&what=web&fmt=.&q=", ""},
    {"gt", "search.yahoo.com", "/d/search/p/befree/?Promo=lexiglide&Keywords=", ""},
    {"dp", "www.dogpile.com", "/texis/search?q=", "&geo=no&fs=web"},
    {"mc", "www.metacrawler.com", "/cgi-bin/nph-metaquery.p?general=", ""},
    {"na", "www.dogpile.com", "/texis/catalog?a=news&q=", ""},
    {"ni", "www.newsindex.com", "/cgi-bin/processvisual.cgi?query=", "&mode=any"},
    {"gr", "groups.google.com", "/groups?q=", ""},
    {"od", "curlie.org", "/cgi-bin/search?search=", ""},
    {"ti", "onlinebooks.library.upenn.edu", "/webbin/book/search?title=", ""},
    {"au", "onlinebooks.library.upenn.edu", "/webbin/book/search?author=", ""},
    {"bb", "www.bartleby.com", "/cgi-bin/texis/webinator/sitesearch?filter=&query=", ""},
    {"br", "www.britannica.com", "/bcom/search/results/1,5843,,00.html?p_query0=", ""},
    {"di", "www.merriam-webster.com", "/cgi-bin/dictionary?book=Dictionary&va=", ""},
    {"th", "www.merriam-webster.com", "/cgi-bin/thesaurus?book=Thesaurus&va=", ""},
    {"mv", "www.imdb.com", "/SearchAll?", ""},
    {"kb", "support.microsoft.com",
     "/us/SearchMS.asp?so=RECCNT&qu=", "&boolean=ANY&intCat=7&p=1&nq=NEW&LOC="},
};

}  // namespace

const SearchShortcut* FindSearchShortcut(const QString& code) {
    const QString lower = code.toLower();
    // Only the code asked for is lowered, so the codes in the table must be in lower case; an
    // entry with a capital would never be found. The first match wins, which makes a repeated code
    // unreachable.
    const auto found = std::find_if(std::begin(kShortcuts), std::end(kShortcuts),
                                    [&](const SearchShortcut& s) { return lower == s.code; });
    // The pointer leads into the static table: it stays valid for the whole run and is not the
    // caller's to free.
    return found == std::end(kShortcuts) ? nullptr : found;
}

QString EncodeQuery(const QString& words, const QString& start) {
    QString address = start;
    for (QString word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The words are encoded before the joining "+" is added, so a typed plus stays distinct
        // from a separator: "c++ faq?" becomes "c%2B%2B+faq%3F".
        word.replace(QLatin1Char('+'), QStringLiteral("%2B"));
        word.replace(QLatin1Char('?'), QStringLiteral("%3F"));
        address += word + QLatin1Char('+');
    }
    // Takes off the "+" behind the last word. The cut is unconditional: with no words it falls on
    // the last character of `start`.
    address.chop(1);
    return address;
}

QString SearchShortcutAddress(const SearchShortcut& shortcut, const QString& words) {
    const QString start = QStringLiteral("http://") + QLatin1String(shortcut.host) +
                          QLatin1String(shortcut.pathAndQuery);
    // The suffix is added after the encoding, so that its own "&" and "+" keep their meaning: "gg"
    // with "two words" ends in "/search?q=two+words&num=30&sa=Google+Search".
    return EncodeQuery(words, start) + QLatin1String(shortcut.suffix);
}
