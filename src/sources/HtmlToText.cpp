// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/HtmlToText.h"

#include "AppState.h"
#include "web/Download.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Every character entity name of HTML 4, with the character it stands for.
struct Entity {
    std::string_view name;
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

// The converter reads either UTF-16 (a decoded text) or UTF-8 (the bytes of a file). Every
// character its rules look at is ASCII, so the bytes serve as well as the characters, except
// where a rule counts characters: there the UTF-8 reader counts them as UTF-16 does.
template <typename Unit>
using View = std::basic_string_view<Unit>;

template <typename Unit>
unsigned CodeOf(Unit c) {
    if constexpr (std::is_same_v<Unit, char>) {
        return static_cast<unsigned char>(c);
    } else {
        return c;
    }
}

unsigned AsciiLower(unsigned u) {
    return u >= 'A' && u <= 'Z' ? u + 32 : u;
}

// Entity names are ASCII and at most eight letters long: one 64-bit word each, so that a name is
// found with one or two comparisons in a table of twice the names' count.
constexpr size_t kEntitySlots = 512;

struct EntitySlot {
    quint64 key = 0;
    unsigned length = 0;  // 0: an empty slot
    char32_t code = 0;
};

size_t EntityHash(quint64 key, unsigned length) {
    return size_t(((key ^ length) * 0x9E3779B97F4A7C15ULL) >> 55) & (kEntitySlots - 1);
}

template <typename Unit>
bool EntityKey(View<Unit> name, quint64& key) {
    key = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned u = CodeOf(name[i]);
        if (u >= 0x80) {
            return false;
        }
        key |= quint64(u) << (8 * i);
    }
    return true;
}

const std::array<EntitySlot, kEntitySlots>& EntityTable() {
    static const std::array<EntitySlot, kEntitySlots> table = [] {
        std::array<EntitySlot, kEntitySlots> t{};
        for (const Entity& e : kEntities) {
            quint64 key = 0;
            EntityKey(e.name, key);
            const unsigned length = unsigned(e.name.size());
            size_t slot = EntityHash(key, length);
            while (t[slot].length != 0) {
                slot = (slot + 1) & (kEntitySlots - 1);
            }
            t[slot] = {key, length, e.code};
        }
        return t;
    }();
    return table;
}

// The character of an entity name, or 0 when the name is not one.
template <typename Unit>
char32_t LookUpEntity(View<Unit> name) {
    quint64 key = 0;
    if (name.empty() || qsizetype(name.size()) > kLongestEntityName || !EntityKey(name, key)) {
        return 0;
    }
    const auto& table = EntityTable();
    const unsigned length = unsigned(name.size());
    for (size_t slot = EntityHash(key, length); table[slot].length != 0;
         slot = (slot + 1) & (kEntitySlots - 1)) {
        if (table[slot].key == key && table[slot].length == length) {
            // A non-breaking space reads as an ordinary blank.
            return table[slot].code == 160 ? U' ' : table[slot].code;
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

bool IsAsciiDigit(unsigned c) {
    return c >= '0' && c <= '9';
}

int HexValue(unsigned u) {
    if (u >= '0' && u <= '9') {
        return int(u - '0');
    }
    if (u >= 'a' && u <= 'f') {
        return int(u - 'a' + 10);
    }
    if (u >= 'A' && u <= 'F') {
        return int(u - 'A' + 10);
    }
    return -1;
}

// ASCII-only letter case folding keeps every position of the tag text where it was.
template <typename Unit>
bool StartsWithCi(View<Unit> s, std::string_view lower) {
    const size_t n = lower.size();
    if (s.size() < n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (AsciiLower(CodeOf(s[i])) != static_cast<unsigned char>(lower[i])) {
            return false;
        }
    }
    return true;
}

template <typename Unit>
qsizetype IndexOfCi(View<Unit> s, std::string_view lower, qsizetype from) {
    const qsizetype n = qsizetype(lower.size());
    for (qsizetype i = std::max<qsizetype>(from, 0); i + n <= qsizetype(s.size()); ++i) {
        if (StartsWithCi(s.substr(size_t(i)), lower)) {
            return i;
        }
    }
    return -1;
}

template <typename Unit>
qsizetype Find(View<Unit> s, Unit c, qsizetype from) {
    if (from >= qsizetype(s.size())) {
        return -1;
    }
    if constexpr (std::is_same_v<Unit, char>) {
        const void* p = std::memchr(s.data() + from, c, s.size() - size_t(from));
        return p == nullptr ? -1 : static_cast<const char*>(p) - s.data();
    } else {
        return QStringView(s.data(), qsizetype(s.size())).indexOf(QChar(c), from);
    }
}

// UTF-8 into UTF-16 as it stands: a byte-order mark at the start is a character here.
QString FromUtf8(QByteArrayView s) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(s);
}

template <typename Unit>
QString ToQString(View<Unit> s) {
    if constexpr (std::is_same_v<Unit, char>) {
        return FromUtf8(QByteArrayView(s.data(), qsizetype(s.size())));
    } else {
        return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size()));
    }
}

// UTF-8 lengths, by the first byte of a character.
bool IsContinuation(unsigned b) {
    return (b & 0xC0) == 0x80;
}
int SequenceLength(unsigned b) {
    return b < 0x80 ? 1 : (b >= 0xF0 ? 4 : (b >= 0xE0 ? 3 : 2));
}

// A rule would cut a character of four UTF-8 bytes between its two UTF-16 halves: only the
// UTF-16 text can give that result.
struct NeedsUtf16 {};

// Looks ahead in the input for a marker whose first character is not a letter, in any letter
// case. Remembers its last answer, so that a marker that is missing is not searched for again
// from every tag that follows.
template <typename Unit>
class Lookahead {
public:
    Lookahead(View<Unit> input, const char* lowerMarker)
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
        const qsizetype n = qsizetype(input_.size());
        while (from >= 0 && from < n) {
            const qsizetype p = Find(input_, Unit(marker_[0]), from);
            if (p < 0 || p + length_ > n) {
                return -1;
            }
            bool match = true;
            for (qsizetype i = 1; i < length_ && match; ++i) {
                match = AsciiLower(CodeOf(input_[size_t(p + i)])) ==
                        static_cast<unsigned char>(marker_[i]);
            }
            if (match) {
                return p;
            }
            from = p + 1;
        }
        return -1;
    }

    View<Unit> input_;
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
// Enough of a tag's text to choose its rule: the longest test is "imgsrc".
constexpr qsizetype kTagHead = 6;
// The longest name a rule names is "/title".
constexpr size_t kNameReach = 7;

