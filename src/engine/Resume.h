// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/EngineState.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <array>

struct AppState;

// The file's format: one JSON array of objects (written compact); pure functions, so damaged
// files are testable.
QVector<ResumeEntry> ParseResumeFile(const QByteArray& bytes);
QByteArray ResumeFileBytes(const QVector<ResumeEntry>& entries);
// `table` with `places` (oldest first) put on top, each in place of an older entry of its
// document, and cut to the cap. A place older than the table's entry for its document (one that
// another running copy wrote since) is left out.
QVector<ResumeEntry> WithPlaces(QVector<ResumeEntry> table, const QVector<ResumeEntry>& places);

// The key of the text being handed over now, or empty when it is no document.
QString DocumentKey(const AppState& app);
// Records the place in the current document (if it is one) and writes the file.
void RememberDocumentPlace(AppState& app);
// The text just handed over (or reached in the history) becomes the current document; an empty
// key means it is none.
void BeginDocument(AppState& app, const QString& key);
// For a document just handed over that was left before at the same length, with the setting on:
// sets the reading position there (shown paused) and returns the share already read in percent;
// otherwise -1 and nothing changes.
int ResumePlace(AppState& app);
