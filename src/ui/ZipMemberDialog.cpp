// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ZipMemberDialog.h"

#include "AppState.h"

#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>

namespace {
constexpr int kMargin = 16;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
}  // namespace

ZipMemberDialog::ZipMemberDialog(AppState& app, QWidget* parent)
    : ProgramWindow(parent), app_(app) {
    setObjectName(QStringLiteral("frmUnzip"));
    setWindowTitle(app.uiText.Loaded(UiText::UnzipTitle, QStringLiteral("Unzip")));
    Ziplistbox_ = new QListWidget(this);
    Ziplistbox_->setObjectName(QStringLiteral("Ziplistbox"));
    Ziplistbox_->setSelectionMode(QAbstractItemView::SingleSelection);
    btnUnzip_ = new QPushButton(app.uiText.Loaded(UiText::Ok, QStringLiteral("OK")), this);
    btnUnzip_->setObjectName(QStringLiteral("btnUnzip"));
    btnUnzip_->setDefault(true);
    btnCancel_ = new QPushButton(app.uiText.Loaded(UiText::Cancel, QStringLiteral("Cancel")), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));

    const SourceState& src = app.sources;
    for (int i = 0; i < src.memberCount && i < src.memberList.size(); ++i) {
        Ziplistbox_->addItem(src.memberList[i]);
    }
    // Nothing is chosen when the dialog opens, and nothing looks chosen: no row is current, so
    // no focus frame suggests that Enter would take the first member.
    // (Set through the view, an empty current index also stops the view from making the first
    // row current when it gets the focus.)
    Ziplistbox_->setCurrentIndex(QModelIndex());
    // Closing by the frame chooses nothing.
    app_.sources.memberChoice = -1;
    connect(Ziplistbox_, &QListWidget::itemClicked, this, &ZipMemberDialog::Ziplistbox_Click);
    // Enter on a row, or a double click on it, chooses that row.
    connect(Ziplistbox_, &QListWidget::itemActivated, this, &ZipMemberDialog::Ziplistbox_Activate);
    connect(btnUnzip_, &QPushButton::clicked, this, &ZipMemberDialog::btnUnzip_Click);
    connect(btnCancel_, &QPushButton::clicked, this, &ZipMemberDialog::btnCancel_Click);
    resize(420, 320);
}

QAbstractButton* ZipMemberDialog::OkButton() const {
    return btnUnzip_;
}
QAbstractButton* ZipMemberDialog::CancelButton() const {
    return btnCancel_;
}
QWidget* ZipMemberDialog::AnswerControl() const {
    return Ziplistbox_;
}

void ZipMemberDialog::resizeEvent(QResizeEvent* event) {
    ProgramWindow::resizeEvent(event);
    // The list's width follows the dialog's: its width less 495 twips.
    const int twips = std::max(1, app_.platform.twipsPerPixel);
    const int listWidth = std::max(1, width() - 495 / twips);
    const int listHeight = std::max(1, height() - 3 * kMargin - kButtonHeight);
    Ziplistbox_->setGeometry(kMargin, kMargin, listWidth, listHeight);
    const int buttonTop = kMargin + listHeight + kMargin;
    btnCancel_->setGeometry(width() - kMargin - kButtonWidth, buttonTop, kButtonWidth,
                            kButtonHeight);
    btnUnzip_->setGeometry(width() - 2 * (kMargin + kButtonWidth), buttonTop, kButtonWidth,
                           kButtonHeight);
}

void ZipMemberDialog::Ziplistbox_Click(QListWidgetItem*) {
    btnUnzip_->setFocus();
}

void ZipMemberDialog::Ziplistbox_Activate(QListWidgetItem* item) {
    if (item == nullptr || isHidden()) {
        return;
    }
    Ziplistbox_->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    btnUnzip_Click();
}

void ZipMemberDialog::btnUnzip_Click() {
    const QList<QListWidgetItem*> selected = Ziplistbox_->selectedItems();
    app_.sources.memberChoice = selected.isEmpty() ? -1 : Ziplistbox_->row(selected.first());
    accept();
}

void ZipMemberDialog::btnCancel_Click() {
    app_.sources.memberChoice = -1;
    reject();
}
