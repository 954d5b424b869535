// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsFile.h"

#include "AppState.h"
#include "base/FileAccess.h"
#include "base/TextCodec.h"
#include "settings/SettingsRows.h"
#include "settings/WindowCaption.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringView>

namespace {

bool IsLineEnd(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Past the separator that ends an item: a comma, or a line end (CR LF counts once). Anything
// between a closing quote and the separator is dropped.
void SkipSeparator(QStringView text, qsizetype& pos) {
    const qsizetype n = text.size();
    while (pos < n && text[pos] != QLatin1Char(',') && !IsLineEnd(text[pos])) {
        ++pos;
    }
    if (pos >= n) {
        return;
    }
    if (text[pos] == QLatin1Char('\r')) {
        ++pos;
        if (pos < n && text[pos] == QLatin1Char('\n')) {
            ++pos;
        }
        return;
    }
    ++pos;  // a comma or a lone LF
}

// The next item from `pos`; false when the text has no more items.
bool NextItem(QStringView text, qsizetype& pos, QString& item) {
    const qsizetype n = text.size();
    while (pos < n && text[pos] == QLatin1Char(' ')) {
        ++pos;
    }
    if (pos >= n) {
        return false;
    }
    if (text[pos] == QLatin1Char('"')) {
        const qsizetype close = text.indexOf(QLatin1Char('"'), pos + 1);
        if (close < 0) {
            // An unterminated quote runs to the end of the file.
            item = text.mid(pos + 1).toString();
            pos = n;
            return true;
        }
        item = text.mid(pos + 1, close - pos - 1).toString();
        pos = close + 1;
        SkipSeparator(text, pos);
        return true;
    }
    qsizetype end = pos;
    while (end < n && text[end] != QLatin1Char(',') && !IsLineEnd(text[end])) {
        ++end;
    }
    item = text.mid(pos, end - pos).toString();
    pos = end;
    SkipSeparator(text, pos);
    return true;
}

const char* const kSlotWords[kSlotCount] = {"Default", "Two", "Three", "Four", "Five"};

bool ValidSlot(int slot) {
    return slot >= 1 && slot <= kSlotCount;
}

struct FileRead {
    int completeRecords = 0;
    std::optional<QString> caption;
};

// A file that is not there is no failure: it reads as empty.
Outcome ReadOrAbsent(const FileBytes& read, const QString& path) {
    switch (read.status) {
        case FileReadStatus::Read: return {};
        case FileReadStatus::Missing:
            if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
                return {};
            }
            return Failure(read.error.isEmpty() ? QStringLiteral("It cannot be opened.")
                                                : read.error);
        case FileReadStatus::NotRegular:
            return Failure(QStringLiteral("It is not a regular file."));
        case FileReadStatus::TooLarge:
            return Failure(
                QStringLiteral("It is larger than %1 MB.").arg(kMaxSettingsFileBytes >> 20));
        case FileReadStatus::Failed: return Failure(read.error);
    }
    return {};
}

// Refills the table from the settings file, item by item, as far as the file goes. Fails with
// the reason when a file that is there could not be read.
Result<FileRead> ReadSettingsInto(AppState& app) {
    FileRead result;
    const FileBytes read = ReadRegularFile(app.settingsFilePath, kMaxSettingsFileBytes);
    if (read.status != FileReadStatus::Read) {
        if (Outcome readable = ReadOrAbsent(read, app.settingsFilePath); !readable) {
            return Failure(readable.Reason());
        }
        return result;
    }
    const SettingsFileText text = ParseSettingsFile(read.bytes);
    for (qsizetype i = 0; i < text.items.size(); ++i) {
        app.settingsTable.At(static_cast<int>(i / kRecordItems) + 1,
                             static_cast<int>(i % kRecordItems) + 1) = text.items[i];
    }
    result.completeRecords = text.CompleteRecords();
    result.caption = text.caption;
    return result;
}

void TellNotSaved(AppState& app, const QString& reason) {
    app.dialogs().MessageBox(QStringLiteral("The settings could not be saved to %1.\n%2")
                                 .arg(QDir::toNativeSeparators(app.settingsFilePath), reason));
}

// The rows a save writes from the live values; the others keep what the file held.
bool SaveWritesRow(int row) {
    return (row >= 1 && row <= 14) || row == 16 || row == 19 || row == 20 ||
           (row >= 23 && row <= 75);
}

// The window's state, and its placement while it is in the normal state; a maximised or
// minimised window keeps the normal placement last applied.
void CaptureWindowPlacement(AppState& app) {
    Settings& set = app.settings;
    set.windowState = app.surface().WindowState();
    if (set.windowState == 0) {
        const QRectF g = app.surface().GeometryTwips();
        set.windowTop = static_cast<float>(g.y());
        set.windowLeft = static_cast<float>(g.x());
        set.windowHeight = static_cast<float>(g.height());
        set.windowWidth = static_cast<float>(g.width());
    }
}

// Steps 4 to 7 of a save: the slot's column from the live values, then the whole file. On
// failure the reader is told and the table stays as it was.
bool WriteSlot(AppState& app, int slot, const std::optional<QString>& caption) {
    SettingsTable next = app.settingsTable;
    CaptureWindowPlacement(app);
    for (int row = 1; row <= kRecordItems; ++row) {
        if (row == 16) {
            next.At(slot, row) = app.settingsTable.slotNameInEffect;
        } else if (SaveWritesRow(row)) {
            next.At(slot, row) = RowText(app.settings, row, app.numberLocale);
        }
    }
    for (int s = 1; s <= kSlotCount; ++s) {
        for (int row = 1; row <= kRecordItems; ++row) {
            next.At(s, row) = StorableItem(next.At(s, row));
        }
    }
    const QString captionLine = caption ? StorableItem(*caption) : QString();
    const QByteArray bytes = SettingsFileBytes(next, captionLine);

    const Outcome written = WriteWholeFile(app.settingsFilePath, bytes);
    if (!written) {
        TellNotSaved(app, written.Reason());
        return false;
    }
    app.settingsTable.cell = next.cell;
    return true;
}

// Step 3 of a load. Returns at the first row whose text does not convert; what came before stays.
void ApplySlot(AppState& app, int slot) {
    Settings& set = app.settings;
    const SettingsTable& table = app.settingsTable;
    const auto text = [&](int row) -> const QString& { return table.At(slot, row); };
    const auto apply = [&](int row) {
        if (!SetRowFromText(set, row, text(row), app.numberLocale)) {
            return false;
        }
        ClampRow(set, row);
        return true;
    };
    const auto applyIfFilled = [&](int row) { return text(row).isEmpty() || apply(row); };

    if (!apply(1)) {
        return;
    }
    app.surface().SetColors(set.backColor, set.textColor);
    if (!apply(2)) {
        return;
    }
    app.surface().SetColors(set.backColor, set.textColor);
    if (!apply(3)) {
        return;
    }
    if (set.displayTime > 2000) {
        set.displayTime = 2000;
    }
    if (!apply(4)) {
        return;
    }
    if (set.InMode(ReadingMode::TypeYourOwn)) {
        set.typingActive = true;
    }
    for (int row = 5; row <= 8; ++row) {
        if (!apply(row)) {
            return;
        }
    }
    if (!apply(9)) {
        return;
    }
    app.surface().SetWindowState(set.windowState);
    if (set.windowState == 0) {
        bool placed = true;
        for (int row = 10; row <= 13 && placed; ++row) {
            placed = apply(row);
        }
        app.surface().SetGeometryTwips(
            QRectF(set.windowLeft, set.windowTop, set.windowWidth, set.windowHeight));
        if (!placed) {
            return;
        }
    }
    if (!apply(14)) {
        return;
    }
    for (int k = 1; k <= kSlotCount; ++k) {
        const QString& name = table.At(k, 16);
        app.menuCaptions[LoadItemName(k)] = app.uiText.loadPrefix + QLatin1Char(' ') + name;
        app.menuCaptions[SaveItemName(k)] =
            app.uiText.savePrefix + QLatin1Char(' ') + name + QStringLiteral("...");
    }
    for (int row : {19, 20, 24}) {
        if (!apply(row)) {
            return;
        }
    }
    if (text(23).isEmpty()) {
        set.fillWindowStep = 3;
    } else if (!apply(23)) {
        return;
    }
    for (int row = 25; row <= 28; ++row) {
        if (!apply(row)) {
            return;
        }
    }
    if (!applyIfFilled(29) || !applyIfFilled(30)) {
        return;
    }
    // Every multiplier must be a number: an empty or damaged entry ends the apply there, and the
    // entries from it on keep their values.
    for (int row = 31; row <= 53; ++row) {
        if (!apply(row)) {
            return;
        }
    }
    for (int row = 54; row <= 75; ++row) {
        if (!applyIfFilled(row)) {
            return;
        }
    }
}

}  // namespace

