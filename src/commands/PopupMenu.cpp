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
#include "sources/WebPage.h"
#include "tools/EditWindow.h"
#include "tools/Printing.h"
#include "tools/TextCommands.h"

#include <functional>
#include <utility>

namespace {

// Builds the pop-up menu from one fixed table and runs the command the reader picks.
// BuildPopupMenu walks the table in order, lets Item turn each named entry into a menu item and
// then adjusts its state from the session. OpenPopupMenu shows the result and hands the chosen
// name to ChooseMenuItem, which builds the menu afresh and obeys the enabled state. RunMenuCommand
// looks at the table alone, so it can also run items the menu hides. Code names tie this together:
// the caption overrides, the state rules and the submenu test all go by them.
struct Command {
    const char* name;
    QString caption;
    UiText uiText;
    std::function<void(AppState&)> run;  // empty: not in this version yet
};

// Makes the item as the table alone describes it; BuildPopupMenu applies the rules that depend on
// the session afterwards.
MenuItem Item(const AppState& app, const Command& c) {
    MenuItem item;
    item.name = QString::fromLatin1(c.name);
    // The caption has three sources. An entry with UiText::None keeps the table's own; ids from
    // StartHint on are read through Extension, and only when a UI text table was loaded; lower ids
    // go through Loaded with the table's caption as the fallback.
    item.caption = c.uiText == UiText::None ? c.caption
                   : c.uiText >= UiText::StartHint
                       ? (app.uiText.uiTextLoaded ? app.uiText.Extension(c.uiText) : c.caption)
                       : app.uiText.Loaded(c.uiText, c.caption);
    // A caption stored under the item's code name wins over all of these. The slot items need
    // this, as their table captions are made only once.
    const auto changed = app.menuCaptions.find(item.name);
    if (changed != app.menuCaptions.end()) {
        item.caption = changed.value();
    }
    // An entry without a command starts disabled. BuildPopupMenu enables the submenu parents
    // again, since they have nothing to run themselves but must still open.
    item.enabled = static_cast<bool>(c.run);
    return item;
}

MenuItem Separator() {
    MenuItem s;
    s.caption = QStringLiteral("-");
    return s;
}

// The slot number is captured by value, so the stored function stays valid after this call
// returns.
std::function<void(AppState&)> SaveSlotCommand(int slot) {
    return [slot](AppState& app) { SaveSlot(app, slot); };
}
std::function<void(AppState&)> LoadSlotCommand(int slot) {
    return [slot](AppState& app) {
        // Full screen is dealt with before the slot's settings are applied, not after.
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
        // A request left from an earlier use is cleared before the window is shown.
        app.web.openUrlRequest = OpenUrlRequest::None;
        ShowProgramWindow(app, QStringLiteral("frmOpenUrl"));
    }
}

void Exit(AppState& app) {
    app.surface().Close();
}

// Opens a document of the reading log again, as a drop of it would: a file (an archive member
// through its archive) or a web address.
void ReopenDocument(AppState& app, const QString& key) {
    const QString lower = key.left(8).toLower();
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://")) ||
        lower.startsWith(QLatin1String("ftp://"))) {
        LoadWebPage(app, key);
        return;
    }
    // For an archive member only the part before the first ">>" is dropped: "/a/b.zip>>c.txt"
    // gives "/a/b.zip". A key without ">>" is a plain path and is used whole.
    const QString file =
        key.contains(QLatin1String(">>")) ? key.section(QLatin1String(">>"), 0, 0) : key;
    DropFiles(app, {file});
}

void ShowStatistics(AppState& app) {
    // Emptied before the window opens, so that a key found afterwards was set while it was
    // showing.
    app.sources.reopenDocument.clear();
    app.windows().ShowModal(app, QStringLiteral("frmStatistics"));
    // Takes the key and empties the field in one step, before the document is opened, so the
    // request is used just once.
    const QString key = std::exchange(app.sources.reopenDocument, QString());
    if (!key.isEmpty()) {
        ReopenDocument(app, key);
    }
}

void ShowOptions(AppState& app) {
    // Unsaved typed text is offered for saving before the window opens. The question comes last in
    // the condition, so it is asked only in Type Your Own mode with something unsaved.
    if (app.settings.InMode(ReadingMode::TypeYourOwn) && TypedTextUnsaved(app) &&
        app.dialogs().Question(app.uiText.Text(UiText::QuestionSaveTypedText))) {
        SaveText(app);
    }
    app.windows().ShowModal(app, QStringLiteral("frmOptions"));
    // The dialog may have changed the background; the pause length box goes with it.
    Surface& surface = app.surface();
    surface.SetColors(app.settings.backColor, app.settings.textColor);
    // With the pause length switched off nothing else here would paint over its box, so the old
    // figure is filled with the background colour.
    if (app.settings.showPauseLength == 0) {
        const Rect box = PauseLengthBox(surface);
        surface.Fill(box);
        surface.Invalidate(box);
    }
}

