// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/Pattern.h"

#include "engine/ReadingRun.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <chrono>
#include <ctime>

namespace {

const QString kVowels = QStringLiteral("[AEIOUYaeiou\u00e4\u00f6\u00fcy]");
const QString kConsonants = QStringLiteral("[B-DF-HJ-NP-TV-XZb-df-hj-np-tv-xz]");

// How much one call of the engine may do before the search lets window events run, and how
// much a single try at one place may do before it is given up. A callout comes before every
// item of the pattern; their count is the measure of work, so that what is found does not
// depend on the machine's speed, and the clock catches items that are slow on their own
// (a back-reference compared over a long word).
constexpr long kCalloutsPerCall = 400'000;
constexpr std::chrono::milliseconds kTimePerCall{8};
constexpr std::chrono::milliseconds kFirstTryExtra{4};
constexpr int kCalloutsPerClockReading = 16;
// Backtracking steps of one try (about 10 ms of the engine's work), nesting depth and memory.
constexpr uint32_t kMatchLimit = 1'000'000;
constexpr uint32_t kDepthLimit = 100'000;
constexpr uint32_t kHeapLimitKiB = 64 * 1024;
constexpr size_t kJitStackMax = 8 * 1024 * 1024;

// Callout results that end a call: go on later from the try in progress, or give it up.
constexpr int kYield = -1000;
constexpr int kGiveUp = -1001;

// Processor time of this thread: a try that only waited while the machine ran other work has
// not used up its share.
std::chrono::nanoseconds ThreadTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

struct WorkBudget {
    static constexpr PCRE2_SIZE kNone = ~PCRE2_SIZE(0);
    PCRE2_SIZE firstTry = kNone;  // where the call's first try began
    PCRE2_SIZE tryStart = kNone;  // where the try in progress began
    long callouts = 0;            // in this call
    long tryCallouts = 0;         // in the try in progress
    int untilClock = 0;
    std::chrono::steady_clock::time_point began;
    // Set once the call's first try has run past the call's time: when it is given up.
    std::chrono::nanoseconds giveUpAt{0};

    void Start() {
        firstTry = tryStart = kNone;
        callouts = tryCallouts = 0;
        untilClock = 0;
        began = std::chrono::steady_clock::now();
        giveUpAt = std::chrono::nanoseconds(0);
    }
};

int OnCallout(pcre2_callout_block* block, void* data) {
    WorkBudget& w = *static_cast<WorkBudget*>(data);
    if (block->start_match != w.tryStart) {
        const bool first = w.tryStart == WorkBudget::kNone;
        w.tryStart = block->start_match;
        w.tryCallouts = 0;
        if (first) {
            w.firstTry = w.tryStart;
        } else if (w.callouts >= kCalloutsPerCall) {
            return kYield;
        }
    }
    ++w.callouts;
    if (++w.tryCallouts >= kCalloutsPerCall) {
        return kGiveUp;
    }
    if (--w.untilClock <= 0) {
        w.untilClock = kCalloutsPerClockReading;
        if (std::chrono::steady_clock::now() - w.began >= kTimePerCall) {
            if (w.tryStart != w.firstTry) {
                return kYield;  // the try in progress starts over in the next call
            }
            // The call's first try has had the whole call: it is given up after a little more
            // processor time, so that a wait for the machine alone gives nothing up.
            const std::chrono::nanoseconds used = ThreadTime();
            if (w.giveUpAt.count() == 0) {
                w.giveUpAt = used + kFirstTryExtra;
            } else if (used >= w.giveUpAt) {
                return kGiveUp;
            }
        }
    }
    return 0;
}

}  // namespace

// One compiled expression with what its matching needs.
struct CompiledPattern {
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    WorkBudget budget;

