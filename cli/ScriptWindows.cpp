// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own windows for the script driver, on Qt's offscreen platform: loaded with the
// first window a script needs.

#include "ScriptWindows.h"

#include "WindowSurface.h"
#include "ui/ProgramWindow.h"
#include "ui/WindowFactory.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHash>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <vector>

namespace {

// Runs the program's real windows on an offscreen QApplication and lets a script show, describe,
// operate and close them. LexiglideWindowsTable hands out the factory for the object that does
// this, and open_ maps code names to windows for its methods. A modal window lives inside
// ShowModal, which keeps pulling commands from the host until the window is gone; a modeless one
// is owned by modeless_ until ReapClosed frees it. Describe, Control, Press and Close use the
// window they look up directly, so they may only be called with the name of an open one.
QJsonObject ControlJson(QWidget* w) {
    // Visibility is judged relative to the control's own window: a control in a hidden group is
    // not visible, but one in a window not yet shown can be.
    QJsonObject o{{QStringLiteral("enabled"), w->isEnabled()},
                  {QStringLiteral("visible"), w->isVisibleTo(w->window())}};
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // A pass phrase box shows its length only, whatever the window displays.
        const bool secret = e->property("secret").toBool();
        o.insert(QStringLiteral("text"),
                 secret ? QString(e->text().size(), QLatin1Char('*')) : e->text());
        o.insert(QStringLiteral("value"), e->cursorPosition());
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
        o.insert(QStringLiteral("text"), t->toPlainText());
        o.insert(QStringLiteral("value"), t->textCursor().position());
    } else if (auto* te = qobject_cast<QTextEdit*>(w)) {
        o.insert(QStringLiteral("text"), te->toPlainText());
        o.insert(QStringLiteral("value"), te->textCursor().position());
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        o.insert(QStringLiteral("text"), c->text());
        o.insert(QStringLiteral("value"), c->isChecked() ? 1 : 0);
    } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
        o.insert(QStringLiteral("text"), r->text());
        // A radio button reports true or false, whereas the check box reports 1 or 0.
        o.insert(QStringLiteral("value"), r->isChecked());
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // Check boxes and radio buttons are QAbstractButtons too, so this test has to follow
        // theirs; placed earlier it would catch them and lose their checked state.
        o.insert(QStringLiteral("text"), b->text());
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        QJsonArray entries;
        for (int i = 0; i < l->count(); ++i) {
            entries.append(l->item(i)->text());
        }
        // Without a current entry the text is empty and the selected row is -1.
        o.insert(QStringLiteral("text"), l->currentItem() ? l->currentItem()->text() : QString());
        o.insert(QStringLiteral("value"), entries);
        o.insert(QStringLiteral("selected"), l->currentRow());
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        QJsonArray entries;
        for (int i = 0; i < cb->count(); ++i) {
            entries.append(cb->itemText(i));
        }
        o.insert(QStringLiteral("text"), cb->currentText());
        o.insert(QStringLiteral("value"), entries);
    } else if (auto* s = qobject_cast<QScrollBar*>(w)) {
        o.insert(QStringLiteral("value"), s->value());
    } else if (auto* lab = qobject_cast<QLabel*>(w)) {
        o.insert(QStringLiteral("text"), lab->text());
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        o.insert(QStringLiteral("text"), g->title());
    } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
        QJsonArray rows;
        for (int r = 0; r < table->rowCount(); ++r) {
            QJsonArray cells;
            for (int c = 0; c < table->columnCount(); ++c) {
                // A cell that was never filled has no item; the empty text in its place keeps
                // later columns at their index.
                cells.append(table->item(r, c) ? table->item(r, c)->text() : QString());
            }
            rows.append(cells);
        }
        o.insert(QStringLiteral("value"), rows);
        o.insert(QStringLiteral("selected"), table->currentRow());
    } else if (const QVariant figures = w->property("figures"); figures.isValid()) {
        // A chart shows its figures.
        o.insert(QStringLiteral("value"), QJsonArray::fromStringList(figures.toStringList()));
    }
    // A widget that matches no kind leaves with enabled and visible only.
    return o;
}

