// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Accessibility.h"

#include "ui/MainWindow.h"
#include "ui/PassPhraseDialog.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

// Gives assistive technology what Qt's standard widget views cannot know. ProgramViews is the
// factory Qt asks for a view: the main window gets one that also exposes its displayed text, and
// the pass-phrase dialog one that adds a child for each painted keyboard cell.
// NameUnlabelledControls works separately, on the widgets of a finished window, and fills in
// missing names. ShownUnit reports changes of the displayed text, holding them back by a timer so
// that announcements are at least this interval apart.
constexpr int kAnnounceIntervalMs = 100;

// Controls whose caption is a label beside them: window, control, label (code names).
struct LabelOf {
    const char* window;
    const char* control;
    const char* label;
};
// Windows and controls are matched by objectName, not by class, so renaming an object in its
// window's constructor silently drops its row here. Two controls may share a label, as VScr and
// txtSpeed do.
constexpr LabelOf kLabels[] = {
    {"frmOptions", "VScr", "lblSpeed"},     {"frmOptions", "txtSpeed", "lblSpeed"},
    {"frmOptions", "txtFlash", "lblFlash"}, {"Form3", "Text1", "Label2"},
    {"frmPropor", "Text1", "Label1"},       {"frmPropor", "VScroll1", "Label1"},
    {"frmSearch", "Combo1", "lblSearch"},   {"frmSearch", "txtReplace", "Label1"},
};

// Turns a label's text into a spoken name: "&Speed: " becomes "Speed". Trimming comes before the
// colon test, so a colon followed by blanks is still found.
QString Caption(QString text) {
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':'))) {
        text.chop(1);
    }
    return text;
}

// The main window: its caption as its name, the unit on display as its text.
class MainWindowAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit MainWindowAccessible(MainWindow* window)
        : QAccessibleWidget(window, QAccessible::Window), window_(window) {}

    // The result travels as void*, so the cast to the text interface must happen here: with two
    // base classes that part of the object has its own address, and a plain "this" would point to
    // the wrong one.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : QAccessibleWidget::interface_cast(type);
    }
    // Only the value is the displayed unit; the name, description and the rest stay those of the
    // widget.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return Shown();
        }
        return QAccessibleWidget::text(t);
    }

    // QAccessibleTextInterface: the shown unit, read only, with no selection.
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // A negative or too large end means the end of the text: for "reading", text(2, -1) gives
    // "ading". The end is settled first because it is the upper bound for clamping the start, and
    // must not be below 0.
    QString text(int startOffset, int endOffset) const override {
        const QString shown = Shown();
        if (endOffset < 0 || endOffset > shown.size()) {
            endOffset = int(shown.size());
        }
        startOffset = std::clamp(startOffset, 0, endOffset);
        return shown.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(Shown().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    QString Shown() const { return window_->ShownText(); }
    MainWindow* window_;
};

// One cell of the pass-phrase keyboard: a button named by its character; pressing it types it.
class KeyboardCellAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Cells are numbered row by row from 0, so cell kColumns + 2 is the third cell of the second
    // row.
    KeyboardCellAccessible(PassPhraseDialog* window, int cell) : window_(window), cell_(cell) {}

    // The QPointer turns null when the dialog is destroyed, while a client may still hold the
    // cell's id. Methods such as rect() and state() use the window directly, so validity has to be
    // asked first.
    bool isValid() const override { return window_ != nullptr; }
    // A cell is only painted and has no QObject, which is why the dialog's view has to register it
    // by hand.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_->windowHandle(); }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(window_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) {
            return {};
        }
        const QChar c = Character();
        // A blank as a name would be read out as nothing, or taken for a missing name.
        return c == QLatin1Char(' ') ? QStringLiteral("Space") : QString(c);
    }
    void setText(QAccessible::Text, const QString&) override {}
    // In screen coordinates: the grid starts at the window's top left corner, and each cell is a
    // square of kCell.
    QRect rect() const override {
        const QPoint origin = window_->mapToGlobal(QPoint(0, 0));
        return QRect(origin.x() + Column() * PassPhraseDialog::kCell,
                     origin.y() + Row() * PassPhraseDialog::kCell, PassPhraseDialog::kCell,
                     PassPhraseDialog::kCell);
    }
    QAccessible::Role role() const override { return QAccessible::PushButton; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = !window_->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override {
        if (name != pressAction()) {
            return;
        }
        // As a click on the cell, so that it types and flashes as for the mouse.
        const QPointF at((Column() + 0.5) * PassPhraseDialog::kCell,
                         (Row() + 0.5) * PassPhraseDialog::kCell);
        // The point is the middle of the cell, half a cell past its left and top edges, so
        // rounding cannot land it in a neighbour. sendEvent delivers before it returns, so the
        // event can live on the stack.
        QMouseEvent press(QEvent::MouseButtonPress, at, window_->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window_, &press);
    }

private:
    int Row() const { return cell_ / PassPhraseDialog::kColumns; }
    int Column() const { return cell_ % PassPhraseDialog::kColumns; }
    QChar Character() const { return PassPhraseDialog::CellCharacter(Row(), Column()); }

    QPointer<PassPhraseDialog> window_;
    int cell_;
};

