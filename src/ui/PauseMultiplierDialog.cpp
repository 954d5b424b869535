// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PauseMultiplierDialog.h"

#include "AppState.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// One option of the dialog: its caption and the table entries it stands for. The value shown on
// open is the first entry's; OK writes the value to all of them.
struct PauseClass {
    const char* caption;
    int firstEntry;
    int lastEntry;
    double default1;
    double default2;
};

constexpr std::array<PauseClass, PauseMultiplierDialog::kClassCount> kClasses = {{
    {"1", 1, 1, 1, 1},
    {"2", 2, 2, 1, 1.1},
    {"3", 3, 3, 1.1, 1.2},
    {"4", 4, 4, 1.2, 1.3},
    {"5", 5, 5, 1.3, 1.5},
    {"6", 6, 6, 1.4, 1.7},
    {"7", 7, 7, 1.5, 2},
    {"8", 8, 8, 1.6, 2.3},
    {"9", 9, 9, 1.7, 2.6},
    {"10", 10, 10, 1.8, 2.9},
    {"11", 11, 11, 1.9, 3.2},
    {"12-13", 12, 13, 2, 3.6},
    {"14-16", 14, 16, 2.4, 4.4},
    {"17-20", 17, 20, 3, 5.4},
    {"21+", 21, 21, 3, 6},
    {", ; : ) '", 22, 22, 3, 5},
    {". ? ! \"", 23, 23, 3, 7},
}};

constexpr int kScrollTop = -100;   // 10
constexpr int kScrollBottom = -1;  // 0.1

std::array<double, PauseMultiplierDialog::kClassCount> Column(double PauseClass::*column) {
    std::array<double, PauseMultiplierDialog::kClassCount> values{};
    for (size_t i = 0; i < kClasses.size(); ++i) {
        values[i] = kClasses[i].*column;
    }
    return values;
}

}  // namespace

