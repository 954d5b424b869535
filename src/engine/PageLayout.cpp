// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/PageLayout.h"

#include <QHash>
#include <QVector>

#include <algorithm>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// Builds the page text word by word, remembering after each word how long the page text was
// and how far the text had been passed.
class WordScanner {
public:
    explicit WordScanner(const PageLayoutRequest& r)
        : text_(*r.text),
          length_(static_cast<int>(r.text->size())),
          position_(r.start),
          keepLineBreaks_(r.keepLineBreaks),
          oneWordPerLine_(r.oneWordPerLine) {
        ended_ = AtEnd();
        start_ = position_;
    }

    bool Ended() const { return ended_; }
    int Words() const { return static_cast<int>(pageLengths_.size()); }
    const QString& Page() const { return page_; }
    int PageLengthAfter(int words) const { return words == 0 ? 0 : pageLengths_[words - 1]; }
    int PositionAfter(int words) const { return words == 0 ? start_ : positions_[words - 1]; }

    // Lays out words until there are `words` of them or the text has ended.
    void ExtendTo(qint64 words) {
        while (!ended_ && Words() < words) {
            Next();
        }
    }
    // Lays out words until the page text is `length` characters long or the text has ended.
    void ExtendToLength(qsizetype length) {
        while (!ended_ && page_.size() < length) {
            Next();
        }
    }

private:
    // Only blanks (or nothing) remain: the text has ended.
    bool AtEnd() {
        int q = position_;
        while (q < length_ && text_[q] == QLatin1Char(' ')) {
            ++q;
        }
        if (q >= length_) {
            position_ = length_;
            return true;
        }
        return false;
    }

    void Next() {
        while (position_ < length_ && text_[position_] == QLatin1Char(' ')) {
            ++position_;
        }
        const int from = position_;
        while (position_ < length_) {
            const QChar c = text_[position_];
            if (c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                break;
            }
            ++position_;
        }
        const int wordEnd = position_;
        const QChar ending = wordEnd < length_ ? text_[wordEnd] : QChar();
        if (wordEnd < length_) {
            ++position_;  // the blank or line break that ended the word
        }
        int breaks = 0;
        if (ending == QLatin1Char('\r') || ending == QLatin1Char('\n')) {
            if (keepLineBreaks_) {
                breaks = 1;
            } else if (ending == QLatin1Char('\r')) {
                // An empty line in CR LF text: the next-but-one character is a CR again.
                if (wordEnd + 2 < length_ && text_[wordEnd + 2] == QLatin1Char('\r')) {
                    breaks = 2;
                }
            } else if (wordEnd + 1 < length_ && text_[wordEnd + 1] == QLatin1Char('\n') &&
                       (wordEnd == 0 || text_[wordEnd - 1] != QLatin1Char('\n'))) {
                breaks = 2;  // an empty line in LF-only text
            }
            if (ending == QLatin1Char('\r') && position_ < length_ &&
                text_[position_] == QLatin1Char('\n')) {
                ++position_;
            }
        }
        const bool empty = wordEnd == from;
        // One word per line: every word that a blank or a line break ended closes its line,
        // also where the text is reflowed.
        if (oneWordPerLine_ && !empty && !ending.isNull() && breaks == 0) {
            breaks = 1;
        }
        if (!empty) {
            if (!page_.isEmpty() && !page_.endsWith(QLatin1Char('\n'))) {
                page_ += QLatin1Char(' ');
            }
            if (text_[from] == QLatin1Char('\t')) {
                page_ += QStringLiteral("      ");  // a leading tab is an indent
                page_ += QStringView(text_).mid(from + 1, wordEnd - from - 1);
            } else {
                page_ += QStringView(text_).mid(from, wordEnd - from);
            }
        }
        for (int i = 0; i < breaks; ++i) {
            page_ += kLineBreak;
        }
        ended_ = AtEnd();
        pageLengths_.append(static_cast<int>(page_.size()));
        positions_.append(position_);
    }

