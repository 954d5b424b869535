// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/PopupMenu.h"

#include "AppState.h"
#include "commands/FullScreen.h"
#include "commands/KeyboardMouse.h"
#include "engine/ReadingRun.h"
#include "search/SearchRun.h"
#include "settings/SettingsExport.h"
#include "settings/SettingsFile.h"
#include "sources/OpenFile.h"
#include "sources/SettingsImport.h"
#include "tools/EditWindow.h"
#include "tools/Printing.h"
#include "tools/TextCommands.h"

#include <functional>

namespace {

struct Command {
    const char* name;
    QString caption;
    int uiText;                          // 0: none
    std::function<void(AppState&)> run;  // empty: not in this version yet
};

MenuItem Item(const AppState& app, const Command& c) {
    MenuItem item;
    item.name = QString::fromLatin1(c.name);
    item.caption = c.uiText > 0 ? app.uiText.Loaded(c.uiText, c.caption) : c.caption;
    const auto changed = app.menuCaptions.find(item.name);
    if (changed != app.menuCaptions.end()) {
        item.caption = changed.value();
    }
    item.enabled = static_cast<bool>(c.run);
    return item;
}

MenuItem Separator() {
    MenuItem s;
    s.caption = QStringLiteral("-");
    return s;
}

std::function<void(AppState&)> SaveSlotCommand(int slot) {
    return [slot](AppState& app) { SaveSlot(app, slot); };
}
std::function<void(AppState&)> LoadSlotCommand(int slot) {
    return [slot](AppState& app) {
        LeaveFullScreenForSlot(app);
        LoadSlot(app, slot);
    };
}

void Bookmarks(AppState& app) {
    if (!RefuseInTypeYourOwn(app)) {
        ShowProgramWindow(app, QStringLiteral("frmMoreBook"));
    }
}

void OpenUrl(AppState& app) {
    if (!RefuseInTypeYourOwn(app)) {
        app.web.openUrlRequest = OpenUrlRequest::None;
        ShowProgramWindow(app, QStringLiteral("frmOpenUrl"));
    }
}

void Exit(AppState& app) {
    app.surface().Close();
}

void ShowOptions(AppState& app) {
    if (app.settings.InMode(ReadingMode::TypeYourOwn) && TypedTextUnsaved(app) &&
        app.dialogs().Question(app.uiText.Text(114))) {
        SaveText(app);
    }
    app.windows().ShowModal(app, QStringLiteral("frmOptions"));
    // The dialog may have changed the background; the pause length box goes with it.
    Surface& surface = app.surface();
    surface.SetColors(app.settings.backColor, app.settings.textColor);
    if (app.settings.showPauseLength == 0) {
        const Rect box = PauseLengthBox(surface);
        surface.Fill(box);
        surface.Invalidate(box);
    }
}

// Every item of the menu, top to bottom; submenus follow their parent.
const QVector<Command>& Commands() {
    static const QVector<Command> kCommands = {
        {"mnuClipboard", "Load &Clipboard Text", 111, LoadClipboardText},
        {"mnuOpenFile", "Load a Fil&e...", 2, LoadAFile},
        {"mnuBookmarks", "&Bookmarks...", 3, Bookmarks},
        {"mnuOpenFolder", "Ope&n Folder...", 4, OpenFolder},
        {"mnuOpenUrl", "Open &URL...", 5, OpenUrl},
        {"mnuCopyText", "Copy Full Text To Clipboard", 128, CopyFullText},
        {"mnuSaveText", "S&ave Text...", 91, SaveText},
        {"mnuPrint", "Print...", 107, PrintText},
        {"-", "", 0, {}},
        {"mnuSaveSettingz", "&Save Settings", 7, {}},
        {"mnuSaveDefault", SaveItemCaption(1), 0, SaveSlotCommand(1)},
        {"mnuSaveTwo", SaveItemCaption(2), 0, SaveSlotCommand(2)},
        {"mnuSaveThree", SaveItemCaption(3), 0, SaveSlotCommand(3)},
        {"mnuSaveFour", SaveItemCaption(4), 0, SaveSlotCommand(4)},
        {"mnuSaveFive", SaveItemCaption(5), 0, SaveSlotCommand(5)},
        {"mnuExportSettings", "&Export Settings...", 17, ExportSettings},
        {"-", "", 0, {}},
        {"mnuOptions", "Options...", 6, ShowOptions},
        {"-", "", 0, {}},
        {"mnuLoadSettingz", "Load Settin&gs", 8, {}},
        {"mnuLoadDefault", LoadItemCaption(1), 0, LoadSlotCommand(1)},
        {"mnuLoadTwo", LoadItemCaption(2), 0, LoadSlotCommand(2)},
        {"mnuLoadThree", LoadItemCaption(3), 0, LoadSlotCommand(3)},
        {"mnuLoadFour", LoadItemCaption(4), 0, LoadSlotCommand(4)},
        {"mnuLoadFive", LoadItemCaption(5), 0, LoadSlotCommand(5)},
        {"mnuImportSettings", "&Import Settings...", 18, ImportSettingsCommand},
        {"-", "", 0, {}},
        {"mnuFullScreen", "Full Screen (F11)", 9, FullScreen},
        {"mnuPrevious250", "S&how Previous 350...", 10, ShowPrevious350},
        {"mnuSearch", "F&ind...", 11, FindCommand},
        {"mnuEditEdit", "Edit Window Text...", 112, EditWindowText},
        {"mnuCopy", "C&opy Visible Text To Clipboard", 0, CopyVisibleText},
        {"mnuAppend", "Appen&d Visible Text To Clipboard", 0, AppendVisibleText},
        {"mnuStop", "S&top (Esc)", 12, StopReading},
        {"mnuMenuSpeak", "-", 0, {}},
        {"mnuHelp", "He&lp...", 13, Help},
        {"mnuAbout", "&About...", 14, About},
        {"mnuCloseMenu", "Close Menu", 15, [](AppState&) {}},
        {"mnuExit", "E&xit", 16, Exit},
    };
    return kCommands;
}

bool IsSubmenuItem(const QString& name) {
    return (name.startsWith(QLatin1String("mnuSave")) && name != QLatin1String("mnuSaveText") &&
            name != QLatin1String("mnuSaveSettingz")) ||
           (name.startsWith(QLatin1String("mnuLoad")) &&
            name != QLatin1String("mnuLoadSettingz")) ||
           name == QLatin1String("mnuExportSettings") || name == QLatin1String("mnuImportSettings");
}

}  // namespace