class OffscreenWindows final : public ScriptWindows {
public:
    OffscreenWindows(int& argc, char** argv, WindowHost& host)
        : application_(argc, argv), host_(host) {}

    std::unique_ptr<RecordingSurface> CreateSurface(HeadlessLog& log, const Clock& clock, int width,
                                                    int height) override {
        return std::make_unique<WindowSurface>(log, clock, width, height);
    }

    bool ShowModal(AppState& app, const QString& codeName) override {
        std::unique_ptr<ProgramWindow> window = CreateProgramWindow(app, codeName);
        if (!window) {
            // The driver's NotBuilt does not return, so the window is not null below.
            host_.NotBuilt(codeName);
        }
        host_.Emit(QStringLiteral("dialog"), codeName);
        // Entered before the loop starts, because the commands delivered inside RunModal find the
        // window through this map.
        open_.insert(codeName, window.get());
        RunModal(*window);
        open_.remove(codeName);
        return true;
    }

    bool ShowModeless(AppState& app, const QString& codeName) override {
        if (IsOpen(codeName)) {
            return true;  // already open: it only comes to the front
        }
        std::unique_ptr<ProgramWindow> window = CreateProgramWindow(app, codeName);
        if (!window) {
            // An unknown name is the caller's to handle here, unlike in ShowModal, which ends in
            // NotBuilt.
            return false;
        }
        host_.Emit(QStringLiteral("dialog"), codeName);
        auto entry = std::make_unique<Modeless>();
        Modeless* m = entry.get();
        entry->window = std::move(window);
        // The lambda may keep m because the Modeless sits on the heap: when modeless_ grows, only
        // the owning pointers move. The window is also the context object, so the connection ends
        // with it.
        QObject::connect(m->window.get(), &QDialog::finished, m->window.get(),
                         [m] { m->closed = true; });
        // This replaces an entry left by an earlier window of the same name; that window itself
        // stays in modeless_ until ReapClosed.
        open_.insert(codeName, m->window.get());
        modeless_.push_back(std::move(entry));
        m->window->show();
        return true;
    }

    // An entry can outlast its window, since ReapClosed does not touch open_. So a name counts as
    // open only if it is known, its guarded pointer is not null and the window is visible.
    bool IsOpen(const QString& codeName) const override {
        const auto it = open_.find(codeName);
        return it != open_.end() && it.value() && it.value()->isVisible();
    }

    QJsonObject Describe(const QString& codeName) override {
        ProgramWindow* w = open_.value(codeName);
        QJsonObject controls;
        for (QWidget* child : w->findChildren<QWidget*>()) {
            // Unnamed widgets and Qt's own inner parts, whose names begin with qt_, are left out,
            // as a script has no use for them.
            if (!child->objectName().isEmpty() &&
                !child->objectName().startsWith(QLatin1String("qt_"))) {
                controls.insert(child->objectName(), ControlJson(child));
            }
        }
        return QJsonObject{{QStringLiteral("caption"), w->windowTitle()},
                           {QStringLiteral("controls"), controls}};
    }

    void Control(const ScriptCommand& c) override;
    void Press(const ScriptCommand& c, bool right, int modifiers) override;

    void Close(const QString& codeName) override { open_.value(codeName)->close(); }

    void CloseAll() override {
        for (auto it = open_.begin(); it != open_.end(); ++it) {
            if (it.value()) {
                it.value()->close();
            }
        }
    }

    // Windows are freed here and not in the finished handler, which runs while the window is still
    // emitting its signal. Call this only when no code of a modeless window is on the stack. The
    // visibility test also catches a window that was hidden without finishing.
    void ReapClosed() override {
        std::erase_if(modeless_, [](const std::unique_ptr<Modeless>& m) {
            return m->closed || !m->window->isVisible();
        });
    }

private:
    void AnswerWindow(ProgramWindow& window, const QString& answer);
    void RunModal(ProgramWindow& window);

