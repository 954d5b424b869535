// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/Download.h"

#include "AppState.h"
#include "base/TextCodec.h"
#include "engine/ReadingRun.h"
#include "platform/Plugin.h"
#include "web/DownloadCurl.h"
#include "web/HandOver.h"

#include <QElapsedTimer>
#include <QStringDecoder>
#include <QUrl>

#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <exception>

namespace {

const char kUserAgent[] = "Mozilla/2.0 (compatible; MSIE 3.01; Windows 95)";
constexpr size_t kPieceBytes = 2048;
constexpr long kMaxRedirects = 10;
constexpr long kConnectTimeoutSeconds = 60;

// Pictures, programs, archives, sound and PDF files open in their own programs.
bool IsHandedOver(const QString& address) {
    static const char* const kEndings[] = {"gif", "jpg", "bmp", "png", "exe",
                                           "zip", "mp3", "pdf", ".ra"};
    const QString ending = address.right(3).toLower();
    return std::any_of(std::begin(kEndings), std::end(kEndings),
                       [&](const char* e) { return ending == QLatin1String(e); });
}

qsizetype HostStart(const QString& address) {
    const qsizetype scheme = address.indexOf(QLatin1String("://"));
    return scheme >= 0 ? scheme + 3 : 0;
}

QString HostOf(const QString& address) {
    const qsizetype start = HostStart(address);
    qsizetype end = start;
    while (end < address.size() && address[end] != u'/' && address[end] != u'?' &&
           address[end] != u'#') {
        ++end;
    }
    QString host = address.mid(start, end - start);
    const qsizetype at = host.lastIndexOf(u'@');
    if (at >= 0) {
        host.remove(0, at + 1);
    }
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        return close > 0 ? host.mid(1, close - 1).toLower() : host.toLower();
    }
    const qsizetype colon = host.indexOf(u':');
    return (colon >= 0 ? host.left(colon) : host).toLower();
}

// Addresses on this machine or in the local network need no connection to the outside.
bool IsLocalAddress(const QString& address) {
    const QString lower = address.toLower();
    if (lower.startsWith(QLatin1String("http://192.168.")) ||
        lower.startsWith(QLatin1String("https://192.168."))) {
        return true;
    }
    const QString host = HostOf(address);
    return host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")) ||
           host.startsWith(QLatin1String("127.")) || host == QLatin1String("::1");
}

// True only when the system knows it is offline: no network interface but loopback is up.
bool KnownOffline() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }
    bool online = false;
    for (ifaddrs* i = list; i != nullptr && !online; i = i->ifa_next) {
        const unsigned flags = i->ifa_flags;
        online = (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 && (flags & IFF_LOOPBACK) == 0;
    }
    freeifaddrs(list);
    return !online;
}

// How often at most the caption tells how much has come.
constexpr qint64 kProgressEveryMs = 250;

struct Transfer {
    Transfer(AppState& a, qint64 max, qint64 limit) : app(a), maxBytes(max), limitMs(limit) {}

    AppState& app;
    qint64 maxBytes;
    qint64 limitMs;  // the whole download's time
    QByteArray body;
    bool escaped = false;
    bool tooLarge = false;
    bool overtime = false;
    QElapsedTimer started;
    qint64 progressShownAt = 0;
    bool progressShown = false;
    QString captionBefore;
};

// The bytes received so far in the caption, from a quarter of a second on and no more often
// than that, so that a quick download does not flicker.
void ShowProgress(Transfer& t) {
    const qint64 now = t.started.elapsed();
    if (now - t.progressShownAt < kProgressEveryMs) {
        return;
    }
    if (!t.progressShown) {
        t.progressShown = true;
        t.captionBefore = t.app.surface().Caption();
    }
    t.progressShownAt = now;
    SetCaption(t.app, t.app.session.titleBase + QStringLiteral("... ") +
                          QString::number(t.body.size()) + QStringLiteral(" bytes received"));
}

// Between two pieces and while the server is silent: the window's events, Esc, the caption and
// the overall time limit. False when the transfer is to end.
bool KeepGoing(Transfer& t) {
    t.app.pump().ProcessEvents();
    if (t.app.session.escapeRequested) {
        t.escaped = true;
        return false;
    }
    if (t.started.elapsed() >= t.limitMs) {
        t.overtime = true;
        return false;
    }
    ShowProgress(t);
    return true;
}

