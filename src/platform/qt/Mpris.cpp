// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/Mpris.h"

#include "AppState.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// Publishes the reader on the session bus through two D-Bus adaptors, one for the program and one
// for playback, which hold no state and forward to the MprisService they are built with. Calls
// coming in are wrapped by Call and passed to the deliver hook, while property reads are answered
// straight from the current AppState. Going the other way, Refresh compares that state with what
// the bus was last told and signals the differences, on a timer and after each delivered command.
// Register has to succeed first: until a bus name is held, the timer is not running and Refresh
// returns at once.
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kBaseName = QStringLiteral("org.mpris.MediaPlayer2.lexiglide");
// Sent as the first argument of PropertiesChanged, so it has to stay equal to the interface name
// in the Q_CLASSINFO of MprisPlayerAdaptor, whose properties the signal is about.
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
// How often the bus is told of changes that came from the reader's own keys or the run itself.
constexpr int kPollMs = 200;

}  // namespace

// Qt exports the properties and public slots of an adaptor under the interface named in its
// Q_CLASSINFO, so renaming one here changes what players see on the bus.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ None)
    Q_PROPERTY(QStringList SupportedMimeTypes READ None)

public:
    MprisRootAdaptor(QObject* parent, MprisService& service)
        : QDBusAbstractAdaptor(parent), service_(service) {}
    bool CanQuit() const { return service_.CanQuit(); }
    bool CanRaise() const { return service_.CanRaise(); }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Lexiglide"); }
    QString DesktopEntry() const { return QStringLiteral("io.github.lexiglide.lexiglide"); }
    // Serves both the URI schemes and the MIME types: with both lists empty no client is invited
    // to hand over something to open, in keeping with the empty OpenUri.
    QStringList None() const { return {}; }

public Q_SLOTS:
    void Raise() { service_.Raise(); }
    void Quit() { service_.Quit(); }

private:
    MprisService& service_;
};

// Several properties share one getter, so next and previous are always allowed together, as are
// play and pause. Refresh signals them in the same pairs, and splitting a pair here needs the same
// split there.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Rate READ One)
    Q_PROPERTY(double MinimumRate READ One)
    Q_PROPERTY(double MaximumRate READ One)
    Q_PROPERTY(qlonglong Position READ Zero)
    Q_PROPERTY(bool CanGoNext READ CanStep)
    Q_PROPERTY(bool CanGoPrevious READ CanStep)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPlay)
    Q_PROPERTY(bool CanSeek READ No)
    Q_PROPERTY(bool CanControl READ Yes)

public:
    MprisPlayerAdaptor(QObject* parent, MprisService& service)
        : QDBusAbstractAdaptor(parent), service_(service) {}
    QString PlaybackStatus() const { return service_.PlaybackStatus(); }
    QVariantMap Metadata() const { return service_.Metadata(); }
    // Rate, minimum and maximum are all 1.0, which tells clients that the speed cannot be changed
    // from the bus.
    double One() const { return 1.0; }
    qlonglong Zero() const { return 0; }
    bool CanStep() const { return service_.Status().canStep; }
    bool CanPlay() const { return service_.Status().canPlay; }
    bool No() const { return false; }
    bool Yes() const { return true; }

public Q_SLOTS:
    void PlayPause() { service_.Act(MediaAction::PlayPause); }
    void Play() { service_.Act(MediaAction::Play); }
    void Pause() { service_.Act(MediaAction::Pause); }
    void Stop() { service_.Act(MediaAction::Stop); }
    void Next() { service_.Act(MediaAction::Next); }
    void Previous() { service_.Act(MediaAction::Previous); }
    // A text is not a timed medium: there is nothing to seek.
    void Seek(qlonglong) {}
    // These stay as empty slots so that a client calling them gets an ordinary reply instead of an
    // unknown-method error.
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

private:
    MprisService& service_;
};

// The connection needs a name to be constructed, and this one belongs to no open connection, so
// bus_ stays unconnected until Register replaces it. The timer is only prepared here and started
// there.
MprisService::MprisService(AppState& app, Hooks hooks)
    : app_(app), hooks_(std::move(hooks)), bus_(QStringLiteral("lexiglide-unconnected")) {
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &MprisService::Refresh);
}

MprisService::~MprisService() {
    // A name is stored only once both the object and the name are registered, so an empty one
    // means there is nothing to take back. The session connection is shared by the whole process
    // and outlives this object, hence the explicit unregistering.
    if (!serviceName_.isEmpty()) {
        bus_.unregisterObject(kObjectPath);
        bus_.unregisterService(serviceName_);
    }
}

bool MprisService::Register() {
    if (!SessionBusAvailable()) {
        return false;
    }
    bus_ = QDBusConnection::sessionBus();
    if (!bus_.isConnected()) {
        return false;
    }
    // The adaptors are children of the service: that is how ExportAdaptors finds them, and Qt
    // deletes them along with it.
    new MprisRootAdaptor(this, *this);
    new MprisPlayerAdaptor(this, *this);
    // The object goes on the bus before the name does, so a player that reacts to the name
    // appearing already finds something to talk to.
    if (!bus_.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors)) {
        return false;
    }
    const QString instance = kBaseName + QStringLiteral(".instance") +
                             QString::number(QCoreApplication::applicationPid());
    // The plain name is tried first. If another process holds it, a process with id 4242 asks for
    // org.mpris.MediaPlayer2.lexiglide.instance4242.
    for (const QString& name : {kBaseName, instance}) {
        if (bus_.registerService(name)) {
            serviceName_ = name;
            break;
        }
    }
    if (serviceName_.isEmpty()) {
        bus_.unregisterObject(kObjectPath);
        return false;
    }
    // Records the present state as already told, so the first poll signals only what has changed
    // since registration.
    const MediaStatus status = Status();
    toldStatus_ = PlaybackStatus();
    toldTrack_ = status.hasText ? QString::number(status.historyIndex) : QString();
    toldTitle_ = status.title;
    toldCanStep_ = status.canStep;
    toldCanPlay_ = status.canPlay;
    poll_.start();
    return true;
}

