// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "base/TextCodec.h"
#include "sources/HtmlToText.h"
#include "web/Download.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The address that the conversions in the table below pretend to have come from. Relative links
// are completed from it, so changing it changes the expected links of many cases.
const QString kPage = QStringLiteral("http://host.example/docs/index.html");
// kPage up to and including its last slash. A link such as page2.html is expected as this folder
// plus the text of the link, while /top.html starts again from the host.
const QString kFolder = QStringLiteral("http://host.example/docs/");

// One row of the conversion table. The defaults stand for the common case: no numbered links, no
// title, links shown and ordinary HTML, so a row spells out only what differs.
struct HtmlCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique in the table.
    const char* name;
    QString html;
    // The whole expected text. A title is part of it too, followed by a break, besides being
    // expected in `title`.
    QString text;
    // Expected addresses in the order of their numbers, the first one being number 1. Links and
    // images share this list.
    QStringList links = {};
    QString title = {};
    // Passed on as hideLinks. Besides the numbers, this drops select blocks and short table cells
    // that hold a link, as the rows that set it show.
    bool hidden = false;
    // Passed on as softLineBreaks, under which an equals sign at a line end joins the two lines
    // and =20 disappears.
    bool clipboard = false;
};

// Reads the literal as UTF-8, so \x escapes in it are bytes, not characters. Half of a surrogate
// pair cannot be written this way; rows that need one add a QChar instead.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The rules of the conversion as input and output pairs. A break is two line feeds, and a second
// break straight after it adds nothing. Cells are indented by underscores:
// <tr><td>a<td>b<td>c</tr>x puts 1, 4 and 7 of them before a, b and c, three more for each cell,
// and the next <tr> starts again at 1.
std::vector<HtmlCase> Cases() {
    // Lengths are chosen to tell units from bytes and characters. In cell_length_counts_units the
    // first cell has 240 + 130 = 370 UTF-16 units but 870 UTF-8 bytes, and is dropped. The second
    // has 250 characters but 500 units, and stays. In entity_reach_counts_units the reach of
    // &#65abcd ends between the halves of the emoji, so its second half, DE00, is left in the
    // text.
    return {
        // Characters
        {"cr_lf_is_one_blank", U("one\r\ntwo"), U("one two")},
        {"lf_is_a_blank", U("one\ntwo"), U("one two")},
        {"tab_vanishes", U("one\ttwo"), U("onetwo")},
        {"lf_after_lf_is_a_paragraph", U("a<br>\nb"), U("a\n\n\n\nb")},
        {"blank_line_is_two_blanks", U("a\n\nb"), U("a  b")},
        {"pre_keeps_line_breaks", U("<pre>a\nb</pre>c"), U("\n\na\n\nbc")},
        {"pre_with_attributes", U("x<pre class=\"c\">a\nb</pre>c"), U("x\n\na\n\nbc")},
        {"blank_after_lf_dropped", U("a<br>  b"), U("a\n\nb")},
        {"leading_blanks_removed", U("   x  y"), U("x  y")},
        {"leading_line_breaks_stay", U("<p>Hello world</p>"), U("\n\nHello world")},
        {"last_character_kept", U("the end."), U("the end.")},
        {"unicode_kept", U("Ελληνικά 日本 😀 “q”"), U("Ελληνικά 日本 😀 “q”")},
        {"byte_order_marks_inside_kept",
         U("<title>\xef\xbb\xbft</title><a href=\"\xef\xbb\xbf\">x</a>"),
         QChar(0xFEFF) + U("t\n\n<1>x"),
         {kFolder + QChar(0xFEFF)},
         QChar(0xFEFF) + U("t")},
        // Comments
        {"comment", U("a<!-- x > y -->b"), U("ab")},
        {"shortest_comment", U("a<!-->b"), U("ab")},
        {"unclosed_comment_is_text", U("a<!-- b"), U("a!-- b")},
        // Tags
        {"unclosed_tag_swallows_the_rest", U("a<b c d"), U("a")},
        {"tag_at_the_end_ends_the_conversion", U("a<br>"), U("a")},
        {"gt_ends_tag_inside_quotes", U("a<b title=\"x>y\">c"), U("ay\">c")},
        {"break_tags", U("a<br>b<li>c<dt>d<dl>e<dd>f<div>g"), U("a\n\nb\n\nc\n\nd\n\ne\n\nf\n\ng")},
        {"h_and_p_tags", U("a<h1>b<hr>c<p>d<html>e<param name=x>f"),
         U("a\n\nb\n\nc\n\nd\n\ne\n\nf")},
        {"second_break_writes_nothing", U("a<br><br>b<p><div>c"), U("a\n\nb\n\nc")},
        {"upper_case_tags", U("a<BR>b<P>c<Div>d"), U("a\n\nb\n\nc\n\nd")},
        {"tag_name_without_attributes_or_slash",
         U("a<br/>b<br />c<div class=\"x\">d<li id=a>e< br >f"), U("a\n\nb\n\nc\n\nd\n\ne\n\nf")},
        {"other_tags_write_nothing", U("<b>bold</b> <i>it</i><font size=2>f</font>x"),
         U("bold itfx")},
        {"closing_tags_write_nothing", U("a</p>b</div>c</li>d"), U("abcd")},
        // Tables
        {"table_cells", U("<tr><td>a</td><td>b</td></tr>x"), U("\n\n_a\n\n____b\n\nx")},
        {"third_cell", U("<tr><td>a<td>b<td>c</tr>x"), U("\n\n_a\n\n____b\n\n_______c\n\nx")},
        {"cell_with_attributes", U("<tr><td class=\"c\">a<td width=3>b</tr>x"),
         U("\n\n_a\n\n____b\n\nx")},
        {"row_end_trims_blanks_and_underscores", U("<tr><td>a <td> </tr>x"), U("\n\n_a\n\nx")},
        {"row_end_with_nothing_before_it", U("<tr><td> </tr>x"), U("\n\n_ x")},
        {"row_start_resets_cells", U("<td>a<tr><td>b</td>x"), U("\n\n_a\n\n_bx")},
        {"rows_of_empty_cells_before_text", U("<tr><td></td></tr><tr><td> </td><td></tr>x"),
         U("\n\n_\n\n_ \n\n____x")},
        {"row_ends_before_and_after_text",
         U("<tr><td></td></tr><tr><td> </td></tr>x<tr><td>a</td></tr><tr><td></td></tr>y"
           "<tr><td></td><td>_</tr>z"),
         U("\n\n_\n\n_ x\n\n_a\n\ny\n\nz")},
        {"navigation_cell_hidden",
         U("<tr><td><a href=\"x.html\">Home</a></td><td>Body</td></tr>x"),
         U("\n\n_Body\n\nx"),
         {},
         {},
         true},
        {"navigation_cell_any_case_hidden",
         U("<tr><TD><A HREF=\"x.html\">Home</a></TD><td>Body</td></tr>x"),
         U("\n\n_Body\n\nx"),
         {},
         {},
         true},
        {"long_cell_with_link_kept_when_hidden",
         U("<td>") + QString(500, u'w') + U("<a href=\"x\">y</a></td>z"),
         U("\n\n_") + QString(500, u'w') + U("yz"),
         {},
         {},
         true},
        {"cell_without_link_kept_when_hidden",
         U("<td>plain</td>x"),
         U("\n\n_plainx"),
         {},
         {},
         true},
        // The title
        {"title", U("<title>My Page</title>Body"), U("My Page\n\nBody"), {}, U("My Page")},
        {"title_receives_entity_characters",
         U("<title>Caf&eacute; &amp; #169; AT&T</title>x"),
         U("Café & © ATT\n\nx"),
         {},
         U("Café & © AT&T")},
        {"title_end_breaks_after_a_break", U("<title>a<br></title>b"), U("a\n\n\n\nb"), {}, U("a")},
        // Scripts, applets, select blocks, styles
        {"script", U("<script>x<y</script>text"), U("text")},
        {"script_with_attributes_any_case", U("<script type=\"t\">a</SCRIPT>b"), U("b")},
        {"unclosed_script_skips_nothing", U("<script>a"), U("a")},
        {"applet", U("<applet code=x>y</applet>z"), U("z")},
        {"select_shown", U("<select><option>One</select>x"), U("Onex")},
        {"select_hidden", U("<select><option>One</select>x"), U("x"), {}, {}, true},
        {"style", U("<style>p{}</style>x"), U("x")},
        {"style_with_attributes", U("<style type=\"text/css\">p{}</STYLE>x"), U("x")},
        // Entities
        {"entity", U("Fish &amp; Chips"), U("Fish & Chips")},
        {"unknown_entity_loses_ampersand", U("AT&T &AMP; &Mdash;"), U("ATT AMP; Mdash;")},
        {"entities_of_the_table",
         U("&trade;&copy;&reg;&lt;&gt;&quot;&ouml;&szlig;&frac12;&yuml;&Ntilde;&iquest;"),
         U("™©®<>\"öß½ÿÑ¿")},
        {"nbsp_is_a_blank", U("a&nbsp;b"), U("a b")},
        {"other_html4_entities",
         U("&mdash;&hellip;&rsquo;&euro;&Prime;&prime;&lArr;&larr;&thetasym;&alefsym;&spades;"
           "&OElig;&Omega;&omega;&iexcl;&thorn;&THORN;"),
         U("—…’€″′⇐←ϑℵ♠ŒΩω¡þÞ")},
        {"entity_at_the_end_without_semicolon", U("a&amp"), U("a&")},
        {"decimal_reference", U("&#233;&#8217;&#128512;"), U("é’😀")},
        {"hex_reference", U("&#x2019;&#X41;&#x1F600;"), U("’A😀")},
        {"reference_in_windows_1252_range", U("&#150;&#147;q&#148;"), U("–“q”")},
        {"highest_code_point", U("&#1114111;"), U("\xf4\x8f\xbf\xbf")},
        {"invalid_references_write_nothing",
         U("&#0; &#xD800; &#1114112; &#x110000; &#; &#99999999999999999999;"),
         U("0; xD800; 1114112; x110000; ; 99999999999999999999;")},
        {"hash_reference", U("Issue #1, #169; #999; #000;"), U("Issue 1, © #999; #000;")},
        // Rules that count characters count UTF-16 units, also after characters outside ASCII
        {"hash_counts_units", U("#1é; #1😀; #1😀x;"), U("1é; \x01 1😀x;")},
        // (an entity that ends inside a pair leaves the pair's second half alone)
        {"entity_reach_counts_units",
         U("&alefsyméz &alefsym😀z &#65abcdé &#65abcd😀z &#65é;x &#65abcdef;g"),
         U("ℵz ℵ") + QChar(0xDE00) + U("z A A") + QChar(0xDE00) + U("z Ax Af;g")},
        {"cell_length_counts_units",
         U("<td>") + QString(240, QChar(0xE9)) + QString(130, QChar(0x65E5)) +
             U("<a href=\"x\">y</a></td>z<td>") + QString::fromUtf8("😀").repeated(250) +
             U("<a href=\"x\">y</a></td>w"),
         U("z\n\n_") + QString::fromUtf8("😀").repeated(250) + U("yw"),
         {},
         {},
         true},
        {"image_after_other_characters",
         U("<img src=é\"a.gif\">x<img src=\"😀.gif\" alt=\"é\">y"),
         U("{1}x{2}(é) y"),
         {kFolder, kFolder + U("😀.gif")}},
        // Links and images
        {"link", U("<a href=\"page2.html\">Next</a>"), U("<1>Next"), {kFolder + U("page2.html")}},
        {"link_from_site_root",
         U("<a href=\"/top.html\">Top</a>"),
         U("<1>Top"),
         {U("http://host.example/top.html")}},
        {"absolute_links",
         U("<a href=\"HTTP://x.org/\">a</a><a href=\"ftp://f.org/\">b</a>"),
         U("<1>a<2>b"),
         {U("HTTP://x.org/"), U("ftp://f.org/")}},
        {"unquoted_link_keeps_the_attributes_after_it",
         U("<a href=p.html target=_top>P</a>"),
         U("<1>P"),
         {kFolder + U("p.htmltarget=_top")}},
        {"empty_unquoted_link", U("<a href=>x</a>"), U("x")},
        {"blanks_in_quoted_link",
         U("<a href=\" p.html \">x</a>y"),
         U("<1>xy"),
         {kFolder + U("p.html")}},
        {"link_without_closing_quote", U("<a href=\"p.html>x</a>y"), U("xy")},
        {"javascript_link_has_no_number", U("<a href=\"JavaScript:go()\">x</a>y"), U("xy")},
        {"link_with_attribute_before_href", U("<a class=\"c\" href=\"p.html\">x</a>y"), U("xy")},
        {"image_with_alt",
         U("<img src=\"cat.gif\" alt=\"A cat\">x"),
         U("{1}(A cat) x"),
         {kFolder + U("cat.gif")}},
        {"image_without_alt",
         U("<img src=\"/i.png\">x"),
         U("{1}x"),
         {U("http://host.example/i.png")}},
        {"ftp_image_gets_folder",
         U("<img src=\"ftp://f/i.png\">x"),
         U("{1}x"),
         {kFolder + U("ftp://f/i.png")}},
        {"links_and_images_share_numbers",
         U("<a href=\"a\">A</a><img src=\"http://b/\">x"),
         U("<1>A{2}x"),
         {kFolder + U("a"), U("http://b/")}},
        {"links_hidden",
         U("<a href=\"p.html\">Next</a><img src=\"i.gif\" alt=\"A\">x"),
         U("Nextx"),
         {},
         {},
         true},
        // Clipboard HTML
        {"soft_line_break", U("soft=\nbreak"), U("softbreak"), {}, {}, false, true},
        {"soft_line_break_crlf", U("soft=\r\nbreak"), U("softbreak"), {}, {}, false, true},
        {"encoded_blank_at_line_end", U("a=20\nb"), U("ab"), {}, {}, false, true},
        {"encoded_blank_inside_line", U("a=20b"), U("ab"), {}, {}, false, true},
        {"plain_equals_kept", U("x=y"), U("x=y"), {}, {}, false, true},
        {"not_clipboard_keeps_equals", U("a=20\nb soft=\nx"), U("a=20 b soft= x")},
    };
}

