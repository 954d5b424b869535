// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct AppState;

// Lists the zip archive at currentFilePath, lets the reader choose a member when there are
// several, and extracts it. False when nothing was chosen or nothing is to be opened (memberChoice
// is then -1); otherwise archivePath is the archive, currentFilePath the extracted file and
// extractedFromArchive is set.
bool ZippityDooDah(AppState& app);
// Extracts the member named by currentFilePath from the archive at archivePath without asking,
// pointing currentFilePath at the extracted copy. False when nothing was extracted because the
// archive is missing, the name is refused or no temporary folder could be made; currentFilePath is
// then unchanged.
bool ExtractBookmarkedMember(AppState& app);

enum class GunzipResult { Decompressed, Unchanged, TooLarge, Damaged, Stopped };
// The gzip step of OpenFile: decompresses currentFilePath through the external gunzip into
// `output`. Unchanged when gunzip gave no output (the file is then read as it is); TooLarge when
// the output passed the size cap; Damaged when gunzip failed after giving part of the output;
// Stopped when Esc or closing the window ended it.
GunzipResult GunzipFile(AppState& app, QByteArray& output);

// Removes the member file extracted last and its temporary folder; clears extractedFromArchive.
void RemoveExtractedMember(AppState& app);
// Imports the settings export file at currentFilePath. A file that came out of an archive is
// deleted with its folder once the import is done; the import never sees it as extracted.
void ImportSettingsFile(AppState& app);

// Names of the members of a zip archive in archive order, folder entries left out. False when the
// file cannot be read as a zip archive.
bool ListZipMembers(const QString& archive, QStringList& names);
// A member name that can be extracted into a folder under its name part: not empty, not absolute,
// and its name part is neither empty nor "." nor "..".
bool IsSafeMemberName(const QString& name);
// The part of a path after its last "/".
QString NamePart(const QString& path);
// " (the archive reader could not be loaded: REASON)" when libzip could not be loaded.
QString ZipUnavailableNote();
// " (larger than 512 MB)" for the size cap in force.
QString SizeCapNote(const AppState& app);
// Creates the folder "~<tick count>" in the program's private temporary folder for the owner
// alone, exclusively. Up to 100 names are tried, 2 ms apart; empty when none was free.
QString CreateTemporary(AppState& app);
