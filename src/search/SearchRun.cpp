// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchRun.h"

#include "AppState.h"
#include "engine/ReadingRun.h"
#include "sources/HandOverText.h"
#include "sources/OpenFile.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace {

// Lets window events through at once and then every few milliseconds, so that Cancel and Esc
// answer quickly without costing a pass through the event loop per step.
class EventPoll {
public:
    EventPoll(AppState& app, SearchState& state) : app_(app), state_(state) { timer_.start(); }
    // False when the run is to end.
    bool operator()() {
        if (--countdown_ <= 0) {
            countdown_ = 256;
            if (first_ || timer_.nsecsElapsed() - last_ >= kIntervalNs) {
                first_ = false;
                app_.pump().ProcessEvents();
                last_ = timer_.nsecsElapsed();
            }
        }
        return !state_.cancelRequested && !app_.mainWindowClosed;
    }
    // Lets events through now, as between the phases of a run.
    bool Now() {
        app_.pump().ProcessEvents();
        last_ = timer_.nsecsElapsed();
        return !state_.cancelRequested && !app_.mainWindowClosed;
    }

private:
    static constexpr qint64 kIntervalNs = 4'000'000;
    AppState& app_;
    SearchState& state_;
    QElapsedTimer timer_;
    qint64 last_ = 0;
    int countdown_ = 0;
    bool first_ = true;
};

bool IsWalkSeparator(const QString& text, int i) {
    if (i < 1 || i > text.size()) {
        return false;
    }
    const QChar ch = text[i - 1];
    return ch == QLatin1Char(' ') || ch == QLatin1Char('\n');
}

// The separator before the word that holds position a, or 0 when that word opens the text.
int WalkBack(const QString& text, int a) {
    int b = a;
    while (b >= 1 && !IsWalkSeparator(text, b)) {
        --b;
    }
    return b;
}

// From b + 1 up to the first character of code 32 or less.
QString WordAfter(const QString& text, int b) {
    const qsizetype from = b;  // 0-based index of the character at b + 1
    qsizetype to = from;
    while (to < text.size() && text[to].unicode() > 32) {
        ++to;
    }
    return from < text.size() ? text.mid(from, to - from) : QString();
}

QString PromptFinished(const AppState& app) {
    return app.uiText.Loaded(UiText::SearchFinished, QStringLiteral("Search finished."));
}

bool StripSet(QChar ch) {
    switch (ch.unicode()) {
        case '.':
        case ',':
        case '?':
        case '(':
        case ')':
        case '!':
        case ':':
        case ';':
        case '"':
        case '\'':
        case '}':
        case '{':
        case '[':
        case ']':
        case '-': return true;
        default: return false;
    }
}

// A collected word ends at the first character of code 32 or less, so it holds no blank and
// trimming it would change nothing.
void StripInto(QStringView word, QString& out) {
    out.resize(0);
    for (const QChar ch : word) {
        if (!StripSet(ch)) {
            out += ch;
        }
    }
}

constexpr quint32 kHashStart = 2166136261u;
inline quint32 HashStep(quint32 h, char16_t unit) {
    return (h ^ unit) * 16777619u;
}
quint32 HashOf(QStringView s) {
    quint32 h = kHashStart;
    for (const QChar ch : s) {
        h = HashStep(h, ch.unicode());
    }
    return h;
}

// Distinct words by their text, each with a number: open addressing over views whose text
// lives elsewhere (in the result list) for as long as the table does.
class WordTable {
public:
    explicit WordTable(qsizetype expected = 64) {
        qsizetype size = 64;
        while (size < expected * 2) {
            size *= 2;
        }
        slots_.resize(size_t(size));
    }
    // The number stored for the word, or -1.
    int Find(QStringView word, quint32 hash) const {
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.value < 0) {
                return -1;
            }
            if (s.hash == hash && s.word == word) {
                return s.value;
            }
        }
    }
    void Insert(QStringView word, quint32 hash, int value) {
        if ((used_ + 1) * 2 > qsizetype(slots_.size())) {
            Grow();
        }
        Place(Slot{word, hash, value});
        ++used_;
    }

private:
    struct Slot {
        QStringView word;
        quint32 hash = 0;
        int value = -1;
    };
    void Place(const Slot& slot) {
        const size_t mask = slots_.size() - 1;
        size_t i = slot.hash & mask;
        while (slots_[i].value >= 0) {
            i = (i + 1) & mask;
        }
        slots_[i] = slot;
    }
    void Grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& s : old) {
            if (s.value >= 0) {
                Place(s);
            }
        }
    }
    std::vector<Slot> slots_;
    qsizetype used_ = 0;
};

