// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/BookmarkManagerWindow.h"

#include "AppState.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// Edits a bookmark list held in memory and shows it in a list box. The constructor reads the file
// once; from then on the handlers change list_ and call ShowList, which redraws the box from it,
// while a selection made in the box is copied back to list_. The exit buttons, Esc and the close
// callbacks handed to the loading functions all go through close(), so closeEvent and Form_Unload
// are the one place where saving is decided. They go by two flags in list_, listChanged and
// saveRequested.
BookmarkManagerWindow::BookmarkManagerWindow(AppState& app, QWidget* parent)
    : ProgramWindow(parent), app_(app) {
    const UiTextTable& ui = app.uiText;
    setObjectName(QStringLiteral("frmMoreBook"));
    setWindowTitle(ui.Loaded(UiText::BookmarksTitle, QStringLiteral("Bookmarks")));
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    List1_ = new QListWidget(this);
    List1_->setObjectName(QStringLiteral("List1"));
    List1_->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont listFont = List1_->font();
    listFont.setPointSizeF(9.75);
    List1_->setFont(listFont);
    List1_->setMinimumSize(420, 300);

    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default otherwise, and Enter would press one of them.
        b->setAutoDefault(false);
        return b;
    };
    btnLoad_ = button("btnLoad", ui.Loaded(UiText::BookmarksLoad, QStringLiteral("Load Bookmark")));
    btnAdd_ = button("btnAdd", ui.Loaded(UiText::BookmarksAdd, QStringLiteral("Add Bookmark")));
    btnRemove_ = button("btnRemove", ui.Loaded(UiText::BookmarksRemove, QStringLiteral("Remove ")));
    btnHeader_ =
        button("btnHeader", ui.Loaded(UiText::BookmarksAddNote, QStringLiteral("Add Note...")));
    btnExitNoSave_ = button("btnExitNoSave", ui.Loaded(UiText::BookmarksCancelChanges,
                                                       QStringLiteral("Cancel Changes")));
    btnExitSave_ = button("btnExitSave",
                          ui.Loaded(UiText::BookmarksSaveAndExit, QStringLiteral("Save and Exit")));
    btnMoveUp_ = button("btnMoveUp", ui.Loaded(UiText::BookmarksUp, QStringLiteral("Up")));
    btnMoveDown_ = button("btnMoveDown", ui.Loaded(UiText::BookmarksDown, QStringLiteral("Down")));
    btnIndent_ = button("btnIndent", ui.Loaded(UiText::BookmarksRight, QStringLiteral("Right")));
    btnIndentRemove_ =
        button("btnIndentRemove", ui.Loaded(UiText::BookmarksLeft, QStringLiteral("Left")));

    auto* side = new QVBoxLayout;
    side->addWidget(btnLoad_);
    side->addWidget(btnAdd_);
    side->addWidget(btnHeader_);
    side->addWidget(btnRemove_);
    auto* moves = new QGridLayout;
    moves->addWidget(btnMoveUp_, 0, 0);
    moves->addWidget(btnMoveDown_, 1, 0);
    moves->addWidget(btnIndentRemove_, 0, 1);
    moves->addWidget(btnIndent_, 1, 1);
    side->addLayout(moves);
    side->addStretch();
    side->addWidget(btnExitSave_);
    side->addWidget(btnExitNoSave_);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(List1_, 1);
    layout->addLayout(side);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnAdd_, &QPushButton::clicked, this, &BookmarkManagerWindow::btnAdd_Click);
    connect(btnHeader_, &QPushButton::clicked, this, &BookmarkManagerWindow::btnHeader_Click);
    connect(btnRemove_, &QPushButton::clicked, this, &BookmarkManagerWindow::btnRemove_Click);
    connect(btnMoveUp_, &QPushButton::clicked, this, &BookmarkManagerWindow::btnMoveUp_Click);
    connect(btnMoveDown_, &QPushButton::clicked, this, &BookmarkManagerWindow::btnMoveDown_Click);
    connect(btnIndent_, &QPushButton::clicked, this, &BookmarkManagerWindow::btnIndent_Click);
    connect(btnIndentRemove_, &QPushButton::clicked, this,
            &BookmarkManagerWindow::btnIndentRemove_Click);
    connect(btnLoad_, &QPushButton::clicked, this, &BookmarkManagerWindow::btnLoad_Click);
    connect(btnExitSave_, &QPushButton::clicked, this, &BookmarkManagerWindow::btnExitSave_Click);
    connect(btnExitNoSave_, &QPushButton::clicked, this,
            &BookmarkManagerWindow::btnExitNoSave_Click);
    connect(List1_, &QListWidget::itemClicked, this, &BookmarkManagerWindow::List1_Click);
    connect(List1_, &QListWidget::itemDoubleClicked, this, &BookmarkManagerWindow::List1_DblClick);
    // Moving through the list with the arrow keys selects as a click does.
    connect(List1_, &QListWidget::currentRowChanged, this, &BookmarkManagerWindow::List1_Click);
    // A push button emits clicked for the left mouse button only, so the right one is caught in
    // eventFilter.
    btnLoad_->installEventFilter(this);
    // Enter on an entry loads it, as a double click does.
    List1_->installEventFilter(this);

    // Comes last because ShowList needs the list box and the buttons it enables or disables.
    list_.Read(BookmarkFilePath(app));
    ShowList();
}

