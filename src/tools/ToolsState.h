// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The edit window's working state: what it opened with and what the reader committed.
struct EditWindowState {
    QString text;  // the text in the editor's line breaks (LF)
    int caret = 0;
    bool crlf = false;  // the text's line breaks are CR LF and go back as such
    bool commitAsked = false;
    bool editLoadFailed = false;
    bool committed = false;
    bool continueReading = false;  // committed by Ctrl+Enter: reading goes on at the caret
    QString editedText;
    int editedCaret = 0;
};

// State of the text tools: the excerpt of Show Previous 350 and the edit window.
struct ToolsState {
    QString previousText;
    int previousFrom = 0;   // where the excerpt begins in the current text, 0-based
    int resumeAt = -1;      // a Ctrl+click in the excerpt: the word to read on from, 0-based
    bool printing = false;  // pages are being prepared; the menu stays reachable meanwhile
    EditWindowState edit;
    // The most characters the edit window takes; tests lower it.
    qsizetype editorCapacity = qsizetype(64) * 1024 * 1024;
};