// The pass-phrase window: its widgets first, then the 78 cells of its keyboard.
class PasswordWindowAccessible : public QAccessibleWidget {
public:
    // Registering hands each cell view to Qt's cache and yields an id. The ids are kept rather
    // than pointers, and the views are looked up through them.
    explicit PasswordWindowAccessible(PassPhraseDialog* window)
        : QAccessibleWidget(window, QAccessible::Dialog) {
        for (int cell = 0; cell < kCells; ++cell) {
            cells_[cell] =
                QAccessible::registerAccessibleInterface(new KeyboardCellAccessible(window, cell));
        }
    }
    // The cache owns the registered cells and would keep them after the dialog's view is gone, so
    // they are removed here.
    ~PasswordWindowAccessible() override {
        for (QAccessible::Id id : cells_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
    int childCount() const override { return QAccessibleWidget::childCount() + kCells; }
    // Indexes run through the widgets, then the cells: with 10 widgets, index 12 is cell 2. The
    // widget count is taken anew on each call, so cell indexes shift when widgets come or go.
    QAccessibleInterface* child(int index) const override {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets) {
            return QAccessibleWidget::child(index);
        }
        return index - widgets < kCells ? QAccessible::accessibleInterface(cells_[index - widgets])
                                        : nullptr;
    }
    // The inverse of child(), and the two must keep the same order. Cells are looked for first,
    // because the base class knows only widgets.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int cell = 0; cell < kCells; ++cell) {
            if (QAccessible::accessibleInterface(cells_[cell]) == child) {
                return QAccessibleWidget::childCount() + cell;
            }
        }
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    static constexpr int kCells = PassPhraseDialog::kRows * PassPhraseDialog::kColumns;
    QAccessible::Id cells_[kCells] = {};
};

// Qt calls this with the class name of the object and then of its base classes until a view comes
// back; null lets it go on to its standard views. The name match is what makes the static casts
// valid.
QAccessibleInterface* ProgramViews(const QString& className, QObject* object) {
    if (className == QLatin1String("MainWindow")) {
        return new MainWindowAccessible(static_cast<MainWindow*>(object));
    }
    if (className == QLatin1String("PassPhraseDialog")) {
        return new PasswordWindowAccessible(static_cast<PassPhraseDialog*>(object));
    }
    return nullptr;
}

}  // namespace

bool IsAccessibleControl(QAccessible::Role role) {
    switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::EditableText:
        case QAccessible::ScrollBar:
        case QAccessible::Slider:
        case QAccessible::SpinBox:
        case QAccessible::ComboBox:
        case QAccessible::List:
        case QAccessible::Table:
        case QAccessible::Tree:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown: return true;
        // Labels, panes, windows and the like end here, and NameUnlabelledControls therefore
        // leaves them unnamed.
        default: return false;
    }
}

