#include "ui/WindowFactory.h"

#include "ui/Form3.h"
#include "ui/frmBookmarkName.h"
#include "ui/frmFillWindowAdjustment.h"
#include "ui/frmMoreBook.h"
#include "ui/frmOpenUrl.h"
#include "ui/frmPropor.h"
#include "ui/frmSpeechEngine.h"
#include "ui/frmUnzip.h"

std::unique_ptr<ProgramWindow> CreateProgramWindow(AppState& app, const QString& codeName) {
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
    if (codeName == QLatin1String("frmPropor")) {
        return std::make_unique<frmPropor>(app);
    }
    if (codeName == QLatin1String("frmSpeechEngine")) {
        return std::make_unique<frmSpeechEngine>(app);
    }
    if (codeName == QLatin1String("frmUnzip")) {
        return std::make_unique<frmUnzip>(app);
    }
    return nullptr;
}
