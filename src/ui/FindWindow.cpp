// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FindWindow.h"

#include "AppState.h"
#include "engine/ReadingRun.h"
#include "search/HiLite.h"
#include "search/SavedSearches.h"
#include "sources/HandOverText.h"
#include "web/HandOver.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

// Builds the Find dialog and serves as the SearchDialog through which SearchClick reads the user's
// choices and drives the prompt, buttons and position. The dialog and the search share `state_`:
// Cancel, Esc and closing only raise `cancelRequested` there. What cannot happen during a run is
// kept in `restartPending_` and `closePending_`, and btnSearch_Click settles both when SearchClick
// returns. The choices come from the settings in the constructor and go back to them once, in
// Form_Unload.
QString FindWindow::Legend(const AppState& app) {
    const UiTextTable& t = app.uiText;
    // One line per sign; a label breaks lines at line feeds.
    return QStringList{t.Text(UiText::WildcardsHeading) + QLatin1Char(':'),
                       QStringLiteral("?   ") + t.Text(UiText::WildcardSingleCharacter),
                       QStringLiteral("*    ") + t.Text(UiText::WildcardAnyCharacters),
                       QStringLiteral("@ ") + t.Text(UiText::WildcardVowel),
                       QStringLiteral("#    ") + t.Text(UiText::WildcardConsonant),
                       QStringLiteral("=    ") + t.Text(UiText::WildcardInsideParentheses),
                       QString(),
                       QStringLiteral("+    ") + t.Text(UiText::WildcardCombine),
                       QStringLiteral("~    ") + t.Text(UiText::WildcardSubtraction)}
        .join(QLatin1Char('\n'));
}