void InstallAccessibleViews() {
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(ProgramViews);
        installed = true;
    }
}

// Tries the sources of a name from the most to the least specific: the label table, the enclosing
// list box or scroll area, the window's caption, and last a fixed word for the role.
void NameUnlabelledControls(QWidget* window) {
    const QString windowName = window->objectName();
    for (QWidget* control : window->findChildren<QWidget*>()) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control);
        // A control that already has a name is left alone. This includes a name given by an
        // earlier call, so calling again does not replace it.
        if (!node || node->object() != control || !IsAccessibleControl(node->role()) ||
            !node->text(QAccessible::Name).trimmed().isEmpty()) {
            continue;
        }
        QString name;
        for (const LabelOf& l : kLabels) {
            if (windowName == QLatin1String(l.window) &&
                control->objectName() == QLatin1String(l.control)) {
                if (auto* label = window->findChild<QLabel*>(QLatin1String(l.label))) {
                    name = Caption(label->text());
                }
            }
        }
        // The text box inside an editable list box, and the scroll bars of a text or list,
        // belong to the control around them.
        QWidget* owner = control->parentWidget();
        // The nearest such owner decides, even if its own name is empty; the window's caption then
        // follows. findChildren lists a parent ahead of its children, so an owner in need of a
        // name has been given one by now.
        while (name.isEmpty() && owner && owner != window) {
            if (qobject_cast<QComboBox*>(owner) || qobject_cast<QAbstractScrollArea*>(owner)) {
                if (QAccessibleInterface* o = QAccessible::queryAccessibleInterface(owner)) {
                    name = o->text(QAccessible::Name);
                }
                break;
            }
            owner = owner->parentWidget();
        }
        if (name.isEmpty()) {
            name = Caption(window->windowTitle());
        }
        // A window without a caption (a language file that leaves it empty) still says what the
        // control holds.
        if (name.isEmpty()) {
            name = node->role() == QAccessible::EditableText ? QStringLiteral("Text")
                   : node->role() == QAccessible::ScrollBar  ? QStringLiteral("Scroll bar")
                                                             : QStringLiteral("List");
        }
        control->setAccessibleName(name);
    }
}

ShownUnit::ShownUnit(QWidget* window) : window_(window) {
    pending_.setSingleShot(true);
    // With the window as context, the connection ends when the window is destroyed.
    QObject::connect(&pending_, &QTimer::timeout, window, [this] { Announce(); });
}

void ShownUnit::Show(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    // With nobody listening, the text counts as announced. When a screen reader starts later, the
    // first change it hears of then names the right old text.
    if (!QAccessible::isActive()) {
        announced_ = text_;
        return;
    }
    // Told at the next event processing, so that a clear and the unit drawn after it are one
    // change, and no sooner than the interval after the last announcement.
    if (!pending_.isActive()) {
        // If the last announcement was 30 ms ago the wait is 70 ms; after 250 ms the difference is
        // -150 and becomes 0 below. A timer already running is not restarted, so a steady stream
        // of units cannot put the announcement off for ever.
        const qint64 wait =
            sinceAnnounced_.isValid() ? kAnnounceIntervalMs - sinceAnnounced_.elapsed() : 0;
        pending_.start(int(std::max<qint64>(0, wait)));
    }
}

void ShownUnit::Announce() {
    pending_.stop();
    // The text may have come back to what was last told, as in "cat", empty, "cat" within one
    // interval; then there is nothing to report.
    if (text_ == announced_) {
        return;
    }
    // Reported as a replacement from offset 0 of the whole old text by the whole new one, so
    // announced_ has to be updated only after the event is built.
    QAccessibleTextUpdateEvent event(window_, 0, announced_, text_);
    QAccessible::updateAccessibility(&event);
    announced_ = text_;
    sinceAnnounced_.start();
}
