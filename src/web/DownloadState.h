// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>

// What the Open URL dialog is asked to show when it opens.
enum class OpenUrlRequest { None, LastUrl, LastShortcut };

struct DownloadState {
    QString lastUrl;
    QString lastShortcutText;
    OpenUrlRequest openUrlRequest = OpenUrlRequest::None;
    QString siteRoot;
    QString pageFolder;

    // A download that brings no byte for this long ends as failed; tests shorten it.
    long stallSeconds = 60;

    // Nesting of FetchScope: only the outermost one clears escapeRequested.
    int fetchDepth = 0;
    // Frame addresses the conversion in progress has downloaded, its frames' frames included.
    QSet<QString> framesFetched;
    // What the downloads of the outermost FetchScope brought in all: a page and its frames share
    // one size cap. Once they reach it, the scope downloads nothing more.
    qint64 bytesFetched = 0;
    bool overCap = false;
};
