// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ProgramWindow.h"

#include "ui/Accessibility.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Room kept for the window manager's title bar and border, which are not known before the
// window is shown.
constexpr int kFrameHeight = 32;
constexpr int kFrameWidth = 8;

// Takes `widget` out of the layout that holds it, wherever that is nested.
bool TakeFromLayout(QLayout* layout, QWidget* widget) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget) {
            delete layout->takeAt(i);
            return true;
        }
        if (item->layout() != nullptr && TakeFromLayout(item->layout(), widget)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ProgramWindow::FitInto(const QRect& room) {
    const QSize most(std::max(1, room.width() - kFrameWidth),
                     std::max(1, room.height() - kFrameHeight));
    QLayout* designed = layout();
    if (designed == nullptr) {
        // Laid out by the window itself on every resize: it only gets smaller.
        if (width() > most.width() || height() > most.height()) {
            resize(std::min(width(), most.width()), std::min(height(), most.height()));
        }
        return;
    }
    designed->activate();
    const QSize wanted = size().expandedTo(sizeHint());
    if (wanted.width() <= most.width() && wanted.height() <= most.height()) {
        return;
    }
    // The controls move as they are into a page of the designed size inside a scroll area.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("scrolledPage"));
    const bool fixed = minimumSize() == maximumSize();
    page->setLayout(designed);  // takes the layout and the widgets it holds
    if (fixed) {
        page->setMinimumSize(wanted);
    }
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QAbstractButton* button : {OkButton(), CancelButton()}) {
        if (button != nullptr && TakeFromLayout(designed, button)) {
            buttons->addWidget(button);
        }
    }
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(scroll, 1);
    if (buttons->count() > 1) {
        outer->addLayout(buttons);
    } else {
        delete buttons;  // the window names no OK or Cancel in its layout
    }
    outer->activate();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    const QMargins m = outer->contentsMargins();
    const int buttonRow =
        outer->count() > 1 ? outer->itemAt(1)->sizeHint().height() + outer->spacing() : 0;
    const QSize inner = page->sizeHint().expandedTo(page->minimumSize());
    resize(std::min(most.width(), inner.width() + bar + m.left() + m.right()),
           std::min(most.height(), inner.height() + bar + m.top() + m.bottom() + buttonRow));
}

bool ProgramWindow::event(QEvent* e) {
    const bool handled = QDialog::event(e);
    if (e->type() == QEvent::Show && !isFullScreen()) {
        if (const QScreen* s = screen()) {
            const QRect room = s->availableGeometry();
            const QRect frame = frameGeometry();
            QPoint at = frame.topLeft();
            at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - frame.width())));
            at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - frame.height())));
            if (at != frame.topLeft()) {
                move(at);  // the position of a window is that of its frame
            }
        }
    }
    return handled;
}

void ProgramWindow::showEvent(QShowEvent* event) {
    NameUnlabelledControls(this);
    QDialog::showEvent(event);
}
