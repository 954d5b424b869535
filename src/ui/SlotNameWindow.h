// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/ProgramWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;
struct AppState;

// "Save Current Settings": asks for the menu text of the slot being saved.
class SlotNameWindow : public ProgramWindow {
    Q_OBJECT
public:
    explicit SlotNameWindow(AppState& app, QWidget* parent = nullptr);
    QAbstractButton* OkButton() const override;
    QAbstractButton* CancelButton() const override;
    QWidget* AnswerControl() const override;

private:
    void btnOK_Click();
    void btnCancel_Click();

    AppState& app_;
    QLabel* Label1_;
    QLabel* Label2_;
    QLineEdit* Text1_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
};
