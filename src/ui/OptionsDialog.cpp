// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OptionsDialog.h"

#include "AppState.h"
#include "engine/ReadingRun.h"
#include "platform/qt/CellFont.h"
#include "settings/CommonDialogs.h"
#include "settings/ExtraSettings.h"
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

// A time in milliseconds as typed: only whole numbers within a 16-bit field count.
bool ReadTime(const QLineEdit* box, int& value) {
    bool ok = false;
    const qlonglong n = box->text().toLongLong(&ok);
    if (!ok || n < 0 || n > 32767) {
        return false;
    }
    value = static_cast<int>(n);
    return true;
}

int Checked(const QCheckBox* box) {
    return box->isChecked() ? 1 : 0;
}

}  // namespace

OptionsDialog::OptionsDialog(AppState& app, QWidget* parent)
    : ProgramWindow(parent),
      app_(app),
      workingTextColor_(app.settings.textColor),
      workingBackColor_(app.settings.backColor),
      workingRecognitionColor_(app.extras.recognitionColor),
      preview_(kPreviewSize, kPreviewSize, QImage::Format_RGB32) {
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
    VScr_ = new QScrollBar(Qt::Vertical, this);
    VScr_->setObjectName(QStringLiteral("VScr"));
    VScr_->setRange(kScrollTop, kScrollBottom);
    VScr_->setSingleStep(1);
    VScr_->setPageStep(10);
    VScr_->setValue(kScrollBottom);
    VScr_->setFixedHeight(kPreviewSize);
    lblSpeed_ = new QLabel(QStringLiteral("Display Time"), this);
    lblSpeed_->setObjectName(QStringLiteral("lblSpeed"));
    txtSpeed_ = timeBox("txtSpeed");
    lblFlash_ = new QLabel(QStringLiteral("Blank Time"), this);
    lblFlash_->setObjectName(QStringLiteral("lblFlash"));
    txtFlash_ = timeBox("txtFlash");

    btnForeColor_ = button("btnForeColor", "Text Color...");
    btnBackColor_ = button("btnBackColor", "Background Color...");
    btnFont_ = button("btnFont", "Font...");
    btnPrintFont_ = button("btnPrintFont", "Printing Font...");
    btnPauses_ = button("btnPauses", "Pause Multipliers...");

    CheckCycle_ = checkBox("CheckCycle", "Cycle Continuously");
    CheckEmptyClip_ = checkBox("CheckEmptyClip", "Empty Clipboard on Exit");
    CheckNoLinks_ = checkBox("CheckNoLinks", "Do Not Show Links");
    CheckShowPauze_ = checkBox("CheckShowPauze", "Show Pause Length");

    FrameModes_ = new QGroupBox(QStringLiteral("Modes"), this);
    FrameModes_->setObjectName(QStringLiteral("FrameModes"));
    static const char* const kModes[kModeCount] = {"One Word", "Multiple Words", "Flash Card",
                                                   "Page", "Type Your Own"};
    auto* modes = new QVBoxLayout(FrameModes_);
    for (int i = 0; i < kModeCount; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(kModes[i]), FrameModes_);
        option->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        Option1_[size_t(i)] = option;
        modes->addWidget(option);
    }

    checkFlashy_ = checkBox("checkFlashy", "Flash Words");
    CheckTeleLetter_ = checkBox("CheckTeleLetter", "Teletype by Letter");
    CheckTeleWord_ = checkBox("CheckTeleWord", "Teletype by Word");
    checkTildes_ = checkBox("checkTildes", "Process Tildes");
    checkOneWordPerLine_ = checkBox("checkOneWordPerLine", "One Word Per Line, Centered");
    CheckLeftJustified_ = checkBox("CheckLeftJustified", "One Word Per Line, Left-Justified");
    CheckRightJustified_ = checkBox("CheckRightJustified", "One Word Per Line, Right-Justified");
    CheckNewlines_ = checkBox("CheckNewlines", "Observe New Lines");
    CheckScrolling_ = checkBox("CheckScrolling", "Auto Scroll");
    btnFillWindow_ = button("btnFillWindow", "Fill Window...");

    Checktts_ = checkBox("Checktts", "Use Text to Speech");
    btnChooseVoice_ = button("btnChooseVoice", "Choose a Voice...");
    CheckProCaps_ = checkBox("CheckProCaps", "Send Lower Case to TTS");
    slowSpeaking_ = checkBox("checkFast", "Slow Speaking");
    phoneticPronunciations_ = checkBox("checkNewGer", "Phonetic  Pronunciations");
    checkDebug_ = checkBox("checkDebug", "Debug  Pronunciations");
    checkDebug_->setEnabled(false);
    btnRefreshPhonetics_ = button("btnRefreshPhonetics", "Refresh Pronunciations");

    // Settings beyond the classic set, kept in their own file.
    FrameMore_ = new QGroupBox(QStringLiteral("More"), this);
    FrameMore_->setObjectName(QStringLiteral("FrameMore"));
    checkResume_ = checkBox("checkResume", "Resume Documents Where Left");
    checkLivePace_ = checkBox("checkLivePace", "Pace and Time Left");
    checkFollowVoice_ = checkBox("checkFollowVoice", "Follow the Voice");
    checkRecognition_ = checkBox("checkRecognition", "Recognition Point");
    btnRecognitionColor_ = button("btnRecognitionColor", "Highlight Color...");
    lblDownloadLimit_ = new QLabel(QStringLiteral("Download Time Limit (s)"), this);
    lblDownloadLimit_->setObjectName(QStringLiteral("lblDownloadLimit"));
    txtDownloadLimit_ = timeBox("txtDownloadLimit");
    auto* more = new QVBoxLayout(FrameMore_);
    for (QWidget* w : std::initializer_list<QWidget*>{checkResume_, checkLivePace_,
                                                      checkFollowVoice_, checkRecognition_}) {
        w->setParent(FrameMore_);
        more->addWidget(w);
    }
    btnRecognitionColor_->setParent(FrameMore_);
    more->addWidget(btnRecognitionColor_, 0, Qt::AlignLeft);
    auto* downloadLimit = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{lblDownloadLimit_, txtDownloadLimit_}) {
        w->setParent(FrameMore_);
        downloadLimit->addWidget(w);
    }
    downloadLimit->addStretch();
    more->addLayout(downloadLimit);

    btnOK_ = button("btnOK", "OK");
    btnOK_->setDefault(true);
    btnCancel_ = button("btnCancel", "Cancel");

    // Left: the preview with its speed bar and the times, then the colour, font and pause
    // buttons. Middle: the modes and the switches of the presentations. Right: the general
    // switches and speech.
    auto* top = new QHBoxLayout;
    top->addWidget(previewSquare_);
    top->addWidget(VScr_);
    top->addStretch();
    auto* times = new QGridLayout;
    times->addWidget(lblSpeed_, 0, 0);
    times->addWidget(txtSpeed_, 0, 1);
    times->addWidget(lblFlash_, 1, 0);
    times->addWidget(txtFlash_, 1, 1);
    times->setColumnStretch(2, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addLayout(times);
    left->addSpacing(8);
    for (QPushButton* b : {btnForeColor_, btnBackColor_, btnFont_, btnPrintFont_, btnPauses_}) {
        left->addWidget(b);
    }
    left->addStretch();

    auto* middle = new QVBoxLayout;
    middle->addWidget(FrameModes_);
    for (QCheckBox* b :
         {checkFlashy_, checkTildes_, CheckTeleLetter_, CheckTeleWord_, checkOneWordPerLine_,
          CheckLeftJustified_, CheckRightJustified_, CheckNewlines_, CheckScrolling_}) {
        middle->addWidget(b);
    }
    middle->addWidget(btnFillWindow_, 0, Qt::AlignLeft);
    middle->addStretch();

    auto* right = new QVBoxLayout;
    for (QCheckBox* b : {CheckCycle_, CheckEmptyClip_, CheckNoLinks_, CheckShowPauze_}) {
        right->addWidget(b);
    }
    right->addSpacing(12);
    right->addWidget(Checktts_);
    right->addWidget(btnChooseVoice_, 0, Qt::AlignLeft);
    for (QCheckBox* b : {CheckProCaps_, slowSpeaking_, phoneticPronunciations_, checkDebug_}) {
        right->addWidget(b);
    }
    right->addWidget(btnRefreshPhonetics_, 0, Qt::AlignLeft);
    right->addSpacing(12);
    right->addWidget(FrameMore_);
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
        connect(Option1_[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                Option1_Click(i);
            }
        });
    }
    connect(checkFlashy_, &QCheckBox::toggled, this, &OptionsDialog::checkFlashy_Click);
    connect(CheckTeleLetter_, &QCheckBox::toggled, this, &OptionsDialog::CheckTeleLetter_Click);
    connect(CheckTeleWord_, &QCheckBox::toggled, this, &OptionsDialog::CheckTeleWord_Click);
    for (QCheckBox* b : {checkOneWordPerLine_, CheckLeftJustified_, CheckRightJustified_}) {
        connect(b, &QCheckBox::toggled, this, [this, b] { OneWordPerLine_Click(b); });
    }
    connect(phoneticPronunciations_, &QCheckBox::toggled, this,
            &OptionsDialog::phoneticPronunciations_Click);
    connect(CheckScrolling_, &QCheckBox::toggled, this, &OptionsDialog::CheckScrolling_Click);
    connect(VScr_, &QScrollBar::valueChanged, this, &OptionsDialog::VScr_Change);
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
    connect(checkRecognition_, &QCheckBox::toggled, btnRecognitionColor_, &QPushButton::setEnabled);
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
    Settings& set = app_.settings;
    const ReadingSession& s = app_.session;
    previewRunning_ = false;
    TypeA(QStringLiteral("A"));

    checkFlashy_->setChecked(set.flashWords == 1);
    const int mode = std::clamp(set.mode, 1, kModeCount);
    Option1_[size_t(mode - 1)]->setChecked(true);

    CheckCycle_->setChecked(set.cycleContinuously == 1);
    CheckEmptyClip_->setChecked(set.emptyClipboardOnExit == 1);
    CheckProCaps_->setChecked(set.sendLowerCaseToTts == 1);

    if (s.speechAvailable) {
        Checktts_->setChecked(set.useTextToSpeech == 1);
    } else {
        Checktts_->setChecked(false);
        set.useTextToSpeech = 0;
        Checktts_->setEnabled(false);
    }
    rememberedTts_ = Checktts_->isChecked();

    CheckNoLinks_->setChecked(set.doNotShowLinks == 1);
    CheckTeleLetter_->setChecked(set.teletypeByLetter == 1);
    CheckTeleWord_->setChecked(set.teletypeByWord == 1);

    txtSpeed_->setText(QString::number(set.displayTime));
    {
        // The bar only shows where the time lies; placing it must not put its clamped value
        // into the box, or a time beyond the bar's range would be lost on OK.
        const QSignalBlocker blocker(VScr_);
        VScr_->setValue(-std::clamp(set.displayTime, 1, 2000));
    }

    CheckNewlines_->setChecked(set.observeNewLines == 1);
    CheckNewlines_->setEnabled(set.InMode(ReadingMode::Page));

    CheckShowPauze_->setChecked(set.showPauseLength == 1);
    CheckScrolling_->setChecked(set.autoScroll == 1);

    phoneticPronunciations_->setChecked(set.phoneticPronunciations == 1);
    if (!app_.pronunciation.rulesLoaded) {
        // Without rules there is nothing to apply or to debug.
        phoneticPronunciations_->setEnabled(false);
        checkDebug_->setEnabled(false);
        btnRefreshPhonetics_->setEnabled(false);
    } else if (set.phoneticPronunciations == 1) {
        checkDebug_->setEnabled(true);
        checkDebug_->setChecked(set.debugPronunciations == 1);
    }

    slowSpeaking_->setChecked(set.slowSpeaking == 1);
    checkOneWordPerLine_->setChecked(set.oneWordPerLineCentered == 1);
    CheckLeftJustified_->setChecked(set.oneWordPerLineLeft == 1);
    CheckRightJustified_->setChecked(set.oneWordPerLineRight == 1);
    checkTildes_->setChecked(set.processTildes == 1);
    txtFlash_->setText(QString::number(set.blankTime));

    const ExtraSettings& x = app_.extras;
    checkResume_->setChecked(x.resumeDocuments);
    checkLivePace_->setChecked(x.livePace);
    checkFollowVoice_->setChecked(x.followVoice);
    // Following needs a voice that can tell when its words sound.
    checkFollowVoice_->setEnabled(s.speechAvailable && app_.speech && app_.speech->HasWordEvents());
    checkRecognition_->setChecked(x.recognitionPoint);
    btnRecognitionColor_->setEnabled(x.recognitionPoint);
    workingRecognitionColor_ = x.recognitionColor;
    txtDownloadLimit_->setText(QString::number(x.downloadTimeLimit));

    if (app_.uiText.uiTextLoaded) {
        ApplyCaptions();
    }
}

