// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

struct AppState;

// Settings and ReadingSession fields by their code names, for `set` and `state`.
QJsonObject StateObject(AppState& app);
// Sets a field from a number, true/false or a text; false when the name is unknown or the value
// has the wrong type.
bool SetStateField(AppState& app, const QString& name, const QJsonValue& value);
