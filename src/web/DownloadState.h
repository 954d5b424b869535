#pragma once

#include <QString>

struct DownloadState {
    QString lastUrl;
    QString siteRoot;
    QString pageFolder;
};
