// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtPlatform.h"

#include "ui/ProgramWindow.h"
#include "ui/WindowFactory.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QUrl>

#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

namespace {

qint64 MonotonicNanos() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Sleeps until the monotonic clock reads `nanos` (or a signal wakes the thread).
void SleepUntilNanos(qint64 nanos) {
    timespec until{};
    until.tv_sec = time_t(nanos / 1'000'000'000);
    until.tv_nsec = long(nanos % 1'000'000'000);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
}

// The scheduler's request for the thread's own slice; the C library offers no call for it.
struct SchedAttr {
    quint32 size;
    quint32 policy;
    quint64 flags;
    qint32 nice;
    quint32 priority;
    quint64 runtime;
    quint64 deadline;
    quint64 period;
};

// Asks for a slice of `nanos` (0: the scheduler's default) for the calling thread. A thread with
// a short slice that wakes up takes its core from a busy one at once instead of after the busy
// one's slice (several ms). Kernels without slice requests ignore it; real-time and idle threads
// keep what they were given.
void RequestSlice(quint64 nanos) {
#ifdef SYS_sched_setattr
    const int policy = sched_getscheduler(0);
    if (policy != SCHED_OTHER && policy != SCHED_BATCH) {
        return;
    }
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno != 0) {
        return;
    }
    SchedAttr attr{};
    attr.size = sizeof attr;
    attr.policy = quint32(policy);
    attr.nice = nice;
    attr.runtime = nanos;
    syscall(SYS_sched_setattr, 0, &attr, 0U);
#else
    Q_UNUSED(nanos);
#endif
}

// The approach to a unit's deadline asks for short slices meanwhile, so that its wake-ups are
// prompt on a busy machine; event handlers and the work between waits run on the default slice.
class PromptWakeUps {
public:
    PromptWakeUps() {
        if (depth_++ == 0) {
            RequestSlice(kSliceNanos);
        }
    }
    ~PromptWakeUps() {
        if (--depth_ == 0) {
            RequestSlice(0);
        }
    }
    PromptWakeUps(const PromptWakeUps&) = delete;
    PromptWakeUps& operator=(const PromptWakeUps&) = delete;

private:
    // The shortest the scheduler grants is 0.1 ms; this leaves room for the final spin and the
    // event processing after the wake-up.
    static constexpr quint64 kSliceNanos = 200'000;
    // A timer run during the approach may wait itself; the outermost approach restores.
    static thread_local int depth_;
};

thread_local int PromptWakeUps::depth_ = 0;

}  // namespace

QtEventPump::QtEventPump() : originNanos_(MonotonicNanos()) {
    // The kernel may otherwise move each wake-up of this thread by up to 50 us.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    postedInputTimer_.setSingleShot(true);
    QObject::connect(&postedInputTimer_, &QTimer::timeout, [this] { RunPostedInput(); });
}

QtPlatformSet::QtPlatformSet(QWidget* owner, Surface& surface) : desktop(owner), windows(owner) {
    platform.surface = &surface;
    platform.pump = &pump;
    platform.clock = &pump;
    platform.clipboard = &desktop;
    platform.shell = &desktop;
    platform.dialogs = &desktop;
    platform.windows = &windows;
    platform.printer = &printer;
    platform.executableDir = QCoreApplication::applicationDirPath();
}

void QtEventPump::ProcessEvents() {
    // Input that a wait held back stays in the window system's queue until the dispatcher is
    // woken, which nothing else does while no new event comes: wake it, so that this pass
    // delivers the keys and clicks held back.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->wakeUp();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    RunPostedInput();
}

void QtEventPump::PostInput(std::function<void()> input) {
    postedInput_.push_back(std::move(input));
    postedInputTimer_.start(0);
}

void QtEventPump::RunPostedInput() {
    if (holdingInput_ > 0) {
        // The wait's next full processing takes it; should the run end first, the event loop
        // does.
        postedInputTimer_.start(kInputLatencyMs);
        return;
    }
    while (!postedInput_.empty()) {
        const std::function<void()> input = std::move(postedInput_.front());
        postedInput_.pop_front();
        input();
    }
}

qint64 QtEventPump::NowMicros() const {
    return (MonotonicNanos() - originNanos_) / 1000;
}

void QtEventPump::HoldInputUntil(qint64 untilMicros, bool onTheDot) {
    // A wake-up from a sleep comes some tens of us after its time on a quiet machine: the last
    // stretch before a deadline is spun instead.
    constexpr qint64 kSpinMicros = 100;
    // Painting and timers go on in steps of this length.
    constexpr qint64 kStepMicros = 2000;
    ++holdingInput_;
    const auto released = qScopeGuard([this] { --holdingInput_; });
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const qint64 now = NowMicros();
        if (now >= untilMicros) {
            return;
        }
        const qint64 spin = onTheDot ? kSpinMicros : 0;
        if (untilMicros - now > spin) {
            // A sleep on the absolute time, so that a late wake-up from one step is not added
            // to the next one.
            SleepUntilNanos(originNanos_ + std::min(untilMicros - spin, now + kStepMicros) * 1000);
            continue;
        }
        // The last stretch is spun without event processing: a sleep this short would end late
        // more often than not on a busy machine.
        while (NowMicros() < untilMicros) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        return;
    }
}

