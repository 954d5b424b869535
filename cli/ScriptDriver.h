// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppState.h"
#include "platform/headless/Headless.h"
#include "platform/qt/PdfReader.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class MprisService;
class ProgramWindow;

struct DriverOptions {
    QString programDir;
    int width = 1000;
    int height = 700;
    QString args;
    double clockSeconds = 43200;
    // Draw and measure on the real main window (offscreen, real fonts) instead of fixed metrics.
    bool windowSurface = false;
};

// Runs the program logic on the headless platform from a script and prints what a person would
// have seen and heard.
class ScriptDriver : public ProgramWindows {
public:
    explicit ScriptDriver(const DriverOptions& options);
    ~ScriptDriver() override;
    // Returns the exit code.
    int Run(const QStringList& scriptLines);

    // ProgramWindows
    bool ShowModal(AppState& app, const QString& codeName) override;
    bool ShowModeless(AppState& app, const QString& codeName) override;
    QString PopupMenu(const QVector<MenuItem>& items, int x, int y) override;
    void NotBuilt(const QString& what) override;

private:
    struct Command {
        int line = 0;
        qint64 due = 0;
        QStringList words;  // tokens; TEXT arguments keep their JSON form
    };
    bool Parse(const QStringList& lines);
    // The end of the script (closing the window) at an event processing of a run that has
    // waited since the last command without the clock moving.
    void EndIfClockStill();
    void DeliverNext();
    void DeliverDue();
    // Closes open windows and runs the main window's shutdown steps (once).
    void CloseMainWindow();
    void Execute(const Command& command);
    [[noreturn]] void Fail(int line, const QString& message);
    void Emit(const QString& kind, const QJsonValue& arg = QJsonValue::Undefined);
    QJsonValue ParseValue(const Command& c, const QString& token);
    QString TextArg(const Command& c, int index);
    int IntArg(const Command& c, int index);
    ProgramWindow* OpenWindow(const Command& c, const QString& name);
    void RunModal(ProgramWindow& window);
    void AnswerWindow(ProgramWindow& window, const QString& answer);
    void Inspect(const Command& c);
    void Control(const Command& c);
    void Press(const Command& c);
    // Deletes the modeless windows that have closed; only between top-level commands, when
    // none of their handlers is running.
    void ReapClosedWindows();
    // Waits in real time for the next call of the media keys on the session bus and runs it.
    void MediaWait(const Command& c);

    DriverOptions options_;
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
    QHash<QString, QPointer<ProgramWindow>> openWindows_;
    struct Modeless {
        std::unique_ptr<ProgramWindow> window;
        bool closed = false;
    };
    std::vector<std::unique_ptr<Modeless>> modeless_;
    // The media keys on the session bus, when there is one, and the calls not yet run.
    std::unique_ptr<MprisService> mpris_;
    std::deque<std::function<void()>> mediaCalls_;
};