// Carries no state of its own. Each row makes its own HeadlessApp in the test body, so the rows
// cannot influence one another.
class HtmlCases : public testing::TestWithParam<HtmlCase> {};

// Runs one row through both readings, from UTF-16 and from UTF-8, and holds both to the same
// expected text, title and links.
TEST_P(HtmlCases, Converts) {
    const HtmlCase& c = GetParam();
    HeadlessApp h;
    AppState& app = *h.app;
    // Has to come before the conversion, because the expected addresses are completed from this
    // page.
    SetPageAddress(app.web, kPage);
    HtmlOptions options;
    options.hideLinks = c.hidden;
    options.softLineBreaks = c.clipboard;
    const QString text = HtmlToText(app, c.html, options);
    EXPECT_EQ(text, c.text);
    // Carriage returns must vanish from the output whatever the input, including rows that contain
    // CR LF.
    EXPECT_FALSE(text.contains(u'\r'));
    EXPECT_EQ(app.session.pageTitle, c.title);
    QStringList links;
    // Numbering starts at 1 and nextLinkNumber is the first number not yet taken, so this visits
    // just the numbers given out. With no links the loop does not run and the list stays empty.
    for (int n = 1; n < app.links.nextLinkNumber; ++n) {
        links.append(app.links.At(n));
    }
    EXPECT_EQ(links, c.links);

    // Read from UTF-8 bytes the conversion gives the same, or declines and changes nothing.
    HeadlessApp h8;
    // A second application, because link numbers and the title live in the application: in the
    // first one the numbers would go on from where the UTF-16 reading stopped.
    AppState& app8 = *h8.app;
    SetPageAddress(app8.web, kPage);
    QByteArray utf8;
    // Either answer is accepted here. Which documents must be converted and which declined is
    // pinned down in Utf8ReadingDeclinesOnlyWhatItCannotGive.
    if (HtmlToTextFromUtf8(app8, c.html.toUtf8(), utf8, options)) {
        EXPECT_EQ(utf8, c.text.toUtf8());
        EXPECT_EQ(app8.session.pageTitle, c.title);
        QStringList links8;
        for (int n = 1; n < app8.links.nextLinkNumber; ++n) {
            links8.append(app8.links.At(n));
        }
        EXPECT_EQ(links8, c.links);
    } else {
        // A refusal must not have used up link numbers, or a following UTF-16 reading in the same
        // application would start too high.
        EXPECT_EQ(app8.links.nextLinkNumber, 1);
    }
}

