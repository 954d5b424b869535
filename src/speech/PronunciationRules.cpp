// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/PronunciationRules.h"

#include "AppState.h"
#include "base/FileAccess.h"
#include "base/TextCodec.h"

#include <QRegularExpression>

#include <dlfcn.h>
#include <cstdint>

namespace {

// A rule that backtracks without end must not hold up speech: the engine gives up on a match
// attempt after this many steps, and the rule then counts as failing.
const QString kMatchLimit = QStringLiteral("(*LIMIT_MATCH=100000)");
// A spoken text never needs to grow past this; rules that would blow it up fail instead.
constexpr qsizetype kMaxResultLength = qsizetype(1) << 20;

QString TrimSpaces(const QString& line) {
    qsizetype a = 0;
    qsizetype b = line.size();
    while (a < b && line[a] == QLatin1Char(' ')) {
        ++a;
    }
    while (b > a && line[b - 1] == QLatin1Char(' ')) {
        --b;
    }
    return line.mid(a, b - a);
}

// Writes the replacement for one match: $1 to $9 are the captured groups (empty when a group
// took no part, the text itself when the pattern has no such group), $& the whole match and $$
// a single dollar sign; any other dollar sign stands for itself.
void AppendReplacement(QString& out, const QString& replacement,
                       const QRegularExpressionMatch& match, int groups) {
    const qsizetype n = replacement.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = replacement[i];
        if (c != QLatin1Char('$') || i + 1 >= n) {
            out.append(c);
            continue;
        }
        const QChar next = replacement[i + 1];
        if (next == QLatin1Char('$')) {
            out.append(QLatin1Char('$'));
            ++i;
        } else if (next == QLatin1Char('&')) {
            out.append(match.capturedView(0));
            ++i;
        } else if (next >= QLatin1Char('1') && next <= QLatin1Char('9') &&
                   next.unicode() - '0' <= groups) {
            out.append(match.capturedView(next.unicode() - '0'));
            ++i;
        } else {
            out.append(c);
        }
    }
}

}  // namespace

std::optional<QVector<PronunciationRule>> ParsePronunciationRules(const QByteArray& bytes) {
    const QString text = DecodeFileBytes(bytes);
    QVector<PronunciationRule> rules;
    const qsizetype length = text.size();
    qsizetype start = 0;
    while (start < length) {
        // A line ends at CR LF, at a lone CR, or at a lone LF as files written here have it.
        qsizetype end = start;
        while (end < length && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n')) {
            ++end;
        }
        const QString line = TrimSpaces(text.mid(start, end - start));
        start = end + 1;
        if (end + 1 < length && text[end] == QLatin1Char('\r') &&
            text[end + 1] == QLatin1Char('\n')) {
            ++start;
        }
        if (line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        if (space < 0) {
            continue;
        }
        if (rules.size() == kMaxPronunciationRules) {
            return std::nullopt;
        }
        PronunciationRule rule;
        rule.pattern = line.left(space);
        qsizetype from = space + 1;
        while (from < line.size() && line[from] == QLatin1Char(' ')) {
            ++from;
        }
        rule.replacement = line.mid(from);
        rules.append(rule);
    }
    return rules;
}

std::optional<QString> ApplyRule(const PronunciationRule& rule, bool ignoreCase,
                                 const QString& text) {
    const QRegularExpression re(kMatchLimit + rule.pattern,
                                ignoreCase ? QRegularExpression::CaseInsensitiveOption
                                           : QRegularExpression::NoPatternOption);
    if (!re.isValid()) {
        return std::nullopt;
    }
    const int groups = re.captureCount();
    const qsizetype length = text.size();
    QString out;
    qsizetype copied = 0;
    bool emptyAtEnd = false;
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out.append(QStringView(text).mid(copied, match.capturedStart(0) - copied));
        AppendReplacement(out, rule.replacement, match, groups);
        copied = match.capturedEnd(0);
        emptyAtEnd = match.capturedLength(0) == 0 && copied == length;
        if (out.size() > kMaxResultLength) {
            return std::nullopt;
        }
    }
    // An engine that gave up (match limit, stack) leaves the iterator invalid; so does the step
    // past an empty match at the very end, which is no failure.
    if (!it.isValid() && !emptyAtEnd) {
        return std::nullopt;
    }
    out.append(QStringView(text).mid(copied));
    if (out.size() > kMaxResultLength) {
        return std::nullopt;
    }
    return out;
}

