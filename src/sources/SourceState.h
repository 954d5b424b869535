#pragma once

#include <QString>
#include <QStringList>

// Findings of start-up and the temporary files of the open in progress.
struct SourceState {
    bool pgpAvailable = false;
    bool gunzipAvailable = false;
    QString pgpProgram;
    QString gunzipProgram;
    int initialClientWidth = 0;
    int initialClientHeight = 0;
    bool openAtFirstResize = false;
    bool switchingFullScreen = false;

    bool extractedFromArchive = false;
    QString archiveTempFolder;
    QString archiveMemberName;
    bool gunzipTempActive = false;
    bool pgpTempActive = false;
    QString sourcePath;

    QStringList memberList;
    int memberChoice = -1;
};