// Gives each row a test of its own, named like Html/HtmlCases.Converts/soft_line_break, so a
// single rule can be run with a filter.
INSTANTIATE_TEST_SUITE_P(Html, HtmlCases, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<HtmlCase>& info) {
                             return std::string(info.param.name);
                         });

// The counter belongs to the application, not to one conversion: the first page takes 1 and 2, so
// the next page's link is 3.
TEST(HtmlToText, NumbersContinueFromPageToPage) {
    HeadlessApp h;
    AppState& app = *h.app;
    SetPageAddress(app.web, kPage);
    EXPECT_EQ(HtmlToText(app, U("<a href=\"a\">A</a> <a href=\"b\">B</a>")), U("<1>A <2>B"));
    EXPECT_EQ(HtmlToText(app, U("<a href=\"c\">C</a>")), U("<3>C"));
    // The first page's addresses must still be found after the second page was converted, since
    // its text still shows those numbers.
    EXPECT_EQ(app.links.At(1), kFolder + U("a"));
    EXPECT_EQ(app.links.At(3), kFolder + U("c"));
}

// Only the number written into the text is cut, to its first four digits. The table keeps counting
// in full, so 10000 and 10001 both show as 1000 but have separate entries.
TEST(HtmlToText, NumbersShowAtMostFourDigits) {
    HeadlessApp h;
    AppState& app = *h.app;
    SetPageAddress(app.web, kPage);
    // Moves the counter without storing any addresses, so the table has to grow far enough for a
    // number well past its end before the first link is written.
    app.links.nextLinkNumber = 9999;
    EXPECT_EQ(HtmlToText(app, U("<a href=\"a\">A</a><a href=\"b\">B</a><img src=\"c\">x")),
              U("<9999>A<1000>B{1000}x"));
    EXPECT_EQ(app.links.At(10000), kFolder + U("b"));
    EXPECT_EQ(app.links.At(10001), kFolder + U("c"));
}

