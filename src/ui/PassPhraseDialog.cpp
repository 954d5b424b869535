// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PassPhraseDialog.h"

#include "AppState.h"
#include "sources/Pgp.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Runs a modal-style prompt for a pass phrase that can be typed into a line edit or clicked
// together on a character grid painted straight onto the window. CellAt turns a mouse position
// into a cell number, CellCharacter turns a row and column into the character, and painting and
// clicking share that numbering. Mouse movement and presses record the hovered and pressed cells
// in highlighted_ and flashing_, where -1 means none, and paintEvent draws from those two. OK
// copies the text into app_.sources.passPhrase before the box is emptied; closing the window
// empties it without storing anything.
QFont DialogFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    font.setBold(true);
    return font;
}

}  // namespace

PassPhraseDialog::PassPhraseDialog(AppState& app, QWidget* parent)
    : ProgramWindow(parent), app_(app) {
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(app.uiText.Loaded(UiText::PasswordTitle, QStringLiteral("Password")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(DialogFont());
    // Without tracking, move events would arrive only while a button is held, and the highlight
    // could not follow a hovering mouse.
    setMouseTracking(true);

    Text1_ = new QLineEdit(this);
    Text1_->setObjectName(QStringLiteral("Text1"));
    // Never shown in the clear by the script driver's inspection either.
    Text1_->setProperty("secret", true);
    QFont boxFont(QStringLiteral("MS Sans Serif"));
    boxFont.setPointSize(12);
    boxFont.setBold(true);
    Text1_->setFont(boxFont);
    Text1_->setAlignment(Qt::AlignRight);
    Text1_->setEchoMode(QLineEdit::Password);
    // The environment value is offered only when no document password is being asked for; an unset
    // variable yields an empty string, so the box then starts empty.
    if (!app.sources.documentPassword) {
        Text1_->setText(qEnvironmentVariable("PGPPASS"));
    }

    // Which file or message the pass phrase is for; a long name keeps its start and end.
    lblFor_ = new QLabel(this);
    lblFor_->setObjectName(QStringLiteral("lblFor"));
    // Plain text keeps a file or message name containing markup characters from being rendered as
    // rich text.
    lblFor_->setTextFormat(Qt::PlainText);
    QFont forFont(QStringLiteral("Arial"));
    forFont.setPointSize(10);
    forFont.setBold(false);
    lblFor_->setFont(forFont);
    const QString& forWhat = app.sources.passPhraseFor;
    if (!forWhat.isEmpty()) {
        const QString line = app.uiText.Extension(UiText::PasswordFor) + QLatin1Char(' ') + forWhat;
        // The 16 pixels taken off are the layout's left and right margins of 8 each; the tooltip
        // carries the unshortened line.
        lblFor_->setText(
            QFontMetrics(forFont).elidedText(line, Qt::ElideMiddle, kColumns * kCell - 16));
        lblFor_->setToolTip(line);
    }
    // A hidden label takes no room in the layout, so this has to be settled before sizeHint is
    // read for the fixed height below.
    lblFor_->setVisible(!forWhat.isEmpty());

    Check1_ = new QCheckBox(
        app.uiText.Loaded(UiText::PasswordShowCharacters, QStringLiteral("Show Characters")), this);
    Check1_->setObjectName(QStringLiteral("Check1"));
    QFont small(QStringLiteral("Arial"));
    small.setPointSizeF(8.25);
    Check1_->setFont(small);
    btnOkay_ = new QPushButton(app.uiText.Loaded(UiText::Ok, QStringLiteral("OK")), this);
    // Below the keyboard nothing is highlighted, also where the mouse is over a control.
    for (QWidget* below : std::initializer_list<QWidget*>{lblFor_, Text1_, Check1_, btnOkay_}) {
        below->installEventFilter(this);
    }
    btnOkay_->setObjectName(QStringLiteral("btnOkay"));
    btnOkay_->setDefault(true);

    auto* row = new QHBoxLayout;
    row->addWidget(Check1_);
    row->addStretch();
    row->addWidget(btnOkay_);
    auto* layout = new QVBoxLayout(this);
    // The keyboard fills the top of the window.
    layout->setContentsMargins(8, kRows * kCell + 8, 8, 8);
    layout->addWidget(lblFor_);
    layout->addWidget(Text1_);
    layout->addLayout(row);
    // The width comes from the grid alone, so its cells reach both side edges; the height is the
    // grid plus whatever the controls need.
    setFixedSize(kColumns * kCell, sizeHint().height());

    connect(Check1_, &QCheckBox::toggled, this, &PassPhraseDialog::Check1_Click);
    connect(btnOkay_, &QPushButton::clicked, this, &PassPhraseDialog::btnOkay_Click);
    Text1_->setFocus();
}

// Covers a dialog destroyed without OK or a close event. The box still exists here, since child
// widgets are deleted later, by the base destructor.
PassPhraseDialog::~PassPhraseDialog() {
    ForgetText();
}

QAbstractButton* PassPhraseDialog::OkButton() const {
    return btnOkay_;
}
QWidget* PassPhraseDialog::AnswerControl() const {
    return Text1_;
}

// Characters follow from code order: column 2 gives 'c' in row 0, 'C' in row 1 and '"' (32 + 2) in
// any other row. A further row would need its own case, or it would repeat the third.
QChar PassPhraseDialog::CellCharacter(int row, int column) {
    switch (row) {
        case 0: return QChar('a' + column);
        case 1: return QChar('A' + column);
        default: return QChar(32 + column);
    }
}

int PassPhraseDialog::CellAt(int x, int y) {
    // Negative positions must be rejected before dividing, because integer division rounds toward
    // zero and would place a point just outside the edge in the first row or column.
    if (x < 0 || y < 0 || x >= kColumns * kCell || y >= kRows * kCell) {
        return -1;
    }
    // Cells count row by row: second row, third column gives kColumns + 2, which callers split
    // again with / and % kColumns.
    return (y / kCell) * kColumns + x / kCell;
}

void PassPhraseDialog::paintEvent(QPaintEvent* event) {
    ProgramWindow::paintEvent(event);
    QPainter painter(this);
    painter.setFont(font());
    const QColor paper = palette().color(QPalette::Window);
    const QColor ink = palette().color(QPalette::WindowText);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int cell = r * kColumns + c;
            const QRect box(c * kCell, r * kCell, kCell, kCell);
            // The highlighted cell and a cell being pressed are drawn inverted; pressing the
            // highlighted cell inverts it back for the moment of the flash.
            const bool inverted = (cell == highlighted_) != (cell == flashing_);
            painter.fillRect(box, inverted ? ink : paper);
            painter.setPen(inverted ? paper : ink);
            painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip,
                             QString(CellCharacter(r, c)));
        }
    }
}

