// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OptionsDialog.h"

#include "AppState.h"
#include "engine/ReadingRun.h"
#include "engine/SleepTimer.h"
#include "engine/Typing.h"
#include "settings/CommonDialogs.h"
#include "settings/ExtraSettings.h"
#include "speech/PronunciationRules.h"
#include "ui/CellFont.h"
#include "ui/ColorOf.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <variant>

namespace {

constexpr int kScrollTop = -2000;
constexpr int kScrollBottom = -1;
constexpr int kMaxDisplayTime = 5000;
constexpr int kMaxAutoScrollTime = 8000;

// The persistent 80 x 80 image of the preview, drawn in the dialog's top left corner.
class PreviewSquare : public QWidget {
public:
    PreviewSquare(const QImage& image, QWidget* parent) : QWidget(parent), image_(image) {
        setFixedSize(OptionsDialog::kPreviewSize, OptionsDialog::kPreviewSize);
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, image_);
    }

private:
    const QImage& image_;
};

// The number in a box as typed: only a whole number in [lo, hi] counts.
bool ReadNumber(const QLineEdit* box, int lo, int hi, int& value) {
    bool ok = false;
    const qlonglong n = box->text().toLongLong(&ok);
    if (!ok || n < lo || n > hi) {
        return false;
    }
    value = static_cast<int>(n);
    return true;
}

}  // namespace

// How a control of the dialog shows its setting, and how OK takes it back.
enum class OptionKind {
    // Check box: ticked when the field is 1 (true); OK writes the tick, also of a box that the
    // chosen mode disables.
    Switch,
    // The same, but filled only when the box is enabled when its turn comes: speech without an
    // engine, and debugging while no pronunciation rules are applied, stay unticked.
    SwitchWhenEnabled,
    // Digits box: the number; OK takes a number in [lo, hi] and otherwise keeps the field.
    Number,
    // txtSpeed beside the bar VScr: the display time, or the auto-scroll time while Auto Scroll
    // is ticked; OK takes a number in [lo, hi], then caps the two times.
    DisplayTime,
    // Colour button: the colour it stands for until OK; the preview shows the working text and
    // background colours.
    Color,
    // The option buttons Option1(0) to Option1(4): the one of `mode` - 1 is selected. OK sets
    // the mode last, after the extra settings are saved: Type Your Own begins there.
    Mode,
};

// The field a row edits: one of the live settings or of the extra settings.
using OptionField = std::variant<int Settings::*, int ExtraSettings::*, bool ExtraSettings::*>;

struct OptionRow {
    const char* codeName;  // the control's objectName
    OptionField field;
    OptionKind kind;
    int lo = 0;  // Number, DisplayTime: the numbers OK takes
    int hi = 0;
};

