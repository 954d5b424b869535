// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/Settings.h"
#include "ui/ProgramWindow.h"

#include <QHash>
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
struct ExtraSettings;

// "Options": colours and display font with a live preview, the reading mode, display and blank
// times, and the switches of the presentations and of speech. Most controls are copied from the
// settings on opening and written back by OK; the font, colour, pause and voice dialogs it opens
// commit on their own.
struct OptionRow;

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
    int WorkingTextColor() const;
    int WorkingBackColor() const;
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
    // One row of the table: its control shows the setting; OK takes it back.
    void Fill(const OptionRow& row);
    void Take(const OptionRow& row);
    void ModeOption_Click(ReadingMode mode);
    void FlashWords_Click();
    void TeletypeByLetter_Click();
    void TeletypeByWord_Click();
    void OneWordPerLine_Click(QCheckBox* box);
    void PhoneticPronunciations_Click();
    void AutoScroll_Click();
    void DisplayTimeBar_Change(int value);
    void btnForeColor_Click();
    void btnBackColor_Click();
    void btnFont_Click();
    void btnPrintFont_Click();
    void btnPauses_Click();
    void btnFillWindow_Click();
    void btnChooseVoice_Click();
    void btnRefreshPhonetics_Click();
    void btnRecognitionColor_Click();
    // The colour dialog from the button's working colour; its answer becomes that colour.
    void ChooseWorkingColor(const QPushButton* button);
    void btnOK_Click();
    // The extra settings (their own file) on OK, when they differ from `before`.
    void SaveExtras(const ExtraSettings& before);
    void RunLetters();
    // The number in a time box taken into 1 to 2000, written back when it changed.
    int TakeIntoRange(QLineEdit* box);
    void ApplyCaptions();

    AppState& app_;
    // The colour each colour button stands for until OK, by the button's code name.
    QHash<QString, int> workingColors_;
    ReadingMode selectedMode_ = ReadingMode::OneWord;
    bool previewRunning_ = false;
    QImage preview_;
    bool rememberedTeleLetter_ = false;
    bool rememberedTeleWord_ = false;
    bool rememberedTts_ = false;

    // The controls the click rules, the preview and the layout work with; each is named for
    // what it edits (its code name, the objectName, is in the constructor).
    QWidget* previewSquare_;
    QScrollBar* displayTimeBar_;
    QLabel* displayTimeLabel_;
    QLineEdit* displayTimeBox_;
    QLabel* blankTimeLabel_;
    QLineEdit* blankTimeBox_;
    QPushButton* btnForeColor_;
    QPushButton* btnBackColor_;
    QPushButton* btnFont_;
    QPushButton* btnPauses_;
    QPushButton* btnPrintFont_;
    QCheckBox* cycleContinuously_;
    QCheckBox* emptyClipboardOnExit_;
    QCheckBox* doNotShowLinks_;
    QCheckBox* showPauseLength_;
    QGroupBox* modes_;
    std::array<QRadioButton*, kModeCount> modeOptions_{};
    QCheckBox* flashWords_;
    QCheckBox* teletypeByLetter_;
    QCheckBox* teletypeByWord_;
    QCheckBox* processTildes_;
    QCheckBox* oneWordPerLineCentered_;
    QCheckBox* oneWordPerLineLeft_;
    QCheckBox* oneWordPerLineRight_;
    QCheckBox* observeNewLines_;
    QCheckBox* autoScroll_;
    QPushButton* btnFillWindow_;
    QCheckBox* useTextToSpeech_;
    QPushButton* btnChooseVoice_;
    QCheckBox* sendLowerCaseToTts_;
    QCheckBox* slowSpeaking_;
    QCheckBox* phoneticPronunciations_;
    QCheckBox* debugPronunciations_;
    QPushButton* btnRefreshPhonetics_;
    QGroupBox* more_;
    QCheckBox* resumeDocuments_;
    QCheckBox* livePace_;
    QCheckBox* readingLog_;
    QCheckBox* followVoice_;
    QCheckBox* recognitionPoint_;
    QPushButton* btnRecognitionColor_;
    QLabel* downloadTimeLimitLabel_;
    QLineEdit* downloadTimeLimitBox_;
    QGroupBox* aids_;
    QCheckBox* lineFocus_;
    QLabel* letterSpacingLabel_;
    QLineEdit* letterSpacingBox_;
    QLabel* wordSpacingLabel_;
    QLineEdit* wordSpacingBox_;
    QCheckBox* warmUp_;
    QLabel* warmUpPercentLabel_;
    QLineEdit* warmUpPercentBox_;
    QLabel* warmUpWordsLabel_;
    QLineEdit* warmUpWordsBox_;
    QCheckBox* sleepTimer_;
    QLabel* sleepMinutesLabel_;
    QLineEdit* sleepMinutesBox_;
    QCheckBox* pauseContext_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
};
