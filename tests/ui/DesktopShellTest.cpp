// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's "open" as the program uses it for Open Folder and Help, on a desktop where no
// program opens anything: a fresh home, no desktop environment, no display, and a browser
// setting that fails. The message names what was to be opened and why it was not.
#include "AppState.h"
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "commands/PopupMenu.h"
#include "platform/qt/QtPlatform.h"

#include <QDir>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Runs menu commands against a real QtDesktop while the process environment is stripped, and
// compares the messages that HeadlessApp recorded. SetUp saves and clears the listed variables,
// points the home and data paths into a temporary directory, and puts the desktop in as the
// platform's shell. TearDown puts the environment back, since it is shared by the whole process
// and later tests would inherit the changes.
struct BareDesktop : ::testing::Test {
    QTemporaryDir home;
    QWidget owner;
    QtDesktop desktop{&owner};
    // Declared after desktop, so it is destroyed first and its shell pointer never outlives the
    // desktop.
    HeadlessApp h;

    // A variable that SetUp changes must be listed here, or TearDown will not restore it.
    static constexpr const char* kNames[] = {
        "HOME",    "XDG_CONFIG_HOME", "XDG_DATA_HOME",       "XDG_DATA_DIRS",   "BROWSER",
        "DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION"};
    // An empty optional means the variable was not set, which differs from set but empty.
    QHash<QByteArray, std::optional<QByteArray>> kept;

    void SetUp() override {
        // TearDown runs after a skip as well; kept is still empty then, so it changes nothing.
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) {
            GTEST_SKIP() << "no xdg-open";
        }
        for (const char* name : kNames) {
            kept.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                              : std::nullopt);
            qunsetenv(name);
        }
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
        // Points to a directory that is never created. Left unset, the variable would fall back to
        // the system's data directories and the applications registered there.
        qputenv("XDG_DATA_DIRS", home.filePath(QStringLiteral("none")).toLocal8Bit());
        qputenv("BROWSER", "false");
        h.platform.shell = &desktop;
        h.app->uiText.StoreBuiltInTexts();
    }
    void TearDown() override {
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            if (it.value()) {
                qputenv(it.key().constData(), *it.value());
            } else {
                qunsetenv(it.key().constData());
            }
        }
    }
};

}  // namespace

TEST_F(BareDesktop, OpenFolderSaysWhichFolderNoProgramOpens) {
    QTemporaryDir folder;
    h.app->settings.lastFolder = folder.path();
    ASSERT_TRUE(RunMenuCommand(*h.app, QStringLiteral("mnuOpenFolder")));
    // Comparing the whole list also proves that just one message was given.
    EXPECT_EQ(h.Of(QStringLiteral("message")),
              QStringList{Json(QStringLiteral("Could not open the folder %1: no program on this "
                                              "desktop opens it.")
                                   .arg(folder.path()))});

    // A folder that is gone is named as such.
    const QString gone = folder.filePath(QStringLiteral("gone"));
    h.app->settings.lastFolder = gone;
    RunMenuCommand(*h.app, QStringLiteral("mnuOpenFolder"));
    // The second message follows the first in the same list; value(1) yields an empty string if it
    // is lacking, so the check fails without reading past the end.
    EXPECT_EQ(h.Of(QStringLiteral("message")).value(1),
              Json(QStringLiteral("Could not open the folder %1: it does not exist.").arg(gone)));
}

TEST_F(BareDesktop, HelpSaysWhichPageNoProgramOpens) {
    QTemporaryDir bin;
    const QString page = bin.filePath(QStringLiteral("lexiglide.html"));
    // The page has to exist, so that the failure tested is that of opening it.
    WriteFile(page, "<html><body>Help</body></html>");
    h.platform.executableDir = bin.path();
    ASSERT_TRUE(RunMenuCommand(*h.app, QStringLiteral("mnuHelp")));
    EXPECT_EQ(h.Of(QStringLiteral("message")),
              QStringList{Json(QStringLiteral("Could not open the help page %1: no program on "
                                              "this desktop opens it.")
                                   .arg(page))});
}