    CompiledPattern(const QString& pattern, Qt::CaseSensitivity compareMode) {
        // No Unicode properties: \w, \W and \s keep to ASCII, so "?" never matches an umlaut.
        uint32_t options = PCRE2_UTF | PCRE2_AUTO_CALLOUT;
        if (compareMode == Qt::CaseInsensitive) {
            options |= PCRE2_CASELESS;
        }
        int error = 0;
        PCRE2_SIZE errorOffset = 0;
        code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()),
                             PCRE2_SIZE(pattern.size()), options, &error, &errorOffset, nullptr);
        if (code == nullptr) {
            return;
        }
        // Without the compiler (a pattern it does not take) the interpreter matches alike.
        pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
        data = pcre2_match_data_create_from_pattern(code, nullptr);
        context = pcre2_match_context_create(nullptr);
        stack = pcre2_jit_stack_create(32 * 1024, kJitStackMax, nullptr);
        pcre2_jit_stack_assign(context, nullptr, stack);
        pcre2_set_match_limit(context, kMatchLimit);
        pcre2_set_depth_limit(context, kDepthLimit);
        pcre2_set_heap_limit(context, kHeapLimitKiB);
        pcre2_set_callout(context, OnCallout, &budget);
    }
    ~CompiledPattern() {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        pcre2_jit_stack_free(stack);
        pcre2_code_free(code);
    }
    CompiledPattern(const CompiledPattern&) = delete;
    CompiledPattern& operator=(const CompiledPattern&) = delete;
    bool Valid() const { return code != nullptr && data != nullptr && context != nullptr; }
};

bool IsWildcardSearch(const QString& searchText, bool wildcardsOff) {
    if (wildcardsOff) {
        return false;
    }
    for (const QChar ch : searchText) {
        switch (ch.unicode()) {
            case '=':
            case '[':
            case '~':
            case '+':
            case '@':
            case '#':
            case '?':
            case '*': return true;
            default: break;
        }
    }
    return false;
}

QString WildcardsToPattern(const QString& text) {
    QString p = text;
    p.replace(QLatin1Char('*'), QStringLiteral("\\w*"));
    p.replace(QLatin1Char('?'), QStringLiteral("\\w"));
    p.replace(QLatin1Char('@'), kVowels);
    p.replace(QLatin1Char('#'), kConsonants);
    p.replace(QLatin1Char('='), QStringLiteral("\\1"));
    if (p.contains(QLatin1Char('+'))) {
        p.remove(QLatin1Char(' '));
        p.replace(QLatin1Char('+'), QStringLiteral("\\s|\\s"));
    }
    return QStringLiteral("\\W") + p + QStringLiteral("\\W");
}

bool RegexEngineAvailable() {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(u"\\w"), 2, PCRE2_UTF, &error, &offset, nullptr);
    pcre2_code_free(code);
    return code != nullptr;
}

QRegularExpression CompileSearchPattern(const QString& pattern, Qt::CaseSensitivity compareMode) {
    // No Unicode properties: \w, \W and \s keep to ASCII, so "?" never matches an umlaut.
    QRegularExpression re(pattern, compareMode == Qt::CaseInsensitive
                                       ? QRegularExpression::CaseInsensitiveOption
                                       : QRegularExpression::NoPatternOption);
    re.optimize();
    return re;
}

PreparedSearch::PreparedSearch(const QString& text, bool wildcardsOff) : searchText(text) {
    const QString s = TrimBlanks(text);
    if (s.size() >= 2 && s.startsWith(QLatin1Char('/')) && s.endsWith(QLatin1Char('/'))) {
        raw = true;
        rawPattern = s.mid(1, s.size() - 2);
    }
    wildcard = IsWildcardSearch(text, wildcardsOff);
    if (wildcard) {
        wildcardPattern = WildcardsToPattern(s);
    }
}

int PlainFind(const QString& text, const QString& what, int startPosition,
              Qt::CaseSensitivity compareMode) {
    if (startPosition < 1 || startPosition > text.size()) {
        return 0;
    }
    const qsizetype at =
        QStringView(text).indexOf(QStringView(what), startPosition - 1, compareMode);
    return at < 0 ? 0 : static_cast<int>(at) + 1;
}

Matcher::Matcher() = default;
Matcher::~Matcher() = default;

void Matcher::Fail() {
    failed_ = true;
    if (reportFailure) {
        reportFailure();
    }
}

CompiledPattern& Matcher::Compiled(const QString& pattern, Qt::CaseSensitivity compareMode) {
    for (int i = 0; i < 2; ++i) {
        Slot& s = slots_[i];
        if (s.regex && s.pattern == pattern && s.compareMode == compareMode) {
            lastSlot_ = i;
            return *s.regex;
        }
    }
    lastSlot_ = 1 - lastSlot_;
    Slot& s = slots_[lastSlot_];
    s.regex = std::make_unique<CompiledPattern>(pattern, compareMode);
    s.pattern = pattern;
    s.compareMode = compareMode;
    return *s.regex;
}

