#include "ui/WindowFactory.h"

#include "ui/frmPropor.h"
#include "ui/frmSpeechEngine.h"

std::unique_ptr<ProgramWindow> CreateProgramWindow(AppState& app, const QString& codeName) {
    if (codeName == QLatin1String("frmPropor")) {
        return std::make_unique<frmPropor>(app);
    }
    if (codeName == QLatin1String("frmSpeechEngine")) {
        return std::make_unique<frmSpeechEngine>(app);
    }
    return nullptr;
}
