// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/ProgramWindow.h"

class QLineEdit;
class QPushButton;
struct AppState;

// "Name Bookmark": shows the proposed name wholly selected; OK gives the typed name, Cancel (and
// an empty text) gives an empty name.
class BookmarkNameWindow : public ProgramWindow {
    Q_OBJECT
public:
    explicit BookmarkNameWindow(AppState& app, QWidget* parent = nullptr);
    QAbstractButton* OkButton() const override;
    QAbstractButton* CancelButton() const override;
    QWidget* AnswerControl() const override;

private:
    void btnOK_Click();
    void btnCancel_Click();

    AppState& app_;
    QLineEdit* Text1_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
};