namespace {

// A time in milliseconds lives in a 16-bit field.
constexpr int kLongestTime = 32767;

// Every setting the dialog edits. Opening fills the controls in this order, and the order
// matters: a control's click rules run as it is filled (a mode clears what it cannot use, Auto
// Scroll remembers the teletype and speech boxes), so each comes after what its rules read.
const OptionRow kOptionRows[] = {
    {"btnForeColor", &Settings::textColor, OptionKind::Color},
    {"btnBackColor", &Settings::backColor, OptionKind::Color},
    {"checkFlashy", &Settings::flashWords, OptionKind::Switch},
    {"Option1", &Settings::mode, OptionKind::Mode},
    {"CheckCycle", &Settings::cycleContinuously, OptionKind::Switch},
    {"CheckEmptyClip", &Settings::emptyClipboardOnExit, OptionKind::Switch},
    {"CheckProCaps", &Settings::sendLowerCaseToTts, OptionKind::Switch},
    {"Checktts", &Settings::useTextToSpeech, OptionKind::SwitchWhenEnabled},
    {"CheckNoLinks", &Settings::doNotShowLinks, OptionKind::Switch},
    {"CheckTeleLetter", &Settings::teletypeByLetter, OptionKind::Switch},
    {"CheckTeleWord", &Settings::teletypeByWord, OptionKind::Switch},
    {"txtSpeed", &Settings::displayTime, OptionKind::DisplayTime, 0, kLongestTime},
    {"CheckNewlines", &Settings::observeNewLines, OptionKind::Switch},
    {"CheckShowPauze", &Settings::showPauseLength, OptionKind::Switch},
    {"CheckScrolling", &Settings::autoScroll, OptionKind::Switch},
    {"checkNewGer", &Settings::phoneticPronunciations, OptionKind::Switch},
    {"checkDebug", &Settings::debugPronunciations, OptionKind::SwitchWhenEnabled},
    {"checkFast", &Settings::slowSpeaking, OptionKind::Switch},
    {"checkOneWordPerLine", &Settings::oneWordPerLineCentered, OptionKind::Switch},
    {"CheckLeftJustified", &Settings::oneWordPerLineLeft, OptionKind::Switch},
    {"CheckRightJustified", &Settings::oneWordPerLineRight, OptionKind::Switch},
    {"checkTildes", &Settings::processTildes, OptionKind::Switch},
    {"txtFlash", &Settings::blankTime, OptionKind::Number, 0, kLongestTime},
    // The "More" group: the extra settings, saved to their own file on OK.
    {"checkResume", &ExtraSettings::resumeDocuments, OptionKind::Switch},
    {"checkLivePace", &ExtraSettings::livePace, OptionKind::Switch},
    {"checkFollowVoice", &ExtraSettings::followVoice, OptionKind::Switch},
    {"checkReadingLog", &ExtraSettings::readingLog, OptionKind::Switch},
    {"checkRecognition", &ExtraSettings::recognitionPoint, OptionKind::Switch},
    {"btnRecognitionColor", &ExtraSettings::recognitionColor, OptionKind::Color},
    {"txtDownloadLimit", &ExtraSettings::downloadTimeLimit, OptionKind::Number, 1,
     kMaxDownloadTimeLimit},
    {"checkLineFocus", &ExtraSettings::lineFocus, OptionKind::Switch},
    {"txtLetterSpacing", &ExtraSettings::letterSpacing, OptionKind::Number, kMinSpacing,
     kMaxSpacing},
    {"txtWordSpacing", &ExtraSettings::wordSpacing, OptionKind::Number, kMinSpacing, kMaxSpacing},
    {"checkWarmUp", &ExtraSettings::warmUp, OptionKind::Switch},
    {"txtWarmUpPercent", &ExtraSettings::warmUpPercent, OptionKind::Number, 100, kMaxWarmUpPercent},
    {"txtWarmUpWords", &ExtraSettings::warmUpWords, OptionKind::Number, 1, kMaxWarmUpWords},
    {"checkSleepTimer", &ExtraSettings::sleepTimer, OptionKind::Switch},
    {"txtSleepMinutes", &ExtraSettings::sleepTimerMinutes, OptionKind::Number, 1,
     kMaxSleepTimerMinutes},
    {"checkPauseContext", &ExtraSettings::pauseContext, OptionKind::Switch},
};

int ValueOf(const AppState& app, const OptionField& field) {
    if (const auto* m = std::get_if<int Settings::*>(&field)) {
        return app.settings.*(*m);
    }
    if (const auto* m = std::get_if<int ExtraSettings::*>(&field)) {
        return app.extras.*(*m);
    }
    return app.extras.*std::get<bool ExtraSettings::*>(field) ? 1 : 0;
}

void Store(AppState& app, const OptionField& field, int value) {
    if (const auto* m = std::get_if<int Settings::*>(&field)) {
        app.settings.*(*m) = value;
    } else if (const auto* m = std::get_if<int ExtraSettings::*>(&field)) {
        app.extras.*(*m) = value;
    } else {
        app.extras.*std::get<bool ExtraSettings::*>(field) = value != 0;
    }
}

}  // namespace

