// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Surface.h"
#include "ui/Accessibility.h"

#include <QImage>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

struct AppState;

// The main window. Its drawing area is a persistent image: what is drawn stays until erased.
// Qt's key and mouse events become the program's KeyDown, KeyPress and MouseDown.
class MainWindow : public QWidget, public Surface {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    void Attach(AppState* app) { app_ = app; }
    // From now on size changes reach the program (after start-up has run).
    void StartNotifyingSizes() { notifySizes_ = true; }

    // Translation of Qt's events into the platform's virtual-key codes and shift states.
    static int VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);
    static int ShiftState(Qt::KeyboardModifiers modifiers);

    // Surface
    int Width() const override { return qRound(canvas_.deviceIndependentSize().width()); }
    int Height() const override { return qRound(canvas_.deviceIndependentSize().height()); }
    void SetColors(int backColor, int textColor) override;
    void Clear() override;
    void Fill(const Rect& rect) override;
    void DrawCentered(const QString& text, const Rect& rect, const FontSpec& font,
                      DrawRole role) override;
    void DrawFocused(const QString& word, qsizetype shown, qsizetype focus, const Rect& rect,
                     const FontSpec& font, int focusColor, DrawRole role) override;
    void DrawWrapped(const QString& text, const Rect& rect, const FontSpec& font, Align align,
                     DrawRole role) override;
    void SetLineFocus(LineFocus focus) override;
    int MeasureWrapped(const QString& text, int width, const FontSpec& font) override;
    std::unique_ptr<WrappedHeights> ShapeWrapped(const QString& text, int width,
                                                 const FontSpec& font) override;
    void Invalidate(const Rect& rect) override;
    void Repaint() override;
    void ShowContext(const PauseContext& context) override;
    void HideContext() override;
    void SetProgressLine(int x1, int y1, int x2, int y2) override;
    void SetProgressLineVisible(bool visible) override;
    QString Caption() const override { return windowTitle(); }
    void SetCaption(const QString& caption) override { setWindowTitle(caption); }
    void SetBusyPointer(bool busy) override;
    bool IsForeground() const override { return isActiveWindow(); }
    void NudgeMouse() override;
    int WindowState() const override;
    void SetWindowState(int state) override;
    QRectF GeometryTwips() const override;
    void SetGeometryTwips(const QRectF& geometry) override;
    void SetFullScreen(bool on) override;
    void SetFocus() override { activateWindow(), setFocus(); }
    void Close() override { close(); }

    const QImage& Canvas() const { return canvas_; }
    // Until the first text is drawn, a faint line in the middle of the window says how to open
    // the menu and read the clipboard (UI text 144), in this cell height.
    static constexpr int kStartHintHeight = 20;
    bool ShowsStartHint() const { return !textShown_ && app_ != nullptr; }
    // The unit on display, as assistive technology is told it.
    const QString& ShownText() const { return shownUnit_.Text(); }
    const std::optional<PauseContext>& ShownContext() const { return context_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    static QFont FontOf(const FontSpec& wanted);
    // A canvas of the window's size at the screen's pixel ratio, holding what was drawn so far.
    QImage NewCanvas() const;
    void DrawStartHint(QPainter& painter);
    void DrawContext(QPainter& painter) const;
    void EndStartHint();
    // The line of the focused page that keeps its contrast, -1 for none.
    int FocusedLine() const;
    void EndLineFocus();

    AppState* app_ = nullptr;
    bool notifySizes_ = false;
    QImage canvas_;
    QColor backColor_;
    QColor textColor_;
    QLine progress_;
    bool progressVisible_ = false;
    bool textShown_ = false;
    std::optional<PauseContext> context_;
    ShownUnit shownUnit_{this};
    // The unit last drawn word-wrapped, as drawn, for the line focus to find its lines.
    QString wrappedText_;
    Rect wrappedRect_;
    FontSpec wrappedFont_;
    // The line focus over it: the lines' top edges in window pixels, then the last line's
    // bottom; the pointer's height when it was last seen over the window (-1: not yet).
    LineFocus lineFocus_ = LineFocus::Off;
    std::vector<int> lineEdges_;
    int pointerY_ = -1;
};