QVector<MenuItem> BuildPopupMenu(const AppState& app) {
    QVector<MenuItem> items;
    for (const Command& c : Commands()) {
        const QString name = QString::fromLatin1(c.name);
        if (name == QLatin1String("-")) {
            items.append(Separator());
            continue;
        }
        MenuItem item = Item(app, c);
        if (name == QLatin1String("mnuMenuSpeak")) {
            item.enabled = true;
        } else if (name == QLatin1String("mnuSaveSettingz") ||
                   name == QLatin1String("mnuLoadSettingz")) {
            item.enabled = true;
        } else if (name == QLatin1String("mnuCopy") || name == QLatin1String("mnuAppend")) {
            item.visible = false;
            item.enabled = false;
        } else if (name == QLatin1String("mnuSearch")) {
            item.enabled = item.enabled && app.session.textActive;
        } else if (name == QLatin1String("mnuFullScreen")) {
            item.checked = app.session.fullScreen;
        }
        if (IsSubmenuItem(name)) {
            items.last().children.append(item);
        } else {
            items.append(item);
        }
    }
    return items;
}

const MenuItem* FindMenuItem(const QVector<MenuItem>& items, const QString& name) {
    for (const MenuItem& item : items) {
        if (item.name == name) {
            return &item;
        }
        if (const MenuItem* child = FindMenuItem(item.children, name)) {
            return child;
        }
    }
    return nullptr;
}

void ChooseMenuItem(AppState& app, const QString& name) {
    const QVector<MenuItem> items = BuildPopupMenu(app);
    const MenuItem* item = FindMenuItem(items, name);
    if (item == nullptr || !item->enabled) {
        return;
    }
    for (const Command& c : Commands()) {
        if (name == QLatin1String(c.name) && c.run) {
            c.run(app);
            return;
        }
    }
}

bool RunMenuCommand(AppState& app, const QString& name) {
    for (const Command& c : Commands()) {
        if (name == QLatin1String(c.name)) {
            if (!c.run) {
                return false;
            }
            c.run(app);
            return true;
        }
    }
    return false;
}

void OpenPopupMenu(AppState& app, int x, int y) {
    const QString chosen = app.windows().PopupMenu(BuildPopupMenu(app), x, y);
    if (!chosen.isEmpty()) {
        ChooseMenuItem(app, chosen);
    }
}
