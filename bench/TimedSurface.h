// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Surface.h"
#include "ui/MainWindow.h"

#include <functional>
#include <vector>

// The main window as the presentation sees it, noting the moment each reading unit is drawn on
// the clock given.
class TimedSurface : public Surface {
public:
    // The window is held by reference, not owned, so it must outlive this surface. The clock is
    // called just when a unit is recorded.
    TimedSurface(MainWindow& window, std::function<qint64()> now)
        : w_(window), now_(std::move(now)) {}

    // Runs parallel to `words`: entry i of both belongs to the same drawn unit, because the two
    // are pushed together. Neither is emptied here, so a caller that measures several runs has to
    // clear both before each one.
    std::vector<qint64> drawnAt;
    std::vector<QString> words;

    int Width() const override { return w_.Width(); }
    int Height() const override { return w_.Height(); }
    void SetColors(int b, int t) override { w_.SetColors(b, t); }
    void Clear() override { w_.Clear(); }
    void Fill(const Rect& r) override { w_.Fill(r); }
    void DrawCentered(const QString& text, const Rect& r, const FontSpec& f,
                      DrawRole role) override {
        // The window draws first and the clock is read after, so the moment noted includes the
        // time the drawing call took. Text drawn in another role passes through without an entry.
        w_.DrawCentered(text, r, f, role);
        if (role == DrawRole::Unit) {
            drawnAt.push_back(now_());
            words.push_back(text);
        }
    }
    void DrawFocused(const QString& word, qsizetype shown, qsizetype focus, const Rect& r,
                     const FontSpec& f, int color, DrawRole role) override {
        w_.DrawFocused(word, shown, focus, r, f, color, role);
        if (role == DrawRole::Unit) {
            drawnAt.push_back(now_());
            // Just the first `shown` characters are noted: the word "abcdef" with `shown` 4 is
            // kept as "abcd". The planned time is worked out from the length and last character of
            // this entry, so keeping the whole word would change it.
            words.push_back(word.left(shown));
        }
    }
    void DrawWrapped(const QString& text, const Rect& r, const FontSpec& f, Align a,
                     DrawRole role) override {
        w_.DrawWrapped(text, r, f, a, role);
    }
    int MeasureWrapped(const QString& text, int width, const FontSpec& f) override {
        return w_.MeasureWrapped(text, width, f);
    }
    void Invalidate(const Rect& r) override { w_.Invalidate(r); }
    void Repaint() override { w_.Repaint(); }
    void ShowContext(const PauseContext& c) override { w_.ShowContext(c); }
    void HideContext() override { w_.HideContext(); }
    void SetProgressLine(int a, int b, int c, int d) override { w_.SetProgressLine(a, b, c, d); }
    void SetProgressLineVisible(bool v) override { w_.SetProgressLineVisible(v); }
    QString Caption() const override { return w_.Caption(); }
    void SetCaption(const QString& c) override { w_.SetCaption(c); }
    void SetBusyPointer(bool busy) override { w_.SetBusyPointer(busy); }
    bool IsForeground() const override { return w_.IsForeground(); }
    // Deliberately empty: the one call that is not passed on to the window.
    void NudgeMouse() override {}
    int WindowState() const override { return w_.WindowState(); }
    void SetWindowState(int s) override { w_.SetWindowState(s); }
    QRectF GeometryTwips() const override { return w_.GeometryTwips(); }
    void SetGeometryTwips(const QRectF& g) override { w_.SetGeometryTwips(g); }
    void SetFocus() override { w_.SetFocus(); }
    void Close() override { w_.Close(); }

private:
    MainWindow& w_;
    std::function<qint64()> now_;
};