OptionsDialog::OptionsDialog(AppState& app, QWidget* parent)
    : ProgramWindow(parent), app_(app), preview_(kPreviewSize, kPreviewSize, QImage::Format_RGB32) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setMouseTracking(true);

    const auto checkBox = [this](const char* name, const char* caption) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    const auto timeBox = [this](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        // Only digits can be typed; Backspace still edits.
        box->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
        box->setAlignment(Qt::AlignRight);
        box->setFixedWidth(70);
        return box;
    };

    previewSquare_ = new PreviewSquare(preview_, this);
    previewSquare_->installEventFilter(this);
    displayTimeBar_ = new QScrollBar(Qt::Vertical, this);
    displayTimeBar_->setObjectName(QStringLiteral("VScr"));
    displayTimeBar_->setRange(kScrollTop, kScrollBottom);
    displayTimeBar_->setSingleStep(1);
    displayTimeBar_->setPageStep(10);
    displayTimeBar_->setValue(kScrollBottom);
    displayTimeBar_->setFixedHeight(kPreviewSize);
    displayTimeLabel_ = new QLabel(QStringLiteral("Display Time"), this);
    displayTimeLabel_->setObjectName(QStringLiteral("lblSpeed"));
    displayTimeBox_ = timeBox("txtSpeed");
    blankTimeLabel_ = new QLabel(QStringLiteral("Blank Time"), this);
    blankTimeLabel_->setObjectName(QStringLiteral("lblFlash"));
    blankTimeBox_ = timeBox("txtFlash");

    btnForeColor_ = button("btnForeColor", "Text Color...");
    btnBackColor_ = button("btnBackColor", "Background Color...");
    btnFont_ = button("btnFont", "Font...");
    btnPrintFont_ = button("btnPrintFont", "Printing Font...");
    btnPauses_ = button("btnPauses", "Pause Multipliers...");

    cycleContinuously_ = checkBox("CheckCycle", "Cycle Continuously");
    emptyClipboardOnExit_ = checkBox("CheckEmptyClip", "Empty Clipboard on Exit");
    doNotShowLinks_ = checkBox("CheckNoLinks", "Do Not Show Links");
    showPauseLength_ = checkBox("CheckShowPauze", "Show Pause Length");

    modes_ = new QGroupBox(QStringLiteral("Modes"), this);
    modes_->setObjectName(QStringLiteral("FrameModes"));
    static const char* const kModes[kModeCount] = {"One Word", "Multiple Words", "Flash Card",
                                                   "Page", "Type Your Own"};
    auto* modes = new QVBoxLayout(modes_);
    for (int i = 0; i < kModeCount; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(kModes[i]), modes_);
        option->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        modeOptions_[size_t(i)] = option;
        modes->addWidget(option);
    }

    flashWords_ = checkBox("checkFlashy", "Flash Words");
    teletypeByLetter_ = checkBox("CheckTeleLetter", "Teletype by Letter");
    teletypeByWord_ = checkBox("CheckTeleWord", "Teletype by Word");
    processTildes_ = checkBox("checkTildes", "Process Tildes");
    oneWordPerLineCentered_ = checkBox("checkOneWordPerLine", "One Word Per Line, Centered");
    oneWordPerLineLeft_ = checkBox("CheckLeftJustified", "One Word Per Line, Left-Justified");
    oneWordPerLineRight_ = checkBox("CheckRightJustified", "One Word Per Line, Right-Justified");
    observeNewLines_ = checkBox("CheckNewlines", "Observe New Lines");
    autoScroll_ = checkBox("CheckScrolling", "Auto Scroll");
    btnFillWindow_ = button("btnFillWindow", "Fill Window...");

    useTextToSpeech_ = checkBox("Checktts", "Use Text to Speech");
    btnChooseVoice_ = button("btnChooseVoice", "Choose a Voice...");
    sendLowerCaseToTts_ = checkBox("CheckProCaps", "Send Lower Case to TTS");
    slowSpeaking_ = checkBox("checkFast", "Slow Speaking");
    phoneticPronunciations_ = checkBox("checkNewGer", "Phonetic  Pronunciations");
    debugPronunciations_ = checkBox("checkDebug", "Debug  Pronunciations");
    debugPronunciations_->setEnabled(false);
    btnRefreshPhonetics_ = button("btnRefreshPhonetics", "Refresh Pronunciations");

    // Settings beyond the classic set, kept in their own file.
    more_ = new QGroupBox(QStringLiteral("More"), this);
    more_->setObjectName(QStringLiteral("FrameMore"));
    resumeDocuments_ = checkBox("checkResume", "Resume Documents Where Left");
    livePace_ = checkBox("checkLivePace", "Pace and Time Left");
    followVoice_ = checkBox("checkFollowVoice", "Follow the Voice");
    readingLog_ = checkBox("checkReadingLog", "Reading Log");
    recognitionPoint_ = checkBox("checkRecognition", "Recognition Point");
    btnRecognitionColor_ = button("btnRecognitionColor", "Highlight Color...");
    // Enabled by ticking Recognition Point (the connection below).
    btnRecognitionColor_->setEnabled(false);
    downloadTimeLimitLabel_ = new QLabel(QStringLiteral("Download Time Limit (s)"), this);
    downloadTimeLimitLabel_->setObjectName(QStringLiteral("lblDownloadLimit"));
    downloadTimeLimitBox_ = timeBox("txtDownloadLimit");
    lineFocus_ = checkBox("checkLineFocus", "Line Focus in Page Mode");
    letterSpacingLabel_ = new QLabel(QStringLiteral("Letter Spacing (%)"), this);
    letterSpacingLabel_->setObjectName(QStringLiteral("lblLetterSpacing"));
    letterSpacingBox_ = timeBox("txtLetterSpacing");
    wordSpacingLabel_ = new QLabel(QStringLiteral("Word Spacing (%)"), this);
    wordSpacingLabel_->setObjectName(QStringLiteral("lblWordSpacing"));
    wordSpacingBox_ = timeBox("txtWordSpacing");
    const auto label = [this](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromLatin1(caption), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    warmUp_ = checkBox("checkWarmUp", "Warm-up");
    warmUpPercentLabel_ = label("lblWarmUpPercent", "from (%)");
    warmUpPercentBox_ = timeBox("txtWarmUpPercent");
    warmUpWordsLabel_ = label("lblWarmUpWords", "over (words)");
    warmUpWordsBox_ = timeBox("txtWarmUpWords");
    sleepTimer_ = checkBox("checkSleepTimer", "Sleep Timer");
    sleepMinutesLabel_ = label("lblSleepMinutes", "after (min)");
    sleepMinutesBox_ = timeBox("txtSleepMinutes");
    auto* more = new QVBoxLayout(more_);
    for (QWidget* w : std::initializer_list<QWidget*>{resumeDocuments_, livePace_, followVoice_,
                                                      readingLog_, recognitionPoint_}) {
        w->setParent(more_);
        more->addWidget(w);
    }
    btnRecognitionColor_->setParent(more_);
    more->addWidget(btnRecognitionColor_, 0, Qt::AlignLeft);
    auto* downloadLimit = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{downloadTimeLimitLabel_, downloadTimeLimitBox_}) {
        w->setParent(more_);
        downloadLimit->addWidget(w);
    }
    downloadLimit->addStretch();
    more->addLayout(downloadLimit);
    // The reading aids sit in a group of their own under the left column's buttons, where the
    // dialog has room, so that it stays within a small screen's height.
    aids_ = new QGroupBox(QStringLiteral("Reading Aids"), this);
    aids_->setObjectName(QStringLiteral("FrameAids"));
    auto* aids = new QGridLayout(aids_);
    const auto place = [this, aids](QWidget* w, int row, int column, int span = 1) {
        w->setParent(aids_);
        aids->addWidget(w, row, column, 1, span);
    };
    place(lineFocus_, 0, 0, 2);
    place(letterSpacingLabel_, 1, 0);
    place(letterSpacingBox_, 1, 1);
    place(wordSpacingLabel_, 2, 0);
    place(wordSpacingBox_, 2, 1);
    // Each switch with its numbers below it, indented, so that the column stays narrow.
    place(warmUp_, 3, 0, 2);
    place(warmUpPercentLabel_, 4, 0);
    place(warmUpPercentBox_, 4, 1);
    place(warmUpWordsLabel_, 5, 0);
    place(warmUpWordsBox_, 5, 1);
    place(sleepTimer_, 6, 0, 2);
    place(sleepMinutesLabel_, 7, 0);
    place(sleepMinutesBox_, 7, 1);
    for (QLabel* indented : {warmUpPercentLabel_, warmUpWordsLabel_, sleepMinutesLabel_}) {
        indented->setIndent(20);
    }
    pauseContext_ = checkBox("checkPauseContext", "Context on Pause");
    pauseContext_->setParent(more_);
    more->addWidget(pauseContext_);

    btnOK_ = button("btnOK", "OK");
    btnOK_->setDefault(true);
    btnCancel_ = button("btnCancel", "Cancel");

    // Left: the preview with its speed bar and the times, then the colour, font and pause
    // buttons. Middle: the modes and the switches of the presentations. Right: the general
    // switches and speech.
    auto* top = new QHBoxLayout;
    top->addWidget(previewSquare_);
    top->addWidget(displayTimeBar_);
    top->addStretch();
    auto* times = new QGridLayout;
    times->addWidget(displayTimeLabel_, 0, 0);
    times->addWidget(displayTimeBox_, 0, 1);
    times->addWidget(blankTimeLabel_, 1, 0);
    times->addWidget(blankTimeBox_, 1, 1);
    times->setColumnStretch(2, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addLayout(times);
    left->addSpacing(8);
    for (QPushButton* b : {btnForeColor_, btnBackColor_, btnFont_, btnPrintFont_, btnPauses_}) {
        left->addWidget(b);
    }
    left->addSpacing(12);
    left->addWidget(aids_);
    left->addStretch();

    auto* middle = new QVBoxLayout;
    middle->addWidget(modes_);
    for (QCheckBox* b :
         {flashWords_, processTildes_, teletypeByLetter_, teletypeByWord_, oneWordPerLineCentered_,
          oneWordPerLineLeft_, oneWordPerLineRight_, observeNewLines_, autoScroll_}) {
        middle->addWidget(b);
    }
    middle->addWidget(btnFillWindow_, 0, Qt::AlignLeft);
    middle->addStretch();

    auto* right = new QVBoxLayout;
    for (QCheckBox* b :
         {cycleContinuously_, emptyClipboardOnExit_, doNotShowLinks_, showPauseLength_}) {
        right->addWidget(b);
    }
    right->addSpacing(12);
    right->addWidget(useTextToSpeech_);
    right->addWidget(btnChooseVoice_, 0, Qt::AlignLeft);
    for (QCheckBox* b :
         {sendLowerCaseToTts_, slowSpeaking_, phoneticPronunciations_, debugPronunciations_}) {
        right->addWidget(b);
    }
    right->addWidget(btnRefreshPhonetics_, 0, Qt::AlignLeft);
    right->addSpacing(12);
    right->addWidget(more_);
    right->addStretch();

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addSpacing(12);
    columns->addLayout(middle);
    columns->addSpacing(12);
    columns->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A change of value runs the click rules, whether a person or the opening made it.
    for (int i = 0; i < kModeCount; ++i) {
        connect(modeOptions_[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                ModeOption_Click(static_cast<ReadingMode>(i + 1));  // the buttons go 1..5
            }
        });
    }
    connect(flashWords_, &QCheckBox::toggled, this, &OptionsDialog::FlashWords_Click);
    connect(teletypeByLetter_, &QCheckBox::toggled, this, &OptionsDialog::TeletypeByLetter_Click);
    connect(teletypeByWord_, &QCheckBox::toggled, this, &OptionsDialog::TeletypeByWord_Click);
    for (QCheckBox* b : {oneWordPerLineCentered_, oneWordPerLineLeft_, oneWordPerLineRight_}) {
        connect(b, &QCheckBox::toggled, this, [this, b] { OneWordPerLine_Click(b); });
    }
    connect(phoneticPronunciations_, &QCheckBox::toggled, this,
            &OptionsDialog::PhoneticPronunciations_Click);
    connect(autoScroll_, &QCheckBox::toggled, this, &OptionsDialog::AutoScroll_Click);
    connect(displayTimeBar_, &QScrollBar::valueChanged, this,
            &OptionsDialog::DisplayTimeBar_Change);
    connect(btnForeColor_, &QPushButton::clicked, this, &OptionsDialog::btnForeColor_Click);
    connect(btnBackColor_, &QPushButton::clicked, this, &OptionsDialog::btnBackColor_Click);
    connect(btnFont_, &QPushButton::clicked, this, &OptionsDialog::btnFont_Click);
    connect(btnPrintFont_, &QPushButton::clicked, this, &OptionsDialog::btnPrintFont_Click);
    connect(btnPauses_, &QPushButton::clicked, this, &OptionsDialog::btnPauses_Click);
    connect(btnFillWindow_, &QPushButton::clicked, this, &OptionsDialog::btnFillWindow_Click);
    connect(btnChooseVoice_, &QPushButton::clicked, this, &OptionsDialog::btnChooseVoice_Click);
    connect(btnRefreshPhonetics_, &QPushButton::clicked, this,
            &OptionsDialog::btnRefreshPhonetics_Click);
    connect(btnRecognitionColor_, &QPushButton::clicked, this,
            &OptionsDialog::btnRecognitionColor_Click);
    connect(recognitionPoint_, &QCheckBox::toggled, btnRecognitionColor_, &QPushButton::setEnabled);
    connect(btnOK_, &QPushButton::clicked, this, &OptionsDialog::btnOK_Click);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    Load();
}

