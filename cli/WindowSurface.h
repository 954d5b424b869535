// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/headless/Headless.h"
#include "ui/MainWindow.h"

// The driver's log on the real main window: every drawing and measurement goes to MainWindow on the
// offscreen platform with the real fonts, and the log is written as with the fixed metrics.
class WindowSurface : public RecordingSurface {
public:
    WindowSurface(HeadlessLog& log, const Clock& clock, int width, int height);

    void Resize(int width, int height) override;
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

private:
    MainWindow form_;
};
