// SPDX-License-Identifier: GPL-3.0-or-later
// Lexiglide: a reading aid that presents a text at a controlled pace.

#include "AppState.h"
#include "commands/Startup.h"
#include "platform/qt/Mpris.h"
#include "platform/qt/PdfReader.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtTranslations.h"
#include "sources/ProgramStart.h"
#include "speech/EspeakEngine.h"
#include "statistics/ReadingLog.h"
#include "ui/Accessibility.h"
#include "ui/CellFont.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QStandardPaths>

#include <cstdio>

namespace {

void Print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

}  // namespace

int main(int argc, char** argv) {
    // Help and version need no display, so they are answered before Qt connects to one.
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i) {
        rawArguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const ProgramArguments early = ParseProgramArguments(rawArguments);
    if (early.help) {
        Print(stdout, ProgramUsage());
        return 0;
    }
    if (early.version) {
        Print(stdout, QStringLiteral("lexiglide " LEXIGLIDE_VERSION "\n"));
        return 0;
    }

    QApplication application(argc, argv);
    // The per-user data folder is named after the program alone.
    QApplication::setApplicationName(QStringLiteral("Lexiglide"));
    // Lets the desktop tie the window to its launcher and icon.
    QGuiApplication::setDesktopFileName(QLatin1String(kDesktopId));
    QApplication::setApplicationVersion(QStringLiteral(LEXIGLIDE_VERSION));
    InstallQtTranslations(QLocale::system());
    InstallAccessibleViews();
    // Qt has taken its own options (-platform, -style, ...) out of the list by now.
    const ProgramArguments arguments = ParseProgramArguments(QCoreApplication::arguments().mid(1));
    if (!arguments.error.isEmpty()) {
        Print(stderr, QStringLiteral("lexiglide: unknown option '%1'\n").arg(arguments.error) +
                          ProgramUsage());
        return 2;
    }
    for (const QString& ignored : arguments.ignored) {
        Print(stderr, QStringLiteral("lexiglide: opens one file; not opening %1\n").arg(ignored));
    }

    MainWindow window;
    QtPlatformSet qt(&window, window);
    Platform& platform = qt.platform;
    PdfReader pdf;
    platform.documents = &pdf;
    platform.findProgram = [](const QString& name) { return QStandardPaths::findExecutable(name); };
    platform.openRunLog = [](const QString& path) { return std::make_unique<ReadingLog>(path); };
    platform.programDir =
        ChooseProgramDir(QCoreApplication::applicationDirPath(),
                         QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    platform.userDataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(platform.userDataDir);
    platform.workingDir = QDir::currentPath();
    platform.commandLine = arguments.path;
    // The installed copy first, so that a system's own edits reach its new readers.
    SeedLanguageFile(platform.programDir, {QCoreApplication::applicationDirPath() +
                                               QStringLiteral("/../share/lexiglide/language.txt"),
                                           QStringLiteral(":/lexiglide/language.txt")});

    AppState app(platform);
    window.Attach(&app);
    FormLoad(app);
    // The media keys: nothing happens, and nothing is said, without a session bus.
    MprisService mpris(
        app,
        {.deliver = [&qt](std::function<void()> input) { qt.pump.PostInput(std::move(input)); },
         .raise =
             [&window] {
                 window.raise();
                 window.activateWindow();
             },
         .quit = [&window] { window.close(); },
         .called = {}});
    mpris.Register();
    window.show();
    window.StartNotifyingSizes();
    // The icon (a theme lookup and the SVG reader) and the speech engine, with the sound
    // libraries it brings, are taken once the window is shown, before the first size
    // notification and any input: nothing speaks before a reader asks.
    QMetaObject::invokeMethod(
        &window,
        [&app] {
            QApplication::setWindowIcon(QIcon::fromTheme(
                QLatin1String(kDesktopId),
                QIcon(QStringLiteral(":/lexiglide/io.github.lexiglide.lexiglide.svg"))));
            app.platform.createSpeechEngine = [] { return EspeakEngine::Create(); };
            StartSpeech(app);
        },
        Qt::QueuedConnection);
    // The first size notification: a maximised window has its size once it is shown.
    QMetaObject::invokeMethod(
        &window, [&app] { FormResize(app); }, Qt::QueuedConnection);
    return application.exec();
}
