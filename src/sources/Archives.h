#pragma once

struct AppState;

// Lists the zip archive at currentFilePath, lets the reader choose a member when there are
// several, and extracts it. memberChoice is -1 when nothing was chosen.
void ZippityDooDah(AppState& app);
// Extracts the member named by currentFilePath from the archive at archivePath without asking.
void ExtractBookmarkedMember(AppState& app);
// The gzip step of OpenFile.
void GunzipFile(AppState& app);