// A time limit as the reader set it: "5 minutes", "90 seconds".
QString DurationText(qint64 seconds) {
    if (seconds % 60 == 0) {
        const qint64 minutes = seconds / 60;
        return QString::number(minutes) +
               (minutes == 1 ? QStringLiteral(" minute") : QStringLiteral(" minutes"));
    }
    return QString::number(seconds) +
           (seconds == 1 ? QStringLiteral(" second") : QStringLiteral(" seconds"));
}

// Takes what arrived in pieces of at most 2,048 bytes and lets window events run after each,
// so that Esc can end the download between two pieces.
size_t TakeBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t total = size * count;
    for (size_t done = 0; done < total;) {
        const size_t piece = std::min(kPieceBytes, total - done);
        if (qint64(t.body.size()) + qint64(piece) > t.maxBytes) {
            t.tooLarge = true;
            return 0;
        }
        t.body.append(data + done, qsizetype(piece));
        done += piece;
        if (!KeepGoing(t)) {
            return 0;
        }
    }
    return total;
}

// Called while the transfer waits for the server too, so the window stays responsive and Esc
// works when no bytes come.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return KeepGoing(*static_cast<Transfer*>(user)) ? 0 : 1;
}

// curl_easy_perform lets the progress call slow down to once a second while a server is silent;
// driving the transfer here lets window input act at least every EventPump::kInputLatencyMs.
CURLcode PerformWithEvents(const CurlTable& curl, CURL* h, Transfer& t) {
    CURLM* multi = curl.multi_init();
    if (multi == nullptr || curl.multi_add_handle(multi, h) != CURLM_OK) {
        if (multi != nullptr) {
            curl.multi_cleanup(multi);
        }
        return curl.easy_perform(h);
    }
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl.multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (const CURLMsg* m = curl.multi_info_read(multi, &left)) {
                if (m->msg == CURLMSG_DONE && m->easy_handle == h) {
                    result = m->data.result;
                }
            }
            break;
        }
        curl.multi_poll(multi, nullptr, 0, EventPump::kInputLatencyMs, nullptr);
        if (!KeepGoing(t)) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
    }
    curl.multi_remove_handle(multi, h);
    curl.multi_cleanup(multi);
    return result;
}

QByteArray CharsetParameter(const QByteArray& lowerText) {
    const qsizetype at = lowerText.indexOf("charset");
    if (at < 0) {
        return {};
    }
    qsizetype i = at + 7;
    while (i < lowerText.size() && (lowerText[i] == ' ' || lowerText[i] == '\t')) {
        ++i;
    }
    if (i >= lowerText.size() || lowerText[i] != '=') {
        return {};
    }
    ++i;
    while (i < lowerText.size() && (lowerText[i] == ' ' || lowerText[i] == '\t' ||
                                    lowerText[i] == '"' || lowerText[i] == '\'')) {
        ++i;
    }
    qsizetype end = i;
    while (end < lowerText.size()) {
        const char c = lowerText[end];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == ':' || c == '.')) {
            break;
        }
        ++end;
    }
    return lowerText.mid(i, end - i);
}

// The charset a page declares in a meta tag near its start.
QByteArray MetaCharset(const QByteArray& bytes) {
    const QByteArray head = bytes.left(4096).toLower();
    for (qsizetype at = head.indexOf("<meta"); at >= 0; at = head.indexOf("<meta", at + 5)) {
        const qsizetype end = head.indexOf('>', at);
        const QByteArray charset = CharsetParameter(head.mid(at, end < 0 ? -1 : end - at));
        if (!charset.isEmpty()) {
            return charset;
        }
    }
    return {};
}

bool DecodeAs(const QByteArray& charset, const QByteArray& bytes, QString& text) {
    static const char* const kWindows1252Labels[] = {
        "windows-1252",   "cp1252", "x-cp1252", "iso-8859-1", "iso8859-1",
        "iso_8859-1",     "latin1", "l1",       "us-ascii",   "ascii",
        "ansi_x3.4-1968", "cp819",  "ibm819"};
    // Pages that say Latin-1 or ASCII are written on Windows-1252 in practice.
    if (std::any_of(std::begin(kWindows1252Labels), std::end(kWindows1252Labels),
                    [&](const char* l) { return charset == l; })) {
        text = DecodeWindows1252(bytes);
        return true;
    }
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid()) {
        return false;
    }
    text = decoder.decode(bytes);
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return true;
}

