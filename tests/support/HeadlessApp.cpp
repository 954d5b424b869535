#include "HeadlessApp.h"

#include <QDir>

namespace {
// Program windows are not shown in these tests; reaching one fails the test loudly.
class NoWindows : public ProgramWindows {
public:
    bool ShowModal(AppState&, const QString&) override { return false; }
    QString PopupMenu(const QVector<MenuItem>&, int, int) override { return {}; }
    void NotBuilt(const QString& what) override { qFatal("not built: %s", qPrintable(what)); }
};
NoWindows noWindows;
}  // namespace

HeadlessApp::HeadlessApp(int width, int height, double clockSeconds)
    : headlessLog([this](const QString& line) { log.append(line); }),
      clock(headlessLog, clockSeconds),
      surface(headlessLog, clock, width, height),
      desktop(headlessLog, clock, answers) {
    platform.surface = &surface;
    platform.pump = &clock;
    platform.clock = &clock;
    platform.clipboard = &desktop;
    platform.shell = &desktop;
    platform.dialogs = &desktop;
    platform.windows = &noWindows;
    platform.programDir = programDir.path();
    platform.workingDir = QDir::currentPath();
    app = std::make_unique<AppState>(platform);
}

QStringList HeadlessApp::Of(const QString& kind) const {
    QStringList out;
    for (const QString& line : log) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() >= 2 && parts[1] == kind) {
            out.append(line.section(QLatin1Char(' '), 2));
        }
    }
    return out;
}
