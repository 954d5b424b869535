#pragma once

#include <QString>

struct AppState;

// Fetches the document at a web address; empty when nothing was loaded. Cuts a fragment off the
// caller's address.
QString Download(AppState& app, QString& address);