// One character of valid UTF-8 at `p` (before `end`) into UTF-16 at `out`; returns its length
// in bytes and sets `units`. A byte that begins no character here means the rules reached the
// middle of one: only the UTF-16 text can give that result.
inline int DecodeOne(const char* p, const char* end, char16_t* out, int& units) {
    const unsigned b = static_cast<unsigned char>(p[0]);
    if (b < 0x80) {
        out[0] = char16_t(b);
        units = 1;
        return 1;
    }
    const int length = b >= 0xF0 ? 4 : (b >= 0xE0 ? 3 : 2);
    if (b < 0xC2 || b > 0xF4 || end - p < length) {
        throw NeedsUtf16{};
    }
    char32_t code = b & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const unsigned c = static_cast<unsigned char>(p[i]);
        if ((c & 0xC0) != 0x80) {
            throw NeedsUtf16{};
        }
        code = (code << 6) | (c & 0x3F);
    }
    if (code >= 0x10000) {
        out[0] = QChar::highSurrogate(code);
        out[1] = QChar::lowSurrogate(code);
        units = 2;
    } else {
        out[0] = char16_t(code);
        units = 1;
    }
    return length;
}

// The converted text: a buffer written in place, since appending to a string unit by unit
// costs more than the rest of the conversion. Its units are bytes of UTF-8 or UTF-16 units.
template <typename Unit>
class Output {
public:
    using Buffer = std::conditional_t<std::is_same_v<Unit, char>, QByteArray, QString>;

    // Writes into `storage` when it is large enough: memory its owner made ready.
    explicit Output(qsizetype expected, Buffer storage = {}) {
        expected = std::max<qsizetype>(expected, 64);
        if (storage.size() >= expected && storage.isDetached()) {
            buffer_ = std::move(storage);
            adopted_ = true;
        } else {
            buffer_.resize(expected);
        }
        data_ = reinterpret_cast<Unit*>(buffer_.data());
    }
    bool isEmpty() const { return size_ == 0; }
    qsizetype size() const { return size_; }
    View<Unit> view(qsizetype from, qsizetype to) const {
        return View<Unit>(data_ + from, size_t(to - from));
    }
    unsigned back() const { return CodeOf(data_[size_ - 1]); }
    unsigned operator[](qsizetype i) const { return CodeOf(data_[i]); }
    void truncate(qsizetype size) { size_ = std::min(size_, size); }
    // Room for `more` units at the end, which Commit then counts as written.
    Unit* Room(qsizetype more) {
        if (size_ + more > buffer_.size()) {
            Grow(more);
        }
        return data_ + size_;
    }
    void Commit(qsizetype written) { size_ += written; }
    void append(Unit c) {
        if (size_ == buffer_.size()) {
            Grow(1);
        }
        data_[size_++] = c;
    }
    void append(View<Unit> text) {
        const qsizetype n = qsizetype(text.size());
        if (size_ + n > buffer_.size()) {
            Grow(n);
        }
        std::copy(text.begin(), text.end(), data_ + size_);
        size_ += n;
    }
    // UTF-8 text into UTF-16 units.
    void appendUtf8(View<char> text) {
        static_assert(std::is_same_v<Unit, char16_t>);
        Room(qsizetype(text.size()));
        const char* p = text.data();
        const char* const end = p + text.size();
        while (p < end) {
            int units = 0;
            p += DecodeOne(p, end, data_ + size_, units);
            size_ += units;
        }
    }
    void appendAscii(const char* text, qsizetype n) {
        if (size_ + n > buffer_.size()) {
            Grow(n);
        }
        for (qsizetype i = 0; i < n; ++i) {
            data_[size_++] = Unit(text[i]);
        }
    }
    void append(qsizetype count, Unit c) {
        if (size_ + count > buffer_.size()) {
            Grow(count);
        }
        std::fill(data_ + size_, data_ + size_ + count, c);
        size_ += count;
    }
    // A character by its code; line breaks in the text are single LFs.
    void appendCode(char32_t code) {
        if (code == U'\r') {
            return;
        }
        if constexpr (std::is_same_v<Unit, char>) {
            char bytes[4];
            int n = 0;
            if (code < 0x80) {
                bytes[n++] = char(code);
            } else if (code < 0x800) {
                bytes[n++] = char(0xC0 | (code >> 6));
                bytes[n++] = char(0x80 | (code & 0x3F));
            } else if (code < 0x10000) {
                bytes[n++] = char(0xE0 | (code >> 12));
                bytes[n++] = char(0x80 | ((code >> 6) & 0x3F));
                bytes[n++] = char(0x80 | (code & 0x3F));
            } else {
                bytes[n++] = char(0xF0 | (code >> 18));
                bytes[n++] = char(0x80 | ((code >> 12) & 0x3F));
                bytes[n++] = char(0x80 | ((code >> 6) & 0x3F));
                bytes[n++] = char(0x80 | (code & 0x3F));
            }
            appendAscii(bytes, n);
        } else if (QChar::requiresSurrogates(code)) {
            append(QChar::highSurrogate(code));
            append(QChar::lowSurrogate(code));
        } else {
            append(char16_t(code));
        }
    }
    Buffer Take() {
        buffer_.truncate(size_);
        // Memory given ready was all taken from the system: what the text leaves of it goes
        // back. Memory of its own was taken only where written.
        if (adopted_ && buffer_.capacity() - size_ > kGiveBack) {
            buffer_.squeeze();
        }
        return std::move(buffer_);
    }

private:
    void Grow(qsizetype more) {
        buffer_.resize(std::max(buffer_.size() + buffer_.size() / 2, size_ + more));
        data_ = reinterpret_cast<Unit*>(buffer_.data());
    }
    static constexpr qsizetype kGiveBack = qsizetype(1) << 20;
    Buffer buffer_;
    bool adopted_ = false;
    Unit* data_ = nullptr;
    qsizetype size_ = 0;
};

// Reads `Unit`s and writes `Out`s: UTF-16 to UTF-16, UTF-8 to UTF-8, or UTF-8 to UTF-16 for a
// caller that wants the text decoded.
template <typename Unit, typename Out = Unit>
class Converter {
public:
    using Text = typename Output<Out>::Buffer;

    Converter(AppState& app, View<Unit> input, const HtmlOptions& options, int depth,
              Text storage = {})
        : Converter(app, input, options, depth, HtmlTextRoom(qsizetype(input.size())),
                    std::move(storage)) {}

    Text Run();

private:
    Converter(AppState& app, View<Unit> input, const HtmlOptions& options, int depth,
              qsizetype room, Text storage)
        : app_(app),
          in_(input),
          options_(options),
          depth_(depth),
          out_(room, std::move(storage)),
          comments_(input, "-->"),
          scripts_(input, "/script>"),
          applets_(input, "/applet>"),
          selects_(input, "/select>"),
          styles_(input, "/style>"),
          cells_(input, "</td>") {}

    static constexpr bool kBytes = std::is_same_v<Unit, char>;
    // UTF-8 read, UTF-16 written: the input's text is decoded on its way out.
    static constexpr bool kDecodes = kBytes && std::is_same_v<Out, char16_t>;

