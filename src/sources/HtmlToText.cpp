#include "sources/HtmlToText.h"

#include "AppState.h"
#include "web/Download.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

// Every character entity name of HTML 4, with the character it stands for.
struct Entity {
    const char* name;
    char32_t code;
};

// clang-format off
constexpr Entity kEntities[] = {
    // Latin-1
    {"nbsp", 160}, {"iexcl", 161}, {"cent", 162}, {"pound", 163}, {"curren", 164}, {"yen", 165},
    {"brvbar", 166}, {"sect", 167}, {"uml", 168}, {"copy", 169}, {"ordf", 170}, {"laquo", 171},
    {"not", 172}, {"shy", 173}, {"reg", 174}, {"macr", 175}, {"deg", 176}, {"plusmn", 177},
    {"sup2", 178}, {"sup3", 179}, {"acute", 180}, {"micro", 181}, {"para", 182}, {"middot", 183},
    {"cedil", 184}, {"sup1", 185}, {"ordm", 186}, {"raquo", 187}, {"frac14", 188}, {"frac12", 189},
    {"frac34", 190}, {"iquest", 191}, {"Agrave", 192}, {"Aacute", 193}, {"Acirc", 194}, {"Atilde", 195},
    {"Auml", 196}, {"Aring", 197}, {"AElig", 198}, {"Ccedil", 199}, {"Egrave", 200}, {"Eacute", 201},
    {"Ecirc", 202}, {"Euml", 203}, {"Igrave", 204}, {"Iacute", 205}, {"Icirc", 206}, {"Iuml", 207},
    {"ETH", 208}, {"Ntilde", 209}, {"Ograve", 210}, {"Oacute", 211}, {"Ocirc", 212}, {"Otilde", 213},
    {"Ouml", 214}, {"times", 215}, {"Oslash", 216}, {"Ugrave", 217}, {"Uacute", 218}, {"Ucirc", 219},
    {"Uuml", 220}, {"Yacute", 221}, {"THORN", 222}, {"szlig", 223}, {"agrave", 224}, {"aacute", 225},
    {"acirc", 226}, {"atilde", 227}, {"auml", 228}, {"aring", 229}, {"aelig", 230}, {"ccedil", 231},
    {"egrave", 232}, {"eacute", 233}, {"ecirc", 234}, {"euml", 235}, {"igrave", 236}, {"iacute", 237},
    {"icirc", 238}, {"iuml", 239}, {"eth", 240}, {"ntilde", 241}, {"ograve", 242}, {"oacute", 243},
    {"ocirc", 244}, {"otilde", 245}, {"ouml", 246}, {"divide", 247}, {"oslash", 248}, {"ugrave", 249},
    {"uacute", 250}, {"ucirc", 251}, {"uuml", 252}, {"yacute", 253}, {"thorn", 254}, {"yuml", 255},
    // Symbols, mathematical symbols and Greek letters
    {"fnof", 402}, {"Alpha", 913}, {"Beta", 914}, {"Gamma", 915}, {"Delta", 916}, {"Epsilon", 917},
    {"Zeta", 918}, {"Eta", 919}, {"Theta", 920}, {"Iota", 921}, {"Kappa", 922}, {"Lambda", 923},
    {"Mu", 924}, {"Nu", 925}, {"Xi", 926}, {"Omicron", 927}, {"Pi", 928}, {"Rho", 929},
    {"Sigma", 931}, {"Tau", 932}, {"Upsilon", 933}, {"Phi", 934}, {"Chi", 935}, {"Psi", 936},
    {"Omega", 937}, {"alpha", 945}, {"beta", 946}, {"gamma", 947}, {"delta", 948}, {"epsilon", 949},
    {"zeta", 950}, {"eta", 951}, {"theta", 952}, {"iota", 953}, {"kappa", 954}, {"lambda", 955},
    {"mu", 956}, {"nu", 957}, {"xi", 958}, {"omicron", 959}, {"pi", 960}, {"rho", 961},
    {"sigmaf", 962}, {"sigma", 963}, {"tau", 964}, {"upsilon", 965}, {"phi", 966}, {"chi", 967},
    {"psi", 968}, {"omega", 969}, {"thetasym", 977}, {"upsih", 978}, {"piv", 982}, {"bull", 8226},
    {"hellip", 8230}, {"prime", 8242}, {"Prime", 8243}, {"oline", 8254}, {"frasl", 8260}, {"weierp", 8472},
    {"image", 8465}, {"real", 8476}, {"trade", 8482}, {"alefsym", 8501}, {"larr", 8592}, {"uarr", 8593},
    {"rarr", 8594}, {"darr", 8595}, {"harr", 8596}, {"crarr", 8629}, {"lArr", 8656}, {"uArr", 8657},
    {"rArr", 8658}, {"dArr", 8659}, {"hArr", 8660}, {"forall", 8704}, {"part", 8706}, {"exist", 8707},
    {"empty", 8709}, {"nabla", 8711}, {"isin", 8712}, {"notin", 8713}, {"ni", 8715}, {"prod", 8719},
    {"sum", 8721}, {"minus", 8722}, {"lowast", 8727}, {"radic", 8730}, {"prop", 8733}, {"infin", 8734},
    {"ang", 8736}, {"and", 8743}, {"or", 8744}, {"cap", 8745}, {"cup", 8746}, {"int", 8747},
    {"there4", 8756}, {"sim", 8764}, {"cong", 8773}, {"asymp", 8776}, {"ne", 8800}, {"equiv", 8801},
    {"le", 8804}, {"ge", 8805}, {"sub", 8834}, {"sup", 8835}, {"nsub", 8836}, {"sube", 8838},
    {"supe", 8839}, {"oplus", 8853}, {"otimes", 8855}, {"perp", 8869}, {"sdot", 8901}, {"lceil", 8968},
    {"rceil", 8969}, {"lfloor", 8970}, {"rfloor", 8971}, {"lang", 9001}, {"rang", 9002}, {"loz", 9674},
    {"spades", 9824}, {"clubs", 9827}, {"hearts", 9829}, {"diams", 9830},
    // Markup-significant and internationalisation characters
    {"quot", 34}, {"amp", 38}, {"lt", 60}, {"gt", 62}, {"OElig", 338}, {"oelig", 339},
    {"Scaron", 352}, {"scaron", 353}, {"Yuml", 376}, {"circ", 710}, {"tilde", 732}, {"ensp", 8194},
    {"emsp", 8195}, {"thinsp", 8201}, {"zwnj", 8204}, {"zwj", 8205}, {"lrm", 8206}, {"rlm", 8207},
    {"ndash", 8211}, {"mdash", 8212}, {"lsquo", 8216}, {"rsquo", 8217}, {"sbquo", 8218}, {"ldquo", 8220},
    {"rdquo", 8221}, {"bdquo", 8222}, {"dagger", 8224}, {"Dagger", 8225}, {"permil", 8240}, {"lsaquo", 8249},
    {"rsaquo", 8250}, {"euro", 8364},
};
// clang-format on
constexpr size_t kEntityCount = sizeof(kEntities) / sizeof(kEntities[0]);
static_assert(kEntityCount == 252);
// The longest entity name; the usual reach of a name is one shorter.
constexpr qsizetype kLongestEntityName = 8;
constexpr qsizetype kEntityReach = 7;

