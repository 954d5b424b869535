#include "platform/qt/QtPlatform.h"

#include "ui/ProgramWindow.h"
#include "ui/WindowFactory.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QThread>
#include <QTime>
#include <QUrl>

#include <algorithm>
#include <chrono>

QtEventPump::QtEventPump() {
    timer_.start();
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
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

qint64 QtEventPump::NowMicros() const {
    return timer_.nsecsElapsed() / 1000;
}

void QtEventPump::WaitUntil(qint64 deadlineMicros) {
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const qint64 remaining = deadlineMicros - NowMicros();
        if (remaining <= 0) {
            return;
        }
        // Sleep in short steps so painting goes on, and spin through the last stretch: a
        // yield there can hand the processor away for a whole time slice and miss the deadline
        // by several milliseconds when the machine is busy.
        if (remaining > 1500) {
            QThread::usleep(static_cast<unsigned long>(std::min<qint64>(remaining - 1000, 2000)));
        }
    }
}

void QtEventPump::WaitProcessing(int ms) {
    const qint64 deadline = NowMicros() + qint64(ms) * 1000;
    while (NowMicros() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const qint64 remaining = deadline - NowMicros();
        if (remaining > 0) {
            QThread::usleep(static_cast<unsigned long>(std::min<qint64>(remaining, 2000)));
        }
    }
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

void QtDesktop::Open(const CheckedTarget& target) {
    QDesktopServices::openUrl(target.Url());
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

std::optional<int> QtDesktop::ChooseColor(int) {
    // The dialog starts from black with sixteen black custom colours, none kept from the last
    // choice; the given colour is what Cancel leaves.
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        QColorDialog::setCustomColor(i, QColor(Qt::black));
    }
    const QColor chosen = QColorDialog::getColor(QColor(Qt::black), owner_);
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    return chosen.red() + 256 * chosen.green() + 65536 * chosen.blue();
}

bool QtWindows::ShowModal(AppState& app, const QString& codeName) {
    std::unique_ptr<ProgramWindow> window = CreateProgramWindow(app, codeName);
    if (!window) {
        return false;
    }
    window->setParent(owner_, window->windowFlags() | Qt::Dialog);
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
