// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commands/MediaKeys.h"

#include <QDBusConnection>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <functional>

struct AppState;

// The program as a media player on the desktop's session bus (MPRIS): the media keys, sound
// applets and player tools start, pause, stop and step it, and show what is read.
class MprisService : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // Runs a call's command where a key would run: between units of a running
        // presentation, never inside a wait that holds input back. Required.
        std::function<void(std::function<void()>)> deliver;
        std::function<void()> raise;  // null: the player cannot be raised
        std::function<void()> quit;   // null: the player cannot be told to quit
        // Told of each call, by its method name, before its command runs.
        std::function<void(const QString&)> called;
    };
    MprisService(AppState& app, Hooks hooks);
    ~MprisService() override;

    // Takes the player's name on the session bus; a second program takes the name with
    // ".instance" and its process id. False, and nothing said, when there is no session bus or
    // the name cannot be had.
    bool Register();
    QString ServiceName() const { return serviceName_; }
    // Tells the bus of a changed status, title or text.
    void Refresh();

    // For the bus interfaces.
    void Call(const QString& method, std::function<void()> command);
    void Act(MediaAction action);
    MediaStatus Status() const;
    QString PlaybackStatus() const;
    QVariantMap Metadata() const;
    bool CanRaise() const { return bool(hooks_.raise); }
    bool CanQuit() const { return bool(hooks_.quit); }
    void Raise();
    void Quit();

private:
    AppState& app_;
    Hooks hooks_;
    QDBusConnection bus_;
    QString serviceName_;
    QTimer poll_;
    // What the bus was last told.
    QString toldStatus_;
    QString toldTrack_;
    QString toldTitle_;
    bool toldCanStep_ = false;
    bool toldCanPlay_ = false;
    // The word count of the text last counted, by its data and length.
    mutable const void* countedText_ = nullptr;
    mutable qsizetype countedSize_ = -1;
    mutable qsizetype countedWords_ = 0;
};