void OptionsDialog::ApplyCaptions() {
    const UiTextTable& ui = app_.uiText;
    setWindowTitle(ui.Text(6));
    lblSpeed_->setText(ui.Text(73));
    lblFlash_->setText(ui.Text(120));
    btnForeColor_->setText(ui.Text(21));
    btnBackColor_->setText(ui.Text(22));
    btnFont_->setText(ui.Text(23));
    btnPauses_->setText(ui.Text(36));
    btnPrintFont_->setText(ui.Text(97));
    CheckCycle_->setText(ui.Text(24));
    CheckEmptyClip_->setText(ui.Text(25));
    CheckNoLinks_->setText(ui.Text(26));
    CheckShowPauze_->setText(ui.Text(89));
    FrameModes_->setTitle(ui.Text(27));
    const int modeTexts[kModeCount] = {28, 29, 30, 31, 72};
    for (int i = 0; i < kModeCount; ++i) {
        Option1_[size_t(i)]->setText(ui.Text(modeTexts[i]));
    }
    checkFlashy_->setText(ui.Text(118));
    CheckTeleLetter_->setText(ui.Text(33));
    CheckTeleWord_->setText(ui.Text(34));
    checkTildes_->setText(ui.Text(119));
    checkOneWordPerLine_->setText(ui.Text(116));
    CheckLeftJustified_->setText(ui.Text(117));
    CheckRightJustified_->setText(ui.Text(140));
    CheckNewlines_->setText(ui.Text(80));
    CheckScrolling_->setText(ui.Text(90));
    Checktts_->setText(ui.Text(32));
    btnChooseVoice_->setText(ui.Text(38));
    CheckProCaps_->setText(ui.Text(35));
    slowSpeaking_->setText(ui.Text(108));
    phoneticPronunciations_->setText(ui.Text(104));
    checkDebug_->setText(ui.Text(105));
    btnRefreshPhonetics_->setText(ui.Text(109));
    btnOK_->setText(ui.Text(39));
    btnCancel_->setText(ui.Text(40));
}

