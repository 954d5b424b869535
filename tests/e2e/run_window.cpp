// SPDX-License-Identifier: GPL-3.0-or-later
// The program's main window on the desktop, started as the program starts it, with settings
// given on the command line applied after start-up: a reader's choices made in the Options
// dialog, without working the dialog. Used by the end-to-end scripts.
//
//   run_window PROGRAM_DIR FILE NAME=VALUE...
//
// VALUE is a number or a JSON text; `autoScrollHalted=1` stands for Space pressed once before,
// `typed=TEXT` for a text typed in Type Your Own and not saved.

#include "AppState.h"
#include "StateFields.h"
#include "commands/Startup.h"
#include "platform/qt/PdfReader.h"
#include "platform/qt/QtPlatform.h"
#include "speech/EspeakEngine.h"
#include "ui/CellFont.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fputs("usage: run_window PROGRAM_DIR FILE NAME=VALUE...\n", stderr);
        return 2;
    }
    AddDefaultFace();
    MainWindow window;
    QtPlatformSet qt(&window, window);
    Platform& platform = qt.platform;
    PdfReader pdf;
    platform.documents = &pdf;
    platform.createSpeechEngine = [] { return EspeakEngine::Create(); };
    platform.findProgram = [](const QString& name) { return QStandardPaths::findExecutable(name); };
    platform.programDir = args[0];
    platform.userDataDir = args[0];
    platform.workingDir = args[0];
    platform.commandLine = args[1];

    AppState app(platform);
    window.Attach(&app);
    FormLoad(app);
    for (const QString& setting : args.mid(2)) {
        const qsizetype eq = setting.indexOf(QLatin1Char('='));
        const QString name = setting.left(eq);
        const QString text = setting.mid(eq + 1);
        if (name == QLatin1String("autoScrollHalted")) {
            app.page.autoScrollHalted = text.toInt();
            continue;
        }
        if (name == QLatin1String("typed")) {
            app.typing.typedText = text;
            app.typing.typingPosition = static_cast<int>(text.size()) + 1;
            app.typing.typedTextSaved = false;
            continue;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(("[" + text + "]").toUtf8());
        if (eq < 0 || !doc.isArray() || !SetStateField(app, name, doc.array().at(0))) {
            std::fprintf(stderr, "run_window: cannot set %s\n", qPrintable(setting));
            return 2;
        }
    }
    window.show();
    window.StartNotifyingSizes();
    QMetaObject::invokeMethod(
        &window, [&app] { FormResize(app); }, Qt::QueuedConnection);
    return application.exec();
}
