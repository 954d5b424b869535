// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct AppState;

// Sentences and paragraphs of a text, found by searching from a place rather than by scanning
// the whole text, so a step costs the length of a sentence, not of the book.
//
// A sentence ends at ".", "!", "?" or "…" (a run of them, and closing quotes or brackets after
// it) followed by a blank, a line break or the end of the text; a period right after a number or
// after a single capital letter ("J. S. Bach", "am 3. Mai") ends none. A paragraph begins at the
// start of the text, after an empty line, or at a line that starts with a blank; it begins a
// sentence too. Positions are 0-based indexes of the first character of a word.

// The first word of the sentence that holds the word at `word`.
qsizetype SentenceStart(const QString& text, qsizetype word);
// The first word of the sentence after the one that holds `word`; -1 when there is none.
qsizetype NextSentenceStart(const QString& text, qsizetype word);
// The first word of the paragraph that holds the word at `word`.
qsizetype ParagraphStart(const QString& text, qsizetype word);
// The first word at or after `from`; -1 when only separators follow.
qsizetype WordAt(const QString& text, qsizetype from);

// The steps of the sentence keys in One Word, Multiple Words and Flash Card. Back goes to the
// start of the sentence being read, or, when the shown word already starts it, to the start of
// the sentence before; the paragraph step likewise. Each shows the unit there and pauses.
void StepToSentenceStart(AppState& app);
void StepToNextSentence(AppState& app);
void StepToParagraphStart(AppState& app);
