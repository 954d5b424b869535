// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Plugin.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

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

// The folders the program's own libraries are searched in (its search path, as in the build tree,
// and the system's), asked of the loader for the program itself: a dlopen without a folder
// searches the path of the object that calls it, which under a sanitizer is not the program.
QString FindOnProgramPath(const QByteArray& file) {
    void* self = ::dlopen(nullptr, RTLD_LAZY);
    if (self == nullptr) {
        return {};
    }
    Dl_serinfo size{};
    QString found;
    if (::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size > 0) {
        std::vector<std::max_align_t> buffer(size.dls_size / sizeof(std::max_align_t) + 1);
        auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
        *info = size;
        if (::dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned i = 0; i < info->dls_cnt && found.isEmpty(); ++i) {
                const QString path = QString::fromLocal8Bit(info->dls_serpath[i].dls_name) + u'/' +
                                     QString::fromLocal8Bit(file);
                if (QFileInfo::exists(path)) {
                    found = path;
                }
            }
        }
    }
    ::dlclose(self);
    return found;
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
        QString path = QDir::cleanPath(
            QString::fromLocal8Bit(ProgramFolder() + LEXIGLIDE_PLUGIN_DIR "/" + file));
        if (!QFileInfo::exists(path)) {
            path = FindOnProgramPath(file);
        }
        name = path.isEmpty() ? file : path.toLocal8Bit();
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
