// `lexiglide-cli html`: converts one document as the program does and prints the text, the page
// title and the links it numbered as one JSON object.

#include "AppState.h"
#include "platform/headless/Headless.h"
#include "settings/TextCodec.h"
#include "sources/HtmlToText.h"
#include "sources/SizeCap.h"
#include "web/Download.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

// The conversion opens no windows; frames it downloads may report failures, which go to stderr.
int HtmlUsage() {
    std::fputs("usage: lexiglide-cli html [--hide-links] [--clipboard] [--url URL] [FILE|-]\n",
               stderr);
    return 2;
}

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
    const QByteArray bytes = file.read(kMaxLoadBytes + 1);
    if (bytes.size() > kMaxLoadBytes) {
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

    const QString text = HtmlToText(app, DecodeFileBytes(bytes));
    QJsonArray links;
    for (int n = 1; n < app.links.nextLinkNumber; ++n) {
        links.append(QJsonArray{n, app.links.At(n)});
    }
    const QJsonObject result{{QStringLiteral("text"), text},
                             {QStringLiteral("title"), app.session.pageTitle},
                             {QStringLiteral("links"), links}};
    const QByteArray json = QJsonDocument(result).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}