QString SizeText(qint64 bytes) {
    constexpr qint64 kMegabyte = 1024 * 1024;
    return bytes % kMegabyte == 0 ? QStringLiteral("%1 MB").arg(bytes / kMegabyte)
                                  : QStringLiteral("%1 bytes").arg(bytes);
}

void SetBusy(AppState& app, bool busy) {
    app.surface().SetBusyPointer(busy);
}

// The downloader's library, loaded with the first download; null when it cannot be, and `why`
// tells the reason.
const CurlTable* LoadCurl(QString& why) {
    static const PluginEntry part = LoadPlugin("curl", kCurlTableEntry);
    why = part.error;
    return static_cast<const CurlTable*>(part.table);
}

struct CurlHandle {
    explicit CurlHandle(const CurlTable& table) : curl(table) {}
    ~CurlHandle() {
        if (handle != nullptr) {
            curl.easy_cleanup(handle);
        }
    }
    const CurlTable& curl;
    CURL* handle = curl.easy_init();
};

QString Fetch(AppState& app, QString& address) {
    const FetchScope scope(app);
    app.web.lastUrl = address;
    if (IsHandedOver(address)) {
        static_cast<void>(OpenWithShell(app, address));
        return {};
    }
    const qsizetype fragment = address.indexOf(u'#');
    if (fragment >= 0) {
        address.truncate(fragment);
    }
    if (address.isEmpty()) {
        return {};
    }
    // The page these frames belong to reached the cap and was reported; the rest stays out.
    if (app.web.overCap) {
        return {};
    }
    if (!IsLocalAddress(address) && KnownOffline()) {
        app.dialogs().MessageBox(QStringLiteral("No Connection Found"));
        return {};
    }

    SetBusy(app, true);
    const QString failure = QStringLiteral("Couldn't download ") + address + u'.';
    QString why;
    const CurlTable* table = LoadCurl(why);
    if (table == nullptr) {
        // Nothing can be downloaded in this run; the program goes on without.
        app.dialogs().MessageBox(QStringLiteral("Couldn't download ") + address +
                                 QStringLiteral(" (the downloader could not be loaded: ") + why +
                                 QStringLiteral(")."));
        SetBusy(app, false);
        return {};
    }
    const CurlTable& curl = *table;
    CurlHandle transferHandle(curl);
    if (transferHandle.handle == nullptr) {
        app.dialogs().MessageBox(failure);
        SetBusy(app, false);
        return {};
    }
    // What this command's earlier downloads (the page of these frames, the frames before)
    // brought counts against the cap as well.
    const qint64 cap = app.sources.maxLoadBytes;
    const qint64 earlier = app.web.bytesFetched;
    const qint64 maxBytes = std::max<qint64>(0, cap - earlier);
    const qint64 limitSeconds =
        std::clamp<qint64>(app.extras.downloadTimeLimit, 1, kMaxDownloadTimeLimit);
    Transfer transfer(app, maxBytes, limitSeconds * 1000);
    transfer.started.start();
    // The caption that told the progress is the caller's again however the download ends.
    struct CaptionBack {
        Transfer& t;
        ~CaptionBack() {
            if (t.progressShown) {
                SetCaption(t.app, t.captionBefore);
            }
        }
    } captionBack{transfer};
    const QByteArray url = address.toUtf8();
    CURL* h = transferHandle.handle;
    curl.easy_setopt(h, CURLOPT_URL, url.constData());
    curl.easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    // Pages are fetched; nothing on this machine is read for them.
    curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
    if (IsLocalAddress(address)) {
        // No proxy can reach this machine's own servers.
        curl.easy_setopt(h, CURLOPT_NOPROXY, "*");
    }
    curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl.easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // A server that stops sending holds the program no longer than this.
    curl.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.easy_setopt(h, CURLOPT_LOW_SPEED_TIME, app.web.stallSeconds);
    // And one that keeps sending, however slowly, no longer than the reader's limit: the
    // callbacks hold to it; this is the last resort when they are not called.
    curl.easy_setopt(h, CURLOPT_TIMEOUT_MS, long(transfer.limitMs + 1000));
    curl.easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    if (maxBytes > 0) {  // 0 would mean no limit
        curl.easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBytes));
    }
    curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, TakeBody);
    curl.easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl.easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
    curl.easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode rc = PerformWithEvents(curl, h, transfer);
    app.web.bytesFetched += transfer.body.size();

    if (transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        app.web.overCap = true;
        app.dialogs().MessageBox(
            earlier == 0 ? QStringLiteral("The document at ") + address +
                               QStringLiteral(" is larger than ") + SizeText(cap) +
                               QStringLiteral(" and was not loaded.")
                         : QStringLiteral("The document at ") + address +
                               QStringLiteral(" would make its page larger than ") + SizeText(cap) +
                               QStringLiteral(" and was not loaded, nor any frame after it."));
        SetBusy(app, false);
        return {};
    }
    if (transfer.overtime ||
        (rc == CURLE_OPERATION_TIMEDOUT && transfer.started.elapsed() >= transfer.limitMs)) {
        app.dialogs().MessageBox(QStringLiteral("Couldn't download ") + address +
                                 QStringLiteral(": it took longer than ") +
                                 DurationText(limitSeconds) + u'.');
        SetBusy(app, false);
        return {};
    }
    // A stalled server's part of a page would pass for all of it.
    if (rc == CURLE_OPERATION_TIMEDOUT && !transfer.escaped) {
        app.dialogs().MessageBox(failure);
        SetBusy(app, false);
        return {};
    }
    if (rc != CURLE_OK && !transfer.escaped && transfer.body.isEmpty()) {
        app.dialogs().MessageBox(failure);
        SetBusy(app, false);
        return {};
    }
    // A transfer that broke off after some bytes keeps what was read, as one ended by Esc does.
    char* contentType = nullptr;
    curl.easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType);
    char* effective = nullptr;
    curl.easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective);
    // Relative links of a page that was redirected belong to where it ended up.
    SetPageAddress(app.web, effective != nullptr ? QString::fromUtf8(effective) : address);
    return DecodeDownload(transfer.body,
                          contentType != nullptr ? QByteArray(contentType) : QByteArray());
}

}  // namespace

