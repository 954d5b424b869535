// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSurface.h"

// Sends drawing calls to a real window and, for those that belong in the log, to the recording
// base class too. Both get the same arguments, so the picture and the record describe the same
// step. Filling, repainting and line focus concern the window alone, and measurements are answered
// by it, so layout follows the fonts it draws with. The size is given to both here and must stay
// equal afterwards.
WindowSurface::WindowSurface(HeadlessLog& log, const Clock& clock, int width, int height)
    : RecordingSurface(log, clock, width, height) {
    // No program is attached: the window only draws; input comes from the script.
    form_.resize(width, height);
    // Shown after the resize, so the window first appears at the size the script asked for.
    form_.show();
}

// Both halves must change together, or the record and the window would disagree on the area. The
// base class is named in the call because a plain Resize would call this override again without
// end.
void WindowSurface::Resize(int width, int height) {
    RecordingSurface::Resize(width, height);
    form_.resize(width, height);
}

void WindowSurface::SetColors(int backColor, int textColor) {
    RecordingSurface::SetColors(backColor, textColor);
    form_.SetColors(backColor, textColor);
}

// The window clears itself; the base is only told that the pause context is gone. The qualified
// call leaves the window's own HideContext out.
void WindowSurface::Clear() {
    form_.Clear();
    RecordingSurface::HideContext();
}

void WindowSurface::Fill(const Rect& rect) {
    form_.Fill(rect);
}

void WindowSurface::DrawCentered(const QString& text, const Rect& rect, const FontSpec& font,
                                 DrawRole role) {
    form_.DrawCentered(text, rect, font, role);
    RecordingSurface::DrawCentered(text, rect, font, role);
}

void WindowSurface::DrawFocused(const QString& word, qsizetype shown, qsizetype focus,
                                const Rect& rect, const FontSpec& font, int focusColor,
                                DrawRole role) {
    form_.DrawFocused(word, shown, focus, rect, font, focusColor, role);
    RecordingSurface::DrawFocused(word, shown, focus, rect, font, focusColor, role);
}

void WindowSurface::DrawWrapped(const QString& text, const Rect& rect, const FontSpec& font,
                                Align align, DrawRole role) {
    form_.DrawWrapped(text, rect, font, align, role);
    RecordingSurface::DrawWrapped(text, rect, font, align, role);
}

void WindowSurface::SetLineFocus(LineFocus focus) {
    form_.SetLineFocus(focus);
}

// Answered by the window, not the base class, so the height is the one the text takes up when
// DrawWrapped draws it there.
int WindowSurface::MeasureWrapped(const QString& text, int width, const FontSpec& font) {
    return form_.MeasureWrapped(text, width, font);
}

// Comes from the same window as MeasureWrapped, so the two work with the same fonts. The caller
// owns the result.
std::unique_ptr<WrappedHeights> WindowSurface::ShapeWrapped(const QString& text, int width,
                                                            const FontSpec& font) {
    return form_.ShapeWrapped(text, width, font);
}

void WindowSurface::Invalidate(const Rect& rect) {
    form_.Invalidate(rect);
}

void WindowSurface::Repaint() {
    form_.Repaint();
}

// Shown in both, so it has to be ended in both: by HideContext, or by Clear, which tells the base
// separately.
void WindowSurface::ShowContext(const PauseContext& context) {
    form_.ShowContext(context);
    RecordingSurface::ShowContext(context);
}

void WindowSurface::HideContext() {
    form_.HideContext();
    RecordingSurface::HideContext();
}

void WindowSurface::SetProgressLine(int x1, int y1, int x2, int y2) {
    RecordingSurface::SetProgressLine(x1, y1, x2, y2);
    form_.SetProgressLine(x1, y1, x2, y2);
}

void WindowSurface::SetProgressLineVisible(bool visible) {
    RecordingSurface::SetProgressLineVisible(visible);
    form_.SetProgressLineVisible(visible);
}
