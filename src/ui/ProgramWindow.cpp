#include "ui/ProgramWindow.h"

#include "ui/Accessibility.h"

void ProgramWindow::showEvent(QShowEvent* event) {
    NameUnlabelledControls(this);
    QDialog::showEvent(event);
}
