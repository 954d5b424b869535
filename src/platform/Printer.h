// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Desktop.h"
#include "platform/Geometry.h"

#include <QString>

// The system's default printer. A job is prepared page by page and then either sent to the
// printer or discarded as a whole, so that a job the reader declines never reaches the queue.
class Printer {
public:
    virtual ~Printer() = default;
    // Whether a job can start without asking the reader which printer to use.
    virtual bool HasDefault() const = 0;
    // The printer the next job goes to, chosen in the print dialog.
    virtual void UsePrinter(const PrinterChoice& choice) = 0;
    // Starts a job in the font asked for (face, size in points, spacing); false when there is no
    // printer or it cannot take a job.
    virtual bool BeginJob(const QString& fontName, int fontSize, const TextSpacing& spacing) = 0;
    // The printable area of a page, in printer pixels.
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    // The font in force, which is a substitute when the printer lacks the one asked for.
    virtual QString FontName() const = 0;
    virtual double FontSize() const = 0;
    // The whole text the job's pages are taken from, told before they are measured so that the
    // printer may lay its lines out ahead; measuring and drawing give the same without it.
    virtual void PrepareText(const QString& text) { (void)text; }
    // Height of `text` word-wrapped into the page width: a line feed breaks the line and a word
    // wider than the page is broken inside.
    virtual int MeasureWrapped(const QString& text) = 0;
    // A page found while the pages are still measured, in order. A printer may draw it ahead into
    // a job of its own, which it sends in place of the pages drawn only if they are the same.
    virtual void DrawAhead(const QString& text) { (void)text; }
    // Draws `text` word-wrapped from the top of the current page, kept inside the page.
    virtual bool DrawPage(const QString& text) = 0;
    virtual bool NewPage() = 0;
    // Sends the prepared job to the printer; false when the printer failed.
    virtual bool EndJob() = 0;
    // Discards the prepared job.
    virtual void KillJob() = 0;
};
