// SPDX-License-Identifier: GPL-3.0-or-later
#include "bookmarks/Bookmarks.h"

#include "AppState.h"
#include "sources/Archives.h"
#include "sources/OpenFile.h"
#include "sources/WebPage.h"
#include "tools/TextCommands.h"

#include <QFileInfo>

namespace {

// Edits the bookmark list in memory and carries bookmarks between the list and the reading
// session. The edits act on `records` at the index in `selected`, and damaged lines kept from the
// file move along with the entries until Save writes them. PrepareBookmark builds a record from
// the session's text and word position. LoadBookmark and LoadOtherMember go the other way: they
// put paths into the session, have `closeWindow` close the manager, and only then open the text.
// If the window stays open, the earlier paths go back.
const QString kIndent = QStringLiteral("    ");

// The member a bookmark names: its exact name, else the first member of that file name (a
// bookmark keeps only the file name of a member that sits in a folder of the archive).
QString FindMember(const QStringList& members, const QString& target) {
    // An exact match anywhere in the list wins over a file name match before it: with members
    // "a/x.txt" and "x.txt", the target "x.txt" gives the second.
    if (members.contains(target)) {
        return target;
    }
    for (const QString& m : members) {
        if (NamePart(m) == target) {
            return m;
        }
    }
    return {};
}

}  // namespace

// With entry 2 selected, the record goes in at 2 and the old entry becomes 3; `selected` ends as 2
// if `selectIt` is set, else 3. With nothing selected and `selectIt` false, the list stays without
// a selection. `listChanged` is not set here.
void BookmarkList::Insert(const BookmarkRecord& record, bool selectIt) {
    const int at = HasSelection() ? selected : static_cast<int>(records.size());
    records.insert(at, record);
    if (selectIt) {
        selected = at;
    } else if (HasSelection()) {
        ++selected;  // the selected entry moved down by one
    }
}

void BookmarkList::Remove() {
    listChanged = true;
    if (!HasSelection()) {
        selected = -1;
        return;
    }
    // Lines kept from the file stay where they stood: above the entry that comes next.
    const QStringList kept = records[selected].keptLines;
    records.removeAt(selected);
    // The same index now names the entry that followed the removed one. The removed entry's lines
    // stood higher in the file, so they go in front of that entry's own.
    if (selected < records.size()) {
        records[selected].keptLines = kept + records[selected].keptLines;
    } else {
        keptAtEnd = kept + keptAtEnd;
    }
    // True only after the last entry went: of three entries with 2 selected, 1 is selected next; a
    // list now empty gives -1.
    if (selected >= records.size()) {
        selected = static_cast<int>(records.size()) - 1;
    }
}

void BookmarkList::MoveUp() {
    listChanged = true;
    if (HasSelection() && selected > 0) {
        // Whole records change places, so kept lines travel with their entry.
        records.swapItemsAt(selected, selected - 1);
        --selected;
    }
}

void BookmarkList::MoveDown() {
    listChanged = true;
    if (HasSelection() && selected < records.size() - 1) {
        records.swapItemsAt(selected, selected + 1);
        ++selected;
    }
}

void BookmarkList::Indent() {
    if (HasSelection()) {
        listChanged = true;
        records[selected].label.prepend(kIndent);
    }
}

// Takes off whole steps only: a label with three leading spaces stays as it is and does not count
// as a change.
void BookmarkList::Unindent() {
    if (HasSelection() && records[selected].label.startsWith(kIndent)) {
        listChanged = true;
        records[selected].label.remove(0, kIndent.size());
    }
}

void BookmarkList::Read(const QString& path) {
    BookmarkFileContent content = ReadBookmarkFile(path);
    records = std::move(content.records);
    keptAtEnd = std::move(content.keptAtEnd);
    notReadWhole = std::move(content.notReadWhole);
    selected = records.isEmpty() ? -1 : 0;
}

Outcome BookmarkList::Save(const QString& path) const {
    if (!notReadWhole.isEmpty()) {
        return Failure(QStringLiteral("Error Saving: ") + path + QLatin1Char('\n') + notReadWhole);
    }
    return WriteBookmarkFile(path, records, keptAtEnd);
}

QString BookmarkFilePath(const AppState& app) {
    return app.ProgramFile(QStringLiteral("Lexiglide.bkm"));
}

bool PrepareBookmark(AppState& app, BookmarkRecord& record, QString& proposedName) {
    ReadingSession& s = app.session;
    if (s.currentText.isEmpty()) {
        app.dialogs().MessageBox(app.uiText.Text(UiText::MessageNothingToBookmark));
        return false;
    }
    // Relies on `currentHistoryIndex` naming an entry whenever there is text.
    const HistoryEntry& entry = s.history[static_cast<size_t>(s.currentHistoryIndex)];
    QString filePath = entry.filePath;
    QString archivePath = entry.archivePath;
    s.currentFilePath = filePath;
    if (!s.textHasFile) {
        const QString chosen = app.dialogs().SaveFileName(
            app.uiText.Text(UiText::SaveFileTitle),
            {FileFilter{QStringLiteral("Text Files (*.txt)"), QStringLiteral("*.txt")}},
            QStringLiteral("txt"), app.platform.workingDir);
        if (chosen.isEmpty()) {
            return false;
        }
        if (!WriteTextFile(chosen, s.currentText + QStringLiteral("\r\n"))) {
            app.dialogs().MessageBox(QStringLiteral("Couldn't save ") + chosen);
            return false;
        }
        filePath = chosen;
        // The bookmark points at the saved copy, wherever the text came from.
        archivePath.clear();
        s.currentFilePath = chosen;
    }
    if (filePath.isEmpty()) {
        app.dialogs().MessageBox(app.uiText.Text(UiText::MessageNothingToBookmark));
        return false;
    }
    // An address that ends in "/" has no file name; it is named by itself.
    const QString fileName = NamePart(filePath).isEmpty() ? filePath : NamePart(filePath);
    // Member one.txt of /b/pack.zip at position 120 is proposed as "pack.zip>>one.txt at 120".
    proposedName =
        archivePath.isEmpty() ? fileName : NamePart(archivePath) + QStringLiteral(">>") + fileName;
    proposedName += QStringLiteral(" at ") + QString::number(s.wordStartPosition);
    record.archive = archivePath;
    record.target = archivePath.isEmpty() ? filePath : NamePart(filePath);
    record.position = QString::number(s.wordStartPosition);
    return true;
}

