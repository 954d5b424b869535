// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowFactory.h"

#include "ui/Form2.h"
#include "ui/Form3.h"
#include "ui/ShowPrev.h"
#include "ui/frmBookmarkName.h"
#include "ui/frmEdit.h"
#include "ui/frmFillWindowAdjustment.h"
#include "ui/frmMoreBook.h"
#include "ui/frmOpenUrl.h"
#include "ui/frmOptions.h"
#include "ui/frmPassword.h"
#include "ui/frmPropor.h"
#include "ui/frmSearch.h"
#include "ui/frmSpeechEngine.h"
#include "ui/frmUnzip.h"

std::unique_ptr<ProgramWindow> CreateProgramWindow(AppState& app, const QString& codeName) {
    if (codeName == QLatin1String("Form2")) {
        return std::make_unique<Form2>(app);
    }
    if (codeName == QLatin1String("ShowPrev")) {
        return std::make_unique<ShowPrev>(app);
    }
    if (codeName == QLatin1String("frmEdit")) {
        return std::make_unique<frmEdit>(app);
    }
    if (codeName == QLatin1String("Form3")) {
        return std::make_unique<Form3>(app);
    }
    if (codeName == QLatin1String("frmFillWindowAdjustment")) {
        return std::make_unique<frmFillWindowAdjustment>(app);
    }
    if (codeName == QLatin1String("frmBookmarkName")) {
        return std::make_unique<frmBookmarkName>(app);
    }
    if (codeName == QLatin1String("frmMoreBook")) {
        return std::make_unique<frmMoreBook>(app);
    }
    if (codeName == QLatin1String("frmOpenUrl")) {
        return std::make_unique<frmOpenUrl>(app);
    }
    if (codeName == QLatin1String("frmOptions")) {
        return std::make_unique<frmOptions>(app);
    }
    if (codeName == QLatin1String("frmPassword")) {
        return std::make_unique<frmPassword>(app);
    }
    if (codeName == QLatin1String("frmPropor")) {
        return std::make_unique<frmPropor>(app);
    }
    if (codeName == QLatin1String("frmSearch")) {
        return std::make_unique<frmSearch>(app);
    }
    if (codeName == QLatin1String("frmSpeechEngine")) {
        return std::make_unique<frmSpeechEngine>(app);
    }
    if (codeName == QLatin1String("frmUnzip")) {
        return std::make_unique<frmUnzip>(app);
    }
    return nullptr;
}