RuleRun ApplyRules(const QVector<PronunciationRule>& rules, bool ignoreCase, const QString& text) {
    RuleRun run{text, -1};
    for (int i = 0; i < rules.size(); ++i) {
        if (rules[i].pattern.isEmpty()) {
            break;
        }
        std::optional<QString> next = ApplyRule(rules[i], ignoreCase, run.text);
        if (!next) {
            run.failed = i;
            break;
        }
        run.text = *next;
    }
    return run;
}

QString RegexEngineVersion() {
    if (!QRegularExpression(QStringLiteral("a")).isValid()) {
        return {};
    }
    // Qt does not tell which PCRE2 it uses; ask the library itself when it is loaded as its own
    // shared object, otherwise name the engine and the Qt it came with.
    using ConfigFunction = int (*)(std::uint32_t, void*);
    constexpr std::uint32_t kConfigVersion = 11;
    if (void* symbol = dlsym(RTLD_DEFAULT, "pcre2_config_16")) {
        const auto config = reinterpret_cast<ConfigFunction>(symbol);
        char16_t buffer[64] = {};
        const int units = config(kConfigVersion, nullptr);
        if (units > 0 && units <= 64 && config(kConfigVersion, buffer) > 0) {
            return QStringLiteral("PCRE2 ") + QString::fromUtf16(buffer);
        }
    }
    return QStringLiteral("PCRE2 (Qt %1)").arg(QString::fromLatin1(qVersion()));
}

void LoadPronunciationRules(AppState& app) {
    PronunciationRuleTable& table = app.pronunciation;
    table.rulesLoaded = false;
    table.rules.clear();
    table.scriptEngineVersion = RegexEngineVersion();
    if (table.scriptEngineVersion.isEmpty()) {
        return;
    }
    // 150 rules never come near a mebibyte; a larger file, or one that is no regular file, is
    // skipped like a damaged one without being read.
    constexpr qint64 kMaxPhoneticsBytes = 1024 * 1024;
    const FileBytes loaded =
        ReadRegularFile(app.ProgramFile(QStringLiteral("phonetics.txt")), kMaxPhoneticsBytes);
    if (loaded.status != FileReadStatus::Read) {
        return;
    }
    std::optional<QVector<PronunciationRule>> rules = ParsePronunciationRules(loaded.bytes);
    if (!rules) {
        return;
    }
    table.rules = *rules;
    table.rulesLoaded = true;
}

void RefreshPronunciationRules(AppState& app) {
    app.pronunciation.rules.clear();
    LoadPronunciationRules(app);
}

QString ApplyPronunciationRules(AppState& app, const QString& text) {
    QString spoken = QLatin1Char(' ') + text;
    const PronunciationRuleTable& table = app.pronunciation;
    if (table.rulesLoaded) {
        const RuleRun run = ApplyRules(table.rules, app.settings.sendLowerCaseToTts != 0, spoken);
        if (run.failed >= 0) {
            app.dialogs().MessageBox(table.rules[run.failed].pattern + QLatin1Char(' ') +
                                     app.uiText.Text(UiText::MessageRuleCausedProblem));
            return run.text;
        }
        spoken = run.text;
    }
    if (app.settings.debugPronunciations == 1) {
        app.dialogs().MessageBox(spoken, app.uiText.Text(UiText::PhoneticPronunciations));
    }
    return spoken;
}
