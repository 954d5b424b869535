// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/ProgramWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;
struct AppState;

// "Open URL": a web address, or a two-letter search shortcut and its words, to read or to hand to
// the default browser.
class OpenUrlWindow : public ProgramWindow {
    Q_OBJECT
public:
    explicit OpenUrlWindow(AppState& app, QWidget* parent = nullptr);
    QAbstractButton* OkButton() const override;
    QAbstractButton* CancelButton() const override;
    QWidget* AnswerControl() const override;

public Q_SLOTS:
    // Esc ends a download in progress, else it closes the dialog as Cancel does.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnOpen_Click();
    void btnCancel_Click();
    void btnDefaultBrowser_Click();
    // hideLinks: the page is read without its links ("=" instead of Enter).
    void Open(bool useDefaultBrowser, bool hideLinks = false);

    AppState& app_;
    bool openBusy_ = false;
    QLineEdit* Text1_;
    QPushButton* btnOpen_;
    QPushButton* btnCancel_;
    QPushButton* btnDefaultBrowser_;
    QLabel* Label1_;
    QLabel* Label2_;
    QLabel* Label3_;
};