    // The first member, so that every window goes before it.
    QApplication application_;
    WindowHost& host_;
    // QPointer turns null when its window is destroyed, so a leftover entry never dangles.
    QHash<QString, QPointer<ProgramWindow>> open_;
    struct Modeless {
        std::unique_ptr<ProgramWindow> window;
        bool closed = false;
    };
    std::vector<std::unique_ptr<Modeless>> modeless_;
};

// Whether the value is a number or text decides what happens to several kinds of control. Where Qt
// signals only a user's action and not a change from code, the signal is emitted by hand so that
// the program's handlers run.
void OffscreenWindows::Control(const ScriptCommand& c) {
    ProgramWindow* w = open_.value(c.words[1]);
    const QString& name = c.words[2];
    const QJsonValue value = host_.ParseValue(c, c.words[3]);
    // A control array is addressed by its name and the index of the element.
    QWidget* control = w->findChild<QWidget*>(name);
    // The value then serves as the index: the name Key with value 2 looks for Key(2), and a button
    // found this way is clicked. An element of another kind goes on below, where the same number
    // is used as its value.
    if (control == nullptr && value.isDouble()) {
        control = w->findChild<QWidget*>(name + QStringLiteral("(%1)").arg(value.toInt()));
        if (auto* b = qobject_cast<QAbstractButton*>(control)) {
            b->click();
            return;
        }
    }
    if (control == nullptr) {
        host_.Fail(c.line, QStringLiteral("%1 has no control '%2'").arg(c.words[1], name));
    }
    if (auto* e = qobject_cast<QLineEdit*>(control)) {
        // A number moves the caret, as a click into the text would.
        if (value.isDouble()) {
            e->setCursorPosition(value.toInt());
        } else {
            e->setText(value.toString());
        }
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(control)) {
        if (value.isDouble()) {
            QTextCursor caret = t->textCursor();
            // The character count includes the closing paragraph mark, so the last caret position
            // is one less: "abc" counts 4 and allows 0 to 3, and a value of 10 lands on 3.
            caret.setPosition(std::clamp(value.toInt(), 0, t->document()->characterCount() - 1));
            t->setTextCursor(caret);
        } else {
            t->setPlainText(value.toString());
        }
    } else if (auto* cb = qobject_cast<QCheckBox*>(control)) {
        // Only the number 1 sets the mark. Any other value clears it, including true and text, for
        // which toInt gives 0.
        cb->setChecked(value.toInt() == 1);
    } else if (auto* r = qobject_cast<QRadioButton*>(control)) {
        // Zero does nothing, as a click can only choose a radio button, not release it.
        if (value.toInt() != 0) {
            r->click();
        }
    } else if (auto* l = qobject_cast<QListWidget*>(control)) {
        l->setCurrentRow(value.toInt());
        // setCurrentRow does not emit itemClicked, so a handler waiting for the click would miss
        // the choice. With no current item there is nothing to report.
        if (QListWidgetItem* item = l->currentItem()) {
            Q_EMIT l->itemClicked(item);
        }
    } else if (auto* table = qobject_cast<QTableWidget*>(control)) {
        // A row of a table is chosen by a double click.
        table->setCurrentCell(value.toInt(), 0);
        if (table->currentRow() >= 0) {
            Q_EMIT table->cellDoubleClicked(table->currentRow(), 0);
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // Typing into the box edits its text; picking from its list activates an entry.
        if (value.isString()) {
            combo->setEditText(value.toString());
            if (QLineEdit* edit = combo->lineEdit()) {
                // setEditText does not emit textEdited, which Qt keeps for typing. A box that is
                // not editable has no line edit and skips this.
                Q_EMIT edit->textEdited(value.toString());
            }
        } else {
            combo->setCurrentIndex(value.toInt());
            Q_EMIT combo->activated(value.toInt());
        }
    } else if (auto* s = qobject_cast<QScrollBar*>(control)) {
        if (!s->hasFocus()) {
            // Handlers that act on gaining focus run before the value changes, as when a person
            // takes hold of the bar. Sending the event does not itself move the focus.
            QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(s, &focus);
        }
        s->setValue(value.toInt());
    } else {
        host_.Fail(c.line, QStringLiteral("control '%1' cannot be set").arg(name));
    }
}

void OffscreenWindows::Press(const ScriptCommand& c, bool right, int modifierFlags) {
    const auto modifiers = Qt::KeyboardModifiers::fromInt(modifierFlags);
    ProgramWindow* w = open_.value(c.words[1]);
    // The window's own name stands for its client area (a click on the form itself).
    QWidget* control = c.words[2] == c.words[1] ? w : w->findChild<QWidget*>(c.words[2]);
    if (control == nullptr) {
        host_.Fail(c.line, QStringLiteral("%1 has no control '%2'").arg(c.words[1], c.words[2]));
    }
    auto* button = qobject_cast<QAbstractButton*>(control);
    // Only a plain left press can use click(), which carries neither a button nor modifiers; a
    // right or modified press goes on as mouse events.
    if (button != nullptr && !right && modifiers == Qt::NoModifier) {
        button->click();
        return;
    }
    // Any other control gets a left click in its middle, as from the mouse.
    QWidget* target = control;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) {
        // A scroll area receives its mouse events on the viewport, so both the target and its
        // middle are taken from there.
        target = area->viewport();
    }
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    const QPointF global = target->mapToGlobal(at);
    const Qt::MouseButton which = right ? Qt::RightButton : Qt::LeftButton;
    QMouseEvent press(QEvent::MouseButtonPress, at, global, which, which, modifiers);
    QCoreApplication::sendEvent(target, &press);
    // The buttons state describes what is held after the event: the pressed button in the press
    // above, none here.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, which, Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(target, &release);
}

