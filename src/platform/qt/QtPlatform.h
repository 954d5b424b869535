// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Platform.h"
#include "platform/qt/QtPrinter.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

class QWidget;

// Time on the real clock; waits let painting through and hold input back for at most
// kInputLatencyMs at a time.
class QtEventPump : public EventPump, public Clock {
public:
    QtEventPump();
    void ProcessEvents() override;
    qint64 NowMicros() const override;
    bool WaitUntil(qint64 deadlineMicros, const Changed& changed) override;
    bool WaitProcessing(int ms, const Changed& changed) override;
    using EventPump::WaitProcessing;
    using EventPump::WaitUntil;
    qint64 TickCount() const override;
    double SecondsSinceMidnight() const override;
    // Runs `input` where a key would run: at the next full event processing of a running
    // presentation, or from the event loop when none runs; never inside a wait that holds input
    // back, and never inside the caller.
    void PostInput(std::function<void()> input);

private:
    void RunPostedInput();
    // Paints and runs timers until `untilMicros`; keys and clicks stay queued. `onTheDot`: the
    // moment is a unit's deadline, so the last stretch is spun rather than slept.
    void HoldInputUntil(qint64 untilMicros, bool onTheDot);
    // CLOCK_MONOTONIC at construction; deadlines are microseconds from it.
    qint64 originNanos_;
    int holdingInput_ = 0;
    std::deque<std::function<void()>> postedInput_;
    // Runs the posted input from the event loop; ends with the pump.
    QTimer postedInputTimer_;
};

// The system clipboard, the shell's "open" and the standard dialogs, owned by the main window.
class QtDesktop : public Clipboard, public Shell, public Dialogs {
public:
    explicit QtDesktop(QWidget* owner) : owner_(owner) {}
    bool HasText() const override;
    QString Text() const override;
    void SetText(const QString& text) override;
    void Clear() override;
    Outcome Open(const CheckedTarget& target) override;
    void MessageBox(const QString& text, const QString& title) override;
    bool Question(const QString& text, const QString& title) override;
    QString OpenFileName(const QString& title, const QList<FileFilter>& filters,
                         const QString& startFolder, bool mustExist) override;
    QString SaveFileName(const QString& title, const QList<FileFilter>& filters,
                         const QString& defaultExtension, const QString& startFolder) override;
    std::optional<FontChoice> ChooseFont(const FontChoice& start) override;
    std::optional<int> ChooseColor(int rgb) override;
    std::optional<PrinterChoice> ChoosePrinter(const QString& pdfName) override;

private:
    QWidget* owner_;
};

// The program's windows run modally over the main window; the pop-up menu is a QMenu.
class QtWindows : public ProgramWindows {
public:
    explicit QtWindows(QWidget* owner) : owner_(owner) {}
    bool ShowModal(AppState& app, const QString& codeName) override;
    bool ShowModeless(AppState& app, const QString& codeName) override;
    QString PopupMenu(const QVector<MenuItem>& items, int x, int y) override;
    void NotBuilt(const QString& what) override;

private:
    QWidget* owner_;
    // The open modeless windows; each deletes itself when closed.
    QHash<QString, QPointer<QWidget>> modeless_;
};

// The Qt platform around a main window, assembled.
struct QtPlatformSet {
    QtPlatformSet(QWidget* owner, Surface& surface);
    QtPlatformSet(const QtPlatformSet&) = delete;
    QtPlatformSet& operator=(const QtPlatformSet&) = delete;

    QtEventPump pump;
    QtDesktop desktop;
    QtWindows windows;
    QtPrinter printer;
    Platform platform;
};

// Qt's file-dialog filter text for a list of description/pattern pairs.
QString QtFilterText(const QList<FileFilter>& filters);