bool QtEventPump::WaitUntil(qint64 deadlineMicros, const Changed& changed) {
    constexpr qint64 kSliceMicros = qint64(kInputLatencyMs) * 1000;
    qint64 processAt = NowMicros() + kSliceMicros;
    for (;;) {
        // Only the unit's own deadline needs to be met to the microsecond.
        if (deadlineMicros <= processAt) {
            const PromptWakeUps prompt;
            HoldInputUntil(deadlineMicros, true);
        } else {
            HoldInputUntil(processAt, false);
        }
        if (NowMicros() >= deadlineMicros) {
            return true;
        }
        ProcessEvents();
        if (changed && changed()) {
            return false;
        }
        processAt += kSliceMicros;
    }
}

bool QtEventPump::WaitProcessing(int ms, const Changed& changed) {
    const qint64 deadline = NowMicros() + qint64(ms) * 1000;
    while (NowMicros() < deadline) {
        ProcessEvents();
        if (changed && changed()) {
            return false;
        }
        const qint64 remaining = deadline - NowMicros();
        if (remaining > 0) {
            QThread::usleep(static_cast<unsigned long>(std::min<qint64>(remaining, 2000)));
        }
    }
    return true;
}

qint64 QtEventPump::TickCount() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double QtEventPump::SecondsSinceMidnight() const {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

bool QtDesktop::HasText() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

QString QtDesktop::Text() const {
    return QGuiApplication::clipboard()->text();
}

void QtDesktop::SetText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void QtDesktop::Clear() {
    QGuiApplication::clipboard()->clear();
}

namespace {

// How long the desktop's opener is watched: it fails at once when nothing opens the target, and
// may run as long as the program it started when something does.
constexpr int kOpenerWatchMs = 1000;

Failure OpenerFailure(int exitCode) {
    switch (exitCode) {
        case 2: return Failure(QStringLiteral("it does not exist"));
        case 3: return Failure(QStringLiteral("no program on this desktop opens it"));
        case 4: return Failure(QStringLiteral("the program that opens it failed"));
        default:
            return Failure(QStringLiteral("the desktop's opener ended with code %1").arg(exitCode));
    }
}

}  // namespace

Outcome QtDesktop::Open(const CheckedTarget& target) {
    // Exactly what the hand-over check looked at.
    const QUrl& url = target.Url();
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
        return Failure(QStringLiteral("it does not exist"));
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(url)) {
            return Failure(QStringLiteral("no program on this desktop opens it"));
        }
        return {};
    }
    // The opener reports only through its exit code, so it is run here rather than handed off:
    // a failure shows within a moment, while a success may keep it running with its program.
    auto* process = new QProcess(owner_);
    process->setProgram(opener);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return Failure(QStringLiteral("the desktop's opener, xdg-open, could not be started"));
    }
    QElapsedTimer watch;
    watch.start();
    while (process->state() != QProcess::NotRunning && watch.elapsed() < kOpenerWatchMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        process->waitForFinished(10);
    }
    if (process->state() != QProcess::NotRunning) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return {};
    }
    const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    const int code = process->exitCode();
    delete process;
    if (!ok) {
        return OpenerFailure(code);
    }
    return {};
}

void QtDesktop::MessageBox(const QString& text, const QString& title) {
    QMessageBox::information(owner_, title.isEmpty() ? QStringLiteral("Lexiglide") : title, text);
}