    // A piece begins on the guess that the text before it ends with a line break.
    bool LastIsLf() const { return out_.isEmpty() ? guessing_ : out_.back() == '\n'; }
    void Paragraph() { out_.appendAscii("\n\n", 2); }
    void Title(Unit c) {
        if constexpr (kBytes) {
            title_.append(c);
        } else {
            app_.session.pageTitle.append(QChar(c));
        }
    }
    void TitleCode(char32_t code) {
        if constexpr (kBytes) {
            title_.appendCode(code);
        } else {
            if (code == U'\r') {
                return;
            }
            if (QChar::requiresSurrogates(code)) {
                app_.session.pageTitle.append(QChar(QChar::highSurrogate(code)));
                app_.session.pageTitle.append(QChar(QChar::lowSurrogate(code)));
            } else {
                app_.session.pageTitle.append(QChar(char16_t(code)));
            }
        }
    }
    unsigned At(qsizetype i) const { return CodeOf(in_[size_t(i)]); }
    bool IsSpecial(unsigned u) const { return (kBytes || u < 256) && special_[u]; }
    // Copies the text from `from` up to the next character that takes a step of its own, and
    // returns where that one is (or the end).
    qsizetype CopyText(qsizetype from);
    // Input units that are whole characters, copied or decoded.
    void AppendInput(View<Unit> text) {
        if constexpr (kDecodes) {
            out_.appendUtf8(text);
        } else {
            out_.append(text);
        }
    }
    // Where UTF-16 unit `units` after input position `from` lies, for a rule that goes on
    // from it: its last byte in UTF-8. Nothing may stop between the halves of a pair.
    qsizetype UnitEnd(qsizetype from, qsizetype units) const;
    // Whether the input from `from` to `to` is shorter than `limit` UTF-16 units.
    bool ShorterThan(qsizetype from, qsizetype to, qsizetype limit) const;
    // Returns false when the conversion ends at this tag.
    bool Tag(qsizetype& k);
    qsizetype TagText(qsizetype from, qsizetype to, Unit* out, qsizetype room) const;
    // The rules of the tag whose text begins at `from` and ends at `k` (its ">"); the text's
    // first letter, in lower case, chooses them.
    void TagRules(qsizetype& k, qsizetype from, unsigned first);
    // The tag's name, without attributes or a closing "/": <br/>, <div class="x"> and </ td>
    // are br, div and /td. Names are ASCII; anything else matches no rule. Read only as far as
    // the longest name of a rule and one more.
    std::string_view TagName(qsizetype from, qsizetype close, char (&buffer)[kNameReach]) const;
    // Where the tag from `from` ends: its ">".
    qsizetype FindTagEnd(qsizetype from) const;
    // The rules of single tags.
    void Skip(Lookahead<Unit>& skip, qsizetype& k);
    void Cell(qsizetype& k);
    void RowEnd();
    void TitleEnd();
    void Frame(View<Unit> t);
    void Link(View<Unit> t);
    void Image(View<Unit> t);
    void Entity(qsizetype& k);
    void Hash(qsizetype& k);
    QString Resolve(const QString& address) const;
    // The address of a link: as it stands, or resolved against the page's.
    QString Address(View<Unit> address, bool absolute) const;
    void Number(QString address, char open, char close);
    // Enters an address in the link table; returns its number.
    int Remember(QString address);
    // A link's number as it is shown: at most its first four digits.
    void AppendDigits(int number);
    void Truncate(qsizetype size);

    // Sets up what every conversion of this page reads.
    void Prepare();
    // Takes the steps that begin before `limit`, from `from` on; returns where the next step
    // would begin (a step may end past `limit`). Sets ended_ when the conversion ends here.
    qsizetype Convert(qsizetype from, qsizetype limit);

    // A large page is converted in pieces side by side. Each piece but the first is converted
    // on a guess of how the text before it ends: it begins right after a tag that starts a
    // paragraph (so the output ends with a line break), outside a title, a preformatted block
    // or a table row. The pieces are then taken in order, each only where the conversion of
    // everything before it reached the piece's start in the state guessed; a piece whose guess
    // fails is converted again from where the conversion stands, and the next one is tried.
    // The result is the same text a single pass gives.
    qsizetype ConvertInPieces();
    std::vector<qsizetype> PieceStarts() const;
    // Whether the conversion stands where and how `piece` guessed it would.
    bool Joins(const Converter& piece, qsizetype k, qsizetype start) const;
    void Adopt(Converter& piece);
    // What a row end cuts off at the end of the text: blanks, underscores and line breaks.
    bool RowBlank(qsizetype i) const { return out_[i] == ' ' || out_[i] == '_' || out_[i] < 11; }
    // The last character a row end keeps, or -1 when it would keep none.
    qsizetype LastKept() const;

    AppState& app_;
    View<Unit> in_;
    const HtmlOptions options_;
    int depth_;
    bool hidden_ = false;
    bool clipboard_ = false;
    bool inPre_ = false;
    bool inTitle_ = false;
    // Characters that start a step of their own; all others are copied in runs. The table
    // covers every byte, so UTF-8 needs no range test.
    std::array<bool, 256> special_{};
    bool leaveOutTitle_ = false;
    qsizetype titleOutStart_ = 0;  // where the title's characters began in the output
    int cellIndex_ = 0;
    // The output from blankRunStart_ to blankRunEnd_ is known to be blanks, underscores and
    // line breaks, with no such character before it; only row ends shorten the output.
    qsizetype blankRunStart_ = 0;
    qsizetype blankRunEnd_ = 0;
    Output<Out> out_;
    Output<Unit> title_{0};  // the title read from UTF-8
    QString framesText_;
    std::basic_string<Unit> tag_;      // the whole tag text of a frame, link or image
    std::basic_string<Unit> address_;  // a link's address without its blanks
    Lookahead<Unit> comments_;
    Lookahead<Unit> scripts_;
    Lookahead<Unit> applets_;
    Lookahead<Unit> selects_;
    Lookahead<Unit> styles_;
    Lookahead<Unit> cells_;

    qsizetype limit_ = 0;  // text is copied up to here (Convert's limit)
    bool ended_ = false;
    // Set in a piece converted on a guess.
    bool guessing_ = false;
    bool failed_ = false;
    bool titleStarted_ = false;  // a title began in this piece
    // A row end in the piece cut back to its start: it cuts the text before it back too.
    bool cutsBefore_ = false;
    // Whether a row began or ended in the piece, and how many cells came before the first:
    // without such cells the piece reads the same whatever cells came before it.
    bool rowSeen_ = false;
    int cellsBeforeRow_ = 0;
    qsizetype stop_ = 0;
    // A piece writes the brackets of each number; the digits go between them (before
    // `offset`) when the piece is taken, numbered from where the link table then stands.
    struct NumberPlace {
        qsizetype offset;
        int link;  // the piece's own count of links before it
    };
    std::vector<NumberPlace> numberPlaces_;
    std::vector<QString> addresses_;  // the piece's links and images, in order
};

template <typename Unit, typename Out>
qsizetype Converter<Unit, Out>::UnitEnd(qsizetype from, qsizetype units) const {
    if constexpr (!kBytes) {
        return from + units;
    } else {
        const qsizetype n = qsizetype(in_.size());
        qsizetype p = from;
        qsizetype u = 0;
        while (p < n) {
            const int length = SequenceLength(At(p));
            const int halves = length == 4 ? 2 : 1;
            if (u + halves > units) {
                if (u == units && halves == 2) {
                    throw NeedsUtf16{};  // the first half of a pair, without the second
                }
                return std::min(p + length - 1, n - 1);
            }
            u += halves;
            p += length;
        }
        return p + (units - u);
    }
}