int Matcher::RegexFind(const QString& text, const QString& pattern, int startPosition,
                       Qt::CaseSensitivity compareMode) {
    interrupted_ = false;
    failed_ = false;
    if (!regexEngineAvailable) {
        Fail();
        return 0;
    }
    CompiledPattern& re = Compiled(pattern, compareMode);
    if (!re.Valid()) {
        Fail();
        return 0;
    }
    // Past the end only the put-in blank would be left, which is not part of the text.
    if (startPosition < 1 || startPosition > text.size()) {
        return 0;
    }
    if (source_.constData() != text.constData() || source_.size() != text.size()) {
        source_ = text;
        spaced_ = QLatin1Char(' ') + text;
        // The engine is told not to check each subject (a check costs the whole rest of the
        // text per step), so the working copy must be valid UTF-16: a lone surrogate becomes
        // U+FFFD, a non-word character like itself, at the same position.
        QChar* d = spaced_.data();
        const qsizetype n = spaced_.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (d[i].isHighSurrogate() && i + 1 < n && d[i + 1].isLowSurrogate()) {
                ++i;
            } else if (d[i].isSurrogate()) {
                d[i] = QChar::ReplacementCharacter;
            }
        }
    }
    const qsizetype p = startPosition - 1;  // 0-based; spaced_[p + 1] is text[p]
    QChar* d = spaced_.data();
    // A part that starts inside a surrogate pair starts with a stand-in for its broken half.
    QChar* first = d + p + 1;
    const QChar keptFirst = *first;
    if (first->isLowSurrogate()) {
        *first = QChar::ReplacementCharacter;
    }
    // Unless the part begins with a blank, the slot in front of it becomes the put-in blank
    // for this search.
    const bool putIn = text[p] != QLatin1Char(' ');
    QChar* slot = d + p;
    const QChar kept = *slot;
    if (putIn) {
        *slot = QLatin1Char(' ');
    }
    const qsizetype base = putIn ? p : p + 1;
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(spaced_.utf16() + base);
    const PCRE2_SIZE length = PCRE2_SIZE(spaced_.size() - base);
    PCRE2_SIZE offset = 0;
    int found = 0;
    bool failed = false;
    for (;;) {
        re.budget.Start();
        const int rc =
            pcre2_match(re.code, subject, length, offset, PCRE2_NO_UTF_CHECK, re.data, re.context);
        if (rc >= 0) {
            const int f = int(pcre2_get_ovector_pointer(re.data)[0]);
            found = putIn ? startPosition + f : startPosition + f + 1;
            break;
        }
        if (rc == PCRE2_ERROR_NOMATCH) {
            break;
        }
        const PCRE2_SIZE at = re.budget.tryStart == WorkBudget::kNone ? offset : re.budget.tryStart;
        if (rc == kYield) {
            offset = at;
        } else if (rc == kGiveUp || rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
                   rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT ||
                   rc == PCRE2_ERROR_NOMEMORY) {
            // The word that holds the try counts as not matched: go on after it.
            tooComplex = true;
            PCRE2_SIZE next = at + 1;
            while (next < length && subject[next] > 32) {
                ++next;
            }
            if (next > length) {
                break;
            }
            offset = next;
        } else {
            failed = true;
            break;
        }
        if (keepGoing && !keepGoing()) {
            interrupted_ = true;
            break;
        }
        if (source_.constData() != text.constData() || source_.size() != text.size()) {
            // The text was replaced while events ran: what is found here belongs to no text.
            interrupted_ = true;
            break;
        }
    }
    *slot = kept;
    *first = keptFirst;
    if (failed) {
        Fail();
        return 0;
    }
    return interrupted_ ? 0 : found;
}

int Matcher::LocateMatch(const QString& text, const QString& searchText, int startPosition,
                         Qt::CaseSensitivity compareMode, bool wildcardsOff) {
    return LocateMatch(text, PreparedSearch(searchText, wildcardsOff), startPosition, compareMode);
}

int Matcher::LocateMatch(const QString& text, const PreparedSearch& search, int startPosition,
                         Qt::CaseSensitivity compareMode) {
    if (search.raw) {
        const int found = RegexFind(text, search.rawPattern, startPosition, compareMode);
        if (found != 0 || interrupted_) {
            return found;
        }
    }
    interrupted_ = false;
    failed_ = false;
    if (!search.wildcard) {
        return PlainFind(text, search.searchText, startPosition, compareMode);
    }
    return RegexFind(text, search.wildcardPattern, startPosition, compareMode);
}
