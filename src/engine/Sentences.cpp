// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Sentences.h"

#include "AppState.h"
#include "engine/ReadingRun.h"

namespace {

bool IsSeparator(QChar c) {
    return c.unicode() <= 32;
}

bool IsTerminator(QChar c) {
    return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?') ||
           c == QChar(0x2026);
}

bool IsCloser(QChar c) {
    switch (c.unicode()) {
        case '"':
        case '\'':
        case ')':
        case ']':
        case '}':
        // Either guillemet or curly quote may close, as languages differ in which one does.
        case 0x2018:
        case 0x2019:
        case 0x201C:
        case 0x201D:
        case 0x00AB:
        case 0x00BB:
        case 0x2039:
        case 0x203A: return true;
        default: return false;
    }
}

// The index just past the sentence end whose last terminator is at `i`, or -1 when the
// characters there end no sentence.
qsizetype SentenceEndAfter(const QString& t, qsizetype i) {
    const qsizetype n = t.size();
    if (i < 0 || i >= n || !IsTerminator(t[i])) {
        return -1;
    }
    qsizetype first = i;
    while (first > 0 && IsTerminator(t[first - 1])) {
        --first;
    }
    qsizetype j = i + 1;
    while (j < n && IsTerminator(t[j])) {
        ++j;
    }
    while (j < n && IsCloser(t[j])) {
        ++j;
    }
    if (j < n && !IsSeparator(t[j])) {
        return -1;
    }
    if (t[first] == QLatin1Char('.') && first > 0) {
        const QChar before = t[first - 1];
        if (before.isDigit()) {
            return -1;
        }
        const bool single = first < 2 || !t[first - 2].isLetter();
        if (before.isUpper() && single) {
            return -1;
        }
    }
    return j;
}

// Whether a line begins at `line` (0 or just after a line feed) that starts a paragraph.
bool StartsParagraph(const QString& t, qsizetype line) {
    if (line == 0) {
        return true;
    }
    if (line < t.size() && (t[line] == QLatin1Char(' ') || t[line] == QLatin1Char('\t'))) {
        return true;
    }
    // After an empty line: the line before holds nothing but a carriage return or blanks.
    qsizetype k = line - 2;
    while (k >= 0 && t[k] != QLatin1Char('\n')) {
        if (!IsSeparator(t[k])) {
            return false;
        }
        --k;
    }
    return true;
}

// The start of the word before the one at `word`; -1 when `word` is the first.
qsizetype PreviousWord(const QString& t, qsizetype word) {
    qsizetype k = word - 1;
    while (k >= 0 && IsSeparator(t[k])) {
        --k;
    }
    if (k < 0) {
        return -1;
    }
    while (k > 0 && !IsSeparator(t[k - 1])) {
        --k;
    }
    return k;
}

// Where a step lands: the unit from `word` is shown, and reading pauses.
void ShowFrom(AppState& app, qsizetype word) {
    ReadingSession& s = app.session;
    s.readingPosition = static_cast<int>(std::max<qsizetype>(word, 0));
    s.stopRequested = true;
    Modes(app);
}

// The first character of the word shown, by the engine's 0-based index.
qsizetype ShownWord(const AppState& app) {
    const QString& t = app.session.currentText;
    const qsizetype from = std::clamp<qsizetype>(app.session.wordStartPosition, 0, t.size());
    const qsizetype w = WordAt(t, from);
    return w >= 0 ? w : PreviousWord(t, t.size());
}

bool CanStep(const AppState& app) {
    const Settings& set = app.settings;
    return app.session.textActive && !app.session.currentText.isEmpty() &&
           (set.InMode(ReadingMode::OneWord) || set.InMode(ReadingMode::MultipleWords) ||
            set.InMode(ReadingMode::FlashCard));
}

}  // namespace

qsizetype WordAt(const QString& text, qsizetype from) {
    for (qsizetype k = std::max<qsizetype>(from, 0); k < text.size(); ++k) {
        if (!IsSeparator(text[k])) {
            return k;
        }
    }
    return -1;
}

qsizetype SentenceStart(const QString& text, qsizetype word) {
    word = std::clamp<qsizetype>(word, 0, text.size());
    const QChar* d = text.constData();
    for (qsizetype k = word - 1; k >= 0; --k) {
        // Most characters are neither; the test is kept to two compares for long sentences.
        const char16_t c = d[k].unicode();
        if (c > '?' && c != 0x2026) {
            continue;
        }
        if (c == '\n' && StartsParagraph(text, k + 1)) {
            const qsizetype w = WordAt(text, k + 1);
            if (w >= 0 && w <= word) {
                return w;
            }
        } else if (IsTerminator(d[k])) {
            const qsizetype end = SentenceEndAfter(text, k);
            const qsizetype w = end >= 0 ? WordAt(text, end) : -1;
            if (w >= 0 && w <= word) {
                return w;
            }
        }
    }
    const qsizetype first = WordAt(text, 0);
    return first >= 0 ? std::min(first, word) : 0;
}

qsizetype NextSentenceStart(const QString& text, qsizetype word) {
    const QChar* d = text.constData();
    for (qsizetype k = std::max<qsizetype>(word, 0); k < text.size(); ++k) {
        const char16_t c = d[k].unicode();
        if (c > '?' && c != 0x2026) {
            continue;
        }
        qsizetype w = -1;
        if (c == '\n' && StartsParagraph(text, k + 1)) {
            w = WordAt(text, k + 1);
        } else if (IsTerminator(d[k])) {
            const qsizetype end = SentenceEndAfter(text, k);
            w = end >= 0 ? WordAt(text, end) : -1;
        }
        if (w > word) {
            return w;
        }
    }
    return -1;
}

qsizetype ParagraphStart(const QString& text, qsizetype word) {
    word = std::clamp<qsizetype>(word, 0, text.size());
    const QChar* d = text.constData();
    for (qsizetype k = word - 1; k >= 0; --k) {
        if (d[k].unicode() == '\n' && StartsParagraph(text, k + 1)) {
            const qsizetype w = WordAt(text, k + 1);
            if (w >= 0 && w <= word) {
                return w;
            }
        }
    }
    const qsizetype first = WordAt(text, 0);
    return first >= 0 ? std::min(first, word) : 0;
}

// Back to the start that `startOf` finds for the shown word; when the word already starts it,
// to the start before.
void StepBack(AppState& app, qsizetype (*startOf)(const QString&, qsizetype)) {
    if (!CanStep(app)) {
        return;
    }
    const QString& t = app.session.currentText;
    const qsizetype shown = ShownWord(app);
    qsizetype start = startOf(t, shown);
    if (start == shown) {
        const qsizetype before = PreviousWord(t, shown);
        start = before >= 0 ? startOf(t, before) : shown;
    }
    ShowFrom(app, start);
}

void StepToSentenceStart(AppState& app) {
    StepBack(app, &SentenceStart);
}

void StepToNextSentence(AppState& app) {
    if (!CanStep(app)) {
        return;
    }
    const qsizetype shown = ShownWord(app);
    const qsizetype next = NextSentenceStart(app.session.currentText, shown);
    // In the last sentence the shown unit stays, paused, as after any step.
    ShowFrom(app, next >= 0 ? next : app.session.wordStartPosition);
}

void StepToParagraphStart(AppState& app) {
    StepBack(app, &ParagraphStart);
}