// Follows 1000 links through one enlargement of the table, from 801 entries to 801 + 800 = 1601.
TEST(HtmlToText, LinkTableGrowsBy800BeforeItFills) {
    HeadlessApp h;
    AppState& app = *h.app;
    SetPageAddress(app.web, kPage);
    QString page;
    for (int i = 1; i <= 1000; ++i) {
        // Every address is different, so an entry that was lost or shifted while the table grew
        // shows up as a wrong address.
        page += U("<a href=\"p%1\">x</a>").arg(i);
    }
    HtmlToText(app, page);
    EXPECT_EQ(app.links.nextLinkNumber, 1001);
    EXPECT_EQ(app.links.address.size(), 801 + 800);
    // Looks at both ends and at the neighbours of 700 and 800, to catch entries damaged on either
    // side of an enlargement.
    for (int i : {1, 700, 701, 800, 801, 1000}) {
        EXPECT_EQ(app.links.At(i), kFolder + U("p%1").arg(i));
    }
}

// hideLinks is an option of the call and leaves nothing behind: the second call, with default
// options, shows its link again. That link is number 1, so the hidden one took no number.
TEST(HtmlToText, HiddenLinksHoldForTheirConversionOnly) {
    HeadlessApp h;
    AppState& app = *h.app;
    SetPageAddress(app.web, kPage);
    HtmlOptions hidden;
    hidden.hideLinks = true;
    EXPECT_EQ(HtmlToText(app, U("<a href=\"a\">A</a>"), hidden), U("A"));
    EXPECT_EQ(HtmlToText(app, U("<a href=\"a\">A</a>")), U("<1>A"));
}

// The setting works without the option being passed. Links and images lose their marks, and the
// counter stays at 1.
TEST(HtmlToText, DoNotShowLinksSettingHidesLinks) {
    HeadlessApp h;
    AppState& app = *h.app;
    app.settings.doNotShowLinks = 1;
    EXPECT_EQ(HtmlToText(app, U("<a href=\"a\">A</a><img src=\"b\">x")), U("Ax"));
    EXPECT_EQ(app.links.nextLinkNumber, 1);
}

// The title is kept in the session after a conversion. A page without a title must therefore clear
// it, or it would appear under the title of the page before.
TEST(HtmlToText, TitleIsEmptiedByEveryConversion) {
    HeadlessApp h;
    AppState& app = *h.app;
    HtmlToText(app, U("<title>One</title>x"));
    EXPECT_EQ(app.session.pageTitle, U("One"));
    HtmlToText(app, U("no title"));
    EXPECT_EQ(app.session.pageTitle, QString());
}

// Reading UTF-8 declines frame sets (their downloads belong to the UTF-16 reading) and the
// rare rule that would cut a character in two; everything else it converts itself.
TEST(HtmlToText, Utf8ReadingDeclinesOnlyWhatItCannotGive) {
    // In the third row the reach of the reference ends inside the emoji's surrogate pair. UTF-16
    // text can hold the half that remains, but UTF-8 has no valid form for it, so the reading must
    // decline.
    const struct {
        const char* html;
        bool converted;
    } cases[] = {
        {"<title>Caf\xc3\xa9</title><a href=\"a\">\xe6\x97\xa5</a> &amp; #169; \xf0\x9f\x98\x80",
         true},
        {"<frameset><frame src=\"a.html\"></frameset>x", false},
        {"&#65abcd\xf0\x9f\x98\x80z", false},
        {"<img src=\xc3\xa9\"a.gif\">x", false},
    };
    for (const auto& c : cases) {
        // `c` refers into the array itself, so the distance between the two pointers is the index
        // of the row.
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        HeadlessApp h;
        AppState& app = *h.app;
        QByteArray text;
        EXPECT_EQ(HtmlToTextFromUtf8(app, c.html, text), c.converted) << c.html;
        if (c.converted) {
            // The temporary HeadlessApp lives until the end of this full expression, which covers
            // the conversion. Being separate, it leaves the title and link counter of `app` as the
            // UTF-8 reading set them for the checks below.
            EXPECT_EQ(text, HtmlToText(*HeadlessApp().app, QString::fromUtf8(c.html)).toUtf8());
            // The fixed title and link count hold because just one row is expected to convert.
            EXPECT_EQ(app.session.pageTitle, U("Café"));
            EXPECT_EQ(app.links.nextLinkNumber, 2);
        } else {
            EXPECT_EQ(app.links.nextLinkNumber, 1) << c.html;
        }
    }
}