    const QString& text_;
    int length_;
    int position_;
    bool keepLineBreaks_;
    bool oneWordPerLine_;
    bool ended_ = false;
    int start_ = 0;
    QString page_;
    QVector<int> pageLengths_;
    QVector<int> positions_;
};

// The measurements of one page: point k is the page text after k × step words, or after the
// last word when the text ends before that.
class Measurements {
public:
    Measurements(const PageLayoutRequest& r, WordScanner& words)
        : r_(r), words_(words), step_(std::clamp(r.step, 1, 100)) {}

    // Whether point k exists; lays out the words it needs.
    bool Exists(int k) {
        words_.ExtendTo(qint64(k) * step_);
        return k <= Count();
    }
    // The number of points so far; final once the text has ended.
    int Count() const {
        const int w = words_.Words();
        return words_.Ended() ? (w + step_ - 1) / step_ : w / step_;
    }
    bool IsLast(int k) const { return words_.Ended() && k == Count(); }
    int WordsAt(int k) const {
        return static_cast<int>(std::min<qint64>(qint64(k) * step_, words_.Words()));
    }
    QString TextAt(int k) const { return words_.Page().left(words_.PageLengthAfter(WordsAt(k))); }
    int PositionAt(int k) const { return words_.PositionAfter(WordsAt(k)); }

    int Height(int k) {
        const auto it = heights_.constFind(k);
        if (it != heights_.constEnd()) {
            return it.value();
        }
        int h = 0;
        if (r_.shape) {
            const int length = words_.PageLengthAfter(WordsAt(k));
            if (!shaped_ || length > shapedLength_) {
                // Shaped with room for the words a search may still ask about.
                words_.ExtendToLength(std::max(length + length / 2, length + 256));
                shapedLength_ = static_cast<int>(words_.Page().size());
                shaped_ = r_.shape(words_.Page());
            }
            const bool paragraphEnd =
                QStringView(words_.Page()).left(length).endsWith(QLatin1String("\r\n\r\n"));
            h = shaped_->Height(paragraphEnd ? length - 4 : length);
        } else {
            h = r_.measure(MeasuredText(TextAt(k)));
        }
        heights_.insert(k, h);
        ++made_;
        return h;
    }
    int Made() const { return made_; }
    int Step() const { return step_; }

private:
    const PageLayoutRequest& r_;
    WordScanner& words_;
    int step_;
    QHash<int, int> heights_;
    int made_ = 0;
    std::unique_ptr<WrappedHeights> shaped_;
    int shapedLength_ = 0;
};

}  // namespace

QString MeasuredText(const QString& pageText) {
    if (pageText.endsWith(QStringLiteral("\r\n\r\n"))) {
        return pageText.left(pageText.size() - 4);
    }
    return pageText;
}