PauseMultiplierDialog::PauseMultiplierDialog(AppState& app, QWidget* parent)
    : ProgramWindow(parent), app_(app) {
    setObjectName(QStringLiteral("frmPropor"));
    setWindowTitle(QStringLiteral("Pause Multiplier"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    Label2_ = new QLabel(
        QStringLiteral("In one-word mode, the pause length is set by the + and - keys. The "
                       "settings below will adjust the pause according to word length or any  "
                       "punctuation at the end of the word."),
        this);
    Label2_->setObjectName(QStringLiteral("Label2"));
    Label2_->setWordWrap(true);

    Frame1_ = new QGroupBox(QStringLiteral("Word Size/Punctuation Ending"), this);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    for (int k = 0; k < kClassCount; ++k) {
        auto* option = new QRadioButton(QString::fromUtf8(kClasses[size_t(k)].caption), Frame1_);
        option->setObjectName(QStringLiteral("Opt(%1)").arg(k));
        connect(option, &QRadioButton::clicked, this, [this, k] { Opt_Click(k); });
        Opt_[size_t(k)] = option;
    }
    btnDefault1_ = new QPushButton(QStringLiteral("Default 1"), Frame1_);
    btnDefault1_->setObjectName(QStringLiteral("btnDefault"));
    btnDefault2_ = new QPushButton(QStringLiteral("Default 2"), Frame1_);
    btnDefault2_->setObjectName(QStringLiteral("btnRegine"));
    lblNums_ = new QLabel(Frame1_);
    lblNums_->setObjectName(QStringLiteral("lblNums"));

    // Columns "1" to "5", "6" to "10", "11" to "21+"; the punctuation classes at the right,
    // above the default buttons.
    auto* grid = new QGridLayout(Frame1_);
    for (int k = 0; k < 15; ++k) {
        grid->addWidget(Opt_[size_t(k)], k % 5, k / 5);
    }
    grid->addWidget(Opt_[15], 0, 3);
    grid->addWidget(Opt_[16], 1, 3);
    grid->addWidget(btnDefault1_, 3, 3);
    grid->addWidget(btnDefault2_, 4, 3);
    grid->addWidget(lblNums_, 5, 0, 1, 4);

    Label1_ = new QLabel(QStringLiteral("Multiplier:"), this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Text1_ = new QLineEdit(this);
    Text1_->setObjectName(QStringLiteral("Text1"));
    Text1_->setEnabled(false);
    Text1_->setMaximumWidth(80);
    VScroll1_ = new QScrollBar(Qt::Vertical, this);
    VScroll1_->setObjectName(QStringLiteral("VScroll1"));
    VScroll1_->setRange(kScrollTop, kScrollBottom);
    VScroll1_->setSingleStep(1);
    VScroll1_->setPageStep(10);
    VScroll1_->setMinimumHeight(80);
    VScroll1_->setFocusPolicy(Qt::StrongFocus);
    VScroll1_->installEventFilter(this);
    btnOk_ = new QPushButton(QStringLiteral("OK"), this);
    btnOk_->setObjectName(QStringLiteral("btnOk"));
    btnOk_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));

    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(Label1_);
    valueRow->addWidget(Text1_);
    valueRow->addWidget(VScroll1_);
    valueRow->addStretch();
    valueRow->addWidget(btnOk_, 0, Qt::AlignBottom);
    valueRow->addWidget(btnCancel_, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2_);
    layout->addWidget(Frame1_);
    layout->addLayout(valueRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The working copy: the first entry of each class.
    const PauseMultiplierTable& table = app.settings.pauseMultipliers;
    for (int k = 0; k < kClassCount; ++k) {
        values_[size_t(k)] = table.entry[size_t(kClasses[size_t(k)].firstEntry)];
    }
    selected_ = 0;
    {
        // Opening shows class 1 without touching the working copy.
        const QSignalBlocker blocker(VScroll1_);
        SetScrollFromValue(values_[0]);
    }
    Text1_->setText(ValueText(values_[0]));
    Opt_[0]->setChecked(true);
    RefreshNumbers();

    const UiTextTable& ui = app.uiText;
    if (ui.uiTextLoaded) {
        setWindowTitle(ui.Text(UiText::PauseMultiplierTitle));
        Label2_->setText(ui.Text(UiText::PauseMultiplierHint1) + QLatin1Char(' ') +
                         ui.Text(UiText::PauseMultiplierHint2) + QLatin1Char(' ') +
                         ui.Text(UiText::PauseMultiplierHint3));
        Frame1_->setTitle(ui.Text(UiText::PauseMultiplierWordSizeFrame));
        btnDefault1_->setText(ui.Text(UiText::PauseMultiplierDefault1));
        btnDefault2_->setText(ui.Text(UiText::PauseMultiplierDefault2));
        Label1_->setText(ui.Text(UiText::PauseMultiplierLabel));
        btnOk_->setText(ui.Text(UiText::Ok));
        btnCancel_->setText(ui.Text(UiText::Cancel));
    }

    connect(VScroll1_, &QScrollBar::valueChanged, this, &PauseMultiplierDialog::VScroll1_Change);
    connect(btnDefault1_, &QPushButton::clicked, this, &PauseMultiplierDialog::btnDefault1_Click);
    connect(btnDefault2_, &QPushButton::clicked, this, &PauseMultiplierDialog::btnDefault2_Click);
    connect(btnOk_, &QPushButton::clicked, this, &PauseMultiplierDialog::btnOk_Click);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

QAbstractButton* PauseMultiplierDialog::OkButton() const {
    return btnOk_;
}
QAbstractButton* PauseMultiplierDialog::CancelButton() const {
    return btnCancel_;
}

bool PauseMultiplierDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == VScroll1_ && event->type() == QEvent::FocusIn) {
        VScroll1_GotFocus();
    }
    return ProgramWindow::eventFilter(watched, event);
}

QString PauseMultiplierDialog::ValueText(double value) const {
    QLocale locale = app_.numberLocale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

void PauseMultiplierDialog::SetScrollFromValue(double value) {
    const double scaled = -10.0 * value;
    int position = kScrollBottom;
    if (std::isfinite(scaled)) {
        // Halves go to the even integer, as the conversion of a value to a position does.
        const double rounded = std::nearbyint(scaled);
        position = rounded < kScrollTop      ? kScrollTop
                   : rounded > kScrollBottom ? kScrollBottom
                                             : static_cast<int>(rounded);
    }
    VScroll1_->setValue(position);
}

void PauseMultiplierDialog::RefreshNumbers() {
    QString row;
    for (int k = 0; k < 15; ++k) {
        row += ValueText(values_[size_t(k)]) + QStringLiteral("  ");
    }
    row += QStringLiteral("   ") + ValueText(values_[15]) + QStringLiteral("  ") +
           ValueText(values_[16]);
    lblNums_->setText(row);
}

void PauseMultiplierDialog::Opt_Click(int index) {
    selected_ = index;
    Text1_->setText(ValueText(values_[size_t(index)]));
    SetScrollFromValue(values_[size_t(index)]);
    RefreshNumbers();
}

void PauseMultiplierDialog::VScroll1_Change(int position) {
    const double value = position / -10.0;
    Text1_->setText(ValueText(value));
    values_[size_t(selected_)] = value;
}

void PauseMultiplierDialog::VScroll1_GotFocus() {
    SetScrollFromValue(values_[size_t(selected_)]);
}

void PauseMultiplierDialog::LoadDefaults(const std::array<double, kClassCount>& column) {
    values_ = column;
    RefreshNumbers();
    Opt_[0]->setChecked(true);
    Opt_Click(0);
}

void PauseMultiplierDialog::btnDefault1_Click() {
    LoadDefaults(Column(&PauseClass::default1));
}

void PauseMultiplierDialog::btnDefault2_Click() {
    LoadDefaults(Column(&PauseClass::default2));
}

void PauseMultiplierDialog::btnOk_Click() {
    PauseMultiplierTable& table = app_.settings.pauseMultipliers;
    for (int k = 0; k < kClassCount; ++k) {
        const PauseClass& c = kClasses[size_t(k)];
        for (int entry = c.firstEntry; entry <= c.lastEntry; ++entry) {
            table.entry[size_t(entry)] = values_[size_t(k)];
        }
    }
    accept();
}
