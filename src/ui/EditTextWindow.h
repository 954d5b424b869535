// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/ProgramWindow.h"

class QPlainTextEdit;
struct AppState;

// "Edit": the text in an editor, the caret where reading stopped; closing asks whether the
// main window takes the edited text.
class EditTextWindow : public ProgramWindow {
    Q_OBJECT
public:
    explicit EditTextWindow(AppState& app, QWidget* parent = nullptr);
    QAbstractButton* OkButton() const override { return nullptr; }
    // Closing by the close box or Esc: the window's Unload.
    void reject() override;

protected:
    // Ctrl+Enter in the text: commit without the question and read on at the caret.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LayOut();
    void TakeText();

    AppState& app_;
    QPlainTextEdit* Text1_;
};
