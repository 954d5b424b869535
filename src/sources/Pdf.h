// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

struct AppState;

// The pages' text as one text: lines keep their breaks except where a word was hyphenated at a
// line end (the parts are joined), ligatures become letters, and pages are set apart by a blank
// line.
QString JoinPdfPages(const QStringList& pages);

enum class PdfResult { Read, Failed, NoText, WrongPassword, Cancelled, TooLarge, Unavailable };
// Reads the PDF document at `path` into `text` with its title (the file's name part when it has
// none). An encrypted document asks for its password in the pass-phrase dialog: Cancelled when
// none was given, WrongPassword when it did not open the document.
PdfResult ReadPdfFile(AppState& app, const QString& path, QString& text, QString& title);
