// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <functional>

// Time and event processing. A presentation draws a unit, processes pending events once and waits
// until the unit's deadline. A wait lets painting through and holds input back, but never for
// longer than kInputLatencyMs: between such stretches it processes every pending event, input
// included, so keys, clicks, menus and the close box act within that time whatever runs.
class EventPump {
public:
    // The longest stretch a wait holds input back, in ms.
    static constexpr int kInputLatencyMs = 50;
    // Tells a wait that a handler run during it changed what the waiting loop acts on.
    using Changed = std::function<bool()>;

    virtual ~EventPump() = default;
    // Handle pending window input (keys, clicks, menus, drops) once.
    virtual void ProcessEvents() = 0;
    // Monotonic time in microseconds, for deadlines.
    virtual qint64 NowMicros() const = 0;
    // Block until `deadlineMicros`, processing all events every kInputLatencyMs (from the start
    // of the wait). Returns false when it ended early because `changed` said so after such a
    // processing.
    virtual bool WaitUntil(qint64 deadlineMicros, const Changed& changed) = 0;
    // Wait `ms` while processing window events continuously; false when it ended early because
    // `changed` said so.
    virtual bool WaitProcessing(int ms, const Changed& changed) = 0;

    void WaitUntil(qint64 deadlineMicros) { WaitUntil(deadlineMicros, Changed()); }
    void WaitProcessing(int ms) { WaitProcessing(ms, Changed()); }
    void Wait(int ms) { WaitUntil(NowMicros() + qint64(ms) * 1000); }
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the system started.
    virtual qint64 TickCount() const = 0;
    // Seconds since midnight, wrapping at 86400.
    virtual double SecondsSinceMidnight() const = 0;
};
