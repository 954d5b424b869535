// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/SettingsImport.h"

#include "AppState.h"
#include "settings/CommonDialogs.h"
#include "settings/SettingsExport.h"
#include "sources/Archives.h"
#include "sources/OpenFile.h"

void OpenImportedText(AppState& app) {
    if (!app.session.archivePath.isEmpty()) {
        ExtractBookmarkedMember(app);
    }
    OpenFile(app);
}

void ImportSettingsCommand(AppState& app) {
    const QString path =
        AskOpenFileName(app, QStringLiteral("Import Settings"), 0,
                        {{QStringLiteral("Settings Files (*.set)"), QStringLiteral("*.set")},
                         {QStringLiteral("All files(*.*)"), QStringLiteral("*.*")}});
    if (path.isEmpty()) {
        return;
    }
    ReadingSession& s = app.session;
    // The import names the text it opens; when it opens none, the text being read keeps its
    // own path.
    const QString before = s.currentFilePath;
    s.currentFilePath = path;
    ImportSettings(app, OpenImportedText);
    if (s.currentFilePath == path) {
        s.currentFilePath = before;
    }
}
