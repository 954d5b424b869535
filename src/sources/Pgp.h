// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/IncomingText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct AppState;

inline constexpr char kPgpHeader[] = "-----BEGIN PGP MESSAGE-----";
inline constexpr char kDecryptionFailed[] =
    "Decryption failed; possibly because of a wrong password.";

// True when the PGP message header begins at one of the first 50 characters.
bool StartsWithPgpMessage(const QString& text);
// Decrypts the text on its way to the reader in place when it holds a PGP message, asking for the
// pass phrase under the text's caption; on success its caption ends in "... Decrypted".
void DecryptTextIfPgp(AppState& app, IncomingText& in);
// Decrypts the regular file at currentFilePath, read within the size cap, after asking for the
// pass phrase; a name that is no regular file or a file past the cap is left alone, silently. On
// success pgpTempActive is set, sourcePath names the encrypted file and decryptedBytes holds the
// text; the decrypted text is never written to the disk. A failure is reported; a missing pass
// phrase or a decryption the reader stopped leaves everything as it was, silently.
void DecryptFile(AppState& app);
// Overwrites the decrypted text in memory and drops it; clears pgpTempActive.
void DiscardDecrypted(AppState& app);
// Overwrites a file with question marks (its former length plus 100, then CR LF) and deletes it,
// so that decrypted text does not stay on the disk.
void WipeAndDelete(const QString& path);

// Shows the pass-phrase window for `forWhat` (a file name, or what the message is); the pass
// phrase is left in passPhrase, empty when the window was closed without OK.
void AskPassPhrase(AppState& app, const QString& forWhat);
// How the pass-phrase window names the file or address `path`: the part after its last "/", or
// all of it when that part is empty.
QString PassPhraseName(const QString& path);

// gpg's arguments for a decryption: the pass phrase comes first on standard input, then the
// message itself (a file's bytes or a text's), so gpg opens no file; the text goes to standard
// output.
QStringList GpgDecryptArguments();
// Overwrites a secret in place before it is let go.
void WipeSecret(QString& secret);
void WipeSecret(QByteArray& secret);
