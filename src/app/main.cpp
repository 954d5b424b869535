// Lexiglide: a reading aid that presents a text at a controlled pace.

#include "AppState.h"
#include "platform/qt/PdfReader.h"
#include "platform/qt/QtPlatform.h"
#include "sources/Startup.h"
#include "speech/EspeakEngine.h"
#include "ui/Form1.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QStandardPaths>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The per-user data folder is named after the program alone.
    QApplication::setApplicationName(QStringLiteral("Lexiglide"));
    // Lets the desktop tie the window to its launcher and icon.
    QGuiApplication::setDesktopFileName(QLatin1String(kDesktopId));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QLatin1String(kDesktopId), QIcon(QStringLiteral(":/lexiglide/icon.svg"))));

    Form1 window;
    QtPlatformSet qt(&window, window);
    Platform& platform = qt.platform;
    PdfReader pdf;
    platform.documents = &pdf;
    platform.createSpeechEngine = [] { return EspeakEngine::Create(); };
    platform.findProgram = [](const QString& name) { return QStandardPaths::findExecutable(name); };
    platform.programDir =
        ChooseProgramDir(QCoreApplication::applicationDirPath(),
                         QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    platform.userDataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(platform.userDataDir);
    platform.workingDir = QDir::currentPath();
    // The whole argument text is one path.
    platform.commandLine = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));

    AppState app(platform);
    window.Attach(&app);
    FormLoad(app);
    window.show();
    window.StartNotifyingSizes();
    // The first size notification: a maximised window has its size once it is shown.
    QMetaObject::invokeMethod(
        &window, [&app] { FormResize(app); }, Qt::QueuedConnection);
    return application.exec();
}