// Compares a name in the input with an ASCII name, exact letter case.
int CompareName(QStringView a, const char* b) {
    const qsizetype bn = qsizetype(std::strlen(b));
    const qsizetype n = std::min(a.size(), bn);
    for (qsizetype i = 0; i < n; ++i) {
        const int d = int(a[i].unicode()) - int(static_cast<unsigned char>(b[i]));
        if (d != 0) {
            return d;
        }
    }
    return a.size() < bn ? -1 : (a.size() > bn ? 1 : 0);
}

const std::array<Entity, kEntityCount>& SortedEntities() {
    static const std::array<Entity, kEntityCount> sorted = [] {
        std::array<Entity, kEntityCount> s{};
        std::copy(std::begin(kEntities), std::end(kEntities), s.begin());
        std::sort(s.begin(), s.end(),
                  [](const Entity& x, const Entity& y) { return std::strcmp(x.name, y.name) < 0; });
        return s;
    }();
    return sorted;
}

// The character of an entity name, or 0 when the name is not one.
char32_t LookUpEntity(QStringView name) {
    if (name.isEmpty() || name.size() > kLongestEntityName) {
        return 0;
    }
    const auto& table = SortedEntities();
    qsizetype lo = 0;
    qsizetype hi = qsizetype(table.size());
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        const int d = CompareName(name, table[size_t(mid)].name);
        if (d == 0) {
            // A non-breaking space reads as an ordinary blank.
            return table[size_t(mid)].code == 160 ? U' ' : table[size_t(mid)].code;
        }
        if (d < 0) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return 0;
}