// What one reading of a document gave.
struct Reading {
    // False when the converter declined. It takes part in the comparison, so two readings are
    // equal only if both converted or both declined.
    bool converted = false;
    QString text;
    QString title;
    // Addresses from this reading only, without the numbers that were already taken before it.
    QStringList links;
    // Compares all four members, so a single EXPECT_EQ covers the answer, the text, the title and
    // the links.
    bool operator==(const Reading&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Reading.
// Without it a failed comparison would print the bytes of the object instead of its contents.
void PrintTo(const Reading& r, std::ostream* os) {
    *os << (r.converted ? "converted: " : "declined: ") << testing::PrintToString(r.text)
        << ", title " << testing::PrintToString(r.title) << ", " << testing::PrintToString(r.links);
}

// `firstNumber` is where the link table stands before: the numbers other pages took.
template <typename Convert>
Reading Read(const HtmlOptions& options, Convert&& convert, int firstNumber = 1) {
    // Every reading gets a fresh application, so whatever differs between two readings comes from
    // the converter or its options.
    HeadlessApp h;
    AppState& app = *h.app;
    SetPageAddress(app.web, QStringLiteral("http://host.example/folder/page.html"));
    // Must be set before converting, because the converter takes its next number from here.
    app.links.nextLinkNumber = firstNumber;
    Reading r;
    // `convert` fills r.text and returns whether it converted. Title and links are taken from the
    // application afterwards, so they are also recorded for a declined document.
    r.converted = convert(app, options, r.text);
    r.title = app.session.pageTitle;
    // Starts at firstNumber, since this reading stored no addresses below it.
    for (int n = firstNumber; n < app.links.nextLinkNumber; ++n) {
        r.links.append(app.links.At(n));
    }
    return r;
}

// A document of markup, entities and text of every length in UTF-8, made from the fragments
// the rules look at; the same seed gives the same document.
QByteArray GeneratedPage(unsigned seed) {
    // Pieces join at random into markup that no single one holds: "=" before a line end becomes a
    // soft line break, and "&" before "#169;" a reference. Each piece contains whole UTF-8
    // characters, so any sequence of them is valid UTF-8; keep that when adding one.
    static const char* const kPieces[] = {
        "<p>",
        "</p>",
        "<pre>",
        "</pre>",
        "<br/>",
        "<li>",
        "<div class=\"x y\">",
        "</div>",
        "<tr>",
        "<td>",
        "</td>",
        "</ tr>",
        "</tr>",
        "<TR>",
        "<h1>",
        "<title>",
        "</title>",
        "<h2 id=\"s\">",
        "<script>var x = 1 < 2;</script>",
        "<style>p {}</style>",
        "<!-- c -->",
        "<select>",
        "</select>",
        "<applet>",
        "</applet>",
        "<a href=\"chapter2.html\">",
        "</a>",
        "<a href = \"/w/Caf\xc3\xa9 page\">",
        "<a href=x.html>",
        "<a href=\"javascript:v\">",
        "<img src=\"i.png\" alt=\"A\r\nfigure \xe6\x97\xa5\">",
        "<img src=\"http://h/i\">",
        "&mdash;",
        "&amp;",
        "&nbsp;",
        "&eacute",
        "&#37;",
        "&#x1F600;",
        "&#150;",
        "&bogus;",
        "&",
        "#169;",
        "#",
        "=",
        "=\n",
        "=20",
        "\r\n",
        "\n",
        "\t",
        " ",
        "  ",
        "word",
        "Caf\xc3\xa9",
        "\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac",
        "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
        "\xf0\x9f\x98\x80",
        "a run of plain text that is longer than sixteen bytes, and longer still",
    };
    // The engine's numbers are fixed by the C++ standard, but the way the distribution turns them
    // into indexes is not. A failing seed may therefore mean another page with another standard
    // library.
    std::mt19937 random(seed);
    // Both bounds are inclusive, hence the minus one.
    std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
    QByteArray page;
    // Gives 0 to 399 pieces, so an empty page can occur too. The count is drawn before the pieces;
    // changing the order of the draws changes the page of every seed.
    const int count = int(random() % 400);
    for (int i = 0; i < count; ++i) {
        page += kPieces[piece(random)];
    }
    return page;
}

// The test pages that are UTF-8, named, without their byte-order marks, as a file is converted.
std::vector<std::pair<std::string, QByteArray>> Utf8TestPages() {
    // Pairs a name for failure messages with the bytes of the page.
    std::vector<std::pair<std::string, QByteArray>> pages;
    for (const QFileInfo& file :
         QDir(QStringLiteral(LEXIGLIDE_TEST_DATA "/web/pages")).entryInfoList(QDir::Files)) {
        QFile f(file.filePath());
        if (!f.open(QIODevice::ReadOnly)) {
            // Records the failure and goes on with the next file. An ASSERT macro would not
            // compile here, since it returns without a value.
            ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
            continue;
        }
        QByteArray bytes = f.readAll();
        // A loop, because a file may begin with more than one mark.
        while (bytes.startsWith("\xef\xbb\xbf")) {
            bytes.remove(0, 3);
        }
        // Files in other encodings are passed over, because the bytes go straight to the UTF-8
        // reading.
        if (IsValidUtf8(bytes)) {
            pages.emplace_back(file.fileName().toStdString(), bytes);
        }
    }
    return pages;
}

// The decoded text read from UTF-8 is the UTF-8 text, decoded, and what the decoded document
// gives; also when it is written into memory the caller made ready, whatever that held.
TEST(HtmlToText, DecodedTextFromUtf8IsTheUtf8TextDecoded) {
    std::vector<std::pair<std::string, QByteArray>> pages = Utf8TestPages();
    // QDir gives an empty list, not an error, for a folder that does not exist. Without this check
    // the test would pass on generated pages alone.
    ASSERT_FALSE(pages.empty());
    // Seeds 0 to 299 here and 1000 to 1199 in PiecesJoinIntoWhatOnePassGives, so the two tests do
    // not repeat each other's pages.
    for (unsigned seed = 0; seed < 300; ++seed) {
        pages.emplace_back("generated " + std::to_string(seed), GeneratedPage(seed));
    }
    for (const auto& [name, bytes] : pages) {
        for (const bool hidden : {false, true}) {
            SCOPED_TRACE(name + (hidden ? " (links hidden)" : ""));
            HtmlOptions options;
            options.hideLinks = hidden;
            // The reference: the whole document is decoded first and then converted from UTF-16.
            // It returns true for every page, so below only its text, title and links are
            // compared, not its answer.
            const Reading decoded =
                Read(options, [&](AppState& app, const HtmlOptions& o, QString& text) {
                    text = HtmlToText(app, DecodeFileBytes(bytes), o);
                    return true;
                });
            // Converts into bytes and decodes the result afterwards, in two steps.
            const Reading utf8 =
                Read(options, [&](AppState& app, const HtmlOptions& o, QString& text) {
                    QByteArray out;
                    const bool converted = HtmlToTextFromUtf8(app, bytes, out, o);
                    DecodeUtf8(out, text);
                    return converted;
                });
            // The overload that writes decoded text directly, which has to equal the two steps
            // above.
            const Reading utf16 =
                Read(options, [&](AppState& app, const HtmlOptions& o, QString& text) {
                    return HtmlToTextFromUtf8(app, bytes, text, o);
                });
            const Reading ready =
                Read(options, [&](AppState& app, const HtmlOptions& o, QString& text) {
                    // Makes the string as long as HtmlTextRoom says and fills it with a visible
                    // character. If the converter failed to cut the string to the length of the
                    // text, or left a gap, the # signs would show up in the comparison.
                    text = QString(HtmlTextRoom(bytes.size()), u'#');
                    return HtmlToTextFromUtf8(app, bytes, text, o);
                });
            EXPECT_EQ(utf16, utf8);
            EXPECT_EQ(ready, utf8);
            if (utf8.converted) {
                EXPECT_EQ(utf8.text, decoded.text);
                EXPECT_EQ(utf8.title, decoded.title);
                EXPECT_EQ(utf8.links, decoded.links);
            } else {
                // A declined reading leaves no partial text. Through the two comparisons above
                // this also holds for the string that was filled with # signs.
                EXPECT_TRUE(utf16.text.isEmpty());
            }
        }
    }
}

// A large page is converted in pieces side by side, each on a guess of what comes before it;
// the pieces must join into what one pass gives, whatever the guesses met: titles (read or
// left out), preformatted text, rows, skipped scripts, numbers of every length.
TEST(HtmlToText, PiecesJoinIntoWhatOnePassGives) {
    std::vector<std::pair<std::string, QByteArray>> pages = Utf8TestPages();
    ASSERT_FALSE(pages.empty());
    for (unsigned seed = 1000; seed < 1200; ++seed) {
        pages.emplace_back("generated " + std::to_string(seed), GeneratedPage(seed));
    }
    // Table rows of text, and a title that runs on over many pieces.
    QByteArray rows = "<title>Rows</title>";
    for (int i = 0; i < 300; ++i) {
        // Each round has a cell with a numbered link, then a cell holding only a line end, which
        // the row end trims away, then a paragraph. A seam can thus fall in a row, a link or
        // between rows.
        rows += "<tr><td>cell <a href=\"r" + QByteArray::number(i) + "\">" + QByteArray::number(i) +
                "</a></td><td>\n</td></tr>\n<p>text</p>";
    }
    pages.emplace_back("rows", rows);
    // At 300 bytes a piece the 3000 letters alone run over about ten pieces, which can tell only
    // from what came before that they belong to a title.
    pages.emplace_back("long title", "<title>" + QByteArray(3000, 'x') + "<p>in</title>" + rows);
    // The same rows twice, first with their line breaks kept and then with them turned into
    // blanks, so a piece that guesses the wrong state gives a different text.
    pages.emplace_back("pre", "<pre>" + rows + "</pre>" + rows);
    // Rows of empty cells right after a piece's start cut back into the text before it.
    QByteArray empty;
    // Takes turns among three forms: a row holding one empty cell, a row end inside a title, and
    // an open paragraph. Each ends with a cell of one underscore, which a row end trims like
    // indentation.
    for (int i = 0; i < 200; ++i) {
        empty += "word " + QByteArray::number(i) + " </tr>" +
                 (i % 3 == 0   ? "<td> </td></tr>"
                  : i % 3 == 1 ? "<title></tr>T</title>"
                               : "<p>") +
                 "<td>_</td><tr></tr>";
    }
    pages.emplace_back("empty rows", empty);
    pages.emplace_back("empty row after nothing", "<p><td></td></tr>x");
    pages.emplace_back("empty row in a title", "Z<p><title></tr>T</title>y");
    // A page laid out in one table cell, with tables of its own inside.
    QByteArray cell = "<table><tr><td>";
    for (int i = 0; i < 200; ++i) {
        cell += "<p>text <a href=\"c\">c</a></p>\n";
        // True for i = 7, 57, 107 and 157. The inner <tr> restarts the cell count in the middle of
        // the outer cell, so the indentation of a later <td> depends on markup that may lie many
        // pieces back.
        if (i % 50 == 7) {
            cell += "<table><tr><td>inner</td><td>cells</td></tr></table>";
        }
        if (i % 30 == 11) {
            cell += "<td>next cell</td>";
        }
    }
    pages.emplace_back("one cell", cell + "</td></tr></table>");

    // One set of options under which every page is read both whole and in pieces.
    struct Variant {
        const char* name;
        bool hidden;
        bool readTitle;
        bool softLineBreaks;
        int firstNumber;  // links numbered before, by other pages
    };
    // Starting at 9990, the first ten links take 9990 to 9999 and later ones are cut to four
    // digits, so longer pages cross that limit on the way. A piece cannot know its numbers, or how
    // wide they are, before the links ahead of it are counted.
    const Variant variants[] = {
        {"links", false, true, false, 1},
        {"links numbered past 9999", false, true, false, 9990},
        {"links hidden", true, true, false, 1},
        {"title left out", false, false, false, 1},
        {"mail text", false, true, true, 1},
    };
    for (const auto& [name, bytes] : pages) {
        for (const Variant& v : variants) {
            SCOPED_TRACE(name + " (" + v.name + ")");
            HtmlOptions options;
            options.hideLinks = v.hidden;
            options.readTitle = v.readTitle;
            options.softLineBreaks = v.softLineBreaks;
            // The type of `out` picks the overload: a QString receives decoded text, a QByteArray
            // UTF-8. It is taken by value, so each reading starts from an empty buffer.
            const auto read = [&](qsizetype pieceBytes, auto out) {
                HtmlOptions o = options;
                o.pieceBytes = pieceBytes;
                return Read(
                    o,
                    [&](AppState& app, const HtmlOptions& with, QString& text) {
                        const bool converted = HtmlToTextFromUtf8(app, bytes, out, with);
                        // Bytes are decoded here so that both kinds of output end up in the same
                        // Reading and can be compared with one expectation.
                        if constexpr (std::is_same_v<decltype(out), QByteArray>) {
                            DecodeUtf8(out, text);
                        } else {
                            text = out;
                        }
                        return converted;
                    },
                    v.firstNumber);
            };
            // 2^40 bytes is more than any page here, so this is a single pass. The cast comes
            // before the shift because an int would overflow.
            const Reading whole = read(qsizetype(1) << 40, QString());
            // From the smallest size that can be asked for, which puts seams as close together as
            // possible, to one at which short pages may stay whole.
            for (const qsizetype pieceBytes : {1, 16, 300}) {
                SCOPED_TRACE("pieces of " + std::to_string(pieceBytes) + " bytes");
                // Includes the answer itself: a page declined as a whole must be declined in
                // pieces as well.
                EXPECT_EQ(read(pieceBytes, QString()), whole);
                EXPECT_EQ(read(pieceBytes, QByteArray()), whole);
            }
        }
    }
}

// A book's page leaves its title out; what comes before or after the title stays, whatever
// row ends and stray closing tags do around it.
TEST(HtmlToText, LeftOutTitleTakesOnlyTheTitle) {
    // In the third row the row end lies inside the title, yet it trims the blank after Text and
    // its break stays, while the title's own words go. In the last row the break inside the title
    // goes with it, because no text stands before it.
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"<title>T</title>Chapter one", "Chapter one"},
        {"<title>T</title>Chapter</title> text", "Chapter text"},
        {"Text <title>  </tr>Title</title>More", "Text\n\nMore"},
        {"Caf\xc3\xa9 <title> </tr>\xf0\x9f\x98\x80 x</title>y", "Caf\xc3\xa9\n\ny"},
        {"<title>A</tr>B</title>CD </tr>E", "CD\n\nE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        HtmlOptions options;
        options.readTitle = false;
        HeadlessApp h;
        EXPECT_EQ(HtmlToText(*h.app, QString::fromUtf8(c.html), options),
                  QString::fromUtf8(c.text));
        HeadlessApp h8;
        QByteArray utf8;
        // Stops the row on a refusal: these documents must all be converted from UTF-8.
        ASSERT_TRUE(HtmlToTextFromUtf8(*h8.app, c.html, utf8, options));
        EXPECT_EQ(utf8, QByteArray(c.text));
    }
}

// Guards against output that grows with the square of the number of cells in a row.
TEST(HtmlToText, RowOfManyCellsStaysBounded) {
    HeadlessApp h;
    QString row = U("<tr>");
    for (int i = 0; i < 5000; ++i) {
        row += U("<td>c");
    }
    const QString text = HtmlToText(*h.app, row + U("</tr>x"));
    // Every cell's indentation is capped, so the text grows with the cells, not their square.
    EXPECT_LT(text.size(), 5000 * 110);
    // After the last cell the row end still writes its break, so the cap on indentation does not
    // affect how the row closes.
    EXPECT_TRUE(text.endsWith(U("c\n\nx")));
}

// Runs the html command on a file and checks that the numbers in the text match the numbered
// addresses in its JSON.
TEST(HtmlCommand, PrintsTextTitleAndLinks) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.html"));
    WriteFile(file, QByteArray("<title>T&eacute;</title><a href=\"n.html\">Next</a>"
                               "<img src=\"/i.gif\" alt=\"I\">\xe2\x80\x94 end"));
    const CliRun run = RunCliArgs({QStringLiteral("html"), QStringLiteral("--url"), kPage, file});
    // An ASSERT, since the lines below read the first line of output, which need not exist after a
    // failure.
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.lines.size(), 1);
    const QJsonObject o = QJsonDocument::fromJson(run.lines[0].toUtf8()).object();
    EXPECT_EQ(o.value(U("text")).toString(), U("Té\n\n<1>Next{2}(I) — end"));
    EXPECT_EQ(o.value(U("title")).toString(), U("Té"));
    // Each link is a pair of its number and its address, so <1> and {2} in the text can be looked
    // up directly.
    const QJsonArray expected{QJsonArray{1, kFolder + U("n.html")},
                              QJsonArray{2, U("http://host.example/i.gif")}};
    EXPECT_EQ(o.value(U("links")).toArray(), expected);
}