QAbstractButton* BookmarkManagerWindow::OkButton() const {
    return btnLoad_;
}
QAbstractButton* BookmarkManagerWindow::CancelButton() const {
    return btnExitNoSave_;
}
QWidget* BookmarkManagerWindow::AnswerControl() const {
    return List1_;
}

void BookmarkManagerWindow::showEvent(QShowEvent* event) {
    ProgramWindow::showEvent(event);
    if (const QScreen* screen =
            this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        // The frame with its title bar is centred, not just the contents, within the part of the
        // screen that panels leave free. This happens at every show, so a position the reader
        // chose earlier is not kept.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void BookmarkManagerWindow::ShowList() {
    // Relabelling, removing and selecting rows would otherwise emit currentRowChanged, which runs
    // List1_Click: that would overwrite list_.selected halfway through and call ShowList again.
    const QSignalBlocker block(List1_);
    // Changed out of sight, so that a swap does not flicker. Entries are relabelled in place:
    // an item under a click in progress must survive the click's own selection change.
    List1_->setUpdatesEnabled(false);
    // Surplus rows go from the end: with 5 rows and 4 records, row 4 is dropped and rows 0 to 3
    // are relabelled. takeItem passes ownership to the caller, hence the delete.
    while (List1_->count() > list_.records.size()) {
        delete List1_->takeItem(List1_->count() - 1);
    }
    for (int i = 0; i < list_.records.size(); ++i) {
        if (i < List1_->count()) {
            List1_->item(i)->setText(list_.records[i].label);
        } else {
            List1_->addItem(list_.records[i].label);
        }
    }
    // An index of -1 leaves the box without a current row.
    List1_->setCurrentRow(list_.selected);
    List1_->setUpdatesEnabled(true);
    const bool selected = list_.HasSelection();
    // Adding a bookmark or a note and the two exits work without a selection, so their buttons are
    // not in this list.
    for (QPushButton* b :
         {btnMoveUp_, btnMoveDown_, btnIndent_, btnIndentRemove_, btnLoad_, btnRemove_}) {
        b->setEnabled(selected);
    }
}

// Talks to the name window through app_.bookmarkName: the proposal goes in as proposedName, the
// answer comes back as typedName. That is cleared first, so an earlier answer cannot be returned.
// Callers treat an empty result as a cancel, whether the reader cancelled or confirmed an empty
// box.
QString BookmarkManagerWindow::AskName(const QString& proposed) {
    app_.bookmarkName.proposedName = proposed;
    app_.bookmarkName.typedName.clear();
    if (!app_.windows().ShowModal(app_, QStringLiteral("frmBookmarkName"))) {
        app_.windows().NotBuilt(QStringLiteral("frmBookmarkName"));
        return {};
    }
    return app_.bookmarkName.typedName;
}

void BookmarkManagerWindow::btnAdd_Click() {
    BookmarkRecord record;
    QString proposed;
    // Runs before the name is asked for, since it supplies both the record and the proposed name;
    // if it fails, the list stays as it was.
    if (!PrepareBookmark(app_, record, proposed)) {
        return;
    }
    const QString name = AskName(proposed);
    if (name.isEmpty()) {
        return;
    }
    record.label = name;
    // Form_Unload goes by this flag: without it, closing would neither ask nor save.
    list_.listChanged = true;
    list_.Insert(record, true);
    ShowList();
}

void BookmarkManagerWindow::btnHeader_Click() {
    const QString name = AskName(app_.uiText.Text(UiText::BookmarksNote));
    if (name.isEmpty()) {
        return;
    }
    list_.listChanged = true;
    // A note is a record with a label only; its other fields stay empty.
    list_.Insert(BookmarkRecord{name, {}, {}, {}}, false);
    ShowList();
}

void BookmarkManagerWindow::btnRemove_Click() {
    list_.Remove();
    ShowList();
}

void BookmarkManagerWindow::btnMoveUp_Click() {
    list_.MoveUp();
    ShowList();
}

void BookmarkManagerWindow::btnMoveDown_Click() {
    list_.MoveDown();
    ShowList();
}

void BookmarkManagerWindow::btnIndent_Click() {
    list_.Indent();
    ShowList();
}

void BookmarkManagerWindow::btnIndentRemove_Click() {
    list_.Unindent();
    ShowList();
}

void BookmarkManagerWindow::btnLoad_Click() {
    // Keeps further clicks and keys out while the bookmark is loading. The window is enabled again
    // only if it stays open.
    setEnabled(false);
    // Points into the list itself, so the records must not be changed while it is in use. Without
    // a selection it is null.
    const BookmarkRecord* record = list_.HasSelection() ? &list_.records[list_.selected] : nullptr;
    // The callback yields what close() returns: false when Form_Unload keeps the window open, for
    // instance after a failed save.
    const bool closed = LoadBookmark(app_, record, [this] { return close(); });
    if (!closed) {
        setEnabled(true);
    }
}

void BookmarkManagerWindow::btnLoad_RightMouseDown() {
    if (!list_.HasSelection()) {
        return;
    }
    // A copy, so that it does not depend on the list while the window closes.
    const BookmarkRecord record = list_.records[list_.selected];
    LoadOtherMember(app_, record, [this] { return close(); });
}

bool BookmarkManagerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == btnLoad_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        btnLoad_RightMouseDown();
        return true;
    }
    if (watched == List1_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the keypad carries KeypadModifier, which is masked out; with Shift, Ctrl or Alt
        // the key is passed on.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Holding Enter down loads once. The repeats are still swallowed below, so that
            // neither the list nor the dialog acts on them.
            if (!key->isAutoRepeat()) {
                List1_DblClick();
            }
            return true;
        }
    }
    return ProgramWindow::eventFilter(watched, event);
}

