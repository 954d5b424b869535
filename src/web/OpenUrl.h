// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct AppState;

// What the Open URL dialog does with its text once Open is pressed.
enum class OpenUrlAction {
    Close,     // nothing was typed
    StayOpen,  // an unknown shortcut code; the reader corrects it
    Shell,     // the address goes to the desktop's default handler
    Download,  // the address is fetched and read
};

struct OpenUrlPlan {
    OpenUrlAction action = OpenUrlAction::Close;
    QString address;  // what the dialog's text box shows from now on
};

// Turns the typed text into an address: a shortcut code and its words into the service's query
// address (and remembers the text as the last shortcut), anything else into a web address.
OpenUrlPlan PlanOpenUrl(AppState& app, const QString& typed, bool useDefaultBrowser);
