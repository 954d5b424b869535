// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowFactory.h"

#include "ui/AboutWindow.h"
#include "ui/BookmarkManagerWindow.h"
#include "ui/BookmarkNameWindow.h"
#include "ui/EditTextWindow.h"
#include "ui/FillWindowDialog.h"
#include "ui/FindWindow.h"
#include "ui/OpenUrlWindow.h"
#include "ui/OptionsDialog.h"
#include "ui/PassPhraseDialog.h"
#include "ui/PauseMultiplierDialog.h"
#include "ui/PreviousTextWindow.h"
#include "ui/SlotNameWindow.h"
#include "ui/StatisticsWindow.h"
#include "ui/VoiceDialog.h"
#include "ui/ZipMemberDialog.h"

// Turns a code name into a window by comparing it with one literal after another,
// case-sensitively, and returning at the first match. Each match builds a new window from app,
// with no parent passed, so the returned pointer owns it and a second call with the same name
// gives a second window. The window is not shown here.
std::unique_ptr<ProgramWindow> CreateProgramWindow(AppState& app, const QString& codeName) {
    if (codeName == QLatin1String("Form2")) {
        return std::make_unique<AboutWindow>(app);
    }
    if (codeName == QLatin1String("ShowPrev")) {
        return std::make_unique<PreviousTextWindow>(app);
    }
    if (codeName == QLatin1String("frmEdit")) {
        return std::make_unique<EditTextWindow>(app);
    }
    if (codeName == QLatin1String("Form3")) {
        return std::make_unique<SlotNameWindow>(app);
    }
    if (codeName == QLatin1String("frmFillWindowAdjustment")) {
        return std::make_unique<FillWindowDialog>(app);
    }
    if (codeName == QLatin1String("frmBookmarkName")) {
        return std::make_unique<BookmarkNameWindow>(app);
    }
    if (codeName == QLatin1String("frmMoreBook")) {
        return std::make_unique<BookmarkManagerWindow>(app);
    }
    if (codeName == QLatin1String("frmOpenUrl")) {
        return std::make_unique<OpenUrlWindow>(app);
    }
    if (codeName == QLatin1String("frmOptions")) {
        return std::make_unique<OptionsDialog>(app);
    }
    if (codeName == QLatin1String("frmPassword")) {
        return std::make_unique<PassPhraseDialog>(app);
    }
    if (codeName == QLatin1String("frmPropor")) {
        return std::make_unique<PauseMultiplierDialog>(app);
    }
    if (codeName == QLatin1String("frmSearch")) {
        return std::make_unique<FindWindow>(app);
    }
    // The constructor lists the voices app.speech has at this moment; without a speech engine the
    // dialog is still built, with an empty list.
    if (codeName == QLatin1String("frmSpeechEngine")) {
        return std::make_unique<VoiceDialog>(app);
    }
    if (codeName == QLatin1String("frmStatistics")) {
        return std::make_unique<StatisticsWindow>(app);
    }
    // memberList and memberCount must be filled before this call: the constructor copies the names
    // once and resets memberChoice to -1, losing an earlier choice.
    if (codeName == QLatin1String("frmUnzip")) {
        return std::make_unique<ZipMemberDialog>(app);
    }
    // A name that differs only in case, such as "form2", ends here too, so callers must check for
    // null.
    return nullptr;
}