PageLayout LayOutPage(const PageLayoutRequest& r, int previousPageLength, bool everyStep) {
    WordScanner words(r);
    Measurements m(r, words);
    const int fontSize = r.fontSize;
    // A page is full once it has more than one line and is at least as tall as the rectangle.
    const int full = std::max(fontSize + 1, r.rectHeight);
    const auto twoLines = [&](int k) { return m.Height(k) > fontSize; };
    const auto stops = [&](int k) { return m.IsLast(k) || m.Height(k) >= full; };

    int secondLine = 0;  // first point with two lines; 0: none up to the stop
    int stop = 0;        // the point at which laying out stops; 0: no words at all
    if (everyStep) {
        for (int k = 1; m.Exists(k); ++k) {
            if (secondLine == 0 && twoLines(k)) {
                secondLine = k;
            }
            if (stops(k)) {
                stop = k;
                break;
            }
        }
    } else if (m.Exists(1)) {
        // The heights only grow from point to point, so the first point of a kind is found by
        // a search: gallop from a guess to bracket it, then halve the bracket.
        const auto firstWhere = [&](int below, int guess, int stride, const auto& test) {
            // `below` is a point known to fail (0 for none); the result is the first point
            // after it that passes, or 0 when none does.
            int lo = below;
            int hi = 0;
            int k = std::max(guess, below + 1);
            if (!m.Exists(k)) {
                k = m.Count();
            }
            if (k <= lo) {
                return 0;
            }
            stride = std::max(stride, 1);
            if (test(k)) {
                hi = k;
                for (int s = stride; hi - lo > 1; s *= 2) {
                    const int probe = std::max(lo + 1, hi - s);
                    if (probe == hi) {
                        break;
                    }
                    if (!test(probe)) {
                        lo = probe;
                        break;
                    }
                    hi = probe;
                }
            } else {
                lo = k;
                for (int s = stride;; s *= 2) {
                    int probe = lo + s;
                    if (!m.Exists(probe)) {
                        probe = m.Count();
                    }
                    if (probe <= lo) {
                        return 0;
                    }
                    if (test(probe)) {
                        hi = probe;
                        break;
                    }
                    lo = probe;
                }
            }
            while (hi - lo > 1) {
                const int mid = lo + (hi - lo) / 2;
                if (test(mid)) {
                    hi = mid;
                } else {
                    lo = mid;
                }
            }
            return hi;
        };
        // The first line is short, so the search for the second line starts at the beginning.
        const auto twoLinesOrLast = [&](int k) { return m.IsLast(k) || twoLines(k); };
        const int firstTwoOrLast = firstWhere(0, 1, 1, twoLinesOrLast);
        if (!twoLines(firstTwoOrLast)) {
            stop = firstTwoOrLast;  // the text ends within one line
        } else {
            secondLine = firstTwoOrLast;
            if (stops(secondLine)) {
                stop = secondLine;
            } else {
                // Guess the end where the previous page ended, or from the number of lines
                // the rectangle holds; step a line's worth of points at a time.
                const int perLine = std::max(1, secondLine - 1);
                int guess = 0;
                if (previousPageLength > 0) {
                    int w = words.Words();
                    while (!words.Ended() && words.PageLengthAfter(w) < previousPageLength) {
                        words.ExtendTo(w + 64);
                        w = words.Words();
                    }
                    int k = secondLine + 1;
                    while (m.Exists(k + 1) &&
                           words.PageLengthAfter(m.WordsAt(k)) < previousPageLength) {
                        ++k;
                    }
                    guess = k;
                } else {
                    const int oneLine = std::max(1, m.Height(secondLine) / 2);
                    guess = secondLine + perLine * std::max(1, full / oneLine - 2);
                }
                stop = firstWhere(secondLine, guess, perLine, stops);
            }
        }
    }

    PageLayout out;
    if (stop == 0) {
        out.position = words.PositionAfter(0);
        out.textEnded = true;
        out.nextLineStart = out.position;
        out.measuredPosition = out.position;
        out.measurements = m.Made();
        return out;
    }
    const bool overflow = m.Height(stop) >= full;
    out.fitted = stop > 1;
    if (out.fitted) {
        out.lastFitText = m.TextAt(stop - 1);
        out.lastFitPosition = m.PositionAt(stop - 1);
    }
    if (overflow && out.fitted) {
        out.pageText = out.lastFitText;
        out.position = out.lastFitPosition;
    } else {
        out.pageText = m.TextAt(stop);
        out.position = m.PositionAt(stop);
    }
    out.measuredPosition = m.PositionAt(stop);
    out.textEnded = out.position >= r.text->size();
    // Where the second line began; a page whose first measurement already had two lines, or
    // which never got a second line, scrolls by what was measured, so scrolling always moves.
    if (secondLine > 1) {
        out.nextLineStart = m.PositionAt(secondLine - 1);
    } else if (secondLine == 1) {
        out.nextLineStart = m.PositionAt(1);
    } else {
        out.nextLineStart = m.PositionAt(stop);
    }
    out.pageLength = static_cast<int>(m.TextAt(stop).size());
    out.words = m.WordsAt(stop);
    out.measurements = m.Made();
    return out;
}
