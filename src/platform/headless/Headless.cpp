// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/headless/Headless.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

// Plays the part of the desktop with no window, sound or printer behind it: notable actions become
// lines of text, made of the tick, a kind and often a JSON argument, handed to one sink. Time is a
// counter that the waits push forward, delivering scripted input on the way, so the lines carry
// simulated ticks and not real ones. Dialogs and questions take their replies from a queue of
// prepared answers, which must therefore stand in the order the program asks. Text is measured by
// a simple fixed-width rule instead of real fonts. The constructor at the end ties these objects
// together into one Platform.
QString HeadlessLog::Json(const QJsonValue& value) {
    // QJsonDocument only writes arrays and objects: write a one-element array and unwrap it.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

void HeadlessLog::Emit(qint64 tickMs, const QString& kind, const QJsonValue& arg) {
    // Undefined means that there is no argument, and the line ends after the kind. A JSON null is
    // not undefined and would be written out as null.
    if (arg.isUndefined()) {
        sink_(QString::number(tickMs) + QLatin1Char(' ') + kind);
    } else {
        sink_(QString::number(tickMs) + QLatin1Char(' ') + kind + QLatin1Char(' ') + Json(arg));
    }
}

// `rest` goes out as it stands, without JSON quoting, so a line feed in it would split the entry.
void HeadlessLog::EmitRaw(qint64 tickMs, const QString& kind, const QString& rest) {
    sink_(QString::number(tickMs) + QLatin1Char(' ') + kind + QLatin1Char(' ') + rest);
}

double VirtualClock::SecondsSinceMidnight() const {
    // Wraps at midnight: a start of 86399 seconds and a tick of 2000 ms give 1.
    return std::fmod(startSeconds_ + double(tickMs_) / 1000.0, 86400.0);
}

void VirtualClock::ProcessEvents() {
    if (deliverDue) {
        deliverDue();
    }
}

// Time never runs backwards: an earlier tick is ignored, so the waits can pass a moment already
// gone by without harm.
void VirtualClock::AdvanceTo(qint64 tickMs) {
    if (tickMs > tickMs_) {
        tickMs_ = tickMs;
    }
}

// Returns false as soon as `changed` reports true after some input, with the clock left at that
// moment, and true when the wait ran its full length.
bool VirtualClock::WaitUntil(qint64 deadlineMicros, const Changed& changed) {
    const qint64 start = tickMs_;
    // Rounded up to whole milliseconds so that the wait never ends early: 1500 microseconds become
    // tick 2.
    const qint64 deadline = (deadlineMicros + 999) / 1000;
    const qint64 ms = deadline > tickMs_ ? deadline - tickMs_ : 0;
    // Both kinds of wait share this count, and lateWakeUp is given it, so the first wait is number
    // 1.
    ++waits_;
    log_.Emit(tickMs_, QStringLiteral("wait"), QJsonValue(double(ms)));
    while (nextInputDue) {
        const qint64 due = nextInputDue();
        if (due < 0) {
            // A negative due time means that no input is coming.
            break;
        }
        // The first full event processing of the wait at or after the due time.
        const qint64 slices =
            due > start ? (due - start + kInputLatencyMs - 1) / kInputLatencyMs : 1;
        // Input is taken only at whole steps of kInputLatencyMs counted from the start of the
        // wait, not from the previous input. Input due exactly one step after the start is taken
        // at that step; due 1 ms later, it waits for the second.
        const qint64 processAt = start + std::max<qint64>(1, slices) * kInputLatencyMs;
        // Input whose step falls on or after the deadline is left for whoever processes events
        // next.
        if (processAt >= deadline) {
            break;
        }
        AdvanceTo(processAt);
        ProcessEvents();
        if (changed && changed()) {
            return false;
        }
        const qint64 next = nextInputDue();
        // Also keeps the loop from spinning: input that ProcessEvents left in place would give the
        // same step again, and the clock would not move.
        if (next >= 0 && next <= tickMs_) {
            break;  // nothing more is taken now; the loop's own processing comes after the wait
        }
    }
    AdvanceTo(deadline);
    if (lateWakeUp) {
        // The delay is added to the deadline, not to the current tick, so a wait that began after
        // its deadline is lengthened only by what reaches beyond the present.
        AdvanceTo(deadline + lateWakeUp(waits_));
    }
    return true;
}

// Unlike WaitUntil, this takes input at its exact due time, includes input due right at the end,
// and adds no late wake-up. A negative `ms` counts as zero, which still delivers input that is
// already due.
bool VirtualClock::WaitProcessing(int ms, const Changed& changed) {
    const qint64 end = tickMs_ + (ms > 0 ? ms : 0);
    ++waits_;
    log_.Emit(tickMs_, QStringLiteral("wait"), QJsonValue(double(end - tickMs_)));
    while (nextInputDue) {
        const qint64 due = nextInputDue();
        if (due < 0 || due > end) {
            break;
        }
        AdvanceTo(due);
        ProcessEvents();
        if (changed && changed()) {
            return false;
        }
        const qint64 next = nextInputDue();
        if (next >= 0 && next <= tickMs_) {
            break;
        }
    }
    AdvanceTo(end);
    return true;
}

int CharWidth(int fontHeight) {
    // Half the height, but at least 1, so that a tiny font still takes up room.
    return std::max(1, fontHeight / 2);
}

// Spacing is in percent, 100 being normal. With height 20 and normal spacing a character takes
// 1000 hundredths; a width of 100 gives room for 10000, so "hello word" (10 characters) stays on
// one line and "hello world" (11) becomes two.
QStringList WrapLines(const QString& text, int width, int fontHeight, const TextSpacing& spacing) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Advances in hundredths of a pixel: a character is spaced by the letter spacing, a blank
    // by the word spacing as well.
    const qint64 letter = qint64(CharWidth(fontHeight)) * spacing.letter;
    const qint64 blank = letter * spacing.word / 100;
    const qint64 room = qint64(width) * 100;
    QStringList paragraphs = t.split(QLatin1Char('\n'));
    if (paragraphs.size() > 1 && paragraphs.last().isEmpty()) {
        paragraphs.removeLast();  // a final line break opens no new line
    }
    QStringList lines;
    for (const QString& paragraph : paragraphs) {
        // Runs of blanks count as one and blanks at either end vanish, since the line is rebuilt
        // with single blanks.
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) {
            // An empty paragraph still takes up a line, so blank lines add to the measured height.
            lines.append(QString());
            continue;
        }
        // The first word of a line is accepted without a check against `room`, so a word wider
        // than that stands whole on its own line.
        QString line = words.first();
        qint64 used = line.size() * letter;
        for (qsizetype i = 1; i < words.size(); ++i) {
            const qint64 more = blank + words[i].size() * letter;
            if (used + more <= room) {
                line += QLatin1Char(' ') + words[i];
                used += more;
            } else {
                lines.append(line);
                line = words[i];
                used = line.size() * letter;
            }
        }
        lines.append(line);
    }
    return lines;
}