// Every item of the menu, top to bottom; submenus follow their parent.
const QVector<Command>& Commands() {
    // Built at the first call and then kept, so later changes to a caption must come through
    // app.menuCaptions. The entries with an empty command are the separators, the two submenu
    // parents and mnuMenuSpeak. Close Menu has a command that does nothing, because an empty one
    // would leave the item disabled.
    static const QVector<Command> kCommands = {
        {"mnuClipboard", "Load &Clipboard Text", UiText::MenuLoadClipboard, LoadClipboardText},
        {"mnuOpenFile", "Load a Fil&e...", UiText::MenuLoadFile, LoadAFile},
        {"mnuBookmarks", "&Bookmarks...", UiText::MenuBookmarks, Bookmarks},
        {"mnuOpenFolder", "Ope&n Folder...", UiText::MenuOpenFolder, OpenFolder},
        {"mnuOpenUrl", "Open &URL...", UiText::MenuOpenUrl, OpenUrl},
        {"mnuCopyText", "Copy Full Text To Clipboard", UiText::MenuCopyFullText, CopyFullText},
        {"mnuSaveText", "S&ave Text...", UiText::MenuSaveText, SaveText},
        {"mnuPrint", "Print...", UiText::MenuPrint, PrintText},
        {"-", "", UiText::None, {}},
        {"mnuSaveSettingz", "&Save Settings", UiText::MenuSaveSettings, {}},
        {"mnuSaveDefault", SaveItemCaption(1), UiText::None, SaveSlotCommand(1)},
        {"mnuSaveTwo", SaveItemCaption(2), UiText::None, SaveSlotCommand(2)},
        {"mnuSaveThree", SaveItemCaption(3), UiText::None, SaveSlotCommand(3)},
        {"mnuSaveFour", SaveItemCaption(4), UiText::None, SaveSlotCommand(4)},
        {"mnuSaveFive", SaveItemCaption(5), UiText::None, SaveSlotCommand(5)},
        {"mnuExportSettings", "&Export Settings...", UiText::MenuExportSettings, ExportSettings},
        {"-", "", UiText::None, {}},
        {"mnuOptions", "Options...", UiText::Options, ShowOptions},
        {"mnuStatistics", "Statistics...", UiText::MenuStatistics, ShowStatistics},
        {"-", "", UiText::None, {}},
        {"mnuLoadSettingz", "Load Settin&gs", UiText::MenuLoadSettings, {}},
        {"mnuLoadDefault", LoadItemCaption(1), UiText::None, LoadSlotCommand(1)},
        {"mnuLoadTwo", LoadItemCaption(2), UiText::None, LoadSlotCommand(2)},
        {"mnuLoadThree", LoadItemCaption(3), UiText::None, LoadSlotCommand(3)},
        {"mnuLoadFour", LoadItemCaption(4), UiText::None, LoadSlotCommand(4)},
        {"mnuLoadFive", LoadItemCaption(5), UiText::None, LoadSlotCommand(5)},
        {"mnuImportSettings", "&Import Settings...", UiText::MenuImportSettings,
         ImportSettingsCommand},
        {"-", "", UiText::None, {}},
        {"mnuFullScreen", "Full Screen (F11)", UiText::MenuFullScreen, FullScreen},
        {"mnuPrevious250", "S&how Previous 350...", UiText::ShowPrevious350, ShowPrevious350},
        {"mnuSearch", "F&ind...", UiText::Find, FindCommand},
        {"mnuEditEdit", "Edit Window Text...", UiText::MenuEditText, EditWindowText},
        {"mnuCopy", "C&opy Visible Text To Clipboard", UiText::None, CopyVisibleText},
        {"mnuAppend", "Appen&d Visible Text To Clipboard", UiText::None, AppendVisibleText},
        {"mnuStop", "S&top (Esc)", UiText::MenuStop, StopReading},
        {"mnuMenuSpeak", "-", UiText::None, {}},
        {"mnuHelp", "He&lp...", UiText::MenuHelp, Help},
        {"mnuAbout", "&About...", UiText::MenuAbout, About},
        {"mnuCloseMenu", "Close Menu", UiText::MenuCloseMenu, [](AppState&) {}},
        {"mnuExit", "E&xit", UiText::MenuExit, Exit},
    };
    return kCommands;
}

// Goes by prefix: a new command named mnuSave... or mnuLoad... lands in a submenu unless it is
// excluded here, as mnuSaveText is. Export and Import have other prefixes and are named one by
// one.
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
        // Separators are handled first, as they need neither a caption lookup nor a state.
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
            // Both stay out of the menu, and ChooseMenuItem refuses them because they are
            // disabled; RunMenuCommand still runs them.
            item.visible = false;
            item.enabled = false;
        } else if (name == QLatin1String("mnuSearch")) {
            item.enabled = item.enabled && app.session.textActive;
        } else if (name == QLatin1String("mnuFullScreen")) {
            item.checked = app.session.fullScreen;
        }
        if (IsSubmenuItem(name)) {
            // A child joins the last top-level item, so it must follow its parent in the table
            // with no separator or other top-level entry between them. mnuSaveDefault, for
            // example, goes under mnuSaveSettingz.
            items.last().children.append(item);
        } else {
            items.append(item);
        }
    }
    return items;
}

// Searches depth first: an item, then its children, then the next item. The pointer leads into the
// caller's vector and is valid only while that vector lives unchanged.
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
    // Built again rather than reused, so the enabled state is that of this moment. The vector is
    // kept in a local because the item found below points into it.
    const QVector<MenuItem> items = BuildPopupMenu(app);
    const MenuItem* item = FindMenuItem(items, name);
    if (item == nullptr || !item->enabled) {
        return;
    }
    for (const Command& c : Commands()) {
        // An enabled item can still have no command, as the submenu parents do; choosing one of
        // those ends the loop with nothing run.
        if (name == QLatin1String(c.name) && c.run) {
            c.run(app);
            return;
        }
    }
}

bool RunMenuCommand(AppState& app, const QString& name) {
    for (const Command& c : Commands()) {
        if (name == QLatin1String(c.name)) {
            // The first entry with the name decides, so "-" gives false like an unknown name.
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
    // An empty name means that nothing was chosen.
    if (!chosen.isEmpty()) {
        ChooseMenuItem(app, chosen);
    }
}
