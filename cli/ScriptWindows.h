// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's own windows for the script driver, in a part of their own
// (lexiglide-windows.so): a script that opens no window runs on Qt Core alone and never loads
// the desktop toolkit, its offscreen platform or a font.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

struct AppState;
class Clock;
class HeadlessLog;
class RecordingSurface;

// One line of the script.
struct ScriptCommand {
    int line = 0;
    qint64 due = 0;
    QStringList words;  // tokens; TEXT arguments keep their JSON form
};

// What the windows ask of the driver.
class WindowHost {
public:
    [[noreturn]] virtual void Fail(int line, const QString& message) = 0;
    // The window of that name is not part of this version (ends the run).
    [[noreturn]] virtual void NotBuilt(const QString& codeName) = 0;
    virtual void Emit(const QString& kind, const QJsonValue& arg) = 0;
    virtual QJsonValue ParseValue(const ScriptCommand& command, const QString& token) = 0;
    // The next queued answer, if there is one.
    virtual bool TakeAnswer(QString& answer) = 0;
    // Delivers the next command of the script; false when none is left.
    virtual bool DeliverNextCommand() = 0;

protected:
    ~WindowHost() = default;
};

// The windows of the program the script has open, by code name.
class ScriptWindows {
public:
    virtual ~ScriptWindows() = default;
    // The main window as the drawing area (`--surface window`).
    virtual std::unique_ptr<RecordingSurface> CreateSurface(HeadlessLog& log, const Clock& clock,
                                                            int width, int height) = 0;
    virtual bool ShowModal(AppState& app, const QString& codeName) = 0;
    virtual bool ShowModeless(AppState& app, const QString& codeName) = 0;
    virtual bool IsOpen(const QString& codeName) const = 0;
    // The following act on an open window.
    virtual QJsonObject Describe(const QString& codeName) = 0;
    virtual void Control(const ScriptCommand& command) = 0;
    // A click on a control; `modifiers` are Qt::KeyboardModifiers.
    virtual void Press(const ScriptCommand& command, bool right, int modifiers) = 0;
    virtual void Close(const QString& codeName) = 0;
    // Closes every open window by its close box.
    virtual void CloseAll() = 0;
    // Deletes the modeless windows that have closed; only between top-level commands, when
    // none of their handlers is running.
    virtual void ReapClosed() = 0;
};

struct WindowsTable {
    // Starts the desktop toolkit's application object; the caller has ended its Qt Core one
    // (there is one at a time). The arguments are those of main and must outlive the windows.
    ScriptWindows* (*create)(int& argc, char** argv, WindowHost& host);
};

inline constexpr char kWindowsTableEntry[] = "LexiglideWindowsTable";