void RecordingSurface::SetColors(int, int) {}

void RecordingSurface::DrawCentered(const QString& text, const Rect&, const FontSpec&,
                                    DrawRole role) {
    // Only text in the Unit role is logged; anything drawn in another role leaves no trace. The
    // other drawing methods keep the same rule.
    if (role == DrawRole::Unit) {
        log_.Emit(clock_.TickCount(), QStringLiteral("show"), text);
    }
}

void RecordingSurface::DrawFocused(const QString& word, qsizetype shown, qsizetype, const Rect&,
                                   const FontSpec&, int, DrawRole role) {
    if (role == DrawRole::Unit) {
        // Logs just the characters already shown, not the whole word; the focus position is not
        // recorded.
        log_.Emit(clock_.TickCount(), QStringLiteral("show"), word.left(shown));
    }
}

void RecordingSurface::DrawWrapped(const QString& text, const Rect&, const FontSpec&, Align,
                                   DrawRole role) {
    if (role == DrawRole::Unit) {
        log_.Emit(clock_.TickCount(), QStringLiteral("show"), text);
    }
}

int RecordingSurface::MeasureWrapped(const QString& text, int width, const FontSpec& font) {
    // WrapLines returns one empty line for empty text, which would otherwise measure as one line
    // high.
    if (text.isEmpty()) {
        return 0;
    }
    return static_cast<int>(WrapLines(text, width, font.height, font.spacing).size()) * font.height;
}

void RecordingSurface::ShowContext(const PauseContext& context) {
    context_ = context;
    const QString joined = context.lines.join(QLatin1Char('\n'));
    const qsizetype from = std::clamp<qsizetype>(context.markFrom, 0, joined.size());
    // The end is clamped against the already clamped start, so a reversed or oversized mark gives
    // an empty or shortened middle part instead of a bad range. For "one two" marked 4 to 7 the
    // log gets "one ", "two" and "".
    const qsizetype to = std::clamp<qsizetype>(context.markTo, from, joined.size());
    log_.Emit(clock_.TickCount(), QStringLiteral("context"),
              QJsonArray{joined.left(from), joined.mid(from, to - from), joined.mid(to)});
}

void RecordingSurface::HideContext() {
    // Logged only when a context was showing, so repeated calls add no lines.
    if (context_) {
        context_.reset();
        log_.Emit(clock_.TickCount(), QStringLiteral("context-end"));
    }
}

void RecordingSurface::SetProgressLine(int x1, int y1, int x2, int y2) {
    progress_[0] = x1, progress_[1] = y1, progress_[2] = x2, progress_[3] = y2;
}

