// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SlotNameWindow.h"

#include "AppState.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The menu item's caption as the menu shows it: "&Default..." reads "Default...", "&&" is one "&".
QString WithoutMnemonic(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i;
        }
        shown.append(caption[i]);
    }
    return shown;
}

}  // namespace

SlotNameWindow::SlotNameWindow(AppState& app, QWidget* parent) : ProgramWindow(parent), app_(app) {
    const UiTextTable& ui = app.uiText;
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(ui.Loaded(UiText::SaveSettingsTitle, QStringLiteral("Save Current Settings")));
    // A fixed dialog without a close box; it is left only through its buttons or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    Label1_ = new QLabel(WithoutMnemonic(app.slotNameDialog.label), this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setTextFormat(Qt::PlainText);
    Label2_ =
        new QLabel(ui.Loaded(UiText::SaveSettingsMenuText, QStringLiteral("Menu Text:")), this);
    Label2_->setObjectName(QStringLiteral("Label2"));
    Label2_->setTextFormat(Qt::PlainText);
    Text1_ = new QLineEdit(app.slotNameDialog.name, this);
    Text1_->setObjectName(QStringLiteral("Text1"));
    Text1_->selectAll();
    Label2_->setBuddy(Text1_);
    btnOK_ = new QPushButton(ui.Loaded(UiText::Ok, QStringLiteral("OK")), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
    btnCancel_ = new QPushButton(ui.Loaded(UiText::Cancel, QStringLiteral("Cancel")), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));

    auto* fields = new QGridLayout;
    fields->addWidget(Label1_, 0, 0, 1, 2);
    fields->addWidget(Label2_, 1, 0);
    fields->addWidget(Text1_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Text1_->setMinimumWidth(260);
    Text1_->setFocus();

    connect(btnOK_, &QPushButton::clicked, this, &SlotNameWindow::btnOK_Click);
    connect(btnCancel_, &QPushButton::clicked, this, &SlotNameWindow::btnCancel_Click);
    // Esc and the window manager's close both refuse the dialog.
    connect(this, &QDialog::rejected, this, [this] { app_.slotNameDialog.accepted = false; });
}

QAbstractButton* SlotNameWindow::OkButton() const {
    return btnOK_;
}
QAbstractButton* SlotNameWindow::CancelButton() const {
    return btnCancel_;
}
QWidget* SlotNameWindow::AnswerControl() const {
    return Text1_;
}

void SlotNameWindow::btnOK_Click() {
    app_.slotNameDialog.name = Text1_->text();
    app_.slotNameDialog.accepted = true;
    accept();
}

void SlotNameWindow::btnCancel_Click() {
    app_.slotNameDialog.accepted = false;
    reject();
}
