// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/CommonDialogs.h"

#include "AppState.h"
#include "base/TrimBlanks.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace {
// Runs the desktop's font, colour and file dialogs and puts their answers into the form the
// settings keep. Each call starts its dialog from a current value or folder. A cancelled font or
// colour choice leaves the value as it was, and a cancelled file choice gives an empty path. Both
// file dialogs lean on the folder found here: opening when lastFolder is empty, saving each time.
QString WorkingFolder(const AppState& app) {
    return app.platform.workingDir.isEmpty() ? QDir::currentPath() : app.platform.workingDir;
}
}  // namespace

// 96 dots over 72 points to the inch give the factor 4/3: 10 points make 13.33, so -13.
int FontDialogHeight(int pointSize) {
    return -static_cast<int>(std::lround(pointSize * 4.0 / 3.0));
}

// The two rounding steps can differ from one: 11.46 becomes 115 tenths, then 11.5, and ends as 12.
int ChosenPointSize(double pointSize) {
    const double tenths = std::round(pointSize * 10.0);
    // nearbyint rounds halves to even under the default rounding mode.
    return static_cast<int>(std::nearbyint(tenths / 10.0));
}

void ChooseFontSetting(AppState& app, bool choosingPrintFont) {
    Settings& set = app.settings;
    // References, so the writes at the end land in the settings themselves.
    QString& face = choosingPrintFont ? set.printFontName : set.fontName;
    int& size = choosingPrintFont ? set.printFontSize : set.fontSize;
    FontChoice start;
    start.face = face;
    start.pointSize = size;
    start.pixelHeight = FontDialogHeight(size);
    start.minSize = kSmallestFontSize;
    start.maxSize = kLargestFontSize;
    const std::optional<FontChoice> chosen = app.dialogs().ChooseFont(start);
    // An OK without a face counts as Cancel, so the size is not taken either.
    if (!chosen || chosen->face.isEmpty()) {
        return;
    }
    // The face up to its first zero character, as the dialog's face text ends there.
    const qsizetype zero = chosen->face.indexOf(QChar(0));
    face = zero >= 0 ? chosen->face.left(zero) : chosen->face;
    size = std::clamp(ChosenPointSize(chosen->pointSize), kSmallestFontSize, kLargestFontSize);
}

int ChooseColorSetting(AppState& app, int rgb) {
    const std::optional<int> chosen = app.dialogs().ChooseColor(rgb);
    return chosen ? *chosen : rgb;
}

QString AskOpenFileName(AppState& app, const QString& title, int flags,
                        const QList<FileFilter>& filters) {
    QString& lastFolder = app.settings.lastFolder;
    // Stored before the dialog opens, so the working folder stays in lastFolder even on Cancel.
    if (lastFolder.isEmpty()) {
        lastFolder = WorkingFolder(app);
    }
    const QString path = TrimBlanks(
        app.dialogs().OpenFileName(title, filters, lastFolder, (flags & kOpenFileMustExist) != 0));
    if (path.isEmpty()) {
        return {};
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash + 1 > 1) {
        lastFolder = path.left(slash + 1);
    }
    return path;
}

QString AskSaveFileName(AppState& app, const QList<FileFilter>& filters,
                        const QString& defaultExt) {
    return TrimBlanks(app.dialogs().SaveFileName(app.uiText.Text(UiText::SaveFileTitle), filters,
                                                 defaultExt, WorkingFolder(app)));
}
