// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/Settings.h"
#include "ui/ProgramWindow.h"

#include <QImage>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
struct AppState;

// "Options": colours and display font with a live preview, the reading mode, display and blank
// times, and the switches of the presentations and of speech. Most controls are copied from the
// settings on opening and written back by OK; the font, colour, pause and voice dialogs it opens
// commit on their own.
class OptionsDialog : public ProgramWindow {
    Q_OBJECT
public:
    static constexpr int kPreviewSize = 80;
    static constexpr int kModeCount = 5;

    explicit OptionsDialog(AppState& app, QWidget* parent = nullptr);
    QAbstractButton* OkButton() const override;
    QAbstractButton* CancelButton() const override;

    // Draws the preview: one letter in the working colours and the display font.
    void TypeA(const QString& letter);
    const QImage& Preview() const { return preview_; }
    int WorkingTextColor() const { return workingTextColor_; }
    int WorkingBackColor() const { return workingBackColor_; }
    bool PreviewRunning() const { return previewRunning_; }

    // The mouse moved to (x, y) of the dialog: inside the preview square the letters run until
    // the mouse leaves it or the dialog closes.
    void MouseMoved(int x, int y);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load();
    void Option1_Click(ReadingMode mode);
    void checkFlashy_Click();
    void CheckTeleLetter_Click();
    void CheckTeleWord_Click();
    void OneWordPerLine_Click(QCheckBox* box);
    void phoneticPronunciations_Click();
    void CheckScrolling_Click();
    void VScr_Change(int value);
    void btnForeColor_Click();
    void btnBackColor_Click();
    void btnFont_Click();
    void btnPrintFont_Click();
    void btnPauses_Click();
    void btnFillWindow_Click();
    void btnChooseVoice_Click();
    void btnRefreshPhonetics_Click();
    void btnRecognitionColor_Click();
    void btnOK_Click();
    // The extra settings (their own file) on OK.
    void SaveExtras();
    void RunLetters();
    // The number in a time box taken into 1 to 2000, written back when it changed.
    int TakeIntoRange(QLineEdit* box);
    void ApplyCaptions();

    AppState& app_;
    int workingTextColor_;
    int workingBackColor_;
    int workingRecognitionColor_;
    ReadingMode selectedMode_ = ReadingMode::OneWord;
    bool previewRunning_ = false;
    QImage preview_;
    bool rememberedTeleLetter_ = false;
    bool rememberedTeleWord_ = false;
    bool rememberedTts_ = false;

    QWidget* previewSquare_;
    QScrollBar* VScr_;
    QLabel* lblSpeed_;
    QLineEdit* txtSpeed_;
    QLabel* lblFlash_;
    QLineEdit* txtFlash_;
    QPushButton* btnForeColor_;
    QPushButton* btnBackColor_;
    QPushButton* btnFont_;
    QPushButton* btnPauses_;
    QPushButton* btnPrintFont_;
    QCheckBox* CheckCycle_;
    QCheckBox* CheckEmptyClip_;
    QCheckBox* CheckNoLinks_;
    QCheckBox* CheckShowPauze_;
    QGroupBox* FrameModes_;
    std::array<QRadioButton*, kModeCount> Option1_{};
    QCheckBox* checkFlashy_;
    QCheckBox* CheckTeleLetter_;
    QCheckBox* CheckTeleWord_;
    QCheckBox* checkTildes_;
    QCheckBox* checkOneWordPerLine_;
    QCheckBox* CheckLeftJustified_;
    QCheckBox* CheckRightJustified_;
    QCheckBox* CheckNewlines_;
    QCheckBox* CheckScrolling_;
    QPushButton* btnFillWindow_;
    QCheckBox* Checktts_;
    QPushButton* btnChooseVoice_;
    QCheckBox* CheckProCaps_;
    QCheckBox* slowSpeaking_;
    QCheckBox* phoneticPronunciations_;
    QCheckBox* checkDebug_;
    QPushButton* btnRefreshPhonetics_;
    QGroupBox* FrameMore_;
    QCheckBox* checkResume_;
    QCheckBox* checkLivePace_;
    QCheckBox* checkFollowVoice_;
    QCheckBox* checkRecognition_;
    QPushButton* btnRecognitionColor_;
    QLabel* lblDownloadLimit_;
    QLineEdit* txtDownloadLimit_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
};
