// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/SizeCap.h"
#include "sources/LinkTable.h"
#include "sources/TempFolder.h"

#include <QByteArray>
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
    // The member file in that folder (the gzip step may have put its own copy into
    // currentFilePath meanwhile).
    QString extractedFilePath;
    QString archiveMemberName;
    bool pgpTempActive = false;
    QString sourcePath;
    // While pgpTempActive: the decrypted text, kept in memory only, never on the disk.
    QByteArray decryptedBytes;
    // The pass phrase the dialog returned, from its closing until it is handed to gpg.
    QString passPhrase;
    // The dialog asks for a document's password rather than a pass phrase: PGPPASS is no
    // starting text then.
    bool documentPassword = false;
    // What the pass-phrase window names while it is open: a file's name, or a text of the table
    // for a message in no file.
    QString passPhraseFor;
    // What the pass-phrase window calls the clipboard's text that a Ctrl+Alt click saved for
    // decryption, while that file is opened; empty otherwise. The hand-over empties it once the
    // text has been checked for a PGP message.
    QString messageName;

    // Names of the archive last listed, in archive order (folder entries left out).
    QStringList memberList;
    int memberCount = 0;
    int memberChoice = -1;

    // The most a file, an archive member or a gzip output may hold; tests lower it.
    qint64 maxLoadBytes = kMaxLoadBytes;

    // The document the Statistics window chose to open again (its reading-log key), until the
    // menu command opens it.
    QString reopenDocument;

    // Where extraction folders and other short-lived files of this run go.
    PrivateTempFolder tempFolder;
};