void RecordingSurface::SetCaption(const QString& caption) {
    // Setting the same caption again is not logged.
    if (caption != caption_) {
        caption_ = caption;
        log_.Emit(clock_.TickCount(), QStringLiteral("caption"), caption);
    }
}

void RecordingSurface::NudgeMouse() {
    log_.Emit(clock_.TickCount(), QStringLiteral("nudge"));
}

QString AnswerQueue::Pop() {
    if (answers_.empty()) {
        // With no answers left the result is empty, which Question takes as no and TextAnswer
        // passes on as a cancelled dialog.
        return {};
    }
    QString a = answers_.front();
    answers_.pop_front();
    return a;
}

void RecordingDesktop::SetText(const QString& text) {
    text_ = text;
    hasText_ = true;
    log_.Emit(clock_.TickCount(), QStringLiteral("clipboard"), text);
}

void RecordingDesktop::Clear() {
    Empty();
    log_.Emit(clock_.TickCount(), QStringLiteral("clipboard-cleared"));
}

Outcome RecordingDesktop::Open(const CheckedTarget& target) {
    log_.Emit(clock_.TickCount(), QStringLiteral("shell"), target.Asked());
    // The request is logged before this check, so a failing attempt shows in the log too.
    if (!shellFailure.isEmpty()) {
        return Failure(shellFailure);
    }
    return {};
}

void RecordingDesktop::MessageBox(const QString& text, const QString&) {
    log_.Emit(clock_.TickCount(), QStringLiteral("message"), text);
}

bool RecordingDesktop::Question(const QString& text, const QString&) {
    log_.Emit(clock_.TickCount(), QStringLiteral("question"), text);
    // Anything but an exact "yes" counts as no. The answer is used up either way.
    return answers_.Pop() == QLatin1String("yes");
}

// Turns "cancel" and "no" into the empty string, the one sign of a cancelled dialog that the
// callers need to test.
QString RecordingDesktop::TextAnswer() {
    const QString a = answers_.Pop();
    return a == QLatin1String("cancel") || a == QLatin1String("no") ? QString() : a;
}

QString RecordingDesktop::OpenFileName(const QString&, const QList<FileFilter>&, const QString&,
                                       bool) {
    log_.Emit(clock_.TickCount(), QStringLiteral("dialog"), QStringLiteral("open-file"));
    return TextAnswer();
}

QString RecordingDesktop::SaveFileName(const QString&, const QList<FileFilter>&,
                                       const QString& defaultExtension, const QString&) {
    log_.Emit(clock_.TickCount(), QStringLiteral("dialog"), QStringLiteral("save-file"));
    QString path = TextAnswer();
    // The default extension is appended when the typed name has none.
    if (!path.isEmpty() && !defaultExtension.isEmpty() &&
        !path.section(QLatin1Char('/'), -1).contains(QLatin1Char('.'))) {
        path += QLatin1Char('.') + defaultExtension;
    }
    return path;
}

std::optional<FontChoice> RecordingDesktop::ChooseFont(const FontChoice& start) {
    log_.Emit(clock_.TickCount(), QStringLiteral("dialog"), QStringLiteral("font"));
    // The answer is the face, a blank and the point size: "Arial 12.5"; OK keeps the font the
    // dialog opened with.
    const QString a = TextAnswer();
    if (a == QLatin1String("ok")) {
        return start;
    }
    // Split at the last blank because a face name may contain blanks: "Times New Roman 12.5" gives
    // "Times New Roman" and 12.5. An answer without a face or without a number counts as
    // cancelled.
    const qsizetype blank = a.lastIndexOf(QLatin1Char(' '));
    if (a.isEmpty() || blank <= 0) {
        return std::nullopt;
    }
    bool ok = false;
    const double size = a.mid(blank + 1).toDouble(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return FontChoice{a.left(blank), size};
}

std::optional<int> RecordingDesktop::ChooseColor(int start) {
    log_.Emit(clock_.TickCount(), QStringLiteral("dialog"), QStringLiteral("color"));
    const QString a = TextAnswer();
    if (a == QLatin1String("ok")) {
        return start;  // OK keeps the colour the dialog opened with
    }
    bool ok = false;
    const int rgb = a.toInt(&ok);
    // A cancelled dialog needs no test of its own, as the empty string does not convert to a
    // number.
    return ok ? std::optional<int>(rgb) : std::nullopt;
}

std::optional<PrinterChoice> RecordingDesktop::ChoosePrinter(const QString&) {
    log_.Emit(clock_.TickCount(), QStringLiteral("dialog"), QStringLiteral("print"));
    const QString a = TextAnswer();
    if (a.isEmpty()) {
        return std::nullopt;
    }
    return a == QLatin1String("ok") ? PrinterChoice{} : PrinterChoice{{}, a};
}

QString RecordingSpeech::ModeName(int voice) {
    if (voice == 1) {
        return QStringLiteral("Voice One");
    }
    if (voice == 2) {
        return QStringLiteral("Voice Two");
    }
    return {};
}

void RecordingSpeech::Speak(const QString& text) {
    log_.Emit(clock_.TickCount(), QStringLiteral("speak"), text);
}

void RecordingSpeech::AudioReset() {
    log_.Emit(clock_.TickCount(), QStringLiteral("audio-reset"));
    coming_.clear();
    // With no words left and the end at zero, FollowedDone is true at once.
    endsAtMicros_ = 0;
}

// Spreads the words evenly from the present tick. At 200 words a minute each takes 300000
// microseconds, so "a bc" spoken at tick 1000 gives offsets 0 and 2, due at 1000000 and 1300000,
// and ends at 1600000. `rate_` must not be zero.
void RecordingSpeech::SpeakFollowed(const QString& text) {
    Speak(text);
    const qint64 start = clock_.TickCount() * 1000;
    const qint64 wordMicros = 60'000'000 / rate_;
    // A new text replaces the words still to come instead of queueing behind them.
    coming_.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A word begins at a character above 32 that opens the text or follows a blank or control
        // character.
        if (text[i].unicode() > 32 && (i == 0 || text[i - 1].unicode() <= 32)) {
            // The number of words found so far serves as this word's index, so the first is due at
            // once.
            coming_.append({static_cast<int>(i), start + coming_.size() * wordMicros});
        }
    }
    endsAtMicros_ = start + coming_.size() * wordMicros;
}