// Codes 128 to 159 of numeric references mean the Windows-1252 characters there, as pages
// written on that code page expect; the five unassigned codes stay what they are.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t FromCodePage(char32_t code) {
    return code >= 0x80 && code < 0xA0 ? char32_t(kWindows1252High[code - 0x80]) : code;
}

bool IsValidCodePoint(quint64 code) {
    return code >= 1 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

int HexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

char16_t AsciiLower(char16_t u) {
    return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
}

// ASCII-only letter case folding keeps every position of the tag text where it was.
bool StartsWithCi(QStringView s, const char* lower) {
    const qsizetype n = qsizetype(std::strlen(lower));
    if (s.size() < n) {
        return false;
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (AsciiLower(s[i].unicode()) != char16_t(lower[i])) {
            return false;
        }
    }
    return true;
}

qsizetype IndexOfCi(QStringView s, const char* lower, qsizetype from) {
    const qsizetype n = qsizetype(std::strlen(lower));
    for (qsizetype i = std::max<qsizetype>(from, 0); i + n <= s.size(); ++i) {
        if (StartsWithCi(s.mid(i), lower)) {
            return i;
        }
    }
    return -1;
}

// Looks ahead in the input for a marker whose first character is not a letter, in any letter
// case. Remembers its last answer, so that a marker that is missing is not searched for again
// from every tag that follows.
class Lookahead {
public:
    Lookahead(QStringView input, const char* lowerMarker)
        : input_(input), marker_(lowerMarker), length_(qsizetype(std::strlen(lowerMarker))) {}

    qsizetype From(qsizetype from) {
        if (searched_ && from >= searchedFrom_ && (found_ < 0 || found_ >= from)) {
            return found_;
        }
        searched_ = true;
        searchedFrom_ = from;
        found_ = Search(from);
        return found_;
    }
    qsizetype Length() const { return length_; }

private:
    qsizetype Search(qsizetype from) const {
        const QChar first = QLatin1Char(marker_[0]);
        while (from >= 0 && from < input_.size()) {
            const qsizetype p = input_.indexOf(first, from);
            if (p < 0 || p + length_ > input_.size()) {
                return -1;
            }
            bool match = true;
            for (qsizetype i = 1; i < length_ && match; ++i) {
                match = AsciiLower(input_[p + i].unicode()) == char16_t(marker_[i]);
            }
            if (match) {
                return p;
            }
            from = p + 1;
        }
        return -1;
    }

    QStringView input_;
    const char* marker_;
    qsizetype length_;
    bool searched_ = false;
    qsizetype searchedFrom_ = 0;
    qsizetype found_ = -1;
};

// Frame sets nest; a frame that loads its own frame set again would never end.
constexpr int kMaxFrameDepth = 4;
// Indentation of table cells stops growing here: a row of thousands of cells would otherwise
// write millions of underscores.
constexpr int kMaxCellIndent = 100;
constexpr int kLinkTableStep = 800;
constexpr int kLinkTableMargin = 100;

QString LinkNumber(int number) {
    return QString::number(number).left(4);
}

// The converted text: a buffer written in place, since appending to a QString character by
// character costs more than the rest of the conversion.
class Output {
public:
    explicit Output(qsizetype expected) {
        buffer_.resize(std::max<qsizetype>(expected, 64));
        data_ = buffer_.data();
    }
    bool isEmpty() const { return size_ == 0; }
    qsizetype size() const { return size_; }
    QChar back() const { return data_[size_ - 1]; }
    QChar operator[](qsizetype i) const { return data_[i]; }
    void truncate(qsizetype size) { size_ = std::min(size_, size); }
    void append(QChar c) {
        if (size_ == buffer_.size()) {
            Grow(1);
        }
        data_[size_++] = c;
    }
    void append(QStringView text) {
        if (size_ + text.size() > buffer_.size()) {
            Grow(text.size());
        }
        std::copy(text.begin(), text.end(), data_ + size_);
        size_ += text.size();
    }
    void append(QLatin1StringView text) {
        if (size_ + text.size() > buffer_.size()) {
            Grow(text.size());
        }
        for (char c : text) {
            data_[size_++] = QLatin1Char(c);
        }
    }
    void append(qsizetype count, QChar c) {
        if (size_ + count > buffer_.size()) {
            Grow(count);
        }
        std::fill(data_ + size_, data_ + size_ + count, c);
        size_ += count;
    }
    QString Take() {
        buffer_.truncate(size_);
        return std::move(buffer_);
    }

private:
    void Grow(qsizetype more) {
        buffer_.resize(std::max(buffer_.size() + buffer_.size() / 2, size_ + more));
        data_ = buffer_.data();
    }
    QString buffer_;
    QChar* data_ = nullptr;
    qsizetype size_ = 0;
};

template <typename Text>
void AppendCode(Text& out, char32_t code) {
    if (code == U'\r') {
        return;  // line breaks in the text are single LFs
    }
    if (QChar::requiresSurrogates(code)) {
        out.append(QChar(QChar::highSurrogate(code)));
        out.append(QChar(QChar::lowSurrogate(code)));
    } else {
        out.append(QChar(char16_t(code)));
    }
}

class Converter {
public:
    Converter(AppState& app, QStringView input, int depth)
        : app_(app),
          in_(input),
          depth_(depth),
          out_(input.size() / 2 + 16),
          comments_(input, "-->"),
          scripts_(input, "/script>"),
          applets_(input, "/applet>"),
          selects_(input, "/select>"),
          styles_(input, "/style>"),
          cells_(input, "</td>") {}

    QString Run();

private:
    bool LastIsLf() const { return !out_.isEmpty() && out_.back() == u'\n'; }
    void Paragraph() { out_.append(QLatin1String("\n\n")); }
    // Returns false when the conversion ends at this tag.
    bool Tag(qsizetype& k);
    void TagRules(qsizetype& k, std::string_view name);
    void Entity(qsizetype& k);
    void Hash(qsizetype& k);
    QString Resolve(const QString& address) const;
    void Number(const QString& address, QChar open, QChar close);

    AppState& app_;
    QStringView in_;
    int depth_;
    bool hidden_ = false;
    bool clipboard_ = false;
    bool inPre_ = false;
    bool inTitle_ = false;
    int cellIndex_ = 0;
    Output out_;
    QString framesText_;
    QString tag_;  // the tag text, blanks outside quotes removed
    Lookahead comments_;
    Lookahead scripts_;
    Lookahead applets_;
    Lookahead selects_;
    Lookahead styles_;
    Lookahead cells_;
};

QString Converter::Resolve(const QString& address) const {
    return (address.startsWith(u'/') ? app_.web.siteRoot : app_.web.pageFolder) + address;
}

void Converter::Number(const QString& address, QChar open, QChar close) {
    LinkTable& links = app_.links;
    while (links.nextLinkNumber + kLinkTableMargin >= links.address.size()) {
        links.address.resize(links.address.size() + kLinkTableStep);
    }
    links.address[links.nextLinkNumber] = address;
    out_.append(open);
    out_.append(LinkNumber(links.nextLinkNumber));
    out_.append(close);
    ++links.nextLinkNumber;
}

QString Converter::Run() {
    ReadingSession& s = app_.session;
    hidden_ = app_.control.hideLinksOnce || app_.settings.doNotShowLinks == 1;
    clipboard_ = s.htmlFromClipboard;
    s.pageTitle.clear();
    out_.append(u' ');

    // Characters that start a step of their own; all others are copied in runs.
    std::array<bool, 128> special{};
    for (char c : {'\r', '\t', '<', '\n', '&', '#'}) {
        special[size_t(c)] = true;
    }
    special[size_t('=')] = clipboard_;

    const qsizetype n = in_.size();
    for (qsizetype k = 0; k < n; ++k) {
        const QChar c = in_[k];
        const char16_t u = c.unicode();
        if (!inTitle_ && !(u < 128 && special[u])) {
            if (u == u' ' && LastIsLf()) {
                continue;
            }
            qsizetype end = k + 1;
            while (end < n) {
                const char16_t v = in_[end].unicode();
                if (v < 128 && special[v]) {
                    break;
                }
                ++end;
            }
            out_.append(in_.mid(k, end - k));
            k = end - 1;
            continue;
        }
        if (u == u'\r' || u == u'\t') {
            continue;
        }
        if (u == u'<') {
            if (k + 3 < n && in_[k + 1] == u'!' && in_[k + 2] == u'-' && in_[k + 3] == u'-') {
                const qsizetype end = comments_.From(k + 2);
                if (end >= 0) {
                    k = end + 2;
                }
                continue;
            }
            if (!Tag(k)) {
                break;
            }
            continue;
        }
        switch (u) {
            case u'\n':
                if (inTitle_) {
                    s.pageTitle.append(c);
                }
                if (LastIsLf() || inPre_) {
                    Paragraph();
                } else {
                    out_.append(u' ');
                }
                break;
            case u'&': Entity(k); break;
            case u'#': Hash(k); break;
            case u'=':
                if (!clipboard_) {
                    if (inTitle_) {
                        s.pageTitle.append(c);
                    }
                    out_.append(c);
                    break;
                }
                if (inTitle_) {
                    s.pageTitle.append(c);
                }
                if (k + 1 < n && (in_[k + 1] == u'\n' || in_[k + 1] == u'\r')) {
                    // A soft line break; CR LF is one line end.
                    k += (in_[k + 1] == u'\r' && k + 2 < n && in_[k + 2] == u'\n') ? 2 : 1;
                } else if (k + 2 < n && in_[k + 1] == u'2' && in_[k + 2] == u'0') {
                    // An encoded blank at a line end goes with its line end; anywhere else only
                    // the three characters go.
                    k += 2;
                    if (k + 1 < n && in_[k + 1] == u'\r') {
                        ++k;
                    }
                    if (k + 1 < n && in_[k + 1] == u'\n') {
                        ++k;
                    }
                } else {
                    out_.append(c);
                }
                break;
            default:
                if (inTitle_) {
                    s.pageTitle.append(c);
                }
                if (u != u' ' || !LastIsLf()) {
                    out_.append(c);
                }
                break;
        }
    }

    QString result;
    if (!framesText_.isEmpty()) {
        result = Converter(app_, framesText_, depth_ + 1).Run();
        // The frames' downloads left the hourglass on; their caller is this conversion.
        app_.surface().SetBusyPointer(false);
    } else {
        result = out_.Take();
    }
    app_.control.hideLinksOnce = false;
    qsizetype lead = 0;
    while (lead < result.size() && result[lead] == u' ') {
        ++lead;
    }
    result.remove(0, lead);
    return result;
}

void Converter::Entity(qsizetype& k) {
    const qsizetype n = in_.size();
    qsizetype reach = 0;
    while (reach < kLongestEntityName && k + 1 + reach < n && in_[k + 1 + reach] != u';') {
        ++reach;
    }
    const QStringView after = in_.mid(k + 1, reach);
    char32_t code = LookUpEntity(after.left(kEntityReach));
    qsizetype length = std::min(reach, kEntityReach);
    if (code == 0 && reach == kLongestEntityName) {
        code = LookUpEntity(after);
        length = reach;
    }
    if (code == 0 && !after.isEmpty() && after[0] == u'#') {
        // A numeric reference: decimal, or hexadecimal after "x". Its name runs up to the usual
        // reach, or to the end of its digits when they go on further.
        qsizetype j = k + 2;
        const bool hex = j < n && (in_[j] == u'x' || in_[j] == u'X');
        if (hex) {
            ++j;
        }
        quint64 value = 0;
        while (j < n) {
            const int digit =
                hex ? HexValue(in_[j]) : (IsAsciiDigit(in_[j]) ? in_[j].unicode() - u'0' : -1);
            if (digit < 0) {
                break;
            }
            if (value <= 0x10FFFF) {
                value = value * (hex ? 16 : 10) + quint64(digit);
            }
            ++j;
        }
        length = std::max(std::min(reach, kEntityReach), j - (k + 1));
        if (IsValidCodePoint(value)) {
            code = FromCodePage(char32_t(value));
        }
    }
    if (code == 0) {
        // Not an entity: the "&" disappears and what follows is read as text.
        if (inTitle_) {
            app_.session.pageTitle.append(u'&');
        }
        return;
    }
    if (inTitle_) {
        AppendCode(app_.session.pageTitle, code);
    }
    AppendCode(out_, code);
    k += length + 1;
}

void Converter::Hash(qsizetype& k) {
    const qsizetype n = in_.size();
    if (k + 4 >= n || in_[k + 4] != u';') {
        // The "#" disappears.
        if (inTitle_) {
            app_.session.pageTitle.append(u'#');
        }
        return;
    }
    int value = 0;
    for (qsizetype j = k + 1; j <= k + 3 && IsAsciiDigit(in_[j]); ++j) {
        value = value * 10 + (in_[j].unicode() - u'0');
    }
    if (value >= 1 && value <= 255) {
        const char32_t code = FromCodePage(char32_t(value));
        if (inTitle_) {
            AppendCode(app_.session.pageTitle, code);
        }
        AppendCode(out_, code);
        k += 4;
    } else {
        if (inTitle_) {
            app_.session.pageTitle.append(u'#');
        }
        out_.append(u'#');
    }
}

bool Converter::Tag(qsizetype& k) {
    const qsizetype n = in_.size();
    const qsizetype close = in_.indexOf(u'>', k + 1);
    if (close < 0 || close == n - 1) {
        return false;
    }
    tag_.resize(close - k);
    QChar* tag = tag_.data();
    qsizetype tagLength = 0;
    bool quoted = false;
    for (qsizetype j = k + 1; j < close; ++j) {
        const QChar c = in_[j];
        if (c == u'"') {
            quoted = !quoted;
            tag[tagLength++] = c;
        } else if (quoted || c.unicode() > 32) {
            tag[tagLength++] = c;
        }
    }
    tag_.truncate(tagLength);
    // The tag's name, without attributes or a closing "/": <br/>, <div class="x"> and
    // </ td> are br, div and /td. Names are ASCII; anything else matches no rule.
    char nameBuffer[16];
    size_t nameLength = 0;
    qsizetype j = k + 1;
    auto skipBlanks = [&] {
        while (j < close && in_[j].unicode() <= 32) {
            ++j;
        }
    };
    skipBlanks();
    if (j < close && in_[j] == u'/') {
        nameBuffer[nameLength++] = '/';
        ++j;
        skipBlanks();
    }
    while (j < close && in_[j].unicode() > 32 && in_[j] != u'/' && in_[j] != u'"' &&
           nameLength < sizeof(nameBuffer)) {
        const char16_t u = AsciiLower(in_[j].unicode());
        nameBuffer[nameLength++] = u < 128 ? char(u) : '\x01';
        ++j;
    }
    k = close;
    TagRules(k, std::string_view(nameBuffer, nameLength));
    return true;
}

void Converter::TagRules(qsizetype& k, std::string_view name) {
    const QStringView t = tag_;
    auto is = [&](std::string_view s) { return name == s; };

    if (is("pre")) {
        inPre_ = true;
    } else if (is("/pre")) {
        inPre_ = false;
    }
    if (!LastIsLf()) {
        if (is("br") || is("li") || is("dt") || is("dl") || is("dd") || is("div")) {
            Paragraph();
            return;
        }
        if (!t.isEmpty() &&
            (AsciiLower(t[0].unicode()) == u'h' || AsciiLower(t[0].unicode()) == u'p')) {
            Paragraph();
            return;
        }
    }
    if (StartsWithCi(t, "tr")) {
        cellIndex_ = 0;
        return;
    }
    if (StartsWithCi(t, "td")) {
        if (hidden_) {
            const qsizetype end = cells_.From(k + 1);
            if (end >= 0) {
                const QStringView cell = in_.mid(k, end - k);
                if (cell.size() < 500 && IndexOfCi(cell, "<a href", 0) >= 0) {
                    k = end + cells_.Length() - 1;
                    return;
                }
            }
        }
        Paragraph();
        const int underscores = std::min(3 * cellIndex_ + 1, kMaxCellIndent);
        out_.append(underscores, u'_');
        ++cellIndex_;
        return;
    }
    if (StartsWithCi(t, "/tr")) {
        if (out_.size() > 1) {
            qsizetype last = out_.size() - 1;
            while (last >= 0 &&
                   (out_[last] == u' ' || out_[last] == u'_' || out_[last].unicode() < 11)) {
                --last;
            }
            if (last >= 0) {
                out_.truncate(last + 1);
                Paragraph();
            }
        }
        cellIndex_ = 0;
        return;
    }
    if (is("/title")) {
        inTitle_ = false;
        Paragraph();
        return;
    }
    if (is("title")) {
        inTitle_ = true;
        return;
    }
    Lookahead* skip = nullptr;
    if (StartsWithCi(t, "script")) {
        skip = &scripts_;
    } else if (StartsWithCi(t, "applet")) {
        skip = &applets_;
    } else if (hidden_ && StartsWithCi(t, "select")) {
        skip = &selects_;
    } else if (is("style")) {
        skip = &styles_;
    }
    if (skip != nullptr) {
        const qsizetype end = skip->From(k + 1);
        if (end >= 0) {
            k = end + skip->Length() - 1;
        }
        return;
    }
    if (StartsWithCi(t, "frame")) {
        const qsizetype src = IndexOfCi(t, "src=", 4);
        if (src < 0) {
            return;
        }
        const qsizetype start = src + 5;
        const qsizetype quote = start < t.size() ? t.indexOf(u'"', start) : -1;
        if (quote < 0) {
            return;
        }
        QString address = t.mid(start, quote - start).toString();
        if (StartsWithCi(address, "javascript")) {
            return;
        }
        if (!StartsWithCi(address, "http")) {
            address = Resolve(address);
        }
        if (depth_ < kMaxFrameDepth && !app_.control.offlineConversion) {
            framesText_ += Download(app_, address);
        }
        return;
    }
    if (StartsWithCi(t, "ahref=") && !hidden_) {
        QString address;
        if (t.size() <= 6 || t[6] != u'"') {
            address = t.mid(6).toString();
            if (address.isEmpty()) {
                return;
            }
        } else {
            const qsizetype quote = t.indexOf(u'"', 7);
            if (quote < 0) {
                return;
            }
            for (QChar c : t.mid(7, quote - 7)) {
                if (c.unicode() > 32) {
                    address.append(c);
                }
            }
        }
        if (StartsWithCi(address, "javascript")) {
            return;
        }
        if (!StartsWithCi(address, "http") && !StartsWithCi(address, "ftp")) {
            address = Resolve(address);
        }
        Number(address, u'<', u'>');
        return;
    }
    if (StartsWithCi(t, "imgsrc") && !hidden_) {
        const qsizetype quote = t.size() > 8 ? t.indexOf(u'"', 8) : -1;
        if (quote < 0) {
            return;
        }
        QString address = t.mid(8, quote - 8).toString();
        if (!StartsWithCi(address, "http")) {
            address = Resolve(address);
        }
        Number(address, u'{', u'}');
        const qsizetype alt = IndexOfCi(t, "alt=\"", 7);
        if (alt >= 0) {
            const qsizetype altEnd = t.indexOf(u'"', alt + 5);
            if (altEnd >= 0) {
                out_.append(u'(');
                for (QChar c : t.mid(alt + 5, altEnd - alt - 5)) {
                    if (c != u'\r') {
                        out_.append(c);
                    }
                }
                out_.append(QLatin1String(") "));
            }
        }
    }
}

}  // namespace

QString HtmlToText(AppState& app, const QString& html) {
    return Converter(app, html, 0).Run();
}
