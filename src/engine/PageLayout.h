// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Surface.h"

#include <QString>

#include <functional>
#include <memory>

// How much of a text fills one page. The page text is built word by word; every `step` words
// (and at the end of the text) it is measured word-wrapped, and the page ends before the
// measurement that no longer fits the rectangle.
struct PageLayoutRequest {
    const QString* text = nullptr;
    int start = 0;  // characters already passed
    int step = 1;   // words between two measurements
    // Every line break ends a line (otherwise the text is reflowed and only paragraphs stay).
    bool keepLineBreaks = false;
    // Every word stands on its own line.
    bool oneWordPerLine = false;
    int fontSize = 24;
    int rectHeight = 0;
    // Height in pixels of a text word-wrapped in the width of the rectangle.
    std::function<int(const QString&)> measure;
    // When set, the page text is shaped once for many measurements instead.
    std::function<std::unique_ptr<WrappedHeights>(const QString&)> shape;
};

struct PageLayout {
    QString pageText;          // what the page shows
    int position = 0;          // characters passed after the page
    bool textEnded = false;    // the page reaches the end of the text
    bool fitted = false;       // a measurement before the last one fitted the rectangle
    QString lastFitText;       // the page text at the last measurement that fitted
    int lastFitPosition = 0;   // the position after it
    int measuredPosition = 0;  // the position after the words measured last
    int nextLineStart = 0;     // where the page's second line begins
    int pageLength = 0;        // characters of the page text at the last measurement
    int words = 0;             // words laid out up to the last measurement
    int measurements = 0;      // measurements actually made
};

// The text rectangle is measured as rarely as the result allows: the height of a growing text
// never shrinks, so the measurement that ends the page is found by a search instead of taking
// every one in turn. `previousPageLength` (0: none) is the first guess of where the page ends.
// With `everyStep` every measurement is made in turn, as the plain rule says; both give the same
// page.
PageLayout LayOutPage(const PageLayoutRequest& request, int previousPageLength,
                      bool everyStep = false);

// The page text with a final pair of line breaks (a paragraph end) dropped, as it is measured.
QString MeasuredText(const QString& pageText);
