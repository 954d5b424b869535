// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct AppState;

// Placed at the top of each presentation: the outermost pass that reads on begins a run, and the
// run ends (and goes to the reading log) when that pass returns.
class RecordedRun {
public:
    RecordedRun(AppState& app, const QString& text, const int& position);
    ~RecordedRun();
    RecordedRun(const RecordedRun&) = delete;
    RecordedRun& operator=(const RecordedRun&) = delete;

private:
    AppState& app_;
};

// Ends the run going on, if any (another text starts, the program closes).
void EndRecordedRun(AppState& app);
// The title a keyless text is logged under: its first words.
QString FirstWords(const QString& text);