// Case folding character by character, as a comparison that ignores case folds.
inline void AppendFolded(QString& out, const QChar* d, qsizetype& i, qsizetype n) {
    const char16_t u = d[i].unicode();
    if (u < 128) {
        out += QChar(char16_t(u >= 'A' && u <= 'Z' ? u + 32 : u));
    } else if (QChar::isHighSurrogate(u) && i + 1 < n && d[i + 1].isLowSurrogate()) {
        const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(d[i], d[i + 1]));
        out += QChar::fromUcs4(folded);
        ++i;
    } else {
        out += QChar::fromUcs4(QChar::toCaseFolded(char32_t(u)));
    }
}

QString Folded(QStringView s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        AppendFolded(out, s.data(), i, s.size());
    }
    return out;
}

// A stable merge sort of indices that asks `keepGoing` between its pieces of work.
template <typename Less>
bool StableSortIndices(std::vector<int>& v, Less less, const std::function<bool()>& keepGoing) {
    const size_t n = v.size();
    constexpr size_t kChunk = 2048;
    for (size_t lo = 0; lo < n; lo += kChunk) {
        std::stable_sort(v.begin() + lo, v.begin() + std::min(lo + kChunk, n), less);
        if (!keepGoing()) {
            return false;
        }
    }
    std::vector<int> merged(n);
    for (size_t width = kChunk; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            std::merge(v.begin() + lo, v.begin() + mid, v.begin() + mid, v.begin() + hi,
                       merged.begin() + lo, less);
            if (!keepGoing()) {
                return false;
            }
        }
        v.swap(merged);
    }
    return true;
}

QString Reversed(const QString& word) {
    QString r(word.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < word.size(); ++i) {
        r[i] = word[word.size() - 1 - i];
    }
    return r;
}

void ShowEngineFailure(AppState& app, SearchDialog& dialog) {
    dialog.SetHidden(true);
    app.dialogs().MessageBox(QString::fromLatin1(kRegexFailureMessage));
    dialog.SetHidden(false);
}

void TellTooComplex(AppState& app, SearchState& state, SearchDialog& dialog) {
    if (!state.matcher.tooComplex || state.toldTooComplex) {
        return;
    }
    state.toldTooComplex = true;
    dialog.SetHidden(true);
    app.dialogs().MessageBox(QString::fromLatin1(kTooComplexMessage));
    dialog.SetHidden(false);
}

// Takes out every word for which the subtraction expression matches a blank, the word and a
// blank. An engine failure ends the subtraction where it stands, silently; a word too complex
// to test stays in the list.
bool Subtract(QStringList& words, const QString& subtraction, SearchState& state, EventPoll& poll) {
    Matcher matcher;
    matcher.keepGoing = state.matcher.keepGoing;
    const QString pattern = WildcardsToPattern(subtraction);
    QStringList kept;
    kept.reserve(words.size());
    QString probe;
    qsizetype i = 0;
    for (; i < words.size(); ++i) {
        probe = QLatin1Char(' ') + words[i] + QLatin1Char(' ');
        const bool matches = matcher.RegexFind(probe, pattern, 1, state.compareMode) != 0;
        if (matcher.Interrupted()) {
            return false;
        }
        if (matcher.Failed()) {
            break;
        }
        if (!matches) {
            kept.append(words[i]);
        }
        if (!poll()) {
            return false;
        }
    }
    state.matcher.tooComplex = state.matcher.tooComplex || matcher.tooComplex;
    for (; i < words.size(); ++i) {
        kept.append(words[i]);
    }
    words = kept;
    return true;
}

// Collects every distinct word that holds a match, in order of appearance. False when the run
// was cancelled.
bool Collect(AppState& app, SearchState& state, SearchDialog& dialog, QStringList& words) {
    const QString& text = app.session.currentText;
    EventPoll poll(app, state);
    WordTable seen;
    QString stripped;
    QStringView lastWord;
    int lastB = -1;
    int lastA = 0;
    state.compareMode = dialog.MatchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const PreparedSearch search(state.searchText, dialog.WildcardsOff());
    const bool plain = !search.raw && !search.wildcard;
    do {
        const int a =
            state.matcher.LocateMatch(text, search, state.startPosition, state.compareMode);
        if (state.matcher.Interrupted()) {
            state.matchedWord = lastWord.toString();
            return false;
        }
        if (a == 0) {
            state.startPosition = 1;
            break;
        }
        // The walk back from a meets the previous step's walk unless a separator lies between.
        int b = a;
        while (b > lastA && !IsWalkSeparator(text, b)) {
            --b;
        }
        if (b == lastA && lastB >= 0) {
            b = lastB;
        }
        lastA = a;
        state.startPosition = a + 1;
        if (b != lastB) {
            // The word depends on b alone: a repeat of the last b adds nothing new.
            lastB = b;
            qsizetype to = b;
            while (to < text.size() && text[to].unicode() > 32) {
                ++to;
            }
            lastWord = b < text.size() ? QStringView(text).mid(b, to - b) : QStringView();
            StripInto(lastWord, stripped);
            const quint32 hash = HashOf(stripped);
            if (!stripped.isEmpty() && seen.Find(stripped, hash) < 0) {
                words.append(stripped);
                seen.Insert(QStringView(words.last()), hash, int(words.size() - 1));
            }
            if (plain) {
                // Every later occurrence before the next separator walks back to the same b.
                int next = a + 1;
                while (next <= text.size() && !IsWalkSeparator(text, next)) {
                    ++next;
                }
                if (next > a + 1) {
                    lastA = next - 1;
                    state.startPosition = next;
                }
            }
        }
        if (!poll()) {
            state.matchedWord = lastWord.toString();
            return false;
        }
    } while (state.startPosition != 1);
    state.matchedWord = lastWord.toString();
    return poll.Now();
}