template <typename Unit, typename Out>
bool Converter<Unit, Out>::ShorterThan(qsizetype from, qsizetype to, qsizetype limit) const {
    if (!kBytes || to - from < limit) {
        return to - from < limit;
    }
    // Counted only as far as the limit: a cell runs to the next cell end, which may be far.
    qsizetype units = 0;
    for (qsizetype i = from; i < to && units < limit; ++i) {
        const unsigned b = At(i);
        units += (IsContinuation(b) ? 0 : 1) + (b >= 0xF0 ? 1 : 0);
    }
    return units < limit;
}

template <typename Unit, typename Out>
QString Converter<Unit, Out>::Resolve(const QString& address) const {
    const QString& base = address.startsWith(u'/') ? app_.web.siteRoot : app_.web.pageFolder;
    QString resolved;
    resolved.reserve(base.size() + address.size());
    resolved.append(base);
    resolved.append(address);
    return resolved;
}

template <typename Unit, typename Out>
QString Converter<Unit, Out>::Address(View<Unit> address, bool absolute) const {
    // Built in one string: a page of many links would otherwise spend much of its time on
    // the strings between.
    const QString* base = nullptr;
    if (!absolute) {
        base = !address.empty() && CodeOf(address[0]) == '/' ? &app_.web.siteRoot
                                                             : &app_.web.pageFolder;
    }
    const qsizetype baseSize = base != nullptr ? base->size() : 0;
    QString resolved(baseSize + qsizetype(address.size()), Qt::Uninitialized);
    char16_t* const start = reinterpret_cast<char16_t*>(resolved.data());
    char16_t* d = start;
    if (base != nullptr) {
        // Read only: the pieces of a page read the same address on several threads.
        const char16_t* const from = reinterpret_cast<const char16_t*>(base->constData());
        d = std::copy(from, from + baseSize, d);
    }
    if constexpr (kBytes) {
        const char* p = address.data();
        const char* const end = p + address.size();
        while (p < end) {
            int units = 0;
            p += DecodeOne(p, end, d, units);
            d += units;
        }
        resolved.truncate(d - start);
    } else {
        std::copy(address.begin(), address.end(), d);
    }
    return resolved;
}

template <typename Unit, typename Out>
int Converter<Unit, Out>::Remember(QString address) {
    LinkTable& links = app_.links;
    while (links.nextLinkNumber + kLinkTableMargin >= links.address.size()) {
        links.address.resize(links.address.size() + kLinkTableStep);
    }
    links.address[links.nextLinkNumber] = std::move(address);
    return links.nextLinkNumber++;
}

template <typename Unit, typename Out>
void Converter<Unit, Out>::AppendDigits(int number) {
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof(digits), number);
    out_.appendAscii(digits, std::min<qsizetype>(written.ptr - digits, 4));
}

template <typename Unit, typename Out>
void Converter<Unit, Out>::Number(QString address, char open, char close) {
    out_.append(Out(open));
    if (guessing_) {
        // The piece's numbers depend on how many links come before it.
        addresses_.push_back(std::move(address));
        numberPlaces_.push_back({out_.size(), int(addresses_.size()) - 1});
    } else {
        AppendDigits(Remember(std::move(address)));
    }
    out_.append(Out(close));
}

template <typename Unit, typename Out>
void Converter<Unit, Out>::Truncate(qsizetype size) {
    out_.truncate(size);
    // Text cut off below the title's start is written again inside the title.
    titleOutStart_ = std::min(titleOutStart_, out_.size());
    // The blanks a row end found are no longer known once text of theirs is cut off.
    if (out_.size() < blankRunEnd_) {
        blankRunStart_ = 0;
        blankRunEnd_ = 0;
    }
    // A number cut off keeps its link, as one written in full does.
    while (!numberPlaces_.empty() && numberPlaces_.back().offset >= out_.size()) {
        numberPlaces_.pop_back();
    }
}

template <typename Unit, typename Out>
qsizetype Converter<Unit, Out>::CopyText(qsizetype from) {
    // Text is copied only up to the limit; the next conversion goes on from there.
    const qsizetype n = limit_;
    qsizetype k = from;
#if defined(__SSE2__)
    if constexpr (kBytes) {
        // Sixteen bytes at a time: the block is written out whole and counted up to its first
        // special character (and, when decoding, its first byte that is not ASCII).
        const char* const in = in_.data();
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i tab = _mm_set1_epi8('\t');
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i lt = _mm_set1_epi8('<');
        const __m128i amp = _mm_set1_epi8('&');
        const __m128i hash = _mm_set1_epi8('#');
        const __m128i equals = _mm_set1_epi8(clipboard_ ? '=' : '<');
        while (k + 16 <= n) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
            const __m128i hit = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, tab)),
                             _mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, lt))),
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, amp), _mm_cmpeq_epi8(block, hash)),
                             _mm_cmpeq_epi8(block, equals)));
            const unsigned stop = unsigned(_mm_movemask_epi8(hit));
            Out* const o = out_.Room(16);
            if constexpr (kDecodes) {
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(block, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(block, zero));
                const unsigned ends = stop | unsigned(_mm_movemask_epi8(block));
                if (ends == 0) {
                    out_.Commit(16);
                    k += 16;
                    continue;
                }
                const int ascii = std::countr_zero(ends);
                out_.Commit(ascii);
                k += ascii;
                if ((stop >> ascii) & 1) {
                    return k;
                }
                // Characters that are not ASCII, one by one up to the next ASCII one.
                out_.Room(2 * 16);
                for (int i = 0; i < 16 && k < n && At(k) >= 0x80; ++i) {
                    int units = 0;
                    k += DecodeOne(in + k, in + in_.size(), out_.Room(2), units);
                    out_.Commit(units);
                }
            } else {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), block);
                if (stop == 0) {
                    out_.Commit(16);
                    k += 16;
                    continue;
                }
                const int plain = std::countr_zero(stop);
                out_.Commit(plain);
                return k + plain;
            }
        }
    }
#endif
    qsizetype end = k;
    while (end < n && !IsSpecial(At(end))) {
        ++end;
    }
    AppendInput(in_.substr(size_t(k), size_t(end - k)));
    return end;
}

template <typename Unit, typename Out>
void Converter<Unit, Out>::Prepare() {
    hidden_ = options_.hideLinks || app_.settings.doNotShowLinks == 1;
    clipboard_ = options_.softLineBreaks;
    leaveOutTitle_ = !options_.readTitle;
    for (char c : {'\r', '\t', '<', '\n', '&', '#'}) {
        special_[size_t(c)] = true;
    }
    special_[size_t('=')] = clipboard_;
}