// Creates the controls, lays them out, connects the signals and then loads the saved choices. The
// loading comes last because it sets off handlers that use `Option_` and the other controls.
FindWindow::FindWindow(AppState& app, QWidget* parent) : ProgramWindow(parent), app_(app) {
    const UiTextTable& t = app.uiText;
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(t.Loaded(UiText::Find, QStringLiteral("Find")));
    // Fixed border, no minimise or maximise button, above other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::WindowStaysOnTopHint);
    setModal(false);

    lblSearch_ = new QLabel(QStringLiteral("Find:"), this);
    lblSearch_->setObjectName(QStringLiteral("lblSearch"));
    Combo1_ = new QComboBox(this);
    Combo1_->setObjectName(QStringLiteral("Combo1"));
    Combo1_->setEditable(true);
    // Without this, pressing Enter in the box would add the typed text to the list of saved
    // searches.
    Combo1_->setInsertPolicy(QComboBox::NoInsert);
    Combo1_->setMinimumWidth(260);
    btnSearch_ = new QPushButton(t.Loaded(UiText::FindSearch, QStringLiteral("Search")), this);
    btnSearch_->setObjectName(QStringLiteral("btnSearch"));
    btnSearch_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    // The other push buttons give up auto-default, so that Enter stays with Search even when one
    // of them has the focus.
    btnCancel_->setAutoDefault(false);
    btnOpenSearches_ =
        new QPushButton(t.Text(UiText::FindDropDownList) + QStringLiteral("..."), this);
    btnOpenSearches_->setObjectName(QStringLiteral("btnOpenSearches"));
    btnOpenSearches_->setAutoDefault(false);
    Check1_ = new QCheckBox(t.Loaded(UiText::FindMatchCase, QStringLiteral("Match Case")), this);
    Check1_->setObjectName(QStringLiteral("Check1"));
    CheckClip_ = new QCheckBox(t.Text(UiText::FindLoadAllMatches), this);
    CheckClip_->setObjectName(QStringLiteral("CheckClip"));
    CheckNoWildcards_ = new QCheckBox(t.Text(UiText::FindTurnOffWildcards), this);
    CheckNoWildcards_->setObjectName(QStringLiteral("CheckNoWildcards"));

    Frame1_ = new QGroupBox(QStringLiteral("Sort By"), this);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    auto* sortLayout = new QVBoxLayout(Frame1_);
    const UiText orders[] = {UiText::FindOrderOfAppearance, UiText::FindAlphabeticalOrder,
                             UiText::FindRightToLeftOrder, UiText::FindWordLength,
                             UiText::FindFrequency};
    // The order of `orders` is the meaning of the buttons: index k stands for result order k + 1,
    // which ResultOrder and the loading below both rely on.
    for (int k = 0; k < 5; ++k) {
        auto* option = new QRadioButton(t.Text(orders[k]), Frame1_);
        option->setObjectName(QStringLiteral("Option%1").arg(k + 1));
        sortLayout->addWidget(option);
        Option_[size_t(k)] = option;
    }

    lblWilds_ = new QLabel(Legend(app), this);
    lblWilds_->setObjectName(QStringLiteral("lblWilds"));
    lblWilds_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    FrameSub_ = new QGroupBox(t.Text(UiText::FindHiliteFrame), this);
    FrameSub_->setObjectName(QStringLiteral("FrameSub"));
    txtReplace_ = new QLineEdit(FrameSub_);
    txtReplace_->setObjectName(QStringLiteral("txtReplace"));
    Label1_ = new QLabel(t.Text(UiText::FindHiliteAllLetters), FrameSub_);
    Label1_->setObjectName(QStringLiteral("Label1"));
    btnReplace_ = new QPushButton(t.Text(UiText::FindHilite), FrameSub_);
    btnReplace_->setObjectName(QStringLiteral("btnReplace"));
    btnReplace_->setAutoDefault(false);
    auto* subLayout = new QGridLayout(FrameSub_);
    subLayout->addWidget(txtReplace_, 0, 0);
    subLayout->addWidget(btnReplace_, 0, 1);
    subLayout->addWidget(Label1_, 1, 0, 1, 2);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(lblSearch_);
    searchRow->addWidget(Combo1_, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnSearch_);
    buttons->addWidget(btnCancel_);
    buttons->addWidget(btnOpenSearches_);
    buttons->addStretch();
    auto* checks = new QVBoxLayout;
    checks->addWidget(Check1_);
    checks->addWidget(CheckClip_);
    checks->addWidget(CheckNoWildcards_);
    checks->addWidget(Frame1_);
    checks->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addLayout(checks);
    middle->addWidget(lblWilds_);
    auto* left = new QVBoxLayout;
    left->addLayout(searchRow);
    left->addLayout(middle);
    left->addWidget(FrameSub_);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    // The window follows the layout's size hint, so longer captions in another language widen it,
    // and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnSearch_, &QPushButton::clicked, this, &FindWindow::btnSearch_Click);
    // Cancel does not close the window here; it only leaves the request in the shared state.
    connect(btnCancel_, &QPushButton::clicked, this, [this] { state_.cancelRequested = true; });
    connect(btnOpenSearches_, &QPushButton::clicked, this, &FindWindow::btnOpenSearches_Click);
    connect(btnReplace_, &QPushButton::clicked, this, &FindWindow::btnReplace_Click);
    connect(CheckClip_, &QCheckBox::toggled, this, &FindWindow::CheckClip_Click);
    // `textEdited` reports typing only, not text set by the program, which is why the constructor
    // calls Combo1_Change itself at its end.
    connect(Combo1_->lineEdit(), &QLineEdit::textEdited, this, &FindWindow::Combo1_Change);
    connect(Combo1_, &QComboBox::activated, this, &FindWindow::Combo1_Click);

    // Load.
    const bool hiLite = HiLiteFont(app.settings.fontName);
    // Hi-lite controls can be used only when HiLiteFont accepts the font in the settings.
    for (QWidget* w : {static_cast<QWidget*>(FrameSub_), static_cast<QWidget*>(txtReplace_),
                       static_cast<QWidget*>(btnReplace_), static_cast<QWidget*>(Label1_)}) {
        w->setEnabled(hiLite);
    }
    state_.startPosition = 1;
    lblSearch_->setText(t.Loaded(UiText::FindPrompt, QStringLiteral("Find:")));
    CheckClip_->setChecked(app.settings.searchLoadAllMatches == 1);
    // This setting is kept as a string: " 1 " counts as ticked, while an empty or non-numeric one
    // converts to 0 and leaves the box clear.
    Check1_->setChecked(app.settings.searchMatchCase.trimmed().toInt() == 1);
    btnSearch_->setEnabled(false);
    const int order = app.settings.searchResultOrder;
    // Orders 2 to 5 map to index 1 to 4; everything else falls back to the first button. So 3
    // picks index 2, and 0 or 9 picks index 0, never reaching outside the array.
    Option_[size_t(order >= 2 && order <= 5 ? order - 1 : 0)]->setChecked(true);
    // Needed although CheckClip_Click does the same: a box that starts and stays clear sends no
    // `toggled`, and the sort buttons would remain enabled.
    for (QRadioButton* option : Option_) {
        option->setEnabled(CheckClip_->isChecked());
    }
    state_.matcher.regexEngineAvailable = RegexEngineAvailable();
    bool cut = false;
    // Filling an empty combo box makes its first entry current, so the last search text has to be
    // set after this.
    Combo1_->addItems(ReadSavedSearches(app.ProgramFile(QStringLiteral("searches.txt")), &cut));
    if (cut) {
        // Shifting right by 20 turns bytes into MiB, and the single argument fills both places
        // marked %1.
        app.dialogs().MessageBox(
            QStringLiteral("searches.txt holds more than %1 MiB: only the searches in its first "
                           "%1 MiB are listed.")
                .arg(kMaxSavedSearchesBytes >> 20));
    }
    // The last search text comes back as if typed, so Search is ready for it.
    Combo1_->setEditText(app.search.lastSearchText);
    Combo1_->lineEdit()->selectAll();
    // Setting the text from code did not run this handler, and without it Search would stay
    // disabled as set above.
    Combo1_Change();
}

