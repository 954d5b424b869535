// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Printer.h"

#include <QFont>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QPrinter;

// The system's default printer through Qt, or a PDF file when one is named. Pages are kept as
// text while the job is prepared and drawn only when it is sent, so a discarded job never
// reaches the printer.
class QtPrinter : public Printer {
public:
    explicit QtPrinter(QString pdfFile = {});
    ~QtPrinter() override;
    bool HasDefault() const override;
    void UsePrinter(const PrinterChoice& choice) override { choice_ = choice; }
    bool BeginJob(const QString& fontName, int fontSize) override;
    int PageWidth() const override { return pageWidth_; }
    int PageHeight() const override { return pageHeight_; }
    QString FontName() const override;
    double FontSize() const override;
    int MeasureWrapped(const QString& text) override;
    bool DrawPage(const QString& text) override;
    bool NewPage() override;
    bool EndJob() override;
    void KillJob() override;

private:
    QString pdfFile_;
    std::optional<PrinterChoice> choice_;  // for the next job only
    std::unique_ptr<QPrinter> printer_;
    QFont font_;
    int pageWidth_ = 0;
    int pageHeight_ = 0;
    QStringList pages_;
    bool pageDrawn_ = false;
    // The lines of the text measured last. Where two measured texts begin alike they break
    // into the same lines, so a measurement lays out only what follows those.
    struct Lines {
        QString text;
        std::vector<qsizetype> starts;
        std::vector<qreal> tops;
        qreal height = 0;
    };
    Lines lines_;
};
