// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AboutWindow.h"

#include "AppState.h"
#include "web/HandOver.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Builds a small fixed-size dialog with three lines of text: the program version, the licence and
// the script engine's version as kept in the application state. The constructor does all the work
// and reads the application state only there, so a later change of language or engine does not
// reach an open window. The one button closes the dialog through accept().
const char* const AboutWindow::kLicence = "GNU General Public License, version 3 or later";

AboutWindow::AboutWindow(AppState& app, QWidget* parent) : ProgramWindow(parent) {
    const UiTextTable& ui = app.uiText;
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(ui.Loaded(UiText::AboutTitle, QStringLiteral("About...")));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    Label2_ = new QLabel(QStringLiteral("Lexiglide Version " LEXIGLIDE_VERSION), this);
    Label2_->setObjectName(QStringLiteral("Label2"));
    QFont big = Label2_->font();
    // Scaled from the desktop's own font size, so a 10 point font gives a 15 point heading.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    Label2_->setFont(big);
    // The program has no address of its own to point to: the licence stands where the maker's
    // address and link would.
    Label1_ = new QLabel(QString::fromUtf8(kLicence), this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    // Without this a QLabel guesses the format, and text that looks like markup would be rendered
    // as rich text.
    Label1_->setTextFormat(Qt::PlainText);
    lblScriptEngine_ = new QLabel(app.pronunciation.scriptEngineVersion, this);
    lblScriptEngine_->setObjectName(QStringLiteral("lblScriptEngine"));
    lblScriptEngine_->setTextFormat(Qt::PlainText);
    Command1_ = new QPushButton(ui.Loaded(UiText::Ok, QStringLiteral("OK")), this);
    Command1_->setObjectName(QStringLiteral("Command1"));
    Command1_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2_);
    layout->addSpacing(8);
    layout->addWidget(Label1_);
    layout->addSpacing(8);
    layout->addWidget(lblScriptEngine_);
    layout->addLayout(buttons);
    // The window follows the layout's size hint, so longer translated captions widen it instead of
    // being cut.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Command1_, &QPushButton::clicked, this, &QDialog::accept);
}

QAbstractButton* AboutWindow::OkButton() const {
    return Command1_;
}