QVector<SpeechEngine::WordEvent> RecordingSpeech::TakeWordEvents() {
    const qint64 now = clock_.TickCount() * 1000;
    qsizetype heard = 0;
    // The words are in order of time, so the due ones are always at the front; each is handed out
    // once.
    while (heard < coming_.size() && coming_[heard].dueMicros <= now) {
        ++heard;
    }
    QVector<WordEvent> taken = coming_.mid(0, heard);
    coming_.remove(0, heard);
    return taken;
}

bool RecordingSpeech::FollowedDone() {
    // Both tests are needed: the last word must have been collected by TakeWordEvents, and its
    // speaking time must have passed.
    return coming_.isEmpty() && clock_.TickCount() * 1000 >= endsAtMicros_;
}

qint64 RecordingSpeech::NextWordDueMicros() {
    // May lie in the past when a due word has not been collected yet.
    return coming_.isEmpty() ? -1 : coming_.front().dueMicros;
}

bool RecordingPrinter::BeginJob(const QString& fontName, int fontSize, const TextSpacing& spacing) {
    fontName_ = fontName;
    fontSize_ = fontSize;
    spacing_ = spacing;
    const bool started = available || chosen_;
    // A chosen printer counts for one job only; after that `available` alone decides, until
    // another is chosen.
    chosen_ = false;
    return started;
}

int RecordingPrinter::MeasureWrapped(const QString& text) {
    if (text.isEmpty()) {
        return 0;
    }
    // The font size serves as the line height, so this depends on the font and spacing that
    // BeginJob stored.
    return static_cast<int>(WrapLines(text, PageWidth(), fontSize_, spacing_).size()) * fontSize_;
}

bool RecordingPrinter::DrawPage(const QString& text) {
    log_.Emit(clock_.TickCount(), QStringLiteral("print-page"), text);
    return true;
}

bool RecordingPrinter::EndJob() {
    log_.Emit(clock_.TickCount(), QStringLiteral("print-end"), QStringLiteral("sent"));
    return true;
}

void RecordingPrinter::KillJob() {
    // Shares its kind with EndJob; only the argument tells a discarded job from a sent one.
    log_.Emit(clock_.TickCount(), QStringLiteral("print-end"), QStringLiteral("discarded"));
}

HeadlessPlatform::HeadlessPlatform(std::function<void(const QString&)> sink,
                                   ProgramWindows& windows, int width, int height,
                                   double clockSeconds)
    : log(std::move(sink)),
      clock(log, clockSeconds),
      surface(log, clock, width, height),
      desktop(log, clock, answers),
      printer(log, clock) {
    // The platform holds plain pointers to this object's own members, so it must not be used after
    // this object is gone. `windows` belongs to the caller and must live as long.
    platform.surface = &surface;
    platform.pump = &clock;
    platform.clock = &clock;
    // One object serves as clipboard, shell and dialogs, so all questions and dialogs draw on the
    // same answer queue.
    platform.clipboard = &desktop;
    platform.shell = &desktop;
    platform.dialogs = &desktop;
    platform.windows = &windows;
    platform.printer = &printer;
}