// Gives the text in the edit line, which need not be one of the listed searches.
QString FindWindow::SearchBoxText() const {
    return Combo1_->currentText();
}
bool FindWindow::MatchCase() const {
    return Check1_->isChecked();
}
bool FindWindow::WildcardsOff() const {
    return CheckNoWildcards_->isChecked();
}
bool FindWindow::LoadAllMatches() const {
    return CheckClip_->isChecked();
}
// Returns 1 to 5, the numbering the settings use; 1 also covers the case where no button is
// checked.
int FindWindow::ResultOrder() const {
    for (int k = 0; k < 5; ++k) {
        if (Option_[size_t(k)]->isChecked()) {
            return k + 1;
        }
    }
    return 1;
}
void FindWindow::SetPrompt(const QString& text) {
    lblSearch_->setText(text);
}
void FindWindow::SetSearchEnabled(bool enabled) {
    btnSearch_->setEnabled(enabled);
}
void FindWindow::SetBusy(bool busy) {
    if (busy) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
    }
}
void FindWindow::MoveOutOfTheWay() {
    if (const QScreen* s = screen()) {
        // Three quarters down the screen, but never so far that its lower controls are off it.
        const int wanted = s->geometry().top() + s->geometry().height() * 3 / 4;
        // `bottom()` is the last row inside the rectangle, hence the + 1. With a screen 1080 high
        // from 0, an available bottom of 1039 and a frame of 400, `wanted` is 810 and `lowest` is
        // 640, so the window goes to 640. The outer max keeps the title bar on the screen when the
        // dialog is taller than the space.
        const int lowest = s->availableGeometry().bottom() + 1 - frameGeometry().height();
        move(x(), std::max(s->availableGeometry().top(), std::min(wanted, lowest)));
    }
}
void FindWindow::SetHidden(bool hidden) {
    setVisible(!hidden);
}

bool FindWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        Form_Activate();
    }
    return ProgramWindow::event(e);
}

void FindWindow::keyPressEvent(QKeyEvent* e) {
    // Esc stops a run; it does not close the dialog.
    if (e->key() == Qt::Key_Escape) {
        state_.cancelRequested = true;
        // Returns before the base class sees the key, since QDialog answers Esc by rejecting the
        // dialog.
        return;
    }
    ProgramWindow::keyPressEvent(e);
}

void FindWindow::closeEvent(QCloseEvent* e) {
    // Closing during a run ends the run as Cancel does.
    state_.cancelRequested = true;
    if (state_.running) {
        // The run (a find-next reads on inside it) still uses the dialog: it goes out of sight
        // now and closes when the run has returned.
        closePending_ = true;
        hide();
        e->ignore();
        return;
    }
    // Reached only when no run is in progress, so the choices are saved in their final state.
    Form_Unload();
    ProgramWindow::closeEvent(e);
}