MediaStatus MprisService::Status() const {
    return MediaStatusOf(app_);
}

QString MprisService::PlaybackStatus() const {
    switch (Status().state) {
        case PlaybackState::Playing: return QStringLiteral("Playing");
        case PlaybackState::Paused: return QStringLiteral("Paused");
        case PlaybackState::Stopped: break;
    }
    return QStringLiteral("Stopped");
}

QVariantMap MprisService::Metadata() const {
    const MediaStatus status = Status();
    const QString& text = app_.session.currentText;
    QVariantMap m;
    // Without a text the map holds nothing but the NoTrack id, and title, address and word counts
    // are left out.
    if (!status.hasText) {
        m.insert(QStringLiteral("mpris:trackid"),
                 QVariant::fromValue(
                     QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"))));
        return m;
    }
    // A text in the history is a track; the same text read again is the same track.
    m.insert(QStringLiteral("mpris:trackid"),
             QVariant::fromValue(QDBusObjectPath(QStringLiteral("/io/github/lexiglide/text/") +
                                                 QString::number(status.historyIndex))));
    m.insert(QStringLiteral("xesam:title"), status.title);
    if (!status.url.isEmpty()) {
        const QUrl url(status.url);
        m.insert(
            QStringLiteral("xesam:url"),
            url.scheme().size() > 1
                ? status.url
                : QUrl::fromLocalFile(QDir(app_.platform.workingDir).absoluteFilePath(status.url))
                      .toString());
    }
    if (countedText_ != text.constData() || countedSize_ != text.size()) {
        countedText_ = text.constData();
        countedSize_ = text.size();
        countedWords_ = CountWords(text);
    }
    m.insert(QStringLiteral("lexiglide:words"), qlonglong(countedWords_));
    // Counted anew on each call, unlike the total above, because the reading position moves while
    // the text stays the same.
    m.insert(QStringLiteral("lexiglide:word"),
             qlonglong(CountWords(text, app_.session.readingPosition)));
    return m;
}

void MprisService::Call(const QString& method, std::function<void()> command) {
    // The reply goes at once; the command runs where a key would, and may read a whole text.
    hooks_.deliver([this, method, command = std::move(command)] {
        if (hooks_.called) {
            hooks_.called(method);
        }
        command();
        // Tells the bus of the command's effect right away instead of at the next poll.
        Refresh();
    });
}

void MprisService::Act(MediaAction action) {
    // Indexed by the numeric value of MediaAction, so the order here must follow that enum. The
    // names go only to the called hook; the action itself travels in the lambda.
    static const char* const kNames[] = {"PlayPause", "Play", "Pause", "Stop", "Next", "Previous"};
    Call(QLatin1String(kNames[int(action)]), [this, action] { MediaKey(app_, action); });
}

void MprisService::Raise() {
    if (hooks_.raise) {
        Call(QStringLiteral("Raise"), hooks_.raise);
    }
}

void MprisService::Quit() {
    if (hooks_.quit) {
        Call(QStringLiteral("Quit"), hooks_.quit);
    }
}

void MprisService::Refresh() {
    if (serviceName_.isEmpty()) {
        return;
    }
    const MediaStatus status = Status();
    const QString playback = PlaybackStatus();
    QVariantMap changed;
    // The track is compared as well as the title, since two texts may share a title. Having no
    // text gives an empty track, which differs from every index, 0 included.
    const bool textChanged =
        status.title != toldTitle_ ||
        (status.hasText ? QString::number(status.historyIndex) : QString()) != toldTrack_;
    // The place read is told with each change of the status, not with every word.
    if (playback != toldStatus_ || textChanged) {
        // A pause therefore sends Metadata too, with the word reached, though title and track are
        // unchanged.
        changed.insert(QStringLiteral("Metadata"), Metadata());
    }
    if (playback != toldStatus_) {
        changed.insert(QStringLiteral("PlaybackStatus"), playback);
    }
    if (status.canStep != toldCanStep_) {
        changed.insert(QStringLiteral("CanGoNext"), status.canStep);
        changed.insert(QStringLiteral("CanGoPrevious"), status.canStep);
    }
    if (status.canPlay != toldCanPlay_) {
        changed.insert(QStringLiteral("CanPlay"), status.canPlay);
        changed.insert(QStringLiteral("CanPause"), status.canPlay);
    }
    toldStatus_ = playback;
    toldTitle_ = status.title;
    toldTrack_ = status.hasText ? QString::number(status.historyIndex) : QString();
    toldCanStep_ = status.canStep;
    toldCanPlay_ = status.canPlay;
    if (changed.isEmpty()) {
        return;
    }
    // Qt does not send PropertiesChanged for adaptor properties by itself, so it is built by hand.
    // The last argument, the list of properties changed without a value, is empty because each new
    // value is in the map.
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << kPlayerInterface << changed << QStringList();
    bus_.send(signal);
}

#include "Mpris.moc"
