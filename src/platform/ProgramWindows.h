// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

struct AppState;

struct MenuItem {
    QString name;  // code name, e.g. "mnuClipboard"; empty for a separator
    QString caption;
    bool enabled = true;
    bool checked = false;
    bool visible = true;
    QVector<MenuItem> children;
    bool IsSeparator() const { return name.isEmpty() || caption == QLatin1String("-"); }
};

// The program's own windows (PauseMultiplierDialog, SlotNameWindow, ZipMemberDialog, VoiceDialog,
// ...) and the pop-up menu. A window reads and writes the program state itself and returns when it
// has closed.
class ProgramWindows {
public:
    virtual ~ProgramWindows() = default;
    // Shows the window with this code name modally. Returns false when no such window exists.
    virtual bool ShowModal(AppState& app, const QString& codeName) = 0;
    // Shows the window without making it modal and returns at once; a window of that name that
    // is open already comes to the front. Returns false when no such window exists.
    virtual bool ShowModeless(AppState&, const QString&) { return false; }
    // Shows the pop-up menu at (x, y); returns the chosen item's code name, or empty.
    virtual QString PopupMenu(const QVector<MenuItem>& items, int x, int y) = 0;
    // Something the program reached has not been built into this version.
    virtual void NotBuilt(const QString& what) = 0;
};
