// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/ProgramWindow.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct AppState;

// "Password": the pass phrase for a decryption, typed or clicked on the on-screen keyboard of
// three rows of 26 cells (a-z, A-Z, and the characters from the blank to "9"), below which it
// names the file or message it is for. OK hands the pass phrase over; closing the window hands
// over nothing.
class PassPhraseDialog : public ProgramWindow {
    Q_OBJECT
public:
    static constexpr int kCell = 20;
    static constexpr int kColumns = 26;
    static constexpr int kRows = 3;

    explicit PassPhraseDialog(AppState& app, QWidget* parent = nullptr);
    ~PassPhraseDialog() override;
    QAbstractButton* OkButton() const override;
    QWidget* AnswerControl() const override;

    // The character of a keyboard cell.
    static QChar CellCharacter(int row, int column);
    // The highlighted cell as row * 26 + column, or -1.
    int Highlighted() const { return highlighted_; }
    // The cell shown inverted for a moment after a press, or -1.
    int Flashing() const { return flashing_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Check1_Click();
    void btnOkay_Click();
    void ForgetText();
    static int CellAt(int x, int y);

    AppState& app_;
    int highlighted_ = -1;
    int flashing_ = -1;
    QLabel* lblFor_;
    QLineEdit* Text1_;
    QCheckBox* Check1_;
    QPushButton* btnOkay_;
};
