// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The program's one folder for short-lived files (extracted archive members, the clipboard's
// text saved to be opened): under the system's temporary folder, never beside the program or in
// the working folder, which may be read-only or shared. One per process, for the owner alone,
// made when first needed and removed with everything in it when the program ends.
class PrivateTempFolder {
public:
    PrivateTempFolder() = default;
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    // The folder, made on first use; empty when none could be made.
    QString Path();
    // Removes the folder and everything in it; the next Path() makes a new one.
    void Remove();

private:
    QString path_;
};

// The names these folders carry: "lexiglide-" and the process id, then "." and a number.
inline constexpr char kTempFolderPrefix[] = "lexiglide-";

// Removes this user's folders of earlier runs whose process no longer runs (left by a crash or a
// kill); folders of running processes, other users' folders and links are left alone.
void RemoveStaleTempFolders();