SettingsFileText ParseSettingsFile(const QByteArray& bytes) {
    SettingsFileText result;
    const QString decoded = DecodeFileBytes(bytes);
    const QStringView text(decoded);
    qsizetype pos = 0;
    QString item;
    while (result.items.size() < kSlotCount * kRecordItems && NextItem(text, pos, item)) {
        result.items.append(item);
    }
    if (result.items.size() < kSlotCount * kRecordItems) {
        return result;
    }
    // Blank lines after the fifth record are not a caption.
    while (pos < text.size() && (text[pos] == QLatin1Char(' ') || IsLineEnd(text[pos]))) {
        ++pos;
    }
    if (NextItem(text, pos, item)) {
        result.caption = item;
    }
    return result;
}

QByteArray SettingsFileBytes(const SettingsTable& table, const QString& caption) {
    QString out;
    const auto quoted = [&out](const QString& item) {
        out += QLatin1Char('"');
        out += StorableItem(item);
        out += QLatin1Char('"');
    };
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        for (int row = 1; row <= kRecordItems; ++row) {
            if (row > 1) {
                out += QLatin1Char(',');
            }
            quoted(table.At(slot, row));
        }
        out += QLatin1String("\r\n");
    }
    if (!caption.isEmpty()) {
        quoted(caption);
        out += QLatin1String("\r\n");
    }
    return out.toUtf8();
}

