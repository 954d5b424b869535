// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppState.h"
#include "ScriptWindows.h"
#include "platform/headless/Headless.h"
#include "platform/qt/PdfReader.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class MprisService;
struct MprisTable;

struct DriverOptions {
    QString programDir;
    int width = 1000;
    int height = 700;
    QString args;
    double clockSeconds = 43200;
    // Draw and measure on the real main window (offscreen, real fonts) instead of fixed metrics.
    bool windowSurface = false;
    // The arguments of main and the Qt Core application the driver runs on until a script first
    // needs a window; then it makes way for the desktop toolkit's.
    int* argc = nullptr;
    char** argv = nullptr;
    std::unique_ptr<QCoreApplication>* coreApplication = nullptr;
};

// Runs the program logic on the headless platform from a script and prints what a person would
// have seen and heard.
class ScriptDriver : public ProgramWindows, private WindowHost {
public:
    explicit ScriptDriver(const DriverOptions& options);
    ~ScriptDriver() override;
    // Returns the exit code.
    int Run(const QStringList& scriptLines);

    // ProgramWindows
    bool ShowModal(AppState& app, const QString& codeName) override;
    bool ShowModeless(AppState& app, const QString& codeName) override;
    QString PopupMenu(const QVector<MenuItem>& items, int x, int y) override;
    [[noreturn]] void NotBuilt(const QString& what) override;

private:
    using Command = ScriptCommand;
    // WindowHost
    bool TakeAnswer(QString& answer) override;
    bool DeliverNextCommand() override;
    void Emit(const QString& kind, const QJsonValue& arg) override;

    // The program's windows, loaded with the first one needed.
    ScriptWindows& Windows();
    bool Parse(const QStringList& lines);
    // The end of the script (closing the window) at an event processing of a run that has
    // waited since the last command without the clock moving.
    void EndIfClockStill();
    void DeliverNext();
    void DeliverDue();
    // Closes open windows and runs the main window's shutdown steps (once).
    void CloseMainWindow();
    void Execute(const Command& command);
    [[noreturn]] void Fail(int line, const QString& message) override;
    QJsonValue ParseValue(const Command& c, const QString& token) override;
    QString TextArg(const Command& c, int index);
    int IntArg(const Command& c, int index);
    // Ends the run with an error unless that window is open.
    void RequireOpen(const Command& c, const QString& name);
    void Inspect(const Command& c);
    void Control(const Command& c);
    void Press(const Command& c);
    void ReapClosedWindows();
    // Waits in real time for the next call of the media keys on the session bus and runs it.
    void MediaWait(const Command& c);
    // Puts the program on the session bus as a media player, when there is a bus; and takes it
    // off again.
    void StartMediaKeys();
    void StopMediaKeys();

    DriverOptions options_;
    // Before everything that may hold a window: it goes last, and the application with it.
    std::unique_ptr<ScriptWindows> windows_;
    HeadlessPlatform headless_;
    HeadlessLog& log_;
    VirtualClock& clock_;
    std::unique_ptr<RecordingSurface> windowSurface_;
    RecordingSurface& surface_;
    AnswerQueue& answers_;
    RecordingDesktop& desktop_;
    Platform& platform_;
    PdfReader pdf_;
    std::unique_ptr<AppState> app_;
    std::deque<Command> queue_;
    int currentLine_ = 0;
    // The virtual time at which the last command was delivered, and the waits made until then.
    qint64 lastDeliveryTick_ = 0;
    qint64 waitsAtDelivery_ = 0;
    // The media keys on the session bus, when there is one, and the calls not yet run.
    const MprisTable* mprisPart_ = nullptr;
    MprisService* mpris_ = nullptr;
    std::deque<std::function<void()>> mediaCalls_;
};
