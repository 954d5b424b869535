// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/ProgramWindow.h"

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
struct AppState;

// "Pause Multiplier": edits the pause multiplier table by word-length and punctuation class.
// The working copy holds one value per class; OK writes each to every entry of its class.
class PauseMultiplierDialog : public ProgramWindow {
    Q_OBJECT
public:
    static constexpr int kClassCount = 17;

    explicit PauseMultiplierDialog(AppState& app, QWidget* parent = nullptr);
    QAbstractButton* OkButton() const override;
    QAbstractButton* CancelButton() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Opt_Click(int index);
    void btnDefault1_Click();
    void btnDefault2_Click();
    void VScroll1_Change(int position);
    void VScroll1_GotFocus();
    void btnOk_Click();

    void LoadDefaults(const std::array<double, kClassCount>& column);
    // Puts the scroll bar at the place of a value, at the nearest end when it is out of range.
    void SetScrollFromValue(double value);
    void RefreshNumbers();
    QString ValueText(double value) const;

    AppState& app_;
    std::array<double, kClassCount> values_{};
    int selected_ = 0;  // 0-based class index

    QLabel* Label2_;
    QGroupBox* Frame1_;
    std::array<QRadioButton*, kClassCount> Opt_{};
    QPushButton* btnDefault1_;
    QPushButton* btnDefault2_;
    QLabel* lblNums_;
    QLabel* Label1_;
    QLineEdit* Text1_;
    QScrollBar* VScroll1_;
    QPushButton* btnOk_;
    QPushButton* btnCancel_;
};
