// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QAbstractButton;
class QWidget;

// A window of the program. Its controls carry their code names as object names, so that the
// headless driver can find and work them; OK and Cancel are named by the window.
class ProgramWindow : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    virtual QAbstractButton* OkButton() const = 0;
    virtual QAbstractButton* CancelButton() const { return nullptr; }
    // The one text box or list an answer of the script goes into, if the window has one.
    virtual QWidget* AnswerControl() const { return nullptr; }

    // Makes the window fit `room` (a screen's available area): a window laid out larger gets its
    // controls in a scroll area, with OK and Cancel kept below it in sight; one without a layout
    // is made smaller. A window that fits stays as it was designed.
    void FitInto(const QRect& room);

protected:
    // Once shown, wherever the window placed itself, it is moved wholly onto its screen.
    bool event(QEvent* event) override;
    // Controls without a caption of their own are named for assistive technology when shown,
    // once their texts are in place.
    void showEvent(QShowEvent* event) override;
};
