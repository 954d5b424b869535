// `lexiglide-cli html`: converts one document as the program does and prints the text, the page
// title and the links it numbered as one JSON object.

#include "AppState.h"
#include "platform/headless/Headless.h"
#include "settings/TextCodec.h"
#include "sources/HtmlToText.h"
#include "sources/SizeCap.h"
#include "web/Download.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The conversion opens no windows; frames it downloads may report failures, which go to stderr.
int HtmlUsage() {
    std::fputs("usage: lexiglide-cli html [--hide-links] [--clipboard] [--url URL] [FILE|-]\n",
               stderr);
    return 2;
}

constexpr qint64 kReadPiece = qint64(1) << 20;

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Reads and decodes a file as the program decodes files. A file that can be read again is
// decoded piece by piece as it is read, so its bytes and its text are never held whole at the
// same time; bytes that are not UTF-8 send it back to the start to be read as Windows-1252.
bool ReadDocument(QFile& file, QString& text, bool& tooLarge) {
    tooLarge = false;
    if (file.isSequential()) {
        // A pipe hands over what it holds at the moment: read on to its end.
        QByteArray bytes;
        for (;;) {
            const QByteArray more = file.read(kMaxLoadBytes + 1 - bytes.size());
            if (more.isEmpty()) {
                break;
            }
            bytes += more;
            if (bytes.size() > kMaxLoadBytes) {
                break;
            }
        }
        tooLarge = bytes.size() > kMaxLoadBytes;
        text = tooLarge ? QString() : DecodeFileBytes(bytes);
        return true;
    }
    // The first piece is decoded as a whole file is; later pieces keep a byte-order mark at
    // their start, as it would be kept in the middle of the text.
    QStringDecoder first(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QStringDecoder later(QStringDecoder::Utf8,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    text.resize(qsizetype(std::min(file.size(), kMaxLoadBytes)) + 1);
    QChar* out = text.data();
    QByteArray piece;
    qint64 total = 0;
    bool valid = true;
    bool atStart = true;
    for (;;) {
        const qsizetype carried = piece.size();
        piece.resize(carried + kReadPiece);
        const qint64 got = file.read(piece.data() + carried, kReadPiece);
        piece.resize(carried + std::max<qint64>(got, 0));
        total += std::max<qint64>(got, 0);
        if (total > kMaxLoadBytes) {
            tooLarge = true;
            text.clear();
            return true;
        }
        const bool end = got <= 0;
        // A piece ends before the first byte of its last character, which goes with the next
        // piece, so no character is split.
        qsizetype cut = piece.size();
        if (!end && cut > 0) {
            qsizetype lead = cut - 1;
            while (lead > 0 && lead > cut - 4 && IsContinuationByte(piece[lead])) {
                --lead;
            }
            if (static_cast<unsigned char>(piece[lead]) >= 0xC0) {
                cut = lead;
            }
        }
        const qsizetype have = out - text.data();
        if (have + cut > text.size()) {
            text.resize(have + cut + kReadPiece);  // the file grew while it was read
            out = text.data() + have;
        }
        QStringDecoder& decoder = atStart ? first : later;
        out = decoder.appendToBuffer(out, QByteArrayView(piece.constData(), cut));
        valid = valid && !decoder.hasError();
        atStart = false;
        piece.remove(0, cut);
        if (end || !valid) {
            break;
        }
    }
    if (valid) {
        text.truncate(out - text.data());
        // A leading byte-order mark is not part of the text.
        if (text.startsWith(QChar(0xFEFF))) {
            text.remove(0, 1);
        }
        return true;
    }
    text.clear();
    if (!file.seek(0)) {
        return false;
    }
    const QByteArray bytes = file.read(kMaxLoadBytes + 1);
    tooLarge = bytes.size() > kMaxLoadBytes;
    text = tooLarge ? QString() : DecodeWindows1252(bytes);
    return true;
}

// JSON text written in one pass, escaped as the Qt JSON writer escapes: the short escapes, other
// control characters as \u00xx, a surrogate without its partner as \uxxxx, the rest as UTF-8.
class JsonOut {
public:
    void Raw(std::string_view s) { out_.append(s); }
    void Number(int n) {
        char digits[16];
        const auto written = std::to_chars(digits, digits + sizeof(digits), n);
        out_.append(digits, size_t(written.ptr - digits));
    }
    void String(QStringView s) {
        out_.push_back('"');
        const char16_t* p = s.utf16();
        const char16_t* const end = p + s.size();
        while (p < end) {
            // Room for the longest writing of every unit of this stretch.
            const qsizetype stretch = std::min<qsizetype>(end - p, 4096);
            const size_t at = out_.size();
            out_.resize(at + size_t(stretch) * 6 + 1);
            char* o = out_.data() + at;
            const char16_t* const stop = p + stretch;
            while (p < stop) {
                const char16_t u = *p++;
                if (u < 0x80) {
                    if (u >= 0x20 && u != u'"' && u != u'\\') {
                        *o++ = char(u);
                        continue;
                    }
                    *o++ = '\\';
                    switch (u) {
                        case u'"': *o++ = '"'; break;
                        case u'\\': *o++ = '\\'; break;
                        case u'\b': *o++ = 'b'; break;
                        case u'\f': *o++ = 'f'; break;
                        case u'\n': *o++ = 'n'; break;
                        case u'\r': *o++ = 'r'; break;
                        case u'\t': *o++ = 't'; break;
                        default: o = Escape(o, u); break;
                    }
                } else if (u < 0x800) {
                    *o++ = char(0xC0 | (u >> 6));
                    *o++ = char(0x80 | (u & 0x3F));
                } else if (!QChar::isSurrogate(u)) {
                    *o++ = char(0xE0 | (u >> 12));
                    *o++ = char(0x80 | ((u >> 6) & 0x3F));
                    *o++ = char(0x80 | (u & 0x3F));
                } else if (QChar::isHighSurrogate(u) && p < end && QChar::isLowSurrogate(*p)) {
                    const char32_t c = QChar::surrogateToUcs4(u, *p++);
                    *o++ = char(0xF0 | (c >> 18));
                    *o++ = char(0x80 | ((c >> 12) & 0x3F));
                    *o++ = char(0x80 | ((c >> 6) & 0x3F));
                    *o++ = char(0x80 | (c & 0x3F));
                } else {
                    *o++ = '\\';
                    o = Escape(o, u);
                }
            }
            out_.resize(size_t(o - out_.data()));
        }
        out_.push_back('"');
    }
    const std::string& Text() const { return out_; }

private:
    static char* Escape(char* o, char16_t u) {
        static constexpr char kHex[] = "0123456789abcdef";
        *o++ = 'u';
        for (int shift = 12; shift >= 0; shift -= 4) {
            *o++ = kHex[(u >> shift) & 0xF];
        }
        return o;
    }
    std::string out_;
};

}  // namespace

int HtmlCommand(const QStringList& args) {
    bool hideLinks = false;
    bool clipboard = false;
    QString url;
    QString path = QStringLiteral("-");
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--hide-links")) {
            hideLinks = true;
        } else if (a == QLatin1String("--clipboard")) {
            clipboard = true;
        } else if (a == QLatin1String("--url") && i + 1 < args.size()) {
            url = args[++i];
        } else if (!a.startsWith(QLatin1String("--")) || a == QLatin1String("-")) {
            path = a;
        } else {
            return HtmlUsage();
        }
    }

    QFile file;
    const bool opened = path == QLatin1String("-")
                            ? file.open(stdin, QIODevice::ReadOnly)
                            : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        std::fprintf(stderr, "lexiglide-cli: cannot read %s\n", path.toLocal8Bit().constData());
        return 2;
    }
    QString html;
    bool tooLarge = false;
    if (!ReadDocument(file, html, tooLarge)) {
        std::fprintf(stderr, "lexiglide-cli: cannot read %s\n", path.toLocal8Bit().constData());
        return 2;
    }
    if (tooLarge) {
        std::fprintf(stderr, "lexiglide-cli: %s is larger than %lld MB\n",
                     path.toLocal8Bit().constData(),
                     static_cast<long long>(kMaxLoadBytes / (1024 * 1024)));
        return 2;
    }

    NoProgramWindows windows([](const QString& what) {
        std::fprintf(stderr, "lexiglide-cli: %s is not part of this version of the program\n",
                     what.toLocal8Bit().constData());
        std::exit(2);
    });
    HeadlessPlatform headless(
        [](const QString& line) {
            const QByteArray text = line.toUtf8();
            std::fprintf(stderr, "%s\n", text.constData());
        },
        windows);
    AppState app(headless.platform);
    app.control.hideLinksOnce = hideLinks;
    app.session.htmlFromClipboard = clipboard;
    if (!url.isEmpty()) {
        SetPageAddress(app.web, url);
    }

    QString text = HtmlToText(app, html);
    html = QString();

    // The keys in the order the JSON writer sorts them.
    JsonOut json;
    json.Raw(R"({"links":[)");
    for (int n = 1; n < app.links.nextLinkNumber; ++n) {
        json.Raw(n == 1 ? "[" : ",[");
        json.Number(n);
        json.Raw(",");
        json.String(app.links.At(n));
        json.Raw("]");
    }
    json.Raw(R"(],"text":)");
    json.String(text);
    text = QString();
    json.Raw(R"(,"title":)");
    json.String(app.session.pageTitle);
    json.Raw("}\n");
    std::fwrite(json.Text().data(), 1, json.Text().size(), stdout);
    return 0;
}
