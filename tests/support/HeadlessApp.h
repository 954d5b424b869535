#pragma once

#include "AppState.h"
#include "platform/headless/Headless.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <ostream>

// Failure messages show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// The program state on the headless platform, for tests that call the program's procedures
// directly. What a person would have seen is collected in `log` as `T KIND ARG` lines.
struct HeadlessApp {
    struct Windows : ProgramWindows {
        bool ShowModal(AppState&, const QString&) override { return false; }
        QString PopupMenu(const QVector<MenuItem>&, int, int) override { return {}; }
        void NotBuilt(const QString& what) override {
            ADD_FAILURE() << "not built: " << what.toStdString();
        }
    };

    HeadlessApp() {
        platform.surface = &surface;
        platform.pump = &clock;
        platform.clock = &clock;
        platform.clipboard = &desktop;
        platform.shell = &desktop;
        platform.dialogs = &desktop;
        platform.windows = &windows;
        app = std::make_unique<AppState>(platform);
    }

    // The arguments of the log lines of one kind, as JSON text.
    QStringList Of(const QString& kind) const {
        QStringList found;
        for (const QString& line : log) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.size() >= 2 && parts[1] == kind) {
                found.append(line.section(QLatin1Char(' '), 2));
            }
        }
        return found;
    }

    QStringList log;
    HeadlessLog headlessLog{[this](const QString& line) { log.append(line); }};
    VirtualClock clock{headlessLog, 43200};
    RecordingSurface surface{headlessLog, clock, 1000, 700};
    AnswerQueue answers;
    RecordingDesktop desktop{headlessLog, clock, answers};
    Windows windows;
    Platform platform;
    std::unique_ptr<AppState> app;
};