QAbstractButton* OptionsDialog::OkButton() const {
    return btnOK_;
}
QAbstractButton* OptionsDialog::CancelButton() const {
    return btnCancel_;
}

void OptionsDialog::Load() {
    previewRunning_ = false;
    // Speech first: without an engine its box is disabled, which the table leaves unticked.
    if (!app_.session.speechAvailable) {
        // Without an engine nothing can speak: speech is off at once, and stays off whether
        // the dialog ends with OK or with Cancel.
        useTextToSpeech_->setEnabled(false);
        app_.settings.useTextToSpeech = 0;
    }
    // Following needs a voice that can tell when its words sound.
    followVoice_->setEnabled(app_.session.speechAvailable && app_.speech &&
                             app_.speech->HasWordEvents());

    for (const OptionRow& row : kOptionRows) {
        Fill(row);
    }

    if (!app_.pronunciation.rulesLoaded) {
        // Without rules there is nothing to apply or to debug. Ticking Phonetic Pronunciations
        // above enabled the debug box, which is taken back.
        phoneticPronunciations_->setEnabled(false);
        debugPronunciations_->setChecked(false);
        debugPronunciations_->setEnabled(false);
        btnRefreshPhonetics_->setEnabled(false);
    }
    TypeA(QStringLiteral("A"));

    if (app_.uiText.uiTextLoaded) {
        ApplyCaptions();
    }
}

