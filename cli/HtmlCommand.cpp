// SPDX-License-Identifier: GPL-3.0-or-later
// `lexiglide-cli html`: converts one document as the program does and prints the text, the page
// title and the links it numbered as one JSON object.

#include "AppState.h"
#include "base/SizeCap.h"
#include "base/TextCodec.h"
#include "platform/headless/Headless.h"
#include "sources/HtmlToText.h"
#include "web/Download.h"

#include <QFile>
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

// Reads the whole document, also from a pipe, which hands over only what it holds at the
// moment. Returns false when it is larger than the program reads.
bool ReadDocument(QFile& file, QByteArray& bytes) {
    // A file of a size is mapped rather than copied; a device or a pipe is read.
    if (!file.isSequential() && file.size() > 0 && file.size() <= kMaxLoadBytes) {
        if (const uchar* mapped = file.map(0, file.size())) {
            bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped),
                                            qsizetype(file.size()));
            return true;
        }
    }
    // A file is read straight into a buffer of its size, a pipe into one that grows.
    bytes.resize(file.isSequential() ? qsizetype(1) << 20
                                     : qsizetype(std::min(file.size(), kMaxLoadBytes)) + 1);
    qint64 size = 0;
    for (;;) {
        if (size == bytes.size()) {
            bytes.resize(bytes.size() * 2);
        }
        const qint64 got =
            file.read(bytes.data() + size, std::min(bytes.size() - size, kMaxLoadBytes + 1 - size));
        if (got <= 0) {
            bytes.truncate(qsizetype(size));
            return true;
        }
        size += got;
        if (size > kMaxLoadBytes) {
            return false;
        }
    }
}

// JSON text written in one pass to standard output, escaped as the Qt JSON writer escapes: the
// short escapes, other control characters as \u00xx, a surrogate without its partner as \uxxxx, the
// rest as UTF-8.
class JsonOut {
public:
    ~JsonOut() { Flush(); }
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
            FlushWhenFull();
        }
        out_.push_back('"');
    }
    // Text already in UTF-8: only ASCII needs escaping.
    void Utf8String(QByteArrayView s) {
        out_.push_back('"');
        const char* p = s.data();
        const char* const end = p + s.size();
        while (p < end) {
            const char* run = p;
            const char* const stop = std::min(end, p + kFlushSize);
            while (p < stop && static_cast<unsigned char>(*p) >= 0x20 && *p != '"' && *p != '\\') {
                ++p;
            }
            out_.append(run, size_t(p - run));
            FlushWhenFull();
            if (p == stop) {
                continue;
            }
            char escaped[8];
            char* o = escaped;
            *o++ = '\\';
            switch (*p) {
                case '"': *o++ = '"'; break;
                case '\\': *o++ = '\\'; break;
                case '\b': *o++ = 'b'; break;
                case '\f': *o++ = 'f'; break;
                case '\n': *o++ = 'n'; break;
                case '\r': *o++ = 'r'; break;
                case '\t': *o++ = 't'; break;
                default: o = Escape(o, char16_t(*p)); break;
            }
            out_.append(escaped, size_t(o - escaped));
            ++p;
            FlushWhenFull();
        }
        out_.push_back('"');
    }
    void Flush() {
        std::fwrite(out_.data(), 1, out_.size(), stdout);
        out_.clear();
    }

private:
    // The text goes out in pieces, so that no second copy of it is held.
    void FlushWhenFull() {
        if (out_.size() >= kFlushSize) {
            Flush();
        }
    }
    static constexpr size_t kFlushSize = size_t(1) << 16;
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
    QByteArray bytes;
    if (!ReadDocument(file, bytes)) {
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
    HtmlOptions options;
    options.hideLinks = hideLinks;
    options.softLineBreaks = clipboard;
    if (!url.isEmpty()) {
        SetPageAddress(app.web, url);
    }

    // UTF-8, the usual case, is converted from its bytes; other files, and the rare page whose
    // result only the UTF-16 text gives, from their decoded text.
    QByteArray utf8Text;
    QString text;
    bool fromBytes = false;
    if (QByteArrayView(bytes).isValidUtf8()) {
        // The decoding of files drops a byte-order mark, and one more after it.
        QByteArrayView view(bytes);
        for (int mark = 0; mark < 2 && view.startsWith("\xef\xbb\xbf"); ++mark) {
            view = view.sliced(3);
        }
        fromBytes = HtmlToTextFromUtf8(app, view, utf8Text, options);
    }
    if (!fromBytes) {
        QString html = DecodeFileBytes(bytes);
        bytes = QByteArray();
        text = HtmlToText(app, html, options);
    }
    bytes = QByteArray();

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
    if (fromBytes) {
        json.Utf8String(utf8Text);
        utf8Text = QByteArray();
    } else {
        json.String(text);
        text = QString();
    }
    json.Raw(R"(,"title":)");
    json.String(app.session.pageTitle);
    json.Raw("}\n");
    json.Flush();
    return 0;
}
