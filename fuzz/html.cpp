// Fuzzes the HTML conversion: any document, with or without links shown and as clipboard HTML.

#include "AppState.h"
#include "platform/headless/Headless.h"
#include "settings/TextCodec.h"
#include "sources/HtmlToText.h"
#include "web/Download.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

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
    void WaitUntil(qint64) override {}
    void WaitProcessing(int) override {}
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
    NoProgramWindows windows([](const QString&) { std::abort(); });
    HeadlessPlatform headless([](const QString&) {}, windows);
    EscapingPump pump;
    headless.platform.pump = &pump;
    AppState app(headless.platform);
    pump.app = &app;

    const uint8_t flags = data[0];
    app.control.hideLinksOnce = (flags & 1) != 0;
    app.session.htmlFromClipboard = (flags & 2) != 0;
    app.links.nextLinkNumber = (flags & 4) != 0 ? 9990 : 1;
    SetPageAddress(app.web, QStringLiteral("http://127.0.0.1:9/folder/page.html"));

    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString text = HtmlToText(app, DecodeFileBytes(bytes));
    if (text.contains(QLatin1Char('\r')) || text.startsWith(QLatin1Char(' '))) {
        std::abort();
    }
    return 0;
}