namespace {

// The control a row names; a row naming none is a fault of the table.
template <typename Control>
Control* RowControl(const QWidget& dialog, const OptionRow& row) {
    auto* control = dialog.findChild<Control*>(QLatin1String(row.codeName));
    if (control == nullptr) {
        qFatal("frmOptions has no control %s of the kind its row needs", row.codeName);
    }
    return control;
}

}  // namespace

void OptionsDialog::Fill(const OptionRow& row) {
    const int value = ValueOf(app_, row.field);
    switch (row.kind) {
        case OptionKind::Switch: RowControl<QCheckBox>(*this, row)->setChecked(value == 1); break;
        case OptionKind::SwitchWhenEnabled:
            if (auto* box = RowControl<QCheckBox>(*this, row); box->isEnabled()) {
                box->setChecked(value == 1);
            }
            break;
        case OptionKind::Number:
            RowControl<QLineEdit>(*this, row)->setText(QString::number(value));
            break;
        case OptionKind::DisplayTime: {
            RowControl<QLineEdit>(*this, row)->setText(QString::number(value));
            // The bar only shows where the time lies; placing it must not put its clamped
            // value into the box, or a time beyond the bar's range would be lost on OK.
            const QSignalBlocker blocker(displayTimeBar_);
            displayTimeBar_->setValue(-std::clamp(value, 1, -kScrollTop));
            break;
        }
        case OptionKind::Color: workingColors_[QLatin1String(row.codeName)] = value; break;
        case OptionKind::Mode:
            modeOptions_[size_t(std::clamp(value, 1, kModeCount) - 1)]->setChecked(true);
            break;
    }
}

