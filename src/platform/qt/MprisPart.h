// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The media keys' service as a part of its own, for the script driver: the driver runs on Qt
// Core alone, and Qt's D-Bus module is loaded only where a session bus is there to be used.

#include <QString>

#include <functional>

struct AppState;
class MprisService;

struct MprisPartHooks {
    std::function<void(std::function<void()>)> deliver;
    std::function<void(const QString&)> called;
};

struct MprisTable {
    MprisService* (*create)(AppState& app, MprisPartHooks hooks);
    void (*destroy)(MprisService* service);
    // False, and nothing said, when the name cannot be had.
    bool (*registerOnBus)(MprisService& service);
    void (*refresh)(MprisService& service);
    QString (*serviceName)(const MprisService& service);
};

inline constexpr char kMprisTableEntry[] = "LexiglideMprisTable";
