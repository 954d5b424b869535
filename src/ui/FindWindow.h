// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/SearchRun.h"
#include "ui/ProgramWindow.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct AppState;

// "Find": searches the current text, lists saved searches and hi-lites words. It stays on top
// and is not modal, so reading goes on while it is open.
class FindWindow : public ProgramWindow, public SearchDialog {
    Q_OBJECT
public:
    explicit FindWindow(AppState& app, QWidget* parent = nullptr);
    QAbstractButton* OkButton() const override { return nullptr; }
    const SearchState& State() const { return state_; }

    // SearchDialog
    QString SearchBoxText() const override;
    bool MatchCase() const override;
    bool WildcardsOff() const override;
    bool LoadAllMatches() const override;
    int ResultOrder() const override;
    void SetPrompt(const QString& text) override;
    void SetSearchEnabled(bool enabled) override;
    void SetBusy(bool busy) override;
    void MoveOutOfTheWay() override;
    void SetHidden(bool hidden) override;
    void CloseDialog() override { close(); }

    // The wildcard legend from the UI text table.
    static QString Legend(const AppState& app);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Activate();
    void Form_Unload();
    void btnSearch_Click();
    void btnOpenSearches_Click();
    void btnReplace_Click();
    void CheckClip_Click();
    void Combo1_Change();
    void Combo1_Click();
    void RestartFromTheTop();

    AppState& app_;
    SearchState state_;
    bool unloaded_ = false;
    bool restartPending_ = false;
    bool closePending_ = false;  // closed during a run: closes when the run returns

    QLabel* lblSearch_;
    QComboBox* Combo1_;
    QPushButton* btnSearch_;
    QPushButton* btnCancel_;
    QPushButton* btnOpenSearches_;
    QCheckBox* Check1_;
    QCheckBox* CheckClip_;
    QCheckBox* CheckNoWildcards_;
    QGroupBox* Frame1_;
    std::array<QRadioButton*, 5> Option_{};
    QLabel* lblWilds_;
    QGroupBox* FrameSub_;
    QLineEdit* txtReplace_;
    QLabel* Label1_;
    QPushButton* btnReplace_;
};