void PassPhraseDialog::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int cell = at.y() < kRows * kCell ? CellAt(at.x(), at.y()) : -1;
    if (cell >= 0) {
        // The character is appended at the end wherever the cursor stands, and a selection is not
        // replaced.
        Text1_->setText(Text1_->text() + CellCharacter(cell / kColumns, cell % kColumns));
        flashing_ = cell;
        // repaint draws at once, whereas update would only queue the drawing and the inverted cell
        // might not show before the wait.
        repaint(QRect((cell % kColumns) * kCell, (cell / kColumns) * kCell, kCell, kCell));
        app_.pump().Wait(50);
        flashing_ = -1;
        update();
    }
    // Runs for presses outside the grid too, so typing goes on at the end of the text.
    Text1_->setCursorPosition(static_cast<int>(Text1_->text().size()));
    ProgramWindow::mousePressEvent(event);
}

void PassPhraseDialog::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int cell = CellAt(at.x(), at.y());
    // Repainting only on a change of cell avoids redrawing the grid for every pixel of movement.
    if (cell != highlighted_) {
        highlighted_ = cell;
        update(QRect(0, 0, kColumns * kCell, kRows * kCell));
    }
    ProgramWindow::mouseMoveEvent(event);
}

// Moving onto a child control sends the window no leave event, so the child's enter event clears
// the highlight instead. The event itself is passed on to the base class.
bool PassPhraseDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter && highlighted_ != -1) {
        highlighted_ = -1;
        update(QRect(0, 0, kColumns * kCell, kRows * kCell));
    }
    return ProgramWindow::eventFilter(watched, event);
}

void PassPhraseDialog::leaveEvent(QEvent* event) {
    // The keyboard reaches the window's edges: leaving the window leaves its cells too.
    if (highlighted_ != -1) {
        highlighted_ = -1;
        update(QRect(0, 0, kColumns * kCell, kRows * kCell));
    }
    ProgramWindow::leaveEvent(event);
}

void PassPhraseDialog::focusInEvent(QFocusEvent* event) {
    update();
    ProgramWindow::focusInEvent(event);
}

void PassPhraseDialog::Check1_Click() {
    // The echo mode changes only what is displayed; text() returns the real characters either way.
    Text1_->setEchoMode(Check1_->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
    Text1_->setFocus();
}

void PassPhraseDialog::btnOkay_Click() {
    // The copy must come before ForgetText, or an empty pass phrase would be stored.
    app_.sources.passPhrase = Text1_->text();
    ForgetText();
    accept();
}

void PassPhraseDialog::closeEvent(QCloseEvent* event) {
    ForgetText();
    ProgramWindow::closeEvent(event);
}

void PassPhraseDialog::ForgetText() {
    // setText, unlike clear, also drops the box's undo history, which holds the typed text.
    Text1_->setText(QString());
}
