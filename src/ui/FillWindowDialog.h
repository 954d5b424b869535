// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/ProgramWindow.h"

class QKeyEvent;
class QPushButton;
struct AppState;

// "Adjust Fill Window Mode": how many words the Page presentation lays out between two
// measurements of the page, chosen by clicking one of the digits 1 to 9 along the top edge, or
// with the keyboard: a digit chooses it, the arrow keys step, Enter is OK and Esc Cancel.
class FillWindowDialog : public ProgramWindow {
    Q_OBJECT
public:
    explicit FillWindowDialog(AppState& app, QWidget* parent = nullptr);
    QAbstractButton* OkButton() const override;
    QAbstractButton* CancelButton() const override;
    int SelectedValue() const { return selected_; }

    // The row of digit cells.
    static constexpr int kCell = 20;
    static constexpr int kDigits = 9;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A digit or an arrow key changes the selected value; false for any other key.
    bool ChooseByKey(const QKeyEvent& key);
    void btnOkay_Click();

    AppState& app_;
    int selected_;
    QPushButton* btnOkay_;
    QPushButton* btnCancel_;
};
