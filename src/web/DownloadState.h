#pragma once

#include <QString>

// What the Open URL dialog is asked to show when it opens.
enum class OpenUrlRequest { None, LastUrl, LastShortcut };

struct DownloadState {
    QString lastUrl;
    QString lastShortcutText;
    OpenUrlRequest openUrlRequest = OpenUrlRequest::None;
    QString siteRoot;
    QString pageFolder;
};
