// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Geometry.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

// The heights of the beginnings of one text word-wrapped to one width.
class WrappedHeights {
public:
    virtual ~WrappedHeights() = default;
    // What MeasureWrapped gives for the first `length` characters of the text.
    virtual int Height(qsizetype length) = 0;
};

// Which line of the text last drawn word-wrapped keeps its full contrast while the others are
// dimmed: none is dimmed (Off), its first line, its last line, or the line under the pointer.
enum class LineFocus { Off, FirstLine, LastLine, UnderPointer };
// What a paused run shows below its unit: a few lines of the sentence around it, each on a line
// of its own and centred in `area`, in `font` and a dimmer colour, with the unit's part marked.
struct PauseContext {
    QStringList lines;
    // The marked part, as offsets into the lines joined by line feeds.
    qsizetype markFrom = 0;
    qsizetype markTo = 0;
    Rect area;  // one line height per line, from the top
    FontSpec font;
    bool operator==(const PauseContext&) const = default;
};

// The main window: its drawing area, a persistent image (what is drawn stays until erased), and
// the window around it (caption, pointer, state, placement).
class Surface {
public:
    virtual ~Surface() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    Rect Area() const { return Rect{0, 0, Width(), Height()}; }

    virtual void SetColors(int backColor, int textColor) = 0;
    // Erase the whole drawing area with the background brush; a context shown goes too.
    virtual void Clear() = 0;
    // Erase a rectangle with the background brush.
    virtual void Fill(const Rect& rect) = 0;
    // One line, centred horizontally and vertically in `rect`, not clipped, '&' shown literally.
    virtual void DrawCentered(const QString& text, const Rect& rect, const FontSpec& font,
                              DrawRole role) = 0;
    // The first `shown` characters of `word`, placed so that its character `focus` stands at the
    // horizontal centre of `rect`, drawn in `focusColor` with a faint mark above and below it;
    // vertically centred like DrawCentered.
    virtual void DrawFocused(const QString& word, qsizetype shown, qsizetype focus,
                             const Rect& rect, const FontSpec& font, int focusColor,
                             DrawRole role) = 0;
    // Word-wrapped in `rect` (breaking at blanks and line breaks), clipped to it.
    virtual void DrawWrapped(const QString& text, const Rect& rect, const FontSpec& font,
                             Align align, DrawRole role) = 0;
    // Dims every line of the unit last drawn with DrawWrapped but the focused one, until the
    // window is cleared or another unit is drawn; drawing is not changed, only shown dimmer. A
    // surface without a picture has nothing to dim.
    virtual void SetLineFocus(LineFocus) {}
    // Height in pixels of `text` word-wrapped to `width`.
    virtual int MeasureWrapped(const QString& text, int width, const FontSpec& font) = 0;
    // The text made ready for measuring many of its beginnings; a surface that can shape it
    // once does so, this one measures each beginning afresh.
    virtual std::unique_ptr<WrappedHeights> ShapeWrapped(const QString& text, int width,
                                                         const FontSpec& font);
    virtual void Invalidate(const Rect& rect) = 0;
    virtual void Repaint() = 0;
    // The context of a pause, shown over the drawing area as an element of its own: erasing or
    // drawing units leaves it, and it stays until HideContext, Clear or another context.
    virtual void ShowContext(const PauseContext& context) = 0;
    virtual void HideContext() = 0;

    // The progress line (4 pixels wide, in the text colour).
    virtual void SetProgressLine(int x1, int y1, int x2, int y2) = 0;
    virtual void SetProgressLineVisible(bool visible) = 0;

    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString& caption) = 0;
    virtual void SetBusyPointer(bool busy) = 0;
    virtual bool IsForeground() const = 0;
    // Relative mouse movement by (+1, +1) and back, to keep screen savers away.
    virtual void NudgeMouse() = 0;

    // 0 normal, 1 minimised, 2 maximised.
    virtual int WindowState() const = 0;
    virtual void SetWindowState(int state) = 0;
    // Outer placement of the window in twips (15 per pixel).
    virtual QRectF GeometryTwips() const = 0;
    virtual void SetGeometryTwips(const QRectF& geometry) = 0;
    // On: the window covers the whole screen, task bar included, without its title bar. Off: the
    // title bar is back, in the normal state. A surface without a window has nothing to change.
    virtual void SetFullScreen(bool) {}
    virtual void SetFocus() = 0;
    // Closes the window; its shutdown steps run through the normal close path.
    virtual void Close() = 0;
};

inline std::unique_ptr<WrappedHeights> Surface::ShapeWrapped(const QString& text, int width,
                                                             const FontSpec& font) {
    class Remeasured : public WrappedHeights {
    public:
        Remeasured(Surface& surface, const QString& text, int width, const FontSpec& font)
            : surface_(surface), text_(text), width_(width), font_(font) {}
        int Height(qsizetype length) override {
            return surface_.MeasureWrapped(text_.left(length), width_, font_);
        }

    private:
        Surface& surface_;
        QString text_;
        int width_;
        FontSpec font_;
    };
    return std::make_unique<Remeasured>(*this, text, width, font);
}