template <typename Unit, typename Out>
typename Converter<Unit, Out>::Text Converter<Unit, Out>::Run() {
    ReadingSession& s = app_.session;
    Prepare();
    s.pageTitle.clear();
    out_.append(Out(' '));
    if constexpr (kBytes) {
        ConvertInPieces();
        s.pageTitle = FromUtf8(title_.Take());
    } else {
        Convert(0, qsizetype(in_.size()));
    }
    Text result;
    if (!framesText_.isEmpty()) {
        // Only the UTF-16 reader downloads frames.
        const QString& frames = framesText_;
        const QString text =
            Converter<char16_t>(app_,
                                View<char16_t>(reinterpret_cast<const char16_t*>(frames.utf16()),
                                               size_t(frames.size())),
                                options_, depth_ + 1)
                .Run();
        if constexpr (!kBytes) {
            result = text;
        }
        // The frames' downloads left the hourglass on; their caller is this conversion.
        app_.surface().SetBusyPointer(false);
    } else {
        result = out_.Take();
    }
    qsizetype lead = 0;
    while (lead < result.size() && result[lead] == ' ') {
        ++lead;
    }
    result.remove(0, lead);
    return result;
}

template <typename Unit, typename Out>
qsizetype Converter<Unit, Out>::Convert(qsizetype from, qsizetype limit) {
    const qsizetype n = qsizetype(in_.size());
    limit_ = limit;
    qsizetype k = from;
    for (; k < limit; ++k) {
        const Unit c = in_[size_t(k)];
        const unsigned u = CodeOf(c);
        if (!inTitle_ && !IsSpecial(u)) {
            if (u == ' ' && LastIsLf()) {
                continue;
            }
            k = CopyText(k) - 1;
            continue;
        }
        if (u == '\r' || u == '\t') {
            continue;
        }
        if (u == '<') {
            if (k + 3 < n && At(k + 1) == '!' && At(k + 2) == '-' && At(k + 3) == '-') {
                const qsizetype end = comments_.From(k + 2);
                if (end >= 0) {
                    k = end + 2;
                }
                continue;
            }
            if (!Tag(k)) {
                ended_ = true;
                return k;
            }
            continue;
        }
        switch (u) {
            case '\n':
                if (inTitle_) {
                    Title(c);
                }
                if (LastIsLf() || inPre_) {
                    Paragraph();
                } else {
                    out_.append(Out(' '));
                }
                break;
            case '&': Entity(k); break;
            case '#': Hash(k); break;
            case '=':
                if (!clipboard_) {
                    if (inTitle_) {
                        Title(c);
                    }
                    out_.append(Out('='));
                    break;
                }
                if (inTitle_) {
                    Title(c);
                }
                if (k + 1 < n && (At(k + 1) == '\n' || At(k + 1) == '\r')) {
                    // A soft line break; CR LF is one line end.
                    k += (At(k + 1) == '\r' && k + 2 < n && At(k + 2) == '\n') ? 2 : 1;
                } else if (k + 2 < n && At(k + 1) == '2' && At(k + 2) == '0') {
                    // An encoded blank at a line end goes with its line end; anywhere else only
                    // the three characters go.
                    k += 2;
                    if (k + 1 < n && At(k + 1) == '\r') {
                        ++k;
                    }
                    if (k + 1 < n && At(k + 1) == '\n') {
                        ++k;
                    }
                } else {
                    out_.append(Out('='));
                }
                break;
            default:
                if constexpr (kDecodes) {
                    if (u >= 0x80) {
                        // A character of the title, of several bytes.
                        int units = 0;
                        const qsizetype length =
                            DecodeOne(in_.data() + k, in_.data() + n, out_.Room(2), units);
                        out_.Commit(units);
                        for (qsizetype i = 0; i < length; ++i) {
                            Title(in_[size_t(k + i)]);
                        }
                        k += length - 1;
                        break;
                    }
                }
                if (inTitle_) {
                    Title(c);
                }
                if (u != ' ' || !LastIsLf()) {
                    out_.append(Out(c));
                }
                break;
        }
    }

    return k;
}

// At most this many pieces, whatever their size.
constexpr qsizetype kMaxPieces = 128;
// A row end is looked for this far after a piece's place, where a table may hold the text.
constexpr qsizetype kRowEndReach = qsizetype(64) << 10;

template <typename Unit, typename Out>
std::vector<qsizetype> Converter<Unit, Out>::PieceStarts() const {
    const qsizetype n = qsizetype(in_.size());
    const qsizetype pieceBytes = std::max<qsizetype>(options_.pieceBytes, 1);
    const qsizetype count = std::min(kMaxPieces, n / pieceBytes);
    std::vector<qsizetype> starts;
    if (count < 2) {
        return starts;
    }
    const char* const in = in_.data();
    const auto lower = [&](qsizetype i) { return i < n ? AsciiLower(At(i)) : 0u; };
    // Right after the ">" of the first tag in [from, to) that `wanted` accepts at its "<".
    const auto after = [&](qsizetype from, qsizetype to, auto wanted) -> qsizetype {
        while (from < to) {
            const void* lt = std::memchr(in + from, '<', size_t(to - from));
            if (lt == nullptr) {
                return -1;
            }
            const qsizetype p = static_cast<const char*>(lt) - in;
            if (wanted(p)) {
                const qsizetype close = FindTagEnd(p + 1);
                return close < 0 ? -1 : close + 1;
            }
            from = p + 1;
        }
        return -1;
    };
    // A row end leaves no cell counted; a heading or paragraph (but a preformatted one)
    // leaves the text ending with a line break either way.
    const auto rowEnd = [&](qsizetype p) {
        return lower(p + 1) == '/' && lower(p + 2) == 't' && lower(p + 3) == 'r';
    };
    const auto paragraph = [&](qsizetype p) {
        const unsigned c = lower(p + 1);
        return c == 'h' || (c == 'p' && !(lower(p + 2) == 'r' && lower(p + 3) == 'e'));
    };
    // The first piece, converted where the pieces are taken, is short: the others wait less
    // to be taken, and fewer of them are held at once.
    const qsizetype step = n / count;
    for (qsizetype i = 1; i < count; ++i) {
        const qsizetype place = step / 4 + (i - 1) * step;
        const qsizetype next = place + step;
        qsizetype start = after(place, std::min(next, place + kRowEndReach), rowEnd);
        if (start < 0) {
            start = after(place, next, paragraph);
        }
        if (start > 0 && start < n && (starts.empty() || start > starts.back())) {
            starts.push_back(start);
        }
    }
    return starts;
}

template <typename Unit, typename Out>
qsizetype Converter<Unit, Out>::LastKept() const {
    qsizetype last = out_.size() - 1;
    while (last >= 0 && RowBlank(last)) {
        --last;
    }
    return last;
}

template <typename Unit, typename Out>
bool Converter<Unit, Out>::Joins(const Converter& piece, qsizetype k, qsizetype start) const {
    return !ended_ && !piece.failed_ && k == start && !inPre_ && !inTitle_ &&
           (cellIndex_ == 0 || piece.cellsBeforeRow_ == 0) && LastIsLf() &&
           (!piece.cutsBefore_ || LastKept() >= 0);
}

