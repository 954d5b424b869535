#pragma once

#include <QtGlobal>

// Time and event processing. A presentation draws a unit, processes pending events once and waits
// until the unit's deadline; waits let painting through but keep input for the next ProcessEvents.
class EventPump {
public:
    virtual ~EventPump() = default;
    // Handle pending window input (keys, clicks, menus, drops) once.
    virtual void ProcessEvents() = 0;
    // Monotonic time in microseconds, for deadlines.
    virtual qint64 NowMicros() const = 0;
    // Block until `deadlineMicros`; input stays queued.
    virtual void WaitUntil(qint64 deadlineMicros) = 0;
    // Wait `ms` while processing window events continuously.
    virtual void WaitProcessing(int ms) = 0;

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
