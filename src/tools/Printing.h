// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

struct AppState;

// A printed page: the characters [start, end) of the text.
struct PrintPage {
    qsizetype start = 0;
    qsizetype end = 0;
    bool operator==(const PrintPage&) const = default;
};

// Splits `text` into pages of whole words. A word ends at the first blank or line feed; each page
// holds the longest run of words from where the previous page ended whose wrapped height
// (`measure` of the characters [start, end)) is at most `pageHeight`, and the separator at a page
// break is not printed. A word too tall for any page gets a page of its own. Since the height
// only grows with more words, each page end is searched for among the word ends, starting from
// the length of the page before. `keepGoing` runs after every measurement; when it returns false
// the split ends without a result. `found`, when given, is told each page as it is found.
std::optional<QVector<PrintPage>> PaginateText(
    const QString& text, int pageHeight, const std::function<int(qsizetype, qsizetype)>& measure,
    const std::function<bool()>& keepGoing,
    const std::function<void(const PrintPage&)>& found = {});

// "Print...": the text on the default printer in the printing font, after a summary that asks
// whether to send it.
void PrintText(AppState& app);
