#pragma once

#include <QString>

struct AppState;

inline constexpr char kPgpHeader[] = "-----BEGIN PGP MESSAGE-----";

// True when the PGP message header begins at one of the first 50 characters.
bool StartsWithPgpMessage(const QString& text);
// Decrypts currentText in place when it holds a PGP message.
void DecryptTextIfPgp(AppState& app);
// Decrypts the file at currentFilePath into a temporary file.
void DecryptFile(AppState& app);
// Overwrites a file with question marks (its former length plus 100, then CR LF) and deletes it,
// so that decrypted text does not stay on the disk.
void WipeAndDelete(const QString& path);
