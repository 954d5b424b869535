// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QProcess;

// Starts `process` (program and arguments already set) so that it cannot outlive the program:
// the child is killed when the program ends, however it ends, a SIGKILL included. `inChild`, if
// given, runs in the child just before the program is started there, and may use only calls
// that are safe after fork (dup2, close, ...). True once the program is running. Every external
// program is started through here.
bool StartChildProcess(QProcess& process, const std::function<void()>& inChild = {});
