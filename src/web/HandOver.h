// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Desktop.h"

#include <QString>

#include <optional>

struct AppState;

// Every hand-over to the desktop's "open" goes through CheckHandOver (declared with the Shell in
// platform/Desktop.h). It lets web addresses (http, https, ftp) and a mail address without
// parameters through; a file on this computer (a path or a file: address, whose query and
// fragment name no file) is judged by what it is after its links are followed: folders and
// documents go, while a launcher, a file with an execute bit (pictures aside), a Windows program,
// a Java archive and anything that is neither a file nor a folder are refused, with the reason
// ("Not opened: TARGET is ...").

// Hands `target` to the shell when the check lets it, else shows the refusal and fails with an
// empty reason, the reader having been told. A shell that takes the target but cannot open it
// fails with its own reason, which the caller may show.
Outcome OpenWithShell(AppState& app, const QString& target);