// Checks that the command line options reach the conversion. The last two rows share one input, so
// only --clipboard can explain their different texts.
TEST(HtmlCommand, OptionsHideLinksAndReadClipboardHtml) {
    struct {
        QStringList options;
        QByteArray input;
        QString text;
    } cases[] = {
        {{QStringLiteral("--hide-links")}, "<a href=\"n.html\">Next</a>", U("Next")},
        {{QStringLiteral("--clipboard")}, "soft=\nbreak", U("softbreak")},
        {{}, "soft=\nbreak", U("soft= break")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // The name "-" makes the command read its document from standard input, which RunCliArgs
        // is given as its second argument.
        const CliRun run = RunCliArgs(
            QStringList{QStringLiteral("html")} + c.options + QStringList{QStringLiteral("-")},
            c.input);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        ASSERT_EQ(run.lines.size(), 1);
        const QJsonObject o = QJsonDocument::fromJson(run.lines[0].toUtf8()).object();
        EXPECT_EQ(o.value(U("text")).toString(), c.text) << c.input.constData();
        EXPECT_TRUE(o.value(U("links")).toArray().isEmpty());
    }
}

// The command writes its JSON itself; it must be the very bytes the Qt JSON writer makes of the
// conversion, also for files read in pieces (characters and a byte-order mark at the seams, a
// byte that is not UTF-8 far in, a character cut off at the end) and for standard input.
TEST(HtmlCommand, OutputIsTheJsonWritersByteForByte) {
    // The byte-order mark takes up bytes 1048572 to 1048574, just before the 1 MiB mark, and the
    // title's markup runs across that point.
    QByteArray big = QByteArray(1048576 - 4, 'a');
    big += "\xef\xbb\xbf<title>T\x01</title>";
    // Three rounds add 12, 5 and 3 bytes, so 60000 rounds make 400,000 bytes of mixed two-, three-
    // and four-byte characters, tags and entities.
    for (int i = 0; i < 60000; ++i) {
        big += i % 3 == 0 ? "\xe2\x82\xac<b>x&amp;"
                          : (i % 3 == 1 ? "\xf0\x9f\x98\x80 " : "\xc3\xa9\n");
    }
    QByteArray notUtf8 = big;
    // E9 opens a three-byte sequence in UTF-8, and no continuation bytes follow it. All bytes
    // before it are valid, so the command meets it only after having read a long stretch of good
    // UTF-8.
    notUtf8.insert(1500000, '\xe9');
    // Some literals are split right after a \x escape. The escape takes in every hex digit that
    // follows, so "\xbf" and "ab" written together would be read as one escape.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"escapes",
         "<title>t\x01\x1f\"\\/</title>a\x01\x02\x08\x09\x0c\x1b\x7f\xc2\x80\xe2\x80\xa8"
         "\xef\xbf\xbf\"\\/<a href=\"x\ty\r\">l</a>"},
        {"lone surrogates",
         "x&#65abcd\xf0\x9f\x98\x80 z<img src=\xf0\x9f\x98\x80\xf0\x9f\x98\x80"
         "\"x\">."},
        {"two byte-order marks",
         "\xef\xbb\xbf\xef\xbb\xbf"
         "ab"},
        {"pieces", big},
        {"not UTF-8 after the first piece", notUtf8},
        {"cut off at the end", big + "\xe2\x82"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        HeadlessApp h;
        AppState& app = *h.app;
        SetPageAddress(app.web, kPage);
        // The expected text comes from decoding all the bytes at once, so the command must reach
        // the same decoding although it reads in pieces.
        const QString text = HtmlToText(app, DecodeFileBytes(c.bytes));
        QJsonArray links;
        for (int n = 1; n < app.links.nextLinkNumber; ++n) {
            links.append(QJsonArray{n, app.links.At(n)});
        }
        // QJsonObject keeps its keys sorted, so the command has to write links, text and title in
        // that order, not in the order listed here.
        const QByteArray expected = QJsonDocument(QJsonObject{{U("text"), text},
                                                              {U("title"), app.session.pageTitle},
                                                              {U("links"), links}})
                                        .toJson(QJsonDocument::Compact);
        const QString file = dir.filePath(QStringLiteral("page.html"));
        WriteFile(file, c.bytes);
        // Both runs are given the bytes as standard input, but only "-" names it as the source;
        // the other run reads the file.
        for (const QString& from : {file, QStringLiteral("-")}) {
            const CliRun run = RunCliArgs({U("html"), U("--url"), kPage, from}, c.bytes);
            ASSERT_EQ(run.exitCode, 0) << c.name << run.errors.toStdString();
            // Line ends in the text have to be written as JSON escapes, so even a long document
            // stays on one line.
            ASSERT_EQ(run.lines.size(), 1) << c.name;
            // Compared inside EXPECT_TRUE, so a failure prints the name of the case and its source
            // instead of two outputs of over a megabyte.
            EXPECT_TRUE(run.lines[0].toUtf8() == expected)
                << c.name << " from " << from.toStdString();
        }
    }
}

// An option that is not known must end the command with exit code 2, not be ignored or taken for
// the name of a file.
TEST(HtmlCommand, UnknownOptionIsAnError) {
    const CliRun run = RunCliArgs({QStringLiteral("html"), QStringLiteral("--nonsense")});
    EXPECT_EQ(run.exitCode, 2);
}

}  // namespace
