// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FillWindowDialog.h"

#include "AppState.h"
#include "ui/CellFont.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The digits' face, asked for by the name the window always used; the font system stands in
// the nearest face it has. The cell height of the font is 20 pixels.
QFont DigitFont() {
    return CellHeightFont(QStringLiteral("Ariel"), FillWindowDialog::kCell);
}

}  // namespace

FillWindowDialog::FillWindowDialog(AppState& app, QWidget* parent)
    : ProgramWindow(parent), app_(app), selected_(app.settings.fillWindowStep) {
    setObjectName(QStringLiteral("frmFillWindowAdjustment"));
    setWindowTitle(
        app.uiText.Loaded(UiText::FillWindowTitle, QStringLiteral("Adjust Fill Window Mode")));
    // A fixed tool window: no entry in the task bar, centred on the main window.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    btnOkay_ = new QPushButton(app.uiText.Loaded(UiText::Ok, QStringLiteral("OK")), this);
    btnOkay_->setObjectName(QStringLiteral("btnOkay"));
    btnOkay_->setDefault(true);
    btnCancel_ = new QPushButton(app.uiText.Loaded(UiText::Cancel, QStringLiteral("Cancel")), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    // Enter is OK wherever the focus is; Esc cancels.
    btnCancel_->setAutoDefault(false);
    // The digits and arrow keys choose also while a button has the focus (a button would take
    // the arrows to move the focus).
    btnOkay_->installEventFilter(this);
    btnCancel_->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOkay_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, kCell + 12, 8, 8);
    layout->addLayout(buttons);

    connect(btnOkay_, &QPushButton::clicked, this, &FillWindowDialog::btnOkay_Click);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Wide enough for the whole caption beside the title bar's buttons; the title font is the
    // window manager's, so the window's own bold font with room to spare stands for it.
    QFont titleFont = font();
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    const int captionWidth = title.horizontalAdvance(windowTitle()) * 5 / 4 + 6 * title.height();
    setFixedSize(std::max({kCell * kDigits + 40, sizeHint().width(), captionWidth}),
                 sizeHint().height());
}

QAbstractButton* FillWindowDialog::OkButton() const {
    return btnOkay_;
}
QAbstractButton* FillWindowDialog::CancelButton() const {
    return btnCancel_;
}

void FillWindowDialog::paintEvent(QPaintEvent* event) {
    ProgramWindow::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(DigitFont());
    const QColor paper = palette().color(QPalette::Base);
    const QColor ink = palette().color(QPalette::Text);
    for (int k = 1; k <= kDigits; ++k) {
        const QRect cell(kCell * (k - 1), 0, kCell, kCell);
        const bool chosen = k == selected_;
        // The chosen cell is drawn inverted.
        painter.fillRect(cell, chosen ? ink : paper);
        painter.setPen(chosen ? paper : ink);
        painter.drawText(cell, Qt::AlignCenter, QString::number(k));
    }
}

void FillWindowDialog::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Only the row of digits chooses; the strip beyond the last digit chooses nothing.
    if (at.y() >= 0 && at.y() < kCell && at.x() >= 0 && at.x() < kCell * kDigits) {
        selected_ = at.x() / kCell + 1;
        update(QRect(0, 0, kCell * kDigits, kCell));
    }
    ProgramWindow::mousePressEvent(event);
}

bool FillWindowDialog::ChooseByKey(const QKeyEvent& key) {
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    int value = selected_;
    if (key.key() >= Qt::Key_1 && key.key() <= Qt::Key_9) {
        value = key.key() - Qt::Key_0;
    } else if (key.key() == Qt::Key_Left || key.key() == Qt::Key_Down) {
        value = std::max(1, selected_ - 1);
    } else if (key.key() == Qt::Key_Right || key.key() == Qt::Key_Up) {
        value = std::min(kDigits, selected_ + 1);
    } else {
        return false;
    }
    if (value != selected_) {
        selected_ = value;
        update(QRect(0, 0, kCell * kDigits, kCell));
    }
    return true;
}

void FillWindowDialog::keyPressEvent(QKeyEvent* event) {
    if (!ChooseByKey(*event)) {
        ProgramWindow::keyPressEvent(event);
    }
}

bool FillWindowDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && ChooseByKey(*static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return ProgramWindow::eventFilter(watched, event);
}

void FillWindowDialog::btnOkay_Click() {
    app_.settings.fillWindowStep = selected_;
    accept();
}
