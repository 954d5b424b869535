// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/ChildProcess.h"

#include <QProcess>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

bool StartChildProcess(QProcess& process, const std::function<void()>& inChild) {
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([inChild, parent] {
        if (inChild) {
            inChild();
        }
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The program may have died before the signal was asked for; then none will come.
        if (::getppid() != parent) {
            ::_exit(127);
        }
    });
    process.start();
    return process.waitForStarted();
}