void BookmarkManagerWindow::btnExitSave_Click() {
    // An unchanged list is not written again; the window just closes.
    if (list_.listChanged) {
        list_.saveRequested = true;
    }
    close();
}

void BookmarkManagerWindow::btnExitNoSave_Click() {
    // With both flags cleared, Form_Unload lets the window close without a question and without
    // writing.
    list_.listChanged = false;
    list_.saveRequested = false;
    close();
}

void BookmarkManagerWindow::List1_Click() {
    // Copies the box's choice to the list, also when it came from the arrow keys; ShowList then
    // brings the buttons in line with it.
    list_.selected = List1_->currentRow();
    ShowList();
}

void BookmarkManagerWindow::List1_DblClick() {
    list_.selected = List1_->currentRow();
    if (list_.HasSelection()) {
        btnLoad_Click();
    }
}

bool BookmarkManagerWindow::Form_Unload() {
    // Asked only for changes whose fate is still open: Save and Exit has already set
    // saveRequested, and Cancel Changes has cleared listChanged. Answering no leaves saveRequested
    // false, and the window closes without saving.
    if (list_.listChanged && !list_.saveRequested &&
        app_.dialogs().Question(app_.uiText.Text(UiText::QuestionSaveBookmarkChanges))) {
        list_.saveRequested = true;
    }
    if (!list_.saveRequested) {
        return true;
    }
    if (const Outcome saved = list_.Save(BookmarkFilePath(app_)); !saved) {
        // Closing again asks again, so the reader can still leave without saving. A file that
        // was not read whole says so on its own: it is not read-only.
        list_.saveRequested = false;
        app_.dialogs().MessageBox(list_.notReadWhole.isEmpty()
                                      ? app_.uiText.Text(UiText::MessageBookmarkSaveError) +
                                            QLatin1Char('\n') + saved.Reason()
                                      : saved.Reason());
        return false;
    }
    // Once written, the list counts as unchanged, so a second close neither asks nor writes.
    list_.listChanged = false;
    list_.saveRequested = false;
    return true;
}

void BookmarkManagerWindow::closeEvent(QCloseEvent* event) {
    if (!Form_Unload()) {
        event->ignore();
        return;
    }
    event->accept();
    // Ends the dialog directly, because reject() is overridden here to call close() and would lead
    // back to this event. The result is Rejected whichever way the window was left, so it does not
    // tell whether anything was saved.
    QDialog::done(QDialog::Rejected);
}

void BookmarkManagerWindow::reject() {
    // Hiding the dialog directly, as QDialog does, could pass by the question about unsaved
    // changes.
    close();
}
