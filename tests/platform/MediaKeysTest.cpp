// SPDX-License-Identifier: GPL-3.0-or-later
// The media keys over a real private session bus: a bus daemon started by the test, the script
// driver on it, and the calls made with dbus-send, as a desktop's media keys and player tools
// make them.
#include "TestSupport.h"
#include "TestWebServer.h"

#include "platform/qt/QtPlatform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

const QString kName = QStringLiteral("org.mpris.MediaPlayer2.lexiglide");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A session bus of the test's own, ended with the object.
class PrivateBus {
public:
    PrivateBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (daemon_.waitForStarted()) {
            while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10000)) {
            }
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        }
    }
    ~PrivateBus() {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished();
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    QString Address() const { return address_; }
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        return env;
    }
    // dbus-send's reply, or its error, as one text.
    QString Send(const QStringList& args) const {
        QProcess send;
        send.setProcessEnvironment(Environment());
        send.setProcessChannelMode(QProcess::MergedChannels);
        send.start(QStringLiteral("dbus-send"),
                   QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                               QStringLiteral("--reply-timeout=20000")} +
                       args);
        send.waitForFinished(30000);
        return QString::fromUtf8(send.readAll());
    }
    QString Call(const QString& name, const QString& method) const {
        return Send({QStringLiteral("--dest=") + name, QStringLiteral("/org/mpris/MediaPlayer2"),
                     kPlayer + u'.' + method});
    }
    QString Get(const QString& name, const QString& interface, const QString& property) const {
        return Send({QStringLiteral("--dest=") + name, QStringLiteral("/org/mpris/MediaPlayer2"),
                     QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                     QStringLiteral("string:") + interface, QStringLiteral("string:") + property});
    }
    QString Names() const {
        return Send({QStringLiteral("--dest=org.freedesktop.DBus"),
                     QStringLiteral("/org/freedesktop/DBus"),
                     QStringLiteral("org.freedesktop.DBus.ListNames")});
    }

private:
    QProcess daemon_;
    QString address_;
};

