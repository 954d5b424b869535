// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Platform.h"

#include <QJsonValue>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

// The headless platform: a virtual clock, a recording drawing area with fixed text metrics,
// recording clipboard, shell and speech, and dialogs answered from a queue. Everything a person
// would see or hear is written to the log as `T KIND ARG`.

class HeadlessLog {
public:
    explicit HeadlessLog(std::function<void(const QString&)> sink) : sink_(std::move(sink)) {}
    void Emit(qint64 tickMs, const QString& kind, const QJsonValue& arg = QJsonValue::Undefined);
    void EmitRaw(qint64 tickMs, const QString& kind, const QString& rest);
    static QString Json(const QJsonValue& value);

private:
    std::function<void(const QString&)> sink_;
};

class VirtualClock : public Clock, public EventPump {
public:
    VirtualClock(HeadlessLog& log, double startSeconds) : log_(log), startSeconds_(startSeconds) {}
    qint64 TickCount() const override { return tickMs_; }
    double SecondsSinceMidnight() const override;
    qint64 NowMicros() const override { return tickMs_ * 1000; }
    void ProcessEvents() override;
    // A wait holds input back as the window's does: input due meanwhile is delivered at the
    // wait's next full event processing (every kInputLatencyMs from its start), and the wait
    // ends there when `changed` says so. Input due at the deadline comes at the loop's own
    // event processing after it.
    bool WaitUntil(qint64 deadlineMicros, const Changed& changed) override;
    // Input due up to the end is delivered at its due time, as continuous processing does.
    bool WaitProcessing(int ms, const Changed& changed) override;
    using EventPump::WaitProcessing;
    using EventPump::WaitUntil;

    // Moves the clock forward (never back).
    void AdvanceTo(qint64 tickMs);
    // Delivers input that is due by now; set by the script driver.
    std::function<void()> deliverDue;
    // The tick at which the next queued input is due, or -1 when none is queued; set by the
    // script driver. Without it nothing is delivered inside a wait.
    std::function<qint64()> nextInputDue;
    // Timed waits so far, of any length.
    qint64 WaitCount() const { return waits_; }
    // Stands in for a busy machine in tests: how many ms after its deadline the WaitUntil of
    // that number (WaitCount, from 1) wakes up. Unset, every wait ends on the dot.
    std::function<qint64(qint64 wait)> lateWakeUp;

private:
    HeadlessLog& log_;
    qint64 waits_ = 0;
    double startSeconds_;
    qint64 tickMs_ = 0;
};

// Word wrapping with the fixed metrics: every character is height / 2 pixels wide.
// Letter spacing scales every character's width, word spacing a blank's once more.
QStringList WrapLines(const QString& text, int width, int fontHeight,
                      const TextSpacing& spacing = {});
int CharWidth(int fontHeight);

class RecordingSurface : public Surface {
public:
    RecordingSurface(HeadlessLog& log, const Clock& clock, int width, int height)
        : log_(log), clock_(clock), width_(width), height_(height) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    virtual void Resize(int width, int height) { width_ = width, height_ = height; }
    void SetColors(int backColor, int textColor) override;
    void Clear() override { HideContext(); }
    void Fill(const Rect&) override {}
    void DrawCentered(const QString& text, const Rect& rect, const FontSpec& font,
                      DrawRole role) override;
    void DrawFocused(const QString& word, qsizetype shown, qsizetype focus, const Rect& rect,
                     const FontSpec& font, int focusColor, DrawRole role) override;
    void DrawWrapped(const QString& text, const Rect& rect, const FontSpec& font, Align align,
                     DrawRole role) override;
    int MeasureWrapped(const QString& text, int width, const FontSpec& font) override;
    void Invalidate(const Rect&) override {}
    void Repaint() override {}
    // Logged as `context` with the text before the mark, the mark and the text after (lines
    // joined by line feeds), and `context-end` when it goes.
    void ShowContext(const PauseContext& context) override;
    void HideContext() override;
    const std::optional<PauseContext>& ShownContext() const { return context_; }
    void SetProgressLine(int x1, int y1, int x2, int y2) override;
    void SetProgressLineVisible(bool visible) override { progressVisible_ = visible; }
    QString Caption() const override { return caption_; }
    void SetCaption(const QString& caption) override;
    void SetBusyPointer(bool busy) override { busy_ = busy; }
    bool IsForeground() const override { return true; }
    void NudgeMouse() override;
    void SetFullScreen(bool on) override { fullScreen_ = on; }
    bool IsFullScreen() const { return fullScreen_; }
    int WindowState() const override { return windowState_; }
    void SetWindowState(int state) override { windowState_ = state; }
    QRectF GeometryTwips() const override { return geometry_; }
    void SetGeometryTwips(const QRectF& geometry) override { geometry_ = geometry; }
    void SetFocus() override {}
    void Close() override {
        closeRequested = true;
        if (onClose) {
            onClose();
        }
    }

    bool closeRequested = false;
    // Runs when the window is closed, as a window's close event does.
    std::function<void()> onClose;
    bool busy_ = false;
    bool progressVisible_ = false;
    int progress_[4] = {0, 0, 0, 0};

private:
    HeadlessLog& log_;
    const Clock& clock_;
    int width_;
    int height_;
    QString caption_ = QStringLiteral("Lexiglide");
    int windowState_ = 0;
    bool fullScreen_ = false;
    QRectF geometry_{2475, 540, 8355, 3195};
    std::optional<PauseContext> context_;
};