void CollectRun(AppState& app, SearchState& state, SearchDialog& dialog) {
    ReadingSession& s = app.session;
    state.matchedWord.clear();
    dialog.SetBusy(true);
    app.surface().SetBusyPointer(true);
    dialog.SetSearchEnabled(false);
    QStringList words;
    const auto done = [&] {
        dialog.SetSearchEnabled(true);
        dialog.SetBusy(false);
        app.surface().SetBusyPointer(false);
    };
    if (!Collect(app, state, dialog, words)) {
        done();
        return;
    }
    if (words.isEmpty()) {
        TellTooComplex(app, state, dialog);
        // Nothing matched at all: nothing to read, and the prompt says so.
        dialog.SetPrompt(PromptFinished(app));
        done();
        return;
    }
    EventPoll poll(app, state);
    const std::function<bool()> keepGoing = [&poll] { return poll(); };
    if (!state.subtractionText.isEmpty() && state.matcher.regexEngineAvailable) {
        if (!Subtract(words, state.subtractionText, state, poll) || !poll.Now()) {
            done();
            return;
        }
    }
    TellTooComplex(app, state, dialog);
    if (!OrderMatches(words, dialog.ResultOrder(), s.currentText, keepGoing) || !poll.Now()) {
        done();
        return;
    }
    done();
    s.history[static_cast<size_t>(s.currentHistoryIndex)].position = s.wordStartPosition;
    s.stopRequested = false;
    s.textActive = false;
    // The results are a text of their own, in no file: a bookmark must not point into the
    // text they came from.
    s.textHasFile = false;
    IncomingText in;
    in.kind = TextKind::Results;
    in.text = words.join(QStringLiteral("\r\n"));
    in.caption = s.titleBase + QStringLiteral("...   ") + QString::number(words.size()) +
                 QLatin1Char(' ') + app.uiText.Text(UiText::CaptionSearchResults);
    // The dialog closes before reading starts, so that it does not cover the results.
    dialog.CloseDialog();
    HandOverText(app, in);
}

}  // namespace

QString StripCollectedWord(const QString& word) {
    QString out;
    StripInto(word, out);
    return out;
}

bool FindNext(AppState& app, SearchState& state, SearchDialog& dialog, RunKind kind) {
    const QString& text = app.session.currentText;
    state.compareMode = dialog.MatchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int a = state.matcher.LocateMatch(text, state.searchText, state.startPosition,
                                            state.compareMode, dialog.WildcardsOff());
    if (state.matcher.Interrupted()) {
        // Cancelled, or the text was replaced: the next Search goes on from the same place.
        return false;
    }
    if (kind == RunKind::FindNext) {
        TellTooComplex(app, state, dialog);
    }
    if (a == 0) {
        state.startPosition = 1;
        if (kind == RunKind::FindNext) {
            dialog.SetPrompt(PromptFinished(app));
        }
        return false;
    }
    const int b = WalkBack(text, a);
    state.startPosition = a + 1;
    if (kind == RunKind::Collect) {
        state.matchedWord = WordAfter(text, b);
        return true;
    }
    app.session.readingPosition = b;
    dialog.SetPrompt(app.uiText.Loaded(UiText::FindNextPrompt, QStringLiteral("Find Next:")));
    Modes(app);
    return true;
}