void OptionsDialog::Take(const OptionRow& row) {
    Settings& set = app_.settings;
    switch (row.kind) {
        case OptionKind::Switch:
        case OptionKind::SwitchWhenEnabled:
            Store(app_, row.field, RowControl<QCheckBox>(*this, row)->isChecked() ? 1 : 0);
            break;
        case OptionKind::Number: {
            // An empty box or a number out of range keeps the value it replaces.
            int value = 0;
            if (ReadNumber(RowControl<QLineEdit>(*this, row), row.lo, row.hi, value)) {
                Store(app_, row.field, value);
            }
            break;
        }
        case OptionKind::DisplayTime: {
            // An empty box or a number beyond the field keeps the time it replaces.
            int& time = autoScroll_->isChecked() ? set.autoScrollTime
                                                 : set.*std::get<int Settings::*>(row.field);
            ReadNumber(RowControl<QLineEdit>(*this, row), row.lo, row.hi, time);
            set.displayTime = std::min(set.displayTime, kMaxDisplayTime);
            set.autoScrollTime = std::min(set.autoScrollTime, kMaxAutoScrollTime);
            break;
        }
        case OptionKind::Color:
            Store(app_, row.field, workingColors_.value(QLatin1String(row.codeName)));
            break;
        case OptionKind::Mode:
            Store(app_, row.field, static_cast<int>(selectedMode_));
            if (set.InMode(ReadingMode::TypeYourOwn)) {
                BeginTyping(app_);
            } else {
                set.typingActive = false;
            }
            break;
    }
}

void OptionsDialog::ApplyCaptions() {
    const UiTextTable& ui = app_.uiText;
    setWindowTitle(ui.Text(UiText::Options));
    displayTimeLabel_->setText(ui.Text(UiText::OptionsDisplayTime));
    blankTimeLabel_->setText(ui.Text(UiText::OptionsBlankTime));
    btnForeColor_->setText(ui.Text(UiText::OptionsTextColor));
    btnBackColor_->setText(ui.Text(UiText::OptionsBackgroundColor));
    btnFont_->setText(ui.Text(UiText::OptionsFont));
    btnPauses_->setText(ui.Text(UiText::OptionsPauseMultipliers));
    btnPrintFont_->setText(ui.Text(UiText::OptionsPrintingFont));
    cycleContinuously_->setText(ui.Text(UiText::OptionsCycleContinuously));
    emptyClipboardOnExit_->setText(ui.Text(UiText::OptionsEmptyClipboardOnExit));
    doNotShowLinks_->setText(ui.Text(UiText::OptionsDoNotShowLinks));
    showPauseLength_->setText(ui.Text(UiText::OptionsShowPauseLength));
    modes_->setTitle(ui.Text(UiText::OptionsModes));
    const UiText modeTexts[kModeCount] = {UiText::ModeOneWord, UiText::ModeMultipleWords,
                                          UiText::ModeFlashCard, UiText::ModePage,
                                          UiText::ModeTypeYourOwn};
    for (int i = 0; i < kModeCount; ++i) {
        modeOptions_[size_t(i)]->setText(ui.Text(modeTexts[i]));
    }
    flashWords_->setText(ui.Text(UiText::OptionsFlashWords));
    teletypeByLetter_->setText(ui.Text(UiText::OptionsTeletypeByLetter));
    teletypeByWord_->setText(ui.Text(UiText::OptionsTeletypeByWord));
    processTildes_->setText(ui.Text(UiText::OptionsProcessTildes));
    oneWordPerLineCentered_->setText(ui.Text(UiText::OptionsOneWordPerLineCentered));
    oneWordPerLineLeft_->setText(ui.Text(UiText::OptionsOneWordPerLineLeft));
    oneWordPerLineRight_->setText(ui.Text(UiText::OptionsOneWordPerLineRight));
    observeNewLines_->setText(ui.Text(UiText::OptionsObserveNewLines));
    autoScroll_->setText(ui.Text(UiText::OptionsAutoScroll));
    useTextToSpeech_->setText(ui.Text(UiText::OptionsUseTextToSpeech));
    btnChooseVoice_->setText(ui.Text(UiText::OptionsChooseVoice));
    sendLowerCaseToTts_->setText(ui.Text(UiText::OptionsSendLowerCaseToTts));
    slowSpeaking_->setText(ui.Text(UiText::OptionsSlowSpeaking));
    phoneticPronunciations_->setText(ui.Text(UiText::PhoneticPronunciations));
    debugPronunciations_->setText(ui.Text(UiText::OptionsDebugPronunciations));
    btnRefreshPhonetics_->setText(ui.Text(UiText::OptionsRefreshPronunciations));
    btnOK_->setText(ui.Text(UiText::Ok));
    btnCancel_->setText(ui.Text(UiText::Cancel));
}