bool LoadBookmark(AppState& app, const BookmarkRecord* record,
                  const std::function<bool()>& closeWindow) {
    ReadingSession& s = app.session;
    SourceState& src = app.sources;
    // A bookmark that opens nothing leaves the current text as it was: its paths, its place,
    // whether it has a file, the caption.
    const QString filePathBefore = s.currentFilePath;
    const QString archivePathBefore = s.archivePath;
    const int positionBefore = s.readingPosition;
    const bool hadFile = s.textHasFile;
    const QString textBefore = s.currentText;  // shared, not copied
    const auto restore = [&] {
        s.currentFilePath = filePathBefore;
        s.archivePath = archivePathBefore;
        s.readingPosition = positionBefore;
        s.keepPosition = false;
    };
    const auto stay = [&](const QString& message) {
        restore();
        if (!message.isEmpty()) {
            app.dialogs().MessageBox(message);
        }
        return false;
    };
    // After a failed open the old text is still on screen: it keeps what it had.
    const auto keepIfNotOpened = [&] {
        // The copy in `textBefore` shares its buffer with the session's text until a new text is
        // assigned, so this tells whether the opening replaced it, even by equal words.
        if (s.currentText.isSharedWith(textBefore)) {
            restore();
            s.textHasFile = hadFile;
        }
    };
    s.keepPosition = true;
    if (record == nullptr) {
        return stay(app.uiText.Text(UiText::MessageBookmarkFileCorrupt));
    }
    if (record->IsNote()) {
        return stay(app.uiText.Text(UiText::MessageHeaderNotBookmarked));
    }
    bool isNumber = false;
    // Refuses "12a", an empty position, "-1" and numbers beyond int; " 12 " is read as 12.
    const int position = record->position.trimmed().toInt(&isNumber);
    if (!isNumber || position < 0) {
        return stay(app.uiText.Text(UiText::MessageBookmarkFileCorrupt));
    }
    s.readingPosition = position;
    s.currentFilePath = record->target;
    s.archivePath = record->archive;
    if (!s.archivePath.isEmpty()) {
        if (!QFileInfo(s.archivePath).isFile()) {
            return stay(s.archivePath + QStringLiteral(" not found"));
        }
        QStringList members;
        if (!ListZipMembers(s.archivePath, members)) {
            return stay(QStringLiteral("Could not unzip ") + s.archivePath);
        }
        const QString member = FindMember(members, record->target);
        if (member.isEmpty()) {
            return stay(s.archivePath + QStringLiteral(" holds no ") + record->target);
        }
        s.currentFilePath = member;
        // The extraction gets only `app`, so the member's full name has to be in the session
        // before the call.
        if (!ExtractBookmarkedMember(app)) {
            return stay({});  // reported there
        }
        src.archiveMemberName = member;
    }
    // The record is not read after this call, so it need not outlive the window's list.
    if (!closeWindow()) {
        if (src.extractedFromArchive) {
            RemoveExtractedMember(app);
        }
        return stay({});
    }
    if (!s.currentFilePath.startsWith(QLatin1String("http"))) {
        OpenFile(app);
        // OpenFile's outcome is judged by the text alone. The result is true even after a failed
        // opening, since the manager is closed by now.
        keepIfNotOpened();
        return true;
    }
    app.surface().SetBusyPointer(true);
    if (!LoadWebPage(app, s.currentFilePath, s.currentFilePath)) {
        keepIfNotOpened();
    }
    return true;
}

bool LoadOtherMember(AppState& app, const BookmarkRecord& record,
                     const std::function<bool()>& closeWindow) {
    if (record.archive.isEmpty()) {
        return false;
    }
    ReadingSession& s = app.session;
    // Nothing chosen or the window kept open: the current text keeps its paths.
    const QString filePathBefore = s.currentFilePath;
    const QString archivePathBefore = s.archivePath;
    const auto stay = [&] {
        s.currentFilePath = filePathBefore;
        s.archivePath = archivePathBefore;
        return false;
    };
    // ZippityDooDah gets only `app`: the archive's path reaches it as the current file.
    s.currentFilePath = record.archive;
    if (!ZippityDooDah(app)) {
        return stay();
    }
    if (!closeWindow()) {
        RemoveExtractedMember(app);
        return stay();
    }
    // Set only once the window has closed, so that staying leaves the reading position untouched.
    s.readingPosition = 0;
    OpenFile(app);
    return true;
}
