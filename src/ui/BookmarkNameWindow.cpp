// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/BookmarkNameWindow.h"

#include "AppState.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Asks for one line of text and exchanges it with the caller through app_.bookmarkName:
// proposedName fills the box at construction, and typedName holds the answer once the dialog has
// closed. OK is the one way to store a name; Cancel and Esc leave typedName empty, which stands
// for no answer.
BookmarkNameWindow::BookmarkNameWindow(AppState& app, QWidget* parent)
    : ProgramWindow(parent), app_(app) {
    const UiTextTable& ui = app.uiText;
    setObjectName(QStringLiteral("frmBookmarkName"));
    setWindowTitle(ui.Loaded(UiText::BookmarkNameTitle, QStringLiteral("Name Bookmark")));
    // No close box: the dialog is left through its buttons or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    Text1_ = new QLineEdit(app.bookmarkName.proposedName, this);
    Text1_->setObjectName(QStringLiteral("Text1"));
    // The first key typed replaces the whole proposal, while Enter accepts it as it is.
    Text1_->selectAll();
    Text1_->setMinimumWidth(320);
    btnOK_ = new QPushButton(ui.Loaded(UiText::Ok, QStringLiteral("OK")), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
    btnCancel_ = new QPushButton(ui.Loaded(UiText::Cancel, QStringLiteral("Cancel")), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text1_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Text1_->setFocus();

    app_.bookmarkName.typedName.clear();
    connect(btnOK_, &QPushButton::clicked, this, &BookmarkNameWindow::btnOK_Click);
    connect(btnCancel_, &QPushButton::clicked, this, &BookmarkNameWindow::btnCancel_Click);
    // Esc rejects the dialog without going through btnCancel_Click, so the name is cleared on the
    // signal as well.
    connect(this, &QDialog::rejected, this, [this] { app_.bookmarkName.typedName.clear(); });
}

QAbstractButton* BookmarkNameWindow::OkButton() const {
    return btnOK_;
}
QAbstractButton* BookmarkNameWindow::CancelButton() const {
    return btnCancel_;
}
QWidget* BookmarkNameWindow::AnswerControl() const {
    return Text1_;
}

void BookmarkNameWindow::btnOK_Click() {
    // Stored before accept(), which ends the dialog and lets the caller read the name. The text is
    // taken as typed, blanks included.
    app_.bookmarkName.typedName = Text1_->text();
    accept();
}

void BookmarkNameWindow::btnCancel_Click() {
    app_.bookmarkName.typedName.clear();
    reject();
}