template <typename Unit, typename Out>
void Converter<Unit, Out>::Adopt(Converter& piece) {
    if (piece.cutsBefore_) {
        Truncate(LastKept() + 1);
    }
    const int first = app_.links.nextLinkNumber;
    for (QString& address : piece.addresses_) {
        Remember(std::move(address));
    }
    const Output<Out>& text = piece.out_;
    qsizetype titleAt = -1;
    qsizetype from = 0;
    const auto copy = [&](qsizetype to) {
        if (piece.titleStarted_ && titleAt < 0 && piece.titleOutStart_ <= to) {
            titleAt = out_.size() + (piece.titleOutStart_ - from);
        }
        out_.append(text.view(from, to));
        from = to;
    };
    for (const NumberPlace& place : piece.numberPlaces_) {
        copy(place.offset);
        AppendDigits(first + place.link);
    }
    copy(text.size());
    if (piece.titleStarted_) {
        titleOutStart_ = titleAt;
    }
    title_.append(piece.title_.view(0, piece.title_.size()));
    inPre_ = piece.inPre_;
    inTitle_ = piece.inTitle_;
    // A piece without a row goes on counting the cells of the row it began in.
    cellIndex_ = piece.rowSeen_ ? piece.cellIndex_ : cellIndex_ + piece.cellIndex_;
    // What the row ends knew of the text's blanks is not carried over: they look again.
    blankRunStart_ = 0;
    blankRunEnd_ = 0;
    ended_ = piece.ended_;
}

template <typename Unit, typename Out>
qsizetype Converter<Unit, Out>::ConvertInPieces() {
    const qsizetype n = qsizetype(in_.size());
    std::vector<qsizetype> starts = PieceStarts();
    if (starts.empty()) {
        return Convert(0, n);
    }
    starts.insert(starts.begin(), 0);
    starts.push_back(n);
    const size_t count = starts.size() - 1;
    struct Slot {
        std::atomic<bool> taken{false};
        std::promise<std::unique_ptr<Converter>> done;
    };
    std::vector<Slot> slots(count);
    std::vector<std::future<std::unique_ptr<Converter>>> results;
    for (Slot& slot : slots) {
        results.push_back(slot.done.get_future());
    }
    const size_t workers =
        std::min<size_t>(count - 1, std::max(1u, std::thread::hardware_concurrency()) - 1);
    // Pieces are converted at most this far ahead of the one being taken, so that only a few
    // converted pieces are held at once.
    const size_t window = workers + 2;
    std::mutex mutex;
    std::condition_variable moved;
    size_t taking = 1;  // the piece being taken
    bool stop = false;
    const auto work = [&] {
        for (size_t i = 1; i < count; ++i) {
            if (slots[i].taken.exchange(true)) {
                continue;
            }
            {
                std::unique_lock lock(mutex);
                moved.wait(lock, [&] { return stop || i < taking + window; });
                if (stop) {
                    return;  // nobody waits for this piece any more
                }
            }
            std::unique_ptr<Converter> piece;
            try {
                piece.reset(new Converter(app_, in_, options_, depth_,
                                          HtmlTextRoom(starts[i + 1] - starts[i]), Text()));
                piece->guessing_ = true;
                piece->Prepare();
                piece->stop_ = piece->Convert(starts[i], starts[i + 1]);
            } catch (...) {
                // A piece that cannot be converted on its guess is converted in turn.
                if (piece) {
                    piece->failed_ = true;
                }
            }
            slots[i].done.set_value(std::move(piece));
        }
    };
    std::vector<std::thread> threads;
    // Joined however the conversion ends: the threads read this converter's input.
    struct Joiner {
        std::vector<std::thread>& threads;
        std::mutex& mutex;
        std::condition_variable& moved;
        bool& stop;
        ~Joiner() {
            {
                const std::lock_guard lock(mutex);
                stop = true;
            }
            moved.notify_all();
            for (std::thread& thread : threads) {
                thread.join();
            }
        }
    } joiner{threads, mutex, moved, stop};
    for (size_t w = 0; w < workers; ++w) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads; with none, the pieces are converted here in turn
        }
    }

    qsizetype k = Convert(0, starts[1]);
    for (size_t i = 1; i < count && !ended_; ++i) {
        const qsizetype end = starts[i + 1];
        // Every piece is converted by a thread when there is one: the threads take them in
        // order, so none is left behind the one taken here.
        std::unique_ptr<Converter> piece;
        if (!threads.empty()) {
            piece = results[i].get();
        }
        if (piece && Joins(*piece, k, starts[i])) {
            Adopt(*piece);
            k = piece->stop_;
        } else if (k < end) {
            k = Convert(k, end);
        }
        piece.reset();
        {
            const std::lock_guard lock(mutex);
            taking = i + 1;
        }
        moved.notify_all();
    }
    return k;
}

template <typename Unit, typename Out>
void Converter<Unit, Out>::Entity(qsizetype& k) {
    const qsizetype n = qsizetype(in_.size());
    // The name: up to the usual reach of UTF-16 units, stopping before a ";". A name holding
    // anything but ASCII is no entity name; only its length in units matters then.
    qsizetype reach = 0;
    qsizetype reachEnd = k + 1;  // the input position after the name
    qsizetype ascii = 0;         // the name's first units that are ASCII
    while (reach < kLongestEntityName && reachEnd < n && At(reachEnd) != ';') {
        const int length = kBytes ? SequenceLength(At(reachEnd)) : 1;
        if (ascii == reach && At(reachEnd) < 0x80) {
            ++ascii;
        }
        reach += length == 4 ? 2 : 1;
        reachEnd += length;
    }
    reach = std::min(reach, kLongestEntityName);
    char32_t code = 0;
    qsizetype length = std::min(reach, kEntityReach);
    // Where the name is ASCII its units are its bytes.
    const View<Unit> after = in_.substr(size_t(k + 1), size_t(reachEnd - (k + 1)));
    if (ascii >= length) {
        code = LookUpEntity(after.substr(0, size_t(length)));
    }
    if (code == 0 && reach == kLongestEntityName && ascii >= reach) {
        code = LookUpEntity(after.substr(0, size_t(reach)));
        length = reach;
    }
    if (code == 0 && !after.empty() && CodeOf(after[0]) == '#') {
        // A numeric reference: decimal, or hexadecimal after "x". Its name runs up to the usual
        // reach, or to the end of its digits when they go on further.
        qsizetype j = k + 2;
        const bool hex = j < n && (At(j) == 'x' || At(j) == 'X');
        if (hex) {
            ++j;
        }
        quint64 value = 0;
        while (j < n) {
            const int digit = hex ? HexValue(At(j)) : (IsAsciiDigit(At(j)) ? int(At(j) - '0') : -1);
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
            Title(Unit('&'));
        }
        return;
    }
    if (inTitle_) {
        TitleCode(code);
    }
    out_.appendCode(code);
    k = UnitEnd(k + 1, length);
}

