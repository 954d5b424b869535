// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the HTML conversion: any document, with or without links shown, as clipboard HTML and
// with its title left out; read from UTF-8 bytes, as UTF-8 or decoded, in one pass or in small
// pieces side by side, it must give what it gives read from the decoded text.

#include "AppState.h"
#include "base/TextCodec.h"
#include "platform/headless/Headless.h"
#include "sources/HtmlToText.h"
#include "web/Download.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Presses Esc at every chance, so a frame's download ends before anything is fetched.
class EscapingPump : public EventPump {
public:
    void ProcessEvents() override {
        if (app != nullptr) {
            app->session.escapeRequested = true;
        }
    }
    qint64 NowMicros() const override { return 0; }
    bool WaitUntil(qint64, const Changed&) override { return true; }
    bool WaitProcessing(int, const Changed&) override { return true; }
    AppState* app = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Whatever a download might still try goes to a closed local port.
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTPS_PROXY", "ftp_proxy", "ALL_PROXY", "all_proxy"}) {
        setenv(name, "http://127.0.0.1:9", 1);
    }
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t flags = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    struct Run {
        Run(uint8_t flags)
            : windows([](const QString&) { std::abort(); }),
              headless([](const QString&) {}, windows) {
            headless.platform.pump = &pump;
            app = std::make_unique<AppState>(headless.platform);
            pump.app = app.get();
            options.hideLinks = (flags & 1) != 0;
            options.softLineBreaks = (flags & 2) != 0;
            options.readTitle = (flags & 8) == 0;
            app->links.nextLinkNumber = (flags & 4) != 0 ? 9990 : 1;
            SetPageAddress(app->web, QStringLiteral("http://127.0.0.1:9/folder/page.html"));
        }
        QStringList Links() const {
            QStringList links;
            for (int n = 1; n < app->links.nextLinkNumber; ++n) {
                links.append(app->links.At(n));
            }
            return links;
        }
        HtmlOptions options;
        NoProgramWindows windows;
        HeadlessPlatform headless;
        EscapingPump pump;
        std::unique_ptr<AppState> app;
    };

    Run decoded(flags);
    const QString text = HtmlToText(*decoded.app, DecodeFileBytes(bytes), decoded.options);
    if (text.contains(QLatin1Char('\r')) || text.startsWith(QLatin1Char(' '))) {
        std::abort();
    }
    if (QByteArrayView(bytes).isValidUtf8()) {
        QByteArrayView view(bytes);
        for (int mark = 0; mark < 2 && view.startsWith("\xef\xbb\xbf"); ++mark) {
            view = view.sliced(3);
        }
        Run utf8(flags);
        QByteArray fromBytes;
        const bool converted = HtmlToTextFromUtf8(*utf8.app, view, fromBytes, utf8.options);
        if (converted && (fromBytes != text.toUtf8() ||
                          utf8.app->session.pageTitle != decoded.app->session.pageTitle ||
                          utf8.Links() != decoded.Links())) {
            std::abort();
        }
        // Decoded on the way out, the same text, or declined alike.
        Run utf16(flags);
        QString decodedOut;
        if (HtmlToTextFromUtf8(*utf16.app, view, decodedOut, utf16.options) != converted ||
            (converted && (decodedOut != text ||
                           utf16.app->session.pageTitle != decoded.app->session.pageTitle ||
                           utf16.Links() != decoded.Links()))) {
            std::abort();
        }
        Run pieces(flags);
        pieces.options.pieceBytes = 1 + (flags >> 4);
        QString fromPieces;
        if (HtmlToTextFromUtf8(*pieces.app, view, fromPieces, pieces.options) != converted ||
            (converted && (fromPieces != text ||
                           pieces.app->session.pageTitle != decoded.app->session.pageTitle ||
                           pieces.Links() != decoded.Links()))) {
            std::abort();
        }
    }
    return 0;
}
