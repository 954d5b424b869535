// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Plugin.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// The folder of the running program, from the system rather than from QCoreApplication, which a
// part may be needed before or without.
QByteArray ProgramFolder() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return {};
    }
    QByteArray folder(path, n);
    folder.truncate(folder.lastIndexOf('/') + 1);
    return folder;
}

}  // namespace

PluginEntry LoadPlugin(const char* part, const char* entry) {
    PluginEntry result;
    const QByteArray file = QByteArray("lexiglide-") + part + ".so";
    const QByteArray variable = "LEXIGLIDE_" + QByteArray(part).toUpper() + "_LIBRARY";
    QByteArray name = qgetenv(variable.constData());
    if (name.isEmpty()) {
        // Installed: the program's own library folder. In the build tree the programs' search
        // path leads to it.
        const QString installed = QDir::cleanPath(
            QString::fromLocal8Bit(ProgramFolder() + LEXIGLIDE_PLUGIN_DIR "/" + file));
        name = QFileInfo::exists(installed) ? installed.toLocal8Bit() : file;
    }
    void* library = ::dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = ::dlerror();
        result.error = QString::fromLocal8Bit(why != nullptr ? why : name.constData());
        return result;
    }
    using Entry = const void* (*)();
    const auto function = reinterpret_cast<Entry>(::dlsym(library, entry));
    if (function == nullptr) {
        result.error =
            QString::fromLocal8Bit(name) + QStringLiteral(": no ") + QString::fromLatin1(entry);
        ::dlclose(library);
        return result;
    }
    // Stays loaded for the rest of the run: its functions are in use from now on.
    result.table = function();
    return result;
}