template <typename Unit, typename Out>
void Converter<Unit, Out>::Hash(qsizetype& k) {
    const qsizetype n = qsizetype(in_.size());
    // The character four UTF-16 units on; the UTF-8 reader finds it by counting.
    qsizetype semicolon = k + 4;
    if constexpr (kBytes) {
        qsizetype p = k + 1;
        qsizetype u = 0;
        semicolon = -1;
        while (p < n && u < 3) {
            const int length = SequenceLength(At(p));
            u += length == 4 ? 2 : 1;
            p += length;
        }
        // Landing inside a pair, the fourth unit is its second half: no ";".
        semicolon = u == 3 ? p : n;
    }
    if (semicolon >= n || At(semicolon) != ';') {
        // The "#" disappears.
        if (inTitle_) {
            Title(Unit('#'));
        }
        return;
    }
    int value = 0;
    for (qsizetype j = k + 1; j <= k + 3 && IsAsciiDigit(At(j)); ++j) {
        value = value * 10 + int(At(j) - '0');
    }
    if (value >= 1 && value <= 255) {
        const char32_t code = FromCodePage(char32_t(value));
        if (inTitle_) {
            TitleCode(code);
        }
        out_.appendCode(code);
        k = semicolon;
    } else {
        if (inTitle_) {
            Title(Unit('#'));
        }
        out_.append(Out('#'));
    }
}

template <typename Unit, typename Out>
bool Converter<Unit, Out>::Tag(qsizetype& k) {
    const qsizetype n = qsizetype(in_.size());
    const qsizetype close = FindTagEnd(k + 1);
    if (close < 0 || close == n - 1) {
        return false;
    }
    // The tag text drops blanks outside quotes: it begins at the first character that is no
    // blank.
    qsizetype from = k + 1;
    while (from < close && At(from) <= 32) {
        ++from;
    }
    const unsigned first = from < close ? AsciiLower(At(from)) : 0;
    k = close;
    TagRules(k, from, first);
    return true;
}

template <typename Unit, typename Out>
std::string_view Converter<Unit, Out>::TagName(qsizetype from, qsizetype close,
                                               char (&buffer)[kNameReach]) const {
    size_t length = 0;
    qsizetype j = from;
    if (j < close && At(j) == '/') {
        buffer[length++] = '/';
        ++j;
        while (j < close && At(j) <= 32) {
            ++j;
        }
    }
    while (j < close && At(j) > 32 && At(j) != '/' && At(j) != '"' && length < kNameReach) {
        const unsigned u = AsciiLower(At(j));
        buffer[length++] = u < 128 ? char(u) : '\x01';
        ++j;
    }
    return std::string_view(buffer, length);
}

template <typename Unit, typename Out>
qsizetype Converter<Unit, Out>::FindTagEnd(qsizetype from) const {
#if defined(__SSE2__)
    if constexpr (kBytes) {
        // Most tags end within a few bytes: a call of memchr costs more than the search.
        if (from + 16 <= qsizetype(in_.size())) {
            const __m128i block =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(in_.data() + from));
            const unsigned hit =
                unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('>'))));
            if (hit != 0) {
                return from + std::countr_zero(hit);
            }
            return Find(in_, Unit('>'), from + 16);
        }
    }
#endif
    return Find(in_, Unit('>'), from);
}

template <typename Unit, typename Out>
qsizetype Converter<Unit, Out>::TagText(qsizetype from, qsizetype to, Unit* out,
                                        qsizetype room) const {
    // Every character is written and only the kept ones counted: no branch a character.
    qsizetype length = 0;
    bool quoted = false;
    for (qsizetype j = from; j < to && length < room; ++j) {
        const Unit c = in_[size_t(j)];
        const unsigned u = CodeOf(c);
        out[length] = c;
        length += qsizetype(quoted || u > 32);  // a quote is kept, opening or closing
        quoted = quoted != (u == '"');
    }
    return length;
}

template <typename Unit, typename Out>
void Converter<Unit, Out>::TagRules(qsizetype& k, qsizetype from, unsigned first) {
    // Every rule's tag begins with one of a few letters, and so does its name: most tags,
    // closing ones above all, need one test. The rest read the name and the text only as far
    // as their rules do.
    const qsizetype close = k;
    char nameBuffer[kNameReach];
    const auto name = [&] { return TagName(from, close, nameBuffer); };
    Unit headBuffer[kTagHead];
    const auto head = [&](qsizetype room) {
        return View<Unit>(headBuffer, size_t(TagText(from, close, headBuffer, room)));
    };
    // The whole text, for the rules of frames, links and images.
    const auto whole = [&] {
        if (tag_.size() < size_t(close - from)) {
            tag_.resize(size_t(close - from));
        }
        return View<Unit>(tag_.data(), size_t(TagText(from, close, tag_.data(), close - from)));
    };
    switch (first) {
        case 'p':
            if (name() == "pre") {
                inPre_ = true;
            }
            [[fallthrough]];
        case 'h':
            if (!LastIsLf()) {
                Paragraph();
            }
            return;
        case 'b':
        case 'd':
        case 'l':
            if (!LastIsLf()) {
                const std::string_view n = name();
                if (n == "br" || n == "li" || n == "dt" || n == "dl" || n == "dd" || n == "div") {
                    Paragraph();
                }
            }
            return;
        case 't': {
            const View<Unit> t = head(2);
            if (StartsWithCi(t, "tr")) {
                cellIndex_ = 0;
                rowSeen_ = true;
            } else if (StartsWithCi(t, "td")) {
                Cell(k);
            } else if (name() == "title") {
                inTitle_ = true;
                titleStarted_ = true;
                titleOutStart_ = out_.size();
            }
            return;
        }
        case '/': {
            const std::string_view n = name();
            if (n == "/pre") {
                inPre_ = false;
            } else if (StartsWithCi(head(3), "/tr")) {
                RowEnd();
            } else if (n == "/title") {
                TitleEnd();
            }
            return;
        }
        case 's': {
            const View<Unit> t = head(6);
            if (StartsWithCi(t, "script")) {
                Skip(scripts_, k);
            } else if (hidden_ && StartsWithCi(t, "select")) {
                Skip(selects_, k);
            } else if (name() == "style") {
                Skip(styles_, k);
            }
            return;
        }
        case 'a': {
            const View<Unit> t = head(6);
            if (StartsWithCi(t, "applet")) {
                Skip(applets_, k);
            } else if (StartsWithCi(t, "ahref=") && !hidden_) {
                Link(whole());
            }
            return;
        }
        case 'f':
            if (StartsWithCi(head(5), "frame")) {
                Frame(whole());
            }
            return;
        case 'i':
            if (!hidden_ && StartsWithCi(head(6), "imgsrc")) {
                Image(whole());
            }
            return;
        default: return;
    }
}

template <typename Unit, typename Out>
void Converter<Unit, Out>::Skip(Lookahead<Unit>& skip, qsizetype& k) {
    const qsizetype end = skip.From(k + 1);
    if (end >= 0) {
        k = end + skip.Length() - 1;
    }
}

template <typename Unit, typename Out>
void Converter<Unit, Out>::Cell(qsizetype& k) {
    if (hidden_) {
        const qsizetype end = cells_.From(k + 1);
        if (end >= 0) {
            const View<Unit> cell = in_.substr(size_t(k), size_t(end - k));
            if (ShorterThan(k, end, 500) && IndexOfCi(cell, "<a href", 0) >= 0) {
                k = end + cells_.Length() - 1;
                return;
            }
        }
    }
    Paragraph();
    if (!rowSeen_) {
        ++cellsBeforeRow_;
    }
    const int underscores = std::min(3 * cellIndex_ + 1, kMaxCellIndent);
    out_.append(underscores, Out('_'));
    ++cellIndex_;
}

