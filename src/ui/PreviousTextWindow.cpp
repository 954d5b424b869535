// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PreviousTextWindow.h"

#include "AppState.h"
#include "tools/TextCommands.h"
#include "ui/CellFont.h"
#include "ui/ColorOf.h"

#include <QPainter>
#include <QScreen>
#include <QTextLayout>

PreviousTextWindow::PreviousTextWindow(AppState& app, QWidget* parent)
    : ProgramWindow(parent), app_(app) {
    setObjectName(QStringLiteral("ShowPrev"));
    setWindowTitle(app.uiText.Loaded(UiText::ShowPrevious350, QStringLiteral("Show Previous 350")));
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette p = palette();
    p.setColor(QPalette::Window, ColorOf(app.settings.backColor));
    p.setColor(QPalette::WindowText, ColorOf(app.settings.textColor));
    setPalette(p);
    resize(640, 400);
}

void PreviousTextWindow::showEvent(QShowEvent* event) {
    if (const QScreen* s = screen()) {
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    ProgramWindow::showEvent(event);
}

void PreviousTextWindow::LayOutExcerpt(QTextLayout& layout) const {
    // A 32-pixel character cell, as the main window's fonts are sized.
    QFont font = CellHeightFont(app_.settings.fontName, 32);
    font.setStyleStrategy(QFont::PreferAntialias);
    // The excerpt is one paragraph: its line breaks read as two blanks (as many characters, so
    // places in it stay places in the text).
    QString& text = app_.tools.previousText;
    text.replace(QLatin1String("\r\n"), QLatin1String("  "));
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(shown);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

void PreviousTextWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    QTextLayout layout;
    LayOutExcerpt(layout);
    painter.setPen(palette().color(QPalette::WindowText));
    layout.draw(&painter, QPointF(0, 0));
}

void PreviousTextWindow::resizeEvent(QResizeEvent* event) {
    ProgramWindow::resizeEvent(event);
    update();
}

void PreviousTextWindow::mousePressEvent(QMouseEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        QTextLayout layout;
        LayOutExcerpt(layout);
        const QPointF at = event->position();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            if (at.y() >= line.y() && at.y() < line.y() + line.height()) {
                ResumeFromPrevious(app_, line.xToCursor(at.x(), QTextLine::CursorOnCharacter));
                break;
            }
        }
    }
    close();
}