void OptionsDialog::TypeA(const QString& letter) {
    preview_.fill(ColorOf(WorkingBackColor()));
    QPainter painter(&preview_);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The display font at its cell height, as the main window draws it.
    QFont font = CellHeightFont(app_.settings.fontName, app_.settings.fontSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    painter.setFont(font);
    painter.setPen(ColorOf(WorkingTextColor()));
    painter.drawText(QRect(0, 0, kPreviewSize, kPreviewSize),
                     Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, letter);
    painter.end();
    previewSquare_->update();
}

void OptionsDialog::ModeOption_Click(ReadingMode mode) {
    selectedMode_ = mode;
    const bool page = mode == ReadingMode::Page;
    // Auto Scroll belongs to Page alone; it is cleared first, so that the boxes it gives back
    // then take the enabling of the new mode.
    if (!page) {
        autoScroll_->setChecked(false);
    }
    autoScroll_->setEnabled(page);
    const bool teleLetter = mode == ReadingMode::OneWord || mode == ReadingMode::Page;
    if (!teleLetter) {
        teletypeByLetter_->setChecked(false);
    }
    teletypeByLetter_->setEnabled(teleLetter);
    observeNewLines_->setEnabled(page);
    const bool flashModes = mode == ReadingMode::OneWord || mode == ReadingMode::MultipleWords ||
                            mode == ReadingMode::FlashCard;
    flashWords_->setEnabled(flashModes);
    showPauseLength_->setEnabled(flashModes);
    FlashWords_Click();
    if (!page) {
        teletypeByWord_->setChecked(false);
    }
    teletypeByWord_->setEnabled(page);
    const bool pageLayout = mode == ReadingMode::Page || mode == ReadingMode::TypeYourOwn;
    slowSpeaking_->setEnabled(pageLayout);
    oneWordPerLineCentered_->setEnabled(pageLayout);
    oneWordPerLineLeft_->setEnabled(pageLayout);
    oneWordPerLineRight_->setEnabled(pageLayout);
    if (!pageLayout) {
        oneWordPerLineCentered_->setChecked(false);
    }
    processTildes_->setEnabled(mode == ReadingMode::OneWord);
    btnFillWindow_->setEnabled(page);
}

void OptionsDialog::FlashWords_Click() {
    const bool on = flashWords_->isEnabled() && flashWords_->isChecked();
    blankTimeBox_->setVisible(on);
    blankTimeLabel_->setVisible(on);
    // Written at once, before OK: the preview's letters flash by this setting, and Cancel keeps
    // it as it stands when the dialog closes.
    app_.settings.flashWords = on ? 1 : 0;
}

void OptionsDialog::TeletypeByLetter_Click() {
    if (teletypeByLetter_->isChecked()) {
        teletypeByWord_->setChecked(false);
    }
}

void OptionsDialog::TeletypeByWord_Click() {
    if (teletypeByWord_->isChecked()) {
        teletypeByLetter_->setChecked(false);
    }
}

void OptionsDialog::OneWordPerLine_Click(QCheckBox* box) {
    if (!box->isChecked()) {
        return;
    }
    for (QCheckBox* other : {oneWordPerLineCentered_, oneWordPerLineLeft_, oneWordPerLineRight_}) {
        if (other != box) {
            other->setChecked(false);
        }
    }
}

void OptionsDialog::PhoneticPronunciations_Click() {
    if (phoneticPronunciations_->isChecked()) {
        debugPronunciations_->setEnabled(true);
    } else {
        debugPronunciations_->setChecked(false);
        debugPronunciations_->setEnabled(false);
    }
}

void OptionsDialog::AutoScroll_Click() {
    Settings& set = app_.settings;
    if (autoScroll_->isChecked()) {
        rememberedTeleLetter_ = teletypeByLetter_->isChecked();
        rememberedTeleWord_ = teletypeByWord_->isChecked();
        rememberedTts_ = useTextToSpeech_->isChecked();
        for (QCheckBox* b : {teletypeByLetter_, teletypeByWord_, useTextToSpeech_}) {
            b->setChecked(false);
            b->setEnabled(false);
        }
        sendLowerCaseToTts_->setEnabled(false);
        displayTimeBox_->setText(QString::number(set.autoScrollTime));
        // Written at once: ticking Auto Scroll releases a halt left by Space or a click, so the
        // page scrolls again. It is state of the run, not a setting, and Cancel keeps it.
        app_.page.autoScrollHalted = 0;
    } else {
        teletypeByLetter_->setEnabled(true);
        teletypeByWord_->setEnabled(true);
        // Speech comes back only where there is an engine to speak with.
        useTextToSpeech_->setEnabled(app_.session.speechAvailable);
        teletypeByLetter_->setChecked(rememberedTeleLetter_);
        teletypeByWord_->setChecked(rememberedTeleWord_);
        useTextToSpeech_->setChecked(rememberedTts_ && app_.session.speechAvailable);
        sendLowerCaseToTts_->setEnabled(true);
        displayTimeBox_->setText(QString::number(set.displayTime));
    }
}

void OptionsDialog::DisplayTimeBar_Change(int value) {
    displayTimeBox_->setText(QString::number(-value));
}

int OptionsDialog::WorkingTextColor() const {
    return workingColors_.value(btnForeColor_->objectName());
}

int OptionsDialog::WorkingBackColor() const {
    return workingColors_.value(btnBackColor_->objectName());
}

void OptionsDialog::ChooseWorkingColor(const QPushButton* button) {
    const int chosen = ChooseColorSetting(app_, workingColors_.value(button->objectName()));
    workingColors_[button->objectName()] = chosen;
}

void OptionsDialog::btnForeColor_Click() {
    ChooseWorkingColor(btnForeColor_);
    TypeA(QStringLiteral("A"));
}

void OptionsDialog::btnBackColor_Click() {
    ChooseWorkingColor(btnBackColor_);
    TypeA(QStringLiteral("A"));
}

void OptionsDialog::btnFont_Click() {
    ChooseFontSetting(app_, false);
    TypeA(QStringLiteral("A"));
}

void OptionsDialog::btnPrintFont_Click() {
    ChooseFontSetting(app_, true);
}

void OptionsDialog::btnPauses_Click() {
    app_.windows().ShowModal(app_, QStringLiteral("frmPropor"));
}

void OptionsDialog::btnFillWindow_Click() {
    app_.windows().ShowModal(app_, QStringLiteral("frmFillWindowAdjustment"));
}

void OptionsDialog::btnChooseVoice_Click() {
    if (app_.session.speechAvailable) {
        app_.windows().ShowModal(app_, QStringLiteral("frmSpeechEngine"));
    }
}

void OptionsDialog::btnRefreshPhonetics_Click() {
    if (app_.pronunciation.rulesLoaded) {
        RefreshPronunciationRules(app_);
    }
}

int OptionsDialog::TakeIntoRange(QLineEdit* box) {
    int value = 0;
    if (!ReadNumber(box, 0, kLongestTime, value)) {
        value = box->text().isEmpty() ? 1 : 2000;
    }
    const int taken = std::clamp(value, 1, 2000);
    if (box->text() != QString::number(taken)) {
        box->setText(QString::number(taken));
    }
    return taken;
}

void OptionsDialog::MouseMoved(int x, int y) {
    if (x < 0 || y < 0 || x >= kPreviewSize || y >= kPreviewSize) {
        previewRunning_ = false;
        return;
    }
    if (previewRunning_) {
        return;
    }
    previewRunning_ = true;
    RunLetters();
}

void OptionsDialog::RunLetters() {
    const int speed = TakeIntoRange(displayTimeBox_);
    const int blank = TakeIntoRange(blankTimeBox_);
    QString letters;
    for (char c = 'A'; c <= 'Z'; ++c) {
        letters += QLatin1Char(c);
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        letters += QLatin1Char(c);
    }
    // Input acts during the waits; the preview ends as soon as a handler ended it.
    const auto wait = [this](int ms) {
        return app_.pump().WaitUntil(app_.pump().NowMicros() + qint64(std::max(0, ms)) * 1000,
                                     [this] { return !previewRunning_; });
    };
    for (qsizetype i = 0; previewRunning_; i = (i + 1) % letters.size()) {
        if (!wait(speed)) {
            break;
        }
        if (app_.settings.flashWords == 1) {
            preview_.fill(ColorOf(app_.settings.backColor));
            previewSquare_->repaint();
            if (!wait(blank)) {
                break;
            }
        }
        TypeA(letters.mid(i, 1));
        app_.pump().ProcessEvents();
    }
}

void OptionsDialog::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = previewSquare_->mapFrom(this, event->position().toPoint());
    MouseMoved(at.x(), at.y());
    ProgramWindow::mouseMoveEvent(event);
}

