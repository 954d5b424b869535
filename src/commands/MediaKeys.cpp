// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/MediaKeys.h"

#include "AppState.h"
#include "commands/KeyboardMouse.h"

#include <QFileInfo>

namespace {

// Lets media controls see and steer the reading. MediaStatusOf builds a snapshot from the session
// and settings without changing them, and MediaKey turns an action into the key or click that does
// the same in the window, so both ways share one path. CountWords and SessionBusAvailable are
// independent helpers.
bool InMode(const AppState& app, ReadingMode mode) {
    return app.settings.InMode(mode);
}

}  // namespace

MediaStatus MediaStatusOf(const AppState& app) {
    const ReadingSession& s = app.session;
    MediaStatus m;
    m.hasText = !s.currentText.isEmpty();
    // textActive is asked first because StopReading sets stopRequested too, and a finished run
    // would otherwise look paused.
    if (!s.textActive) {
        m.state = PlaybackState::Stopped;
    } else {
        m.state = s.stopRequested ? PlaybackState::Paused : PlaybackState::Playing;
    }
    const bool typing = app.settings.typingActive || InMode(app, ReadingMode::TypeYourOwn);
    m.canPlay = s.textActive && !typing;
    m.canStep = s.textActive && !typing && !InMode(app, ReadingMode::Page);
    m.historyIndex = s.currentHistoryIndex;
    if (m.hasText) {
        // The history keeps what the caption adds to the program's name ("... Clipboard Text").
        m.title = s.history[s.currentHistoryIndex].title;
        // Leading dots and blanks are skipped, so "... Clipboard Text" becomes "Clipboard Text". A
        // title of nothing else ends up empty and is replaced by the file name, if there is a
        // file.
        qsizetype lead = 0;
        while (lead < m.title.size() && (m.title[lead] == u'.' || m.title[lead] == u' ')) {
            ++lead;
        }
        m.title = m.title.mid(lead).trimmed();
        // A file is captioned with its whole path; its name is what a player shows.
        if ((m.title.isEmpty() || m.title == s.currentFilePath) && !s.currentFilePath.isEmpty()) {
            m.title = QFileInfo(s.currentFilePath).fileName();
        }
        m.url = s.currentFilePath;
    }
    return m;
}

void MediaKey(AppState& app, MediaAction action) {
    const PlaybackState state = MediaStatusOf(app).state;
    switch (action) {
        case MediaAction::Play:
            // The key or click sent below is a toggle, so Play during a run would halt it. Pause
            // is let through only during a run for the same reason.
            if (state == PlaybackState::Playing) {
                return;
            }
            break;
        case MediaAction::Pause:
            if (state != PlaybackState::Playing) {
                return;
            }
            break;
        case MediaAction::PlayPause: break;
        case MediaAction::Stop: KeyDown(app, vk::Escape, 0); return;
        case MediaAction::Next: KeyDown(app, 'S', 0); return;
        case MediaAction::Previous: KeyDown(app, 'A', 0); return;
    }
    // Space is what starts and halts a Page mode that scrolls by itself; a click there only
    // halts it.
    if (InMode(app, ReadingMode::Page) && app.settings.autoScroll == 1) {
        KeyDown(app, vk::Space, 0);
    } else {
        MouseDown(app, kLeftButton, 0, 0, 0);
    }
}

qsizetype CountWords(const QString& text, qsizetype end) {
    // A negative `end` means the whole text, and one past the end is cut back. A word counts from
    // its first character: "ab  cd" gives 1 up to 4 and 2 up to 5.
    const qsizetype n = end < 0 ? text.size() : std::min(end, text.size());
    qsizetype words = 0;
    bool inWord = false;
    const QChar* data = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const bool separator = data[i].unicode() <= 32;
        words += !separator && !inWord;
        inWord = !separator;
    }
    return words;
}

bool SessionBusAvailable() {
    // Without the address variable, an entry named bus in the runtime directory is enough. No
    // connection is tried.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return true;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}
