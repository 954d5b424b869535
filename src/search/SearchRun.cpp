#include "search/SearchRun.h"

#include "AppState.h"
#include "engine/ReadingRun.h"
#include "sources/OpenFile.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>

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
    return app.uiText.Loaded(77, QStringLiteral("Search finished."));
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

void StripInto(QStringView word, QString& out) {
    out.resize(0);
    for (const QChar ch : word) {
        if (!StripSet(ch)) {
            out += ch;
        }
    }
    out = TrimBlanks(out);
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

// Takes out every word for which the subtraction expression matches a blank, the word and a
// blank. An engine failure ends the subtraction where it stands, silently.
bool Subtract(QStringList& words, const QString& subtraction, Qt::CaseSensitivity compareMode,
              EventPoll& poll) {
    const QRegularExpression re =
        CompileSearchPattern(WildcardsToPattern(subtraction), compareMode);
    if (!re.isValid()) {
        return true;
    }
    QStringList kept;
    kept.reserve(words.size());
    QString probe;
    qsizetype i = 0;
    for (; i < words.size(); ++i) {
        probe = QLatin1Char(' ') + words[i] + QLatin1Char(' ');
        const QRegularExpressionMatch m = re.match(probe);
        if (!m.isValid()) {
            break;
        }
        if (!m.hasMatch()) {
            kept.append(words[i]);
        }
        if (!poll()) {
            return false;
        }
    }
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
    QSet<QString> seen;
    QString stripped;
    int lastB = -1;
    int lastA = 0;
    state.compareMode = dialog.MatchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const PreparedSearch search(state.searchText, dialog.WildcardsOff());
    const bool plain = !search.raw && !search.wildcard;
    do {
        const int a =
            state.matcher.LocateMatch(text, search, state.startPosition, state.compareMode);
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
            state.matchedWord = b < text.size() ? text.mid(b, to - b) : QString();
            StripInto(state.matchedWord, stripped);
            if (!stripped.isEmpty() && !seen.contains(stripped)) {
                seen.insert(stripped);
                words.append(stripped);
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
            return false;
        }
    } while (state.startPosition != 1);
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
        // Nothing matched at all: nothing to read, and the prompt says so.
        dialog.SetPrompt(PromptFinished(app));
        done();
        return;
    }
    EventPoll poll(app, state);
    const std::function<bool()> keepGoing = [&poll] { return poll(); };
    if (!state.subtractionText.isEmpty() && state.matcher.regexEngineAvailable) {
        if (!Subtract(words, state.subtractionText, state.compareMode, poll) || !poll.Now()) {
            done();
            return;
        }
    }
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
    s.currentFilePath.clear();
    s.archivePath.clear();
    s.pendingText = words.join(QStringLiteral("\r\n"));
    s.pendingTextReady = true;
    SetCaption(app, s.titleBase + QStringLiteral("...   ") + QString::number(words.size()) +
                        QLatin1Char(' ') + app.uiText.Text(133));
    // The dialog closes before reading starts, so that it does not cover the results.
    dialog.CloseDialog();
    Start(app);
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
    dialog.SetPrompt(app.uiText.Loaded(78, QStringLiteral("Find Next:")));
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
}

bool CountOccurrences(const QStringList& words, const QString& text, QVector<int>& counts,
                      const std::function<bool()>& keepGoing) {
    QString copy = text;
    for (QChar& ch : copy) {
        switch (ch.unicode()) {
            case '\n':
            case '.':
            case ',':
            case '?':
            case '!':
            case ';':
            case '"': ch = QLatin1Char(' '); break;
            default: break;
        }
    }
    copy = std::move(copy).toCaseFolded();
    if (!keepGoing()) {
        return false;
    }
    // A collected word holds no blank, so " w " is exactly a piece between two blanks.
    QStringList folded;
    folded.reserve(words.size());
    QHash<QStringView, int> tally;
    tally.reserve(words.size());
    for (const QString& w : words) {
        folded.append(w.toCaseFolded());
    }
    for (const QString& f : folded) {
        tally.insert(QStringView(f), 0);
    }
    const QStringView all(copy);
    const qsizetype n = all.size();
    qsizetype i = all.indexOf(QLatin1Char(' '));
    int sinceAsked = 0;
    while (i >= 0 && i < n) {
        const qsizetype end = all.indexOf(QLatin1Char(' '), i + 1);
        if (end < 0) {
            break;  // the last piece has no blank after it
        }
        const auto it = tally.find(all.mid(i + 1, end - i - 1));
        if (it != tally.end()) {
            ++it.value();
        }
        i = end;
        if (++sinceAsked == 4096) {
            sinceAsked = 0;
            if (!keepGoing()) {
                return false;
            }
        }
    }
    counts.resize(words.size());
    for (qsizetype k = 0; k < words.size(); ++k) {
        counts[k] = tally.value(QStringView(folded[k]));
    }
    return true;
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