// True once `check` holds, tried for up to 30 s.
bool Eventually(const std::function<bool()>& check) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        if (check()) {
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

// The script driver on the bus, its log read when it ends.
class BusDriver {
public:
    BusDriver(const PrivateBus& bus, const QString& script) {
        WriteFile(dir_.filePath(QStringLiteral("script.txt")), script.toUtf8());
        process_.setProcessEnvironment(bus.Environment());
        process_.start(QStringLiteral(LEXIGLIDE_CLI),
                       {QStringLiteral("script"), QStringLiteral("--program-dir"),
                        dir_.filePath(QStringLiteral("program")),
                        dir_.filePath(QStringLiteral("script.txt"))});
        process_.waitForStarted();
    }
    ~BusDriver() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    qint64 Pid() const { return process_.processId(); }
    CliRun Finish() {
        process_.waitForFinished(60000);
        CliRun run;
        run.exitCode = process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
        run.lines = QString::fromUtf8(process_.readAllStandardOutput()).split(u'\n');
        while (!run.lines.isEmpty() && run.lines.last().isEmpty()) {
            run.lines.removeLast();
        }
        run.errors = QString::fromUtf8(process_.readAllStandardError());
        return run;
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
};

// The number after `key` in a Metadata reply ("lexiglide:word" ... int64 3).
qint64 MetadataNumber(const QString& reply, const QString& key) {
    const QRegularExpression re(QRegularExpression::escape(u'"' + key + u'"') +
                                QStringLiteral("\\s*variant\\s*int64 (\\d+)"));
    const QRegularExpressionMatch m = re.match(reply);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

bool Says(const QString& reply, const QString& value) {
    return reply.contains(u'"' + value + u'"');
}

}  // namespace

// Next and Previous step by sentences, PlayPause reads on and pauses, Stop ends the text as Esc
// does; PlaybackStatus and Metadata follow, and the bus is told of each change of the status.
TEST(MediaKeys, StepPlayPauseAndStopTheRunOverTheBus) {
    PrivateBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    QProcess monitor;
    monitor.start(QStringLiteral("dbus-monitor"),
                  {QStringLiteral("--address"), bus.Address(),
                   QStringLiteral("type='signal',member='PropertiesChanged'")});
    ASSERT_TRUE(monitor.waitForStarted());
    ASSERT_TRUE(monitor.waitForReadyRead(10000));  // it names itself once it is listening
    QString words;
    for (int i = 1; i <= 200; ++i) {
        words += QStringLiteral(" w%1").arg(i);
    }
    // 1 One, 2 two., 3 Three, 4 four., 5 Five, 6 six., 7 w1 ...
    BusDriver driver(bus, QStringLiteral("set mode 1\nset displayTime 100\n"
                                         "clipboard %1\n"
                                         "key V ctrl\n"
                                         "media-wait\n"
                                         "media-wait\n"
                                         "media-wait\n"
                                         "media-wait\n"
                                         "at 1000 media-wait\n"
                                         "media-wait\n"
                                         "media-wait\n")
                              .arg(Json(QStringLiteral("One two. Three four. Five six.") + words)));
    const auto status = [&] { return bus.Get(kName, kPlayer, QStringLiteral("PlaybackStatus")); };
    const auto word = [&] {
        return MetadataNumber(bus.Get(kName, kPlayer, QStringLiteral("Metadata")),
                              QStringLiteral("lexiglide:word"));
    };
    ASSERT_TRUE(Eventually([&] { return Says(status(), QStringLiteral("Paused")); }))
        << status().toStdString();
    const QString metadata = bus.Get(kName, kPlayer, QStringLiteral("Metadata"));
    EXPECT_TRUE(Says(metadata, QStringLiteral("Clipboard Text"))) << metadata.toStdString();
    EXPECT_EQ(MetadataNumber(metadata, QStringLiteral("lexiglide:words")), 206);
    EXPECT_EQ(word(), 1);
    EXPECT_TRUE(bus.Get(kName, kPlayer, QStringLiteral("CanGoNext")).contains(u"boolean true"));
    const QString identity =
        bus.Get(kName, QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Identity"));
    EXPECT_TRUE(Says(identity, QStringLiteral("Lexiglide"))) << identity.toStdString();

    bus.Call(kName, QStringLiteral("Next"));
    EXPECT_TRUE(Eventually([&] { return word() == 3; }));
    bus.Call(kName, QStringLiteral("Next"));
    EXPECT_TRUE(Eventually([&] { return word() == 5; }));
    bus.Call(kName, QStringLiteral("Previous"));
    EXPECT_TRUE(Eventually([&] { return word() == 3; }));
    // Reads on; the driver's clock stands at 1000 ms while it waits for the next call.
    bus.Call(kName, QStringLiteral("PlayPause"));
    EXPECT_TRUE(Eventually([&] { return Says(status(), QStringLiteral("Playing")); }));
    bus.Call(kName, QStringLiteral("Pause"));
    EXPECT_TRUE(Eventually([&] { return Says(status(), QStringLiteral("Paused")); }));
    const qint64 pausedAt = word();
    EXPECT_GT(pausedAt, 6);
    bus.Call(kName, QStringLiteral("Play"));
    EXPECT_TRUE(Eventually([&] { return Says(status(), QStringLiteral("Playing")); }));
    bus.Call(kName, QStringLiteral("Stop"));
    const CliRun run = driver.Finish();
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("media")),
              QStringList({QStringLiteral("\"Next\""), QStringLiteral("\"Next\""),
                           QStringLiteral("\"Previous\""), QStringLiteral("\"PlayPause\""),
                           QStringLiteral("\"Pause\""), QStringLiteral("\"Play\""),
                           QStringLiteral("\"Stop\"")}))
        << run.All().toStdString();
    const QStringList shown = Shown(run);
    ASSERT_GE(shown.size(), 8);
    EXPECT_EQ(shown.mid(0, 6), QStringList({QStringLiteral("One"), QStringLiteral("Three"),
                                            QStringLiteral("Five"), QStringLiteral("Three"),
                                            QStringLiteral("four."), QStringLiteral("Five")}));
    EXPECT_TRUE(run.Of(QStringLiteral("caption")).last().contains(QStringLiteral("Finished")))
        << run.All().toStdString();

    // Paused (the text was loaded before the first call), then each change once as it came.
    monitor.waitForReadyRead(1000);
    monitor.terminate();
    monitor.waitForFinished();
    const QString signals = QString::fromUtf8(monitor.readAll());
    QStringList told;
    static const QRegularExpression toldStatus(
        QStringLiteral("\"PlaybackStatus\"\\s*variant\\s*string \"(\\w+)\""));
    for (auto it = toldStatus.globalMatch(signals); it.hasNext();) {
        told.append(it.next().captured(1));
    }
    EXPECT_EQ(told, QStringList({QStringLiteral("Paused"), QStringLiteral("Playing"),
                                 QStringLiteral("Paused"), QStringLiteral("Playing"),
                                 QStringLiteral("Stopped")}))
        << signals.toStdString();
}

// With no text every call is taken and nothing happens: nothing is shown, the status stays
// Stopped and the metadata names no track.
TEST(MediaKeys, CallsWithNoTextDoNothing) {
    PrivateBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    BusDriver driver(bus, QStringLiteral("media-wait\nmedia-wait\nmedia-wait\nmedia-wait\n"
                                         "media-wait\nstate\n"));
    ASSERT_TRUE(Eventually([&] { return bus.Names().contains(kName); }));
    EXPECT_TRUE(
        Says(bus.Get(kName, kPlayer, QStringLiteral("PlaybackStatus")), QStringLiteral("Stopped")));
    EXPECT_TRUE(bus.Get(kName, kPlayer, QStringLiteral("Metadata"))
                    .contains(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")));
    EXPECT_TRUE(bus.Get(kName, kPlayer, QStringLiteral("CanPlay")).contains(u"boolean false"));
    for (const char* method : {"PlayPause", "Next", "Previous", "Play", "Stop"}) {
        EXPECT_FALSE(bus.Call(kName, QLatin1String(method)).contains(u"Error")) << method;
    }
    const CliRun run = driver.Finish();
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("media")).size(), 5);
    EXPECT_EQ(Shown(run), QStringList());
    EXPECT_FALSE(run.LastState().value(QStringLiteral("textActive")).toBool());
}

// A second program on the same bus takes the name with ".instance" and its process id; each
// answers on its own name.
TEST(MediaKeys, ASecondProgramTakesAnInstanceName) {
    PrivateBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    BusDriver first(
        bus, QStringLiteral("set mode 1\nclipboard \"first text\"\nkey V ctrl\nmedia-wait\n"));
    ASSERT_TRUE(Eventually([&] { return bus.Names().contains(u'"' + kName + u'"'); }));
    BusDriver second(
        bus, QStringLiteral(
                 "set mode 1\nclipboard \"Second one. Third two.\"\nkey V ctrl\nmedia-wait\n"));
    const QString instance = kName + QStringLiteral(".instance") + QString::number(second.Pid());
    ASSERT_TRUE(Eventually([&] { return bus.Names().contains(u'"' + instance + u'"'); }))
        << bus.Names().toStdString();
    bus.Call(instance, QStringLiteral("Next"));
    bus.Call(kName, QStringLiteral("Stop"));
    const CliRun secondRun = second.Finish();
    const CliRun firstRun = first.Finish();
    EXPECT_EQ(secondRun.Of(QStringLiteral("media")), QStringList(QStringLiteral("\"Next\"")));
    EXPECT_EQ(Shown(secondRun), QStringList({QStringLiteral("Second"), QStringLiteral("Third")}));
    EXPECT_EQ(firstRun.Of(QStringLiteral("media")), QStringList(QStringLiteral("\"Stop\"")));
    EXPECT_EQ(Shown(firstRun), QStringList(QStringLiteral("first")));
}

// A call is taken as a key is: never inside the bus's own handler (its reply goes at once), never
// inside a wait that holds input back, but at the wait's next full event processing; with no
// run, from the event loop.
TEST(MediaKeys, ACallRunsWhereAKeyWould) {
    QtEventPump pump;
    qint64 ranAt = -1;
    const qint64 start = pump.NowMicros();
    pump.PostInput([&] { ranAt = pump.NowMicros(); });
    EXPECT_EQ(ranAt, -1);
    pump.WaitUntil(start + 200'000);
    pump.ProcessEvents();  // the loop's own processing after the wait, should it have overslept
    ASSERT_NE(ranAt, -1);
    EXPECT_GE(ranAt - start, qint64(EventPump::kInputLatencyMs) * 1000);

    bool ran = false;
    pump.PostInput([&] { ran = true; });
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

// Stop during a download ends it as Esc does: the driver takes the call at the download's first
// event processing, and the page (which would come in full 30 s later) is not read.
TEST(MediaKeys, StopDuringADownloadEndsIt) {
    PrivateBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    TestWebServer server;
    ASSERT_NE(server.Port(), 0);
    BusDriver driver(bus, QStringLiteral("set mode 1\nkey U\ncontrol frmOpenUrl Text1 %1\n"
                                         "press frmOpenUrl btnOpen\nmedia-wait\nstate\n")
                              .arg(Json(server.Base() + QStringLiteral("/slow"))));
    ASSERT_TRUE(Eventually([&] { return bus.Names().contains(u'"' + kName + u'"'); }));
    bus.Call(kName, QStringLiteral("Stop"));
    const CliRun run = driver.Finish();
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("media")), QStringList(QStringLiteral("\"Stop\"")));
    EXPECT_EQ(Shown(run), QStringList());
    EXPECT_EQ(run.LastState().value(QStringLiteral("currentText")).toString(), QString());
    EXPECT_TRUE(run.Of(QStringLiteral("caption")).last().contains(QStringLiteral("Finished")));
}