void OptionsDialog::TypeA(const QString& letter) {
    preview_.fill(ColorOf(workingBackColor_));
    QPainter painter(&preview_);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The display font at its cell height, as the main window draws it.
    QFont font = CellHeightFont(app_.settings.fontName, app_.settings.fontSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    painter.setFont(font);
    painter.setPen(ColorOf(workingTextColor_));
    painter.drawText(QRect(0, 0, kPreviewSize, kPreviewSize),
                     Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, letter);
    painter.end();
    previewSquare_->update();
}

void OptionsDialog::Option1_Click(int index) {
    selectedMode_ = index;
    const bool page = index == 3;
    // Auto Scroll belongs to Page alone; it is cleared first, so that the boxes it gives back
    // then take the enabling of the new mode.
    if (!page) {
        CheckScrolling_->setChecked(false);
    }
    CheckScrolling_->setEnabled(page);
    const bool teleLetter = index == 0 || index == 3;
    if (!teleLetter) {
        CheckTeleLetter_->setChecked(false);
    }
    CheckTeleLetter_->setEnabled(teleLetter);
    CheckNewlines_->setEnabled(page);
    const bool flashModes = index <= 2;
    checkFlashy_->setEnabled(flashModes);
    CheckShowPauze_->setEnabled(flashModes);
    checkFlashy_Click();
    if (!page) {
        CheckTeleWord_->setChecked(false);
    }
    CheckTeleWord_->setEnabled(page);
    const bool pageLayout = index == 3 || index == 4;
    slowSpeaking_->setEnabled(pageLayout);
    checkOneWordPerLine_->setEnabled(pageLayout);
    CheckLeftJustified_->setEnabled(pageLayout);
    CheckRightJustified_->setEnabled(pageLayout);
    if (!pageLayout) {
        checkOneWordPerLine_->setChecked(false);
    }
    checkTildes_->setEnabled(index == 0);
    btnFillWindow_->setEnabled(page);
}

void OptionsDialog::checkFlashy_Click() {
    const bool on = checkFlashy_->isEnabled() && checkFlashy_->isChecked();
    txtFlash_->setVisible(on);
    lblFlash_->setVisible(on);
    app_.settings.flashWords = on ? 1 : 0;
}

void OptionsDialog::CheckTeleLetter_Click() {
    if (CheckTeleLetter_->isChecked()) {
        CheckTeleWord_->setChecked(false);
    }
}

void OptionsDialog::CheckTeleWord_Click() {
    if (CheckTeleWord_->isChecked()) {
        CheckTeleLetter_->setChecked(false);
    }
}

void OptionsDialog::OneWordPerLine_Click(QCheckBox* box) {
    if (!box->isChecked()) {
        return;
    }
    for (QCheckBox* other : {checkOneWordPerLine_, CheckLeftJustified_, CheckRightJustified_}) {
        if (other != box) {
            other->setChecked(false);
        }
    }
}

void OptionsDialog::phoneticPronunciations_Click() {
    if (phoneticPronunciations_->isChecked()) {
        checkDebug_->setEnabled(true);
    } else {
        checkDebug_->setChecked(false);
        checkDebug_->setEnabled(false);
    }
}

void OptionsDialog::CheckScrolling_Click() {
    Settings& set = app_.settings;
    if (CheckScrolling_->isChecked()) {
        rememberedTeleLetter_ = CheckTeleLetter_->isChecked();
        rememberedTeleWord_ = CheckTeleWord_->isChecked();
        rememberedTts_ = Checktts_->isChecked();
        for (QCheckBox* b : {CheckTeleLetter_, CheckTeleWord_, Checktts_}) {
            b->setChecked(false);
            b->setEnabled(false);
        }
        CheckProCaps_->setEnabled(false);
        txtSpeed_->setText(QString::number(set.autoScrollTime));
        app_.page.autoScrollHalted = 0;
    } else {
        CheckTeleLetter_->setEnabled(true);
        CheckTeleWord_->setEnabled(true);
        // Speech comes back only where there is an engine to speak with.
        Checktts_->setEnabled(app_.session.speechAvailable);
        CheckTeleLetter_->setChecked(rememberedTeleLetter_);
        CheckTeleWord_->setChecked(rememberedTeleWord_);
        Checktts_->setChecked(rememberedTts_ && app_.session.speechAvailable);
        CheckProCaps_->setEnabled(true);
        txtSpeed_->setText(QString::number(set.displayTime));
    }
}

void OptionsDialog::VScr_Change(int value) {
    txtSpeed_->setText(QString::number(-value));
}

void OptionsDialog::btnForeColor_Click() {
    workingTextColor_ = ChooseColorSetting(app_, workingTextColor_);
    TypeA(QStringLiteral("A"));
}

void OptionsDialog::btnBackColor_Click() {
    workingBackColor_ = ChooseColorSetting(app_, workingBackColor_);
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
    if (!ReadTime(box, value)) {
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
    const int speed = TakeIntoRange(txtSpeed_);
    const int blank = TakeIntoRange(txtFlash_);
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
    workingRecognitionColor_ = ChooseColorSetting(app_, workingRecognitionColor_);
}

void OptionsDialog::SaveExtras() {
    ExtraSettings& x = app_.extras;
    const ExtraSettings before = x;
    x.resumeDocuments = checkResume_->isChecked();
    x.livePace = checkLivePace_->isChecked();
    x.followVoice = checkFollowVoice_->isChecked();
    x.recognitionPoint = checkRecognition_->isChecked();
    x.recognitionColor = workingRecognitionColor_;
    // An empty box or a number out of range keeps the limit it replaces.
    bool ok = false;
    const qlonglong limit = txtDownloadLimit_->text().toLongLong(&ok);
    if (ok && limit >= 1 && limit <= kMaxDownloadTimeLimit) {
        x.downloadTimeLimit = int(limit);
    }
    if (x == before) {
        return;
    }
    if (const Outcome saved = SaveExtraSettings(app_); !saved) {
        app_.dialogs().MessageBox(QStringLiteral("Could not save ") +
                                  app_.UserFile(QStringLiteral("Lexiglide-extras.ini")) +
                                  QStringLiteral(": ") + saved.Reason());
    }
}

void OptionsDialog::btnOK_Click() {
    Settings& set = app_.settings;
    ReadingSession& s = app_.session;
    hide();
    set.textColor = workingTextColor_;
    set.backColor = workingBackColor_;
    app_.surface().SetColors(set.backColor, set.textColor);

    set.cycleContinuously = Checked(CheckCycle_);
    set.emptyClipboardOnExit = Checked(CheckEmptyClip_);
    set.sendLowerCaseToTts = Checked(CheckProCaps_);
    set.useTextToSpeech = Checked(Checktts_);
    set.doNotShowLinks = Checked(CheckNoLinks_);
    set.teletypeByLetter = Checked(CheckTeleLetter_);
    set.teletypeByWord = Checked(CheckTeleWord_);

    // An empty box or a number beyond the field keeps the time it replaces.
    int& speedField = CheckScrolling_->isChecked() ? set.autoScrollTime : set.displayTime;
    ReadTime(txtSpeed_, speedField);
    set.displayTime = std::min(set.displayTime, kMaxDisplayTime);
    set.autoScrollTime = std::min(set.autoScrollTime, kMaxAutoScrollTime);

    set.observeNewLines = Checked(CheckNewlines_);
    set.showPauseLength = Checked(CheckShowPauze_);
    set.autoScroll = Checked(CheckScrolling_);
    set.phoneticPronunciations = Checked(phoneticPronunciations_);
    set.debugPronunciations = Checked(checkDebug_);
    set.slowSpeaking = Checked(slowSpeaking_);
    set.oneWordPerLineCentered = Checked(checkOneWordPerLine_);
    set.oneWordPerLineLeft = Checked(CheckLeftJustified_);
    set.oneWordPerLineRight = Checked(CheckRightJustified_);
    set.flashWords = Checked(checkFlashy_);
    set.processTildes = Checked(checkTildes_);
    ReadTime(txtFlash_, set.blankTime);
    SaveExtras();

    set.mode = selectedMode_ + 1;
    set.typingActive = false;
    if (selectedMode_ == 4) {
        set.typingActive = true;
        set.fillWindowStep = 1;
        s.readingPosition = 0;
        TypingState& typing = app_.typing;
        typing.typedText.clear();
        typing.typingPosition = 0;
        typing.typingPageStart = 0;
        typing.deletedText.clear();
        typing.lastWordStart = 0;
        typing.typedTextSaved = false;
        app_.surface().Clear();
        SetCaption(app_,
                   s.titleBase + QLatin1Char(' ') + app_.uiText.Text(82) + QStringLiteral("..."));
        set.mode = 5;
    }
    accept();
}