bool QtDesktop::Question(const QString& text, const QString& title) {
    return QMessageBox::question(owner_, title.isEmpty() ? QStringLiteral("Lexiglide") : title,
                                 text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString QtFilterText(const QList<FileFilter>& filters) {
    const auto patternList = [](const QString& text) {
        QStringList patterns = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
        }
        return patterns.join(QLatin1Char(' '));
    };
    QStringList parts;
    for (const FileFilter& f : filters) {
        const QString patterns = patternList(f.pattern);
        const QString description = f.description.trimmed();
        if (patternList(description) == patterns || description.endsWith(QLatin1Char(')'))) {
            // The description already lists the patterns ("*.txt; *.zip", "Texts (*.txt)"):
            // Qt shows it as it stands and takes the patterns from it.
            parts.append(patternList(description) == patterns ? patterns : description);
        } else {
            parts.append(description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
        }
    }
    return parts.join(QStringLiteral(";;"));
}

QString QtDesktop::OpenFileName(const QString& title, const QList<FileFilter>& filters,
                                const QString& startFolder, bool mustExist) {
    QFileDialog dialog(owner_, title, startFolder, QtFilterText(filters));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Without the existence check a typed name is returned as it is; opening it reports the
    // failure.
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

QString QtDesktop::SaveFileName(const QString& title, const QList<FileFilter>& filters,
                                const QString& defaultExtension, const QString& startFolder) {
    QFileDialog dialog(owner_, title, startFolder, QtFilterText(filters));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultExtension);
    // Saving over an existing file replaces it without a question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first().trimmed();
}

std::optional<FontChoice> QtDesktop::ChooseFont(const FontChoice& start) {
    bool ok = false;
    QFont initial(start.face);
    // Qt's dialog takes the size in points; the pixel height describes the same size at 96 dots
    // per inch. Sizes outside the offered range are brought into it by the caller.
    initial.setPointSizeF(start.pointSize > 0 ? start.pointSize : 12.0);
    const QFont chosen = QFontDialog::getFont(&ok, initial, owner_);
    if (!ok) {
        return std::nullopt;
    }
    return FontChoice{chosen.family(), chosen.pointSizeF()};
}

std::optional<int> QtDesktop::ChooseColor(int rgb) {
    // The dialog opens on the colour in use (red in the low byte), with sixteen black custom
    // colours, none kept from the last choice; the given colour is what Cancel leaves.
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        QColorDialog::setCustomColor(i, QColor(Qt::black));
    }
    const QColor start(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(start, owner_);
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    return chosen.red() + 256 * chosen.green() + 65536 * chosen.blue();
}

std::optional<PrinterChoice> QtDesktop::ChoosePrinter(const QString& pdfName) {
    // Qt's dialog lists the system's printers and always offers printing to a PDF file, which
    // would otherwise start as a bare folder name.
    QPrinter printer(QPrinter::HighResolution);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    printer.setOutputFileName(QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(pdfName));
    QPrintDialog dialog(&printer, owner_);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        if (printer.outputFileName().isEmpty()) {
            return std::nullopt;
        }
        return PrinterChoice{{}, printer.outputFileName()};
    }
    return PrinterChoice{printer.printerName(), {}};
}

bool QtWindows::ShowModal(AppState& app, const QString& codeName) {
    std::unique_ptr<ProgramWindow> window = CreateProgramWindow(app, codeName);
    if (!window) {
        return false;
    }
    window->setParent(owner_, window->windowFlags() | Qt::Dialog);
    if (const QScreen* screen = owner_->screen()) {
        window->FitInto(screen->availableGeometry());
    }
    window->exec();
    return true;
}

bool QtWindows::ShowModeless(AppState& app, const QString& codeName) {
    const auto open = modeless_.find(codeName);
    if (open != modeless_.end() && open.value() && open.value()->isVisible()) {
        QWidget* w = open.value();
        w->raise();
        w->activateWindow();
        return true;
    }
    std::unique_ptr<ProgramWindow> created = CreateProgramWindow(app, codeName);
    if (!created) {
        return false;
    }
    ProgramWindow* w = created.release();
    w->setParent(owner_, w->windowFlags() | Qt::Dialog);
    w->setAttribute(Qt::WA_DeleteOnClose);
    modeless_.insert(codeName, w);
    w->adjustSize();
    if (const QScreen* screen = owner_->screen()) {
        w->FitInto(screen->availableGeometry());
    }
    // Centred on the main window, but wholly on its screen.
    const QRect frame = owner_->frameGeometry();
    QPoint at = frame.center() - QPoint(w->width() / 2, w->height() / 2);
    if (const QScreen* screen = owner_->screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - w->width())));
        at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - w->height())));
    }
    w->move(at);
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}

namespace {
void AddItems(QMenu* menu, const QVector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        if (!item.visible) {
            continue;
        }
        if (item.IsSeparator()) {
            menu->addSeparator();
            continue;
        }
        if (!item.children.isEmpty()) {
            QMenu* sub = menu->addMenu(item.caption);
            sub->menuAction()->setObjectName(item.name);
            AddItems(sub, item.children);
            continue;
        }
        QAction* action = menu->addAction(item.caption);
        action->setObjectName(item.name);
        action->setEnabled(item.enabled);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
    }
}
}  // namespace

QString QtWindows::PopupMenu(const QVector<MenuItem>& items, int x, int y) {
    QMenu menu(owner_);
    menu.setObjectName(QStringLiteral("mnuRightClick"));
    AddItems(&menu, items);
    // A menu opened from the keyboard comes up where the mouse pointer is.
    const QPoint at = x < 0 || y < 0 ? QCursor::pos() : owner_->mapToGlobal(QPoint(x, y));
    QAction* chosen = menu.exec(at);
    return chosen != nullptr ? chosen->objectName() : QString();
}

void QtWindows::NotBuilt(const QString&) {}