template <typename Unit, typename Out>
void Converter<Unit, Out>::RowEnd() {
    // A piece guessed that text comes before it.
    if (out_.size() > 1 || guessing_) {
        // Rows of empty cells before any text would rescan all of it at every row end:
        // the run found blank last time is not read again.
        const qsizetype floor = blankRunEnd_ <= out_.size() ? blankRunEnd_ : 0;
        qsizetype last = out_.size() - 1;
        while (last >= floor && RowBlank(last)) {
            --last;
        }
        if (last < floor && floor > 0) {
            last = blankRunStart_ - 1;
        }
        if (last < 0 && guessing_) {
            // The text before is cut back too when the piece is taken, on the guess that it
            // keeps a character.
            cutsBefore_ = true;
        }
        if (last >= 0 || guessing_) {
            // A title begun in a piece begins after the text before it, which is cut.
            const bool belowTitle =
                last + 1 < titleOutStart_ || (last < 0 && guessing_ && titleStarted_);
            Truncate(last + 1);
            Paragraph();
            if (belowTitle) {
                // Cut back into what came before an open title: the row's break is no part of
                // the title, which is left out from after it.
                titleOutStart_ = out_.size();
            }
        }
        blankRunStart_ = last + 1;
        blankRunEnd_ = out_.size();
    }
    cellIndex_ = 0;
    rowSeen_ = true;
}

template <typename Unit, typename Out>
void Converter<Unit, Out>::TitleEnd() {
    const bool open = inTitle_;
    inTitle_ = false;
    if (leaveOutTitle_) {
        // A book's page names its chapter in a heading too; the title would read twice. A
        // closing tag with no title open has nothing to leave out.
        if (open) {
            Truncate(titleOutStart_);
        }
    } else {
        Paragraph();
    }
}

template <typename Unit, typename Out>
void Converter<Unit, Out>::Frame(View<Unit> t) {
    const qsizetype size = qsizetype(t.size());
    if constexpr (kBytes) {
        throw NeedsUtf16{};  // frames are downloaded by the UTF-16 reader
    }
    const qsizetype src = IndexOfCi(t, "src=", 4);
    if (src < 0) {
        return;
    }
    const qsizetype start = src + 5;
    const qsizetype quote = start < size ? Find(t, Unit('"'), start) : -1;
    if (quote < 0) {
        return;
    }
    const View<Unit> found = t.substr(size_t(start), size_t(quote - start));
    if (StartsWithCi(found, "javascript")) {
        return;
    }
    QString address = ToQString(found);
    if (!StartsWithCi(found, "http")) {
        address = Resolve(address);
    }
    if (depth_ < kMaxFrameDepth && options_.fetchFrames && TakeFrameFetch(app_, address)) {
        framesText_ += Download(app_, address);
    }
}

template <typename Unit, typename Out>
void Converter<Unit, Out>::Link(View<Unit> t) {
    const qsizetype size = qsizetype(t.size());
    std::basic_string<Unit>& address = address_;
    if (size <= 6 || CodeOf(t[6]) != '"') {
        address = t.substr(6);
        if (address.empty()) {
            return;
        }
    } else {
        const qsizetype quote = Find(t, Unit('"'), 7);
        if (quote < 0) {
            return;
        }
        const View<Unit> quoted = t.substr(7, size_t(quote - 7));
        address.resize(quoted.size());
        size_t length = 0;
        for (Unit c : quoted) {
            if (CodeOf(c) > 32) {
                address[length++] = c;
            }
        }
        address.resize(length);
    }
    const View<Unit> a = address;
    if (StartsWithCi(a, "javascript")) {
        return;
    }
    const bool absolute = StartsWithCi(a, "http") || StartsWithCi(a, "ftp");
    Number(Address(a, absolute), '<', '>');
}

template <typename Unit, typename Out>
void Converter<Unit, Out>::Image(View<Unit> t) {
    const qsizetype size = qsizetype(t.size());
    if constexpr (kBytes) {
        // The address begins two characters after the name, counted in UTF-16 units.
        if ((size > 6 && CodeOf(t[6]) >= 0x80) || (size > 7 && CodeOf(t[7]) >= 0x80)) {
            throw NeedsUtf16{};
        }
    }
    const qsizetype quote = size > 8 ? Find(t, Unit('"'), 8) : -1;
    if (quote < 0) {
        return;
    }
    const View<Unit> found = t.substr(8, size_t(quote - 8));
    Number(Address(found, StartsWithCi(found, "http")), '{', '}');
    const qsizetype alt = IndexOfCi(t, "alt=\"", 7);
    if (alt >= 0) {
        const qsizetype altEnd = Find(t, Unit('"'), alt + 5);
        if (altEnd >= 0) {
            out_.append(Out('('));
            // Line breaks stay, carriage returns go.
            View<Unit> text = t.substr(size_t(alt + 5), size_t(altEnd - alt - 5));
            for (qsizetype cr = Find(text, Unit('\r'), 0); cr >= 0;
                 cr = Find(text, Unit('\r'), 0)) {
                AppendInput(text.substr(0, size_t(cr)));
                text = text.substr(size_t(cr + 1));
            }
            AppendInput(text);
            out_.appendAscii(") ", 2);
        }
    }
}

}  // namespace

qsizetype HtmlTextRoom(qsizetype inputUnits) {
    return inputUnits / 2 + 16;
}

QString HtmlToText(AppState& app, const QString& html, const HtmlOptions& options) {
    const FetchScope scope(app);
    const View<char16_t> input(reinterpret_cast<const char16_t*>(html.utf16()),
                               size_t(html.size()));
    return Converter<char16_t>(app, input, options, 0).Run();
}

namespace {

template <typename Text>
bool FromUtf8Bytes(AppState& app, QByteArrayView utf8, Text& text, const HtmlOptions& options) {
    using Out = std::conditional_t<std::is_same_v<Text, QString>, char16_t, char>;
    const FetchScope scope(app);
    const int nextLinkNumber = app.links.nextLinkNumber;
    try {
        Text storage = std::move(text);
        text = Text();
        text = Converter<char, Out>(app, View<char>(utf8.data(), size_t(utf8.size())), options, 0,
                                    std::move(storage))
                   .Run();
        return true;
    } catch (const NeedsUtf16&) {
        // Nothing of this attempt stays: the numbers it gave are given again.
        app.links.nextLinkNumber = nextLinkNumber;
        app.session.pageTitle.clear();
        return false;
    }
}

}  // namespace

bool HtmlToTextFromUtf8(AppState& app, QByteArrayView utf8, QByteArray& text,
                        const HtmlOptions& options) {
    return FromUtf8Bytes(app, utf8, text, options);
}

bool HtmlToTextFromUtf8(AppState& app, QByteArrayView utf8, QString& text,
                        const HtmlOptions& options) {
    return FromUtf8Bytes(app, utf8, text, options);
}