// The focus goes to the search box on the first activation only. The flag lives in `app_.search`,
// not in the window, so later activations leave the focus where the user put it until something
// clears the flag.
void FindWindow::Form_Activate() {
    if (!app_.search.focusGiven) {
        Combo1_->setFocus();
    }
    app_.search.focusGiven = true;
}

void FindWindow::Form_Unload() {
    // Closing can come more than once for the same window; only the first one writes the choices
    // back.
    if (unloaded_) {
        return;
    }
    unloaded_ = true;
    app_.search.lastSearchText = Combo1_->currentText();
    app_.settings.searchLoadAllMatches = CheckClip_->isChecked() ? 1 : 0;
    // Written as "1" or "0" because the constructor parses this setting from a string.
    app_.settings.searchMatchCase =
        Check1_->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    app_.settings.searchResultOrder = ResultOrder();
}

void FindWindow::btnSearch_Click() {
    // Returns when the run is over; meanwhile the handlers of this window can still be called and
    // may set the two pending flags handled below.
    SearchClick(app_, state_, *this);
    if (restartPending_) {
        restartPending_ = false;
        // Applied only now, so that it overrides whatever position the finished run left behind.
        state_.startPosition = 1;
    }
    if (closePending_) {
        // Cleared before closing, so that the request is used up and a later search does not close
        // the window again.
        closePending_ = false;
        close();
    }
}

// Typing and ticking the load-all box both come through here. Changing `startPosition` directly
// during a run would move the search under its feet, so the request waits for btnSearch_Click.
void FindWindow::RestartFromTheTop() {
    // A run in progress keeps its place; the next search starts from the top.
    if (state_.running) {
        restartPending_ = true;
    } else {
        state_.startPosition = 1;
    }
}

void FindWindow::btnOpenSearches_Click() {
    static_cast<void>(OpenWithShell(app_, app_.ProgramFile(QStringLiteral("searches.txt"))));
}

void FindWindow::CheckClip_Click() {
    // Only ticking the box restarts the search; clearing it keeps the place and just disables the
    // sort buttons.
    if (CheckClip_->isChecked()) {
        RestartFromTheTop();
    }
    for (QRadioButton* option : Option_) {
        option->setEnabled(CheckClip_->isChecked());
    }
}

void FindWindow::Combo1_Change() {
    RestartFromTheTop();
    // A search may have replaced the prompt through SetPrompt; new text brings the normal one
    // back.
    lblSearch_->setText(app_.uiText.Loaded(UiText::FindPrompt, QStringLiteral("Find:")));
    btnSearch_->setEnabled(!Combo1_->currentText().isEmpty());
}

// Picking a listed search only refreshes the Search button; unlike typing, it leaves the start
// position and the prompt alone.
void FindWindow::Combo1_Click() {
    btnSearch_->setEnabled(!Combo1_->currentText().isEmpty());
}

void FindWindow::btnReplace_Click() {
    // A run works with the dialog and its state, so the text is not exchanged while one is in
    // progress.
    if (state_.running) {
        return;
    }
    // A lone * is shorthand for all letters; the box shows the expanded set before it is used.
    if (txtReplace_->text() == QLatin1String("*")) {
        txtReplace_->setText(kHiLiteAllLetters);
    }
    ReadingSession& s = app_.session;
    s.currentText = HiLiteText(s.currentText, txtReplace_->text());
    // Saves the start of the current word in the current history entry before the text is handed
    // over. `currentHistoryIndex` must point at an existing entry, as the access is not checked.
    s.history[static_cast<size_t>(s.currentHistoryIndex)].position = s.wordStartPosition;
    s.stopRequested = false;
    s.textActive = false;
    // Closed first, so that the dialog does not cover the text being read.
    close();
    // `s` refers to the application's session, not to the dialog, so the hi-lited text is still at
    // hand after closing.
    HandOverText(app_, TextAsItStands(app_, s.currentText, TextKind::Results));
}
