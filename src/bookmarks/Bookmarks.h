// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bookmarks/BookmarkFile.h"
#include "bookmarks/BookmarksState.h"

#include <QString>
#include <QVector>

#include <functional>

struct AppState;

// The list of the open bookmark manager, edited in place until the window closes.
struct BookmarkList {
    QVector<BookmarkRecord> records;
    int selected = -1;  // -1: no entry selected
    bool listChanged = false;
    bool saveRequested = false;
    QStringList keptAtEnd;  // damaged lines after the last record, written back as they were
    // Why the file may not be written anew (it was not read whole); empty when it may.
    QString notReadWhole;

    bool HasSelection() const { return selected >= 0 && selected < records.size(); }
    // Before the selected entry, or at the end when none is selected.
    void Insert(const BookmarkRecord& record, bool selectIt);
    void Remove();
    void MoveUp();
    void MoveDown();
    void Indent();
    void Unindent();

    // The list of the file at `path`, the first entry selected.
    void Read(const QString& path);
    // Writes the list to the file at `path`; refused when the file was not read whole. A failure
    // carries the message to show.
    Outcome Save(const QString& path) const;
};

// The path of Lexiglide.bkm in the program's folder.
QString BookmarkFilePath(const AppState& app);

// The record of the current text and the name proposed for it. Says "Nothing to bookmark" when
// there is no text; a text without a file is saved to one the reader names first. False when
// nothing is to be added.
bool PrepareBookmark(AppState& app, BookmarkRecord& record, QString& proposedName);

// Reopens the text of a bookmark and reads on at its position. The manager is closed by
// `closeWindow` before the text opens, so that a list that cannot be saved keeps its window
// (closing is refused then). Returns true when the manager was closed; a note, a malformed record
// or an archive that no longer holds the member leaves it open with a message.
bool LoadBookmark(AppState& app, const BookmarkRecord* record,
                  const std::function<bool()>& closeWindow);
// The right button on Load Bookmark: another member of the bookmark's archive, from its start.
// True when the manager was closed.
bool LoadOtherMember(AppState& app, const BookmarkRecord& record,
                     const std::function<bool()>& closeWindow);