FetchScope::FetchScope(AppState& app) : app_(app) {
    if (app_.web.fetchDepth++ == 0) {
        app_.session.escapeRequested = false;
        app_.web.framesFetched.clear();
        app_.web.bytesFetched = 0;
        app_.web.overCap = false;
    }
}

FetchScope::~FetchScope() {
    End();
}

void FetchScope::End() {
    if (open_) {
        open_ = false;
        if (--app_.web.fetchDepth == 0) {
            app_.web.framesFetched.clear();
        }
    }
}

bool TakeFrameFetch(AppState& app, const QString& address) {
    QSet<QString>& fetched = app.web.framesFetched;
    if (app.session.escapeRequested || app.web.overCap || fetched.size() >= kMaxFrameDownloads) {
        return false;
    }
    // The same page with another fragment is the same download.
    const QString page = address.left(address.indexOf(u'#'));
    if (fetched.contains(page)) {
        return false;
    }
    fetched.insert(page);
    return true;
}

void SetPageAddress(DownloadState& web, const QString& address) {
    const qsizetype hostStart = HostStart(address);
    const qsizetype rootEnd = address.indexOf(u'/', hostStart);
    web.siteRoot = rootEnd >= 0 ? address.left(rootEnd) : address;
    // A "/" in the query or the fragment does not make a folder.
    qsizetype pathEnd = hostStart;
    while (pathEnd < address.size() && address[pathEnd] != u'?' && address[pathEnd] != u'#') {
        ++pathEnd;
    }
    const qsizetype lastSlash = pathEnd > 0 ? address.lastIndexOf(u'/', pathEnd - 1) : -1;
    web.pageFolder = lastSlash >= hostStart ? address.left(lastSlash + 1) : web.siteRoot + u'/';
}

QString DecodeDownload(const QByteArray& bytes, const QByteArray& contentType) {
    QString text;
    const QByteArray declared = CharsetParameter(contentType.toLower());
    if (!declared.isEmpty() && DecodeAs(declared, bytes, text)) {
        return text;
    }
    const QByteArray meta = MetaCharset(bytes);
    if (!meta.isEmpty() && DecodeAs(meta, bytes, text)) {
        return text;
    }
    return DecodeFileBytes(bytes);
}

QString Download(AppState& app, QString& address) {
    try {
        return Fetch(app, address);
    } catch (const std::exception&) {
        return address;
    }
}
