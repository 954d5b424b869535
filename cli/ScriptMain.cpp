// SPDX-License-Identifier: GPL-3.0-or-later
// Every command of lexiglide-cli but `html`: the script driver, with the program's own windows on
// Qt's offscreen platform.

#include "ScriptMain.h"
#include "ScriptDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

// Turns the command line into DriverOptions, reads the whole script into memory and hands both to
// a ScriptDriver, whose result becomes the exit code. ScriptMain accepts only the word `script`;
// RunScript then goes through the options from left to right. Wrong usage and an unreadable script
// both give 2 before a driver exists. The Qt Core application belongs to ScriptMain, which
// outlives the driver and lends it the owning pointer.
int Usage() {
    std::fputs(
        "usage: lexiglide-cli script [--program-dir DIR] [--size WxH] [--args TEXT] "
        "[--clock SECONDS] [--surface window] [FILE|-]\n",
        stderr);
    return 2;
}

// The split keeps empty entries, so entry n is line n + 1 of the script, and a closing newline
// adds an empty last entry. Failure is told through ok alone.
QStringList ReadScript(const QString& path, bool& ok) {
    QFile file;
    if (path == QLatin1String("-")) {
        ok = file.open(stdin, QIODevice::ReadOnly);
    } else {
        file.setFileName(path);
        ok = file.open(QIODevice::ReadOnly);
    }
    if (!ok) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

int RunScript(const QStringList& args, DriverOptions options) {
    options.programDir = QDir::currentPath();
    QString file = QStringLiteral("-");
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // An option that needs a value but comes last has hasValue false, matches none of these
        // branches and ends in Usage.
        if (a == QLatin1String("--program-dir") && hasValue) {
            options.programDir = args[++i];
        } else if (a == QLatin1String("--size") && hasValue) {
            const QStringList wh = args[++i].split(QLatin1Char('x'));
            bool okW = false;
            bool okH = false;
            // The comma stores the number first, then tests its flag: 800x600 gives width 800 and
            // height 600, while 800 alone fails the count of parts.
            if (wh.size() != 2 || (options.width = wh[0].toInt(&okW), !okW) ||
                (options.height = wh[1].toInt(&okH), !okH)) {
                return Usage();
            }
        } else if (a == QLatin1String("--args") && hasValue) {
            options.args = args[++i];
        } else if (a == QLatin1String("--clock") && hasValue) {
            bool ok = false;
            options.clockSeconds = args[++i].toDouble(&ok);
            if (!ok) {
                return Usage();
            }
        } else if (a == QLatin1String("--surface") && hasValue) {
            const QString surface = args[++i];
            if (surface != QLatin1String("window")) {
                return Usage();
            }
            options.windowSurface = true;
        } else if (!a.startsWith(QLatin1String("--")) || a == QLatin1String("-")) {
            // The last such word wins, and one with a single dash, such as -x, also counts as a
            // file name.
            file = a;
        } else {
            return Usage();
        }
    }
    bool ok = false;
    const QStringList lines = ReadScript(file, ok);
    if (!ok) {
        std::fprintf(stderr, "lexiglide-cli: cannot read %s\n", file.toLocal8Bit().constData());
        return 2;
    }
    ScriptDriver driver(options);
    return driver.Run(lines);
}

}  // namespace

// argc comes by reference because Qt keeps referring to it for as long as an application object
// lives.
int ScriptMain(int& argc, char** argv) {
    // The program's own windows run on Qt's offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Until a script needs a window; then the windows' part starts the desktop toolkit.
    auto application = std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        return Usage();
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("script")) {
        DriverOptions options;
        options.argc = &argc;
        options.argv = argv;
        options.coreApplication = &application;
        return RunScript(args, options);
    }
    return Usage();
}
