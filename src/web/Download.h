// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

struct AppState;
struct DownloadState;

// One command's downloads: a page, the frames of that page and what they pull in. Esc ends all of
// it, so escapeRequested is cleared when the outermost scope begins and not by every download;
// and all of it together is held to the size cap (SourceState::maxLoadBytes).
class FetchScope {
public:
    explicit FetchScope(AppState& app);
    ~FetchScope();
    FetchScope(const FetchScope&) = delete;
    FetchScope& operator=(const FetchScope&) = delete;
    // Ends the scope before its owner goes on to other work (a presentation).
    void End();

private:
    AppState& app_;
    bool open_ = true;
};

// A conversion downloads at most this many frames in all, each address once.
inline constexpr int kMaxFrameDownloads = 64;
// True when a frame at this address may still be downloaded by the conversion in progress; the
// address then counts as fetched.
bool TakeFrameFetch(AppState& app, const QString& address);

// Fetches the document at a web address and returns its text; empty when nothing was loaded.
// A fragment ("#name") is cut from the caller's address too.
QString Download(AppState& app, QString& address);

// Sets siteRoot and pageFolder, which resolve the relative links of a page, from its address.
void SetPageAddress(DownloadState& web, const QString& address);

// Decodes a downloaded document: by the charset its Content-Type declares, else by the one the
// page declares in a meta tag, else UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString DecodeDownload(const QByteArray& bytes, const QByteArray& contentType);
