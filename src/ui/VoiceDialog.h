// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/ProgramWindow.h"

class QListWidget;
class QPushButton;
struct AppState;

// "Choose a Voice": the voices of the speech engine; OK selects one.
class VoiceDialog : public ProgramWindow {
    Q_OBJECT
public:
    explicit VoiceDialog(AppState& app, QWidget* parent = nullptr);
    QAbstractButton* OkButton() const override;
    QAbstractButton* CancelButton() const override;
    QWidget* AnswerControl() const override;

private:
    void btnOK_Click();

    AppState& app_;
    QListWidget* List1_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
};
