// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual bool HasText() const = 0;
    virtual QString Text() const = 0;
    virtual void SetText(const QString& text) = 0;
    virtual void Clear() = 0;
};

class CheckedTarget;

// Made only by this check (web/HandOver.h), so that nothing reaches the shell without it; a
// refused target gives the refusal to show ("Not opened: TARGET is ...").
Result<CheckedTarget> CheckHandOver(const QString& target);

// A target that passed the hand-over check.
class CheckedTarget {
public:
    // As the program asked for it.
    const QString& Asked() const { return asked_; }
    // What the check looked at; the shell opens this and nothing else.
    const QUrl& Url() const { return url_; }

private:
    CheckedTarget(QString asked, QUrl url) : asked_(std::move(asked)), url_(std::move(url)) {}
    friend Result<CheckedTarget> CheckHandOver(const QString& target);

    QString asked_;
    QUrl url_;
};

// The system's "open" action for a file, folder or address.
class Shell {
public:
    virtual ~Shell() = default;
    // Fails when the desktop could not open the target, saying why ("no program on this
    // desktop opens it").
    virtual Outcome Open(const CheckedTarget& target) = 0;
};

// The printer the reader chose in the print dialog: a printer by name, or a PDF file.
struct PrinterChoice {
    QString printerName;
    QString outputFile;
};

struct FileFilter {
    QString description;
    QString pattern;  // "*.txt;*.zip"
};

struct FontChoice {
    QString face;
    double pointSize = 0;
    // When starting a dialog: the character height in pixels (negative, at 96 dots per inch)
    // and the range of sizes offered, in points (0: no limit).
    int pixelHeight = 0;
    int minSize = 0;
    int maxSize = 0;
};

// Message boxes and the common dialogs, all modal on the main window.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void MessageBox(const QString& text, const QString& title = {}) = 0;
    // Yes/No question; true for Yes.
    virtual bool Question(const QString& text, const QString& title = {}) = 0;
    // The chosen path, or empty on Cancel.
    // With `mustExist` false any typed name is returned, whether or not such a file exists.
    virtual QString OpenFileName(const QString& title, const QList<FileFilter>& filters,
                                 const QString& startFolder, bool mustExist) = 0;
    virtual QString SaveFileName(const QString& title, const QList<FileFilter>& filters,
                                 const QString& defaultExtension, const QString& startFolder) = 0;
    virtual std::optional<FontChoice> ChooseFont(const FontChoice& start) = 0;
    virtual std::optional<int> ChooseColor(int rgb) = 0;
    // The print dialog, offered when there is no default printer, with `pdfName` (a file name
    // without folder) suggested for printing into a PDF file; nothing on Cancel.
    virtual std::optional<PrinterChoice> ChoosePrinter(const QString& pdfName) = 0;
};