// Answers queued by the script: "ok", "cancel", "yes", "no" or a text.
class AnswerQueue {
public:
    void Push(const QString& answer) { answers_.push_back(answer); }
    bool Empty() const { return answers_.empty(); }
    QString Pop();

private:
    std::deque<QString> answers_;
};

class RecordingDesktop : public Clipboard, public Shell, public Dialogs {
public:
    RecordingDesktop(HeadlessLog& log, const Clock& clock, AnswerQueue& answers)
        : log_(log), clock_(clock), answers_(answers) {}
    // Clipboard
    bool HasText() const override { return hasText_; }
    QString Text() const override { return text_; }
    void SetText(const QString& text) override;
    void Clear() override;
    void Put(const QString& text) { text_ = text, hasText_ = true; }
    void Empty() { text_.clear(), hasText_ = false; }
    // Shell
    Outcome Open(const CheckedTarget& target) override;
    // What the shell answers: empty, it opens everything; else why it cannot.
    QString shellFailure;
    // Dialogs
    void MessageBox(const QString& text, const QString& title) override;
    bool Question(const QString& text, const QString& title) override;
    QString OpenFileName(const QString& title, const QList<FileFilter>& filters,
                         const QString& startFolder, bool mustExist) override;
    QString SaveFileName(const QString& title, const QList<FileFilter>& filters,
                         const QString& defaultExtension, const QString& startFolder) override;
    std::optional<FontChoice> ChooseFont(const FontChoice& start) override;
    std::optional<int> ChooseColor(int rgb) override;
    // "ok" takes the printer the dialog offers; a text is the PDF file to print into.
    std::optional<PrinterChoice> ChoosePrinter(const QString& pdfName) override;

private:
    QString TextAnswer();
    HeadlessLog& log_;
    const Clock& clock_;
    AnswerQueue& answers_;
    QString text_;
    bool hasText_ = false;
};

// A speech engine with two voices that records what it is asked to say.
class RecordingSpeech : public SpeechEngine {
public:
    RecordingSpeech(HeadlessLog& log, const Clock& clock) : log_(log), clock_(clock) {}
    int CountEngines() override { return 2; }
    QString ModeName(int voice) override;
    void Select(int voice) override { selected = voice; }
    int VoiceInUse() override { return selected; }
    void Speak(const QString& text) override;
    void AudioReset() override;
    int selected = 0;

    // Words sound one after another at the rate set, each taking 60000 / rate ms of the virtual
    // clock; the text is logged as Speak logs it.
    bool HasWordEvents() const override { return true; }
    void SpeakFollowed(const QString& text) override;
    QVector<WordEvent> TakeWordEvents() override;
    bool FollowedDone() override;
    qint64 NextWordDueMicros() override;
    void SetRate(int wordsPerMinute) override { rate_ = std::max(1, wordsPerMinute); }

private:
    HeadlessLog& log_;
    const Clock& clock_;
    int rate_ = 175;
    QVector<WordEvent> coming_;  // words not yet heard, in order
    qint64 endsAtMicros_ = 0;    // when the last word has been heard
};

// A printer with a printable area of 2000 x 2800 pixels and the fixed text metrics (a font of n
// points is n pixels tall); it records the pages it draws and how each job ended.
class RecordingPrinter : public Printer {
public:
    RecordingPrinter(HeadlessLog& log, const Clock& clock) : log_(log), clock_(clock) {}
    bool HasDefault() const override { return available || chosen_; }
    void UsePrinter(const PrinterChoice&) override { chosen_ = true; }
    bool BeginJob(const QString& fontName, int fontSize, const TextSpacing& spacing) override;
    int PageWidth() const override { return 2000; }
    int PageHeight() const override { return 2800; }
    QString FontName() const override { return fontName_; }
    double FontSize() const override { return fontSize_; }
    int MeasureWrapped(const QString& text) override;
    bool DrawPage(const QString& text) override;
    bool NewPage() override { return true; }
    bool EndJob() override;
    void KillJob() override;
    // Without a default printer a job starts only on a printer chosen in the print dialog.
    bool available = true;

private:
    HeadlessLog& log_;
    const Clock& clock_;
    bool chosen_ = false;
    QString fontName_;
    int fontSize_ = 0;
    TextSpacing spacing_;
};

// Program windows that are never shown; reaching a part that is not built calls `notBuilt`.
class NoProgramWindows : public ProgramWindows {
public:
    explicit NoProgramWindows(std::function<void(const QString&)> notBuilt = {})
        : notBuilt_(std::move(notBuilt)) {}
    bool ShowModal(AppState&, const QString&) override { return false; }
    QString PopupMenu(const QVector<MenuItem>&, int, int) override { return {}; }
    void NotBuilt(const QString& what) override {
        if (notBuilt_) {
            notBuilt_(what);
        }
    }

private:
    std::function<void(const QString&)> notBuilt_;
};

// The whole headless platform, assembled: the log goes to `sink`.
struct HeadlessPlatform {
    HeadlessPlatform(std::function<void(const QString&)> sink, ProgramWindows& windows,
                     int width = 1000, int height = 700, double clockSeconds = 43200);
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    HeadlessLog log;
    VirtualClock clock;
    RecordingSurface surface;
    AnswerQueue answers;
    RecordingDesktop desktop;
    RecordingPrinter printer;
    Platform platform;
};