bool OptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == previewSquare_) {
        if (event->type() == QEvent::MouseMove) {
            const auto* move = static_cast<QMouseEvent*>(event);
            const QPoint at = move->position().toPoint();
            MouseMoved(at.x(), at.y());
            // Taken here: passed on to the dialog, the move, long over once the letters stop,
            // would start them again.
            return true;
        } else if (event->type() == QEvent::Leave) {
            previewRunning_ = false;
        }
    }
    return ProgramWindow::eventFilter(watched, event);
}

void OptionsDialog::showEvent(QShowEvent* event) {
    // Centred on the screen, whatever the main window's place.
    if (const QScreen* s = screen()) {
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    ProgramWindow::showEvent(event);
}

void OptionsDialog::hideEvent(QHideEvent* event) {
    previewRunning_ = false;
    ProgramWindow::hideEvent(event);
}

void OptionsDialog::btnRecognitionColor_Click() {
    ChooseWorkingColor(btnRecognitionColor_);
}

void OptionsDialog::SaveExtras(const ExtraSettings& before) {
    if (app_.extras == before) {
        return;
    }
    if (const Outcome saved = SaveExtraSettings(app_); !saved) {
        app_.dialogs().MessageBox(QStringLiteral("Could not save ") +
                                  app_.UserFile(QStringLiteral("Lexiglide-extras.ini")) +
                                  QStringLiteral(": ") + saved.Reason());
    }
}

void OptionsDialog::btnOK_Click() {
    hide();
    const ExtraSettings extrasBefore = app_.extras;
    for (const OptionRow& row : kOptionRows) {
        if (row.kind != OptionKind::Mode) {
            Take(row);
        }
    }
    app_.surface().SetColors(app_.settings.backColor, app_.settings.textColor);
    SaveExtras(extrasBefore);
    if (app_.extras.sleepTimer != extrasBefore.sleepTimer ||
        app_.extras.sleepTimerMinutes != extrasBefore.sleepTimerMinutes) {
        ResetSleepTimer(app_);  // a timer set anew counts from now
    }
    for (const OptionRow& row : kOptionRows) {
        if (row.kind == OptionKind::Mode) {
            Take(row);
        }
    }
    accept();
}
