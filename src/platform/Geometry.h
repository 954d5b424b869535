// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <utility>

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

// Letter and word spacing in percent of the font's own; 100 each is the font as it is. Letter
// spacing scales the advance of every character, blanks included; word spacing then scales the
// blank's advance once more.
struct TextSpacing {
    int letter = 100;
    int word = 100;
    bool operator==(const TextSpacing&) const = default;
};

// A display font: face and cell height in pixels, and its spacing.
struct FontSpec {
    FontSpec() = default;
    FontSpec(QString f, int h, TextSpacing s = {}) : face(std::move(f)), height(h), spacing(s) {}
    QString face;
    int height = 0;
    TextSpacing spacing;
    bool operator==(const FontSpec&) const = default;
};

enum class Align { Left, Center, Right };

// Text drawn as a reading unit (word, group, card, page, revealed part) or as decoration.
enum class DrawRole { Unit, Decoration };
