// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OpenUrlWindow.h"

#include "AppState.h"
#include "sources/WebPage.h"
#include "web/HandOver.h"
#include "web/OpenUrl.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// Builds and runs a small dialog that takes an address or search shortcut and either loads it as a
// web page or passes it to the system shell. The buttons and the "=" key in the text box lead to
// Open, which asks PlanOpenUrl what to do and acts on the answer. Cancel and Esc meet in
// btnCancel_Click, which raises a session-wide escape flag. openBusy_ ties the two paths together:
// while it is set, new opens are ignored and cancelling leaves the dialog up.
QString Legend(const QStringList& lines) {
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace

OpenUrlWindow::OpenUrlWindow(AppState& app, QWidget* parent) : ProgramWindow(parent), app_(app) {
    const UiTextTable& ui = app.uiText;
    setObjectName(QStringLiteral("frmOpenUrl"));
    setWindowTitle(ui.Loaded(UiText::OpenUrlTitle, QStringLiteral("Open URL")));
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    Text1_ = new QLineEdit(this);
    Text1_->setObjectName(QStringLiteral("Text1"));
    QFont bold = Text1_->font();
    bold.setBold(true);
    bold.setPointSize(12);
    Text1_->setFont(bold);
    Text1_->setMinimumWidth(520);
    btnOpen_ = new QPushButton(ui.Loaded(UiText::OpenUrlOpen, QStringLiteral("Open")), this);
    btnOpen_->setObjectName(QStringLiteral("btnOpen"));
    btnOpen_->setDefault(true);
    btnCancel_ = new QPushButton(ui.Loaded(UiText::Cancel, QStringLiteral("Cancel")), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    // Keeps focus from turning this into the default button, so that role stays with Open.
    btnCancel_->setAutoDefault(false);
    btnDefaultBrowser_ = new QPushButton(
        ui.Loaded(UiText::OpenUrlDefaultBrowser, QStringLiteral("Open In Default Browser")), this);
    btnDefaultBrowser_->setObjectName(QStringLiteral("btnDefaultBrowser"));
    btnDefaultBrowser_->setAutoDefault(false);

    const auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);
        // Top alignment keeps the columns' first rows level although they differ in length: five
        // lines in the first, six in the second.
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    Label1_ = label("Label1");
    Label2_ = label("Label2");
    Label3_ = label("Label3");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOpen_);
    buttons->addWidget(btnDefaultBrowser_);
    buttons->addStretch();
    buttons->addWidget(btnCancel_);
    auto* legend = new QHBoxLayout;
    legend->addWidget(Label1_);
    legend->addWidget(Label2_);
    legend->addWidget(Label3_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text1_);
    layout->addLayout(buttons);
    layout->addLayout(legend);
    // The dialog is held at its layout's size hint, so the text box's minimum width also limits
    // how narrow the window gets.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    DownloadState& web = app.web;
    if (web.openUrlRequest == OpenUrlRequest::LastUrl) {
        Text1_->setText(web.lastUrl);
    } else if (web.openUrlRequest == OpenUrlRequest::LastShortcut) {
        Text1_->setText(web.lastShortcutText);
        // Selects the two-letter code so that typing replaces it and keeps the words: with "gg
        // cats", typing "av" gives "av cats". It must follow setText, which drops any selection.
        Text1_->setSelection(0, 2);
        web.openUrlRequest = OpenUrlRequest::None;
    }
    // Cancelling leaves this flag set, so it is cleared before this window can start a download.
    app.session.escapeRequested = false;
    openBusy_ = false;
    Label1_->setText(Legend({QStringLiteral("yh  Yahoo  "), QStringLiteral("gr   Newsgroups "),
                             QStringLiteral("av  Altavista "), QStringLiteral("gg  Google "),
                             QStringLiteral("gt   GoTo")}));
    Label2_->setText(
        Legend({QStringLiteral("dp   Dogpile  "), QStringLiteral("mc  Metacrawler  "),
                QStringLiteral("au   Etext by Author "), QStringLiteral("ti     Etext by Title "),
                QStringLiteral("mv  Movie Database "), QStringLiteral("kb   MS Knowledge Base")}));
    Label3_->setText(
        Legend({QString(), QStringLiteral("na   News Archive  "), QStringLiteral("bb   Bartleby "),
                QStringLiteral("od   Open Directory"), QStringLiteral("di    Dictionary"),
                QStringLiteral("th    Thesaurus")}));

    Text1_->installEventFilter(this);
    Text1_->setFocus();
    connect(btnOpen_, &QPushButton::clicked, this, &OpenUrlWindow::btnOpen_Click);
    connect(btnCancel_, &QPushButton::clicked, this, &OpenUrlWindow::btnCancel_Click);
    connect(btnDefaultBrowser_, &QPushButton::clicked, this,
            &OpenUrlWindow::btnDefaultBrowser_Click);
}

QAbstractButton* OpenUrlWindow::OkButton() const {
    return btnOpen_;
}
QAbstractButton* OpenUrlWindow::CancelButton() const {
    return btnCancel_;
}
QWidget* OpenUrlWindow::AnswerControl() const {
    return Text1_;
}

// Compares the text a key press produces, not its key code. An address containing "=" can still be
// pasted, because pasting does not arrive as that key press.
bool OpenUrlWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text() == QLatin1String("=")) {
        // "=" reads the page without its links; it is not typed.
        if (!openBusy_) {
            Open(false, true);
        }
        // Swallowed even while busy, so the character never reaches the box by typing.
        return true;
    }
    return ProgramWindow::eventFilter(watched, event);
}

void OpenUrlWindow::btnOpen_Click() {
    Open(false);
}

void OpenUrlWindow::btnDefaultBrowser_Click() {
    Open(true);
}

void OpenUrlWindow::btnCancel_Click() {
    app_.session.escapeRequested = true;
    if (!openBusy_) {
        // The qualified call is needed: this class's own reject() calls btnCancel_Click, so a
        // plain reject() would recurse without end.
        QDialog::reject();
    }
}

void OpenUrlWindow::reject() {
    btnCancel_Click();
}

// The plan's address replaces the typed text before it is shelled or downloaded, so the box shows
// what is really opened.
void OpenUrlWindow::Open(bool useDefaultBrowser, bool hideLinks) {
    if (openBusy_) {
        return;  // a second Open while the first one downloads waits for it
    }
    openBusy_ = true;
    const OpenUrlPlan plan = PlanOpenUrl(app_, Text1_->text(), useDefaultBrowser);
    switch (plan.action) {
        case OpenUrlAction::Close:
            openBusy_ = false;
            accept();
            return;
        // Releases the guard, or every later attempt from the still open dialog would be ignored.
        case OpenUrlAction::StayOpen: openBusy_ = false; return;
        case OpenUrlAction::Shell:
            Text1_->setText(plan.address);
            hide();
            // The result is dropped on purpose of the cast: the dialog closes as accepted whether
            // or not the shell call succeeded.
            static_cast<void>(OpenWithShell(app_, plan.address));
            accept();
            return;
        case OpenUrlAction::Download: break;
    }
    Text1_->setText(plan.address);
    // Cancel can be clicked during this call; it then only raises the escape flag, and the dialog
    // closes below through accept() once the call returns.
    LoadWebPage(app_, plan.address, {}, hideLinks);
    openBusy_ = false;
    accept();
}