void SearchClick(AppState& app, SearchState& state, SearchDialog& dialog) {
    if (state.running) {
        return;
    }
    ReadingSession& s = app.session;
    if (!s.currentText.endsWith(QLatin1Char(' '))) {
        s.currentText += QLatin1Char(' ');
    }
    state.cancelRequested = false;
    const QString box = dialog.SearchBoxText();
    const qsizetype tilde = box.indexOf(QLatin1Char('~'));
    if (tilde >= 0) {
        state.searchText = box.left(tilde);
        state.subtractionText = box.mid(tilde + 1);
        state.subtractionText.remove(QLatin1Char(' '));
    } else {
        state.searchText = box;
        state.subtractionText.clear();
    }
    state.matcher.reportFailure = [&app, &dialog] { ShowEngineFailure(app, dialog); };
    // Between the engine's calls window events run, so that Cancel and Esc end any search.
    state.matcher.keepGoing = [&app, &state] {
        app.pump().ProcessEvents();
        return !state.cancelRequested && !app.mainWindowClosed;
    };
    state.matcher.tooComplex = false;
    state.toldTooComplex = false;
    state.running = true;
    if (!dialog.LoadAllMatches()) {
        dialog.SetBusy(true);
        dialog.SetSearchEnabled(false);
        FindNext(app, state, dialog, RunKind::FindNext);
        dialog.SetBusy(false);
        dialog.SetSearchEnabled(true);
        dialog.MoveOutOfTheWay();
    } else {
        CollectRun(app, state, dialog);
    }
    state.running = false;
    state.matcher.reportFailure = nullptr;
    state.matcher.keepGoing = nullptr;
}

bool CountOccurrences(const QStringList& words, const QString& text, QVector<int>& counts,
                      const std::function<bool()>& keepGoing) {
    // A collected word holds no blank, so " w " is exactly a piece of the counting copy between
    // two blanks: one pass over the text counts every piece that is a word of the list.
    QStringList keys;  // the folded words, each once
    QVector<int> keyOf(words.size());
    WordTable table(words.size());
    for (qsizetype k = 0; k < words.size(); ++k) {
        QString folded = Folded(words[k]);
        const quint32 hash = HashOf(folded);
        int key = table.Find(folded, hash);
        if (key < 0) {
            key = int(keys.size());
            keys.append(std::move(folded));
            table.Insert(QStringView(keys.last()), hash, key);
        }
        keyOf[k] = key;
    }
    QVector<int> tally(keys.size(), 0);
    const QChar* d = text.constData();
    const qsizetype n = text.size();
    QString piece;
    quint32 hash = kHashStart;
    bool afterBlank = false;  // the piece being read has a blank before it
    int sinceAsked = 0;
    for (qsizetype i = 0; i < n; ++i) {
        switch (d[i].unicode()) {
            case ' ':
            case '\n':
            case '.':
            case ',':
            case '?':
            case '!':
            case ';':
            case '"':
                if (afterBlank && !piece.isEmpty()) {
                    const int key = table.Find(piece, hash);
                    if (key >= 0) {
                        ++tally[key];
                    }
                }
                piece.resize(0);
                hash = kHashStart;
                afterBlank = true;
                if (++sinceAsked == 65536) {
                    sinceAsked = 0;
                    if (!keepGoing()) {
                        return false;
                    }
                }
                break;
            default: {
                const qsizetype from = piece.size();
                AppendFolded(piece, d, i, n);
                for (qsizetype k = from; k < piece.size(); ++k) {
                    hash = HashStep(hash, piece[k].unicode());
                }
                break;
            }
        }
    }
    counts.resize(words.size());
    for (qsizetype k = 0; k < words.size(); ++k) {
        counts[k] = tally[keyOf[k]];
    }
    return keepGoing();
}

bool OrderMatches(QStringList& words, int order, const QString& text,
                  const std::function<bool()>& keepGoing) {
    if (order < 2 || order > 5 || words.size() < 2) {
        return true;
    }
    std::vector<int> index(static_cast<size_t>(words.size()));
    for (size_t i = 0; i < index.size(); ++i) {
        index[i] = static_cast<int>(i);
    }
    bool finished = false;
    if (order == 2 || order == 3) {
        QStringList keys;
        keys.reserve(words.size());
        for (const QString& w : words) {
            keys.append(order == 2 ? w.toLower() : Reversed(w).toLower());
        }
        finished = StableSortIndices(
            index, [&keys](int x, int y) { return keys[x] < keys[y]; }, keepGoing);
    } else if (order == 4) {
        finished = StableSortIndices(
            index, [&words](int x, int y) { return words[x].size() < words[y].size(); }, keepGoing);
    } else {
        QVector<int> counts;
        if (!CountOccurrences(words, text, counts, keepGoing)) {
            return false;
        }
        finished = StableSortIndices(
            index, [&counts](int x, int y) { return counts[x] > counts[y]; }, keepGoing);
    }
    if (!finished) {
        return false;
    }
    QStringList sorted;
    sorted.reserve(words.size());
    for (int i : index) {
        sorted.append(words[i]);
    }
    words = sorted;
    return true;
}

void FindCommand(AppState& app) {
    if (RefuseInTypeYourOwn(app)) {
        return;
    }
    app.search.focusGiven = false;
    if (!app.windows().ShowModeless(app, QStringLiteral("frmSearch"))) {
        app.windows().NotBuilt(QStringLiteral("frmSearch"));
    }
}