// The answer "cancel" backs out, "ok" accepts the window as it stands, and anything else is first
// put into the answer control and then accepted. In a list only an exact match is selected;
// without one the selection stays and OK is still clicked. If the window has no OK button it stays
// open, and RunModal goes on with commands.
void OffscreenWindows::AnswerWindow(ProgramWindow& window, const QString& answer) {
    if (answer == QLatin1String("cancel")) {
        if (QAbstractButton* cancel = window.CancelButton()) {
            cancel->click();
        } else {
            window.close();
        }
        return;
    }
    if (answer != QLatin1String("ok")) {
        QWidget* target = window.AnswerControl();
        if (auto* e = qobject_cast<QLineEdit*>(target)) {
            e->setText(answer);
        } else if (auto* l = qobject_cast<QListWidget*>(target)) {
            const auto found = l->findItems(answer, Qt::MatchExactly);
            if (!found.isEmpty()) {
                l->setCurrentItem(found.first());
                Q_EMIT l->itemClicked(found.first());
            }
        }
    }
    if (QAbstractButton* ok = window.OkButton()) {
        ok->click();
    }
}

// Stands in for a modal event loop: the call blocks here while script commands, run from inside
// it, work on the window. A prepared answer is used first; if it leaves the window visible, the
// commands take over.
void OffscreenWindows::RunModal(ProgramWindow& window) {
    window.show();
    QString answer;
    if (host_.TakeAnswer(answer)) {
        AnswerWindow(window, answer);
    }
    while (window.isVisible()) {
        if (!host_.DeliverNextCommand()) {
            window.close();
            // Leaves even if the window refuses to close; with no command left to deliver, the
            // loop would otherwise never end.
            break;
        }
    }
}

}  // namespace

// C linkage and default visibility let a loader find this function by its plain name. It returns
// an untyped pointer that the caller has to cast back to WindowsTable; the table is static and
// stays valid while this code is loaded.
extern "C" __attribute__((visibility("default"))) const void* LexiglideWindowsTable() {
    static const WindowsTable table{[](int& argc, char** argv, WindowHost& host) -> ScriptWindows* {
        // The caller takes ownership of the new object, and argc, argv and the host have to
        // outlive it.
        return new OffscreenWindows(argc, argv, host);
    }};
    return &table;
}
