// SPDX-License-Identifier: GPL-3.0-or-later
// lexiglide-cli: runs the program logic without a display from a script, or converts one HTML
// document as the program does.

#include "ScriptMain.h"
#include "platform/Plugin.h"

#include <QCoreApplication>

#include <cstdio>

int HtmlCommand(const QStringList& args);

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]) == "html") {
        // The conversion draws nothing and opens no windows.
        QCoreApplication application(argc, argv);
        return HtmlCommand(QCoreApplication::arguments().mid(2));
    }
    const PluginEntry part = LoadPlugin("script", kScriptTableEntry);
    if (part.table == nullptr) {
        std::fprintf(stderr, "lexiglide-cli: the script driver could not be loaded: %s\n",
                     part.error.toLocal8Bit().constData());
        return 2;
    }
    return static_cast<const ScriptTable*>(part.table)->run(argc, argv);
}
