// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A rectangle in pixels of the drawing area, right and bottom exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// A display font: face and cell height in pixels.
struct FontSpec {
    QString face;
    int height = 0;
    bool operator==(const FontSpec&) const = default;
};

enum class Align { Left, Center, Right };

// Text drawn as a reading unit (word, group, card, page, revealed part) or as decoration.
enum class DrawRole { Unit, Decoration };