QString StorableItem(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('"'), QLatin1Char('\''));
    return t;
}

QString SaveItemName(int slot) {
    return ValidSlot(slot) ? QStringLiteral("mnuSave") + QLatin1String(kSlotWords[slot - 1])
                           : QString();
}

QString SaveItemCaption(int slot) {
    static const char* const kCaptions[kSlotCount] = {"&Default...", "Two...", "Three...",
                                                      "Four...", "Five..."};
    return ValidSlot(slot) ? QString::fromLatin1(kCaptions[slot - 1]) : QString();
}

QString LoadItemCaption(int slot) {
    return ValidSlot(slot) ? QStringLiteral("Load ") + QLatin1String(kSlotWords[slot - 1])
                           : QString();
}

QString LoadItemName(int slot) {
    return ValidSlot(slot) ? QStringLiteral("mnuLoad") + QLatin1String(kSlotWords[slot - 1])
                           : QString();
}

void SaveSlot(AppState& app, int slot) {
    if (!ValidSlot(slot)) {
        return;
    }
    SettingsTable& table = app.settingsTable;
    app.slotNameDialog.label = app.menuCaptions.value(SaveItemName(slot), SaveItemCaption(slot));

    const Result<FileRead> read = ReadSettingsInto(app);
    if (!read) {
        // Writing it anew would lose the other slots and the caption it may hold.
        TellNotSaved(
            app, QStringLiteral("It could not be read, and was left as it is: ") + read.Reason());
        return;
    }
    std::optional<QString> caption;
    if (read->completeRecords == kSlotCount) {
        caption = read->caption;
        table.slotNameInEffect = table.At(slot, 16);
    }

    const QString nameBefore = table.slotNameInEffect;
    app.slotNameDialog.name = nameBefore;
    app.slotNameDialog.accepted = false;
    app.windows().ShowModal(app, QStringLiteral("Form3"));
    bool saved = false;
    if (app.slotNameDialog.accepted) {
        table.slotNameInEffect = StorableItem(app.slotNameDialog.name);
        saved = WriteSlot(app, slot, caption);
        if (!saved) {
            table.slotNameInEffect = nameBefore;
        }
    }
    // A refused or failed save with no name known leaves the items as they read.
    if (!saved && table.slotNameInEffect.isEmpty()) {
        return;
    }
    app.menuCaptions[LoadItemName(slot)] = table.slotNameInEffect;
    app.menuCaptions[SaveItemName(slot)] = table.slotNameInEffect + QStringLiteral("...");
}

void LoadSlot(AppState& app, int slot) {
    if (!ValidSlot(slot)) {
        return;
    }
    const Result<FileRead> read = ReadSettingsInto(app);
    if (!read || read->completeRecords < kSlotCount) {
        return;
    }
    if (read->caption) {
        app.session.titleBase = *read->caption;
        SetCaption(app, app.session.titleBase);
    }
    if (app.settingsTable.At(slot, 1).isEmpty()) {
        return;
    }
    ApplySlot(app, slot);
}
