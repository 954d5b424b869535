// SPDX-License-Identifier: GPL-3.0-or-later
// lexiglide-cli: runs the program logic without a display from a script, or converts one HTML
// document as the program does.

#include "ScriptMain.h"

#include <QCoreApplication>

int HtmlCommand(const QStringList& args);

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]) == "html") {
        // The conversion draws nothing and opens no windows.
        QCoreApplication application(argc, argv);
        return HtmlCommand(QCoreApplication::arguments().mid(2));
    }
    return ScriptMain(argc, argv);
}
