// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/ProgramWindow.h"

class QTextLayout;
struct AppState;

// "Show Previous 350": the last characters read as one flowing paragraph in the main window's
// colours and display font; a click anywhere closes it, a Ctrl+click on a word reads on from it.
class PreviousTextWindow : public ProgramWindow {
    Q_OBJECT
public:
    explicit PreviousTextWindow(AppState& app, QWidget* parent = nullptr);
    QAbstractButton* OkButton() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The excerpt laid out as drawn: one paragraph wrapped to the window's width.
    void LayOutExcerpt(QTextLayout& layout) const;

    AppState& app_;
};
