// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

class QWidget;

// What screen readers and magnifiers get through the desktop's accessibility bus.

// Makes the program's own accessible views known to Qt: the main window's text (the unit on
// display) and the cells of the pass-phrase keyboard, each named by its character.
void InstallAccessibleViews();

// A role a person works (a button, a box, a list, a scroll bar...), which must have a name.
bool IsAccessibleControl(QAccessible::Role role);

// Gives every control of `window` that shows no caption of its own the text of its label, or the
// window's caption when it has none, as its accessible name.
void NameUnlabelledControls(QWidget* window);

// The unit on display in the main window, told to assistive technology as the window's text.
// Changes are announced at most ten times a second, so that a fast run does not flood a screen
// reader; the last unit of a burst is always announced.
class ShownUnit {
public:
    explicit ShownUnit(QWidget* window);
    void Show(const QString& text);
    const QString& Text() const { return text_; }

private:
    void Announce();

    QWidget* window_;
    QString text_;
    QString announced_;
    QElapsedTimer sinceAnnounced_;
    QTimer pending_;
};
