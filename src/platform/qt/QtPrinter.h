// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Printer.h"

#include <QFont>
#include <QStringList>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QPainter;
class QPrinter;
class QTextLayout;

// The system's default printer through Qt, or a PDF file when one is named. Pages are kept as
// text while the job is prepared and drawn only when it is sent, so a discarded job never
// reaches the printer.
class QtPrinter : public Printer {
public:
    explicit QtPrinter(QString pdfFile = {});
    ~QtPrinter() override;
    bool HasDefault() const override;
    void UsePrinter(const PrinterChoice& choice) override { choice_ = choice; }
    bool BeginJob(const QString& fontName, int fontSize, const TextSpacing& spacing) override;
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
    // The width lines are broken in: the page's, less what narrow letter spacing lets the last
    // letter's ink pass the line's end by.
    qreal lineWidth_ = 0;
    int pageHeight_ = 0;
    QStringList pages_;
    bool pageDrawn_ = false;
    // A text is laid out in pieces that end at a line break, each distinct piece once in a job:
    // measuring the pages and drawing them share those layouts.
    struct Pieces {
        bool apart = false;              // whether the text may be laid out in pieces
        std::vector<qsizetype> ends;     // of every piece but the last, after its line break
        std::vector<qsizetype> letters;  // the letter after each end that lets a piece end there
    };
    static Pieces Split(const QString& text);
    struct Piece {
        std::unique_ptr<QTextLayout> layout;  // none past the characters kept
        qreal height = 0;
    };
    const Piece& LaidOut(const QString& piece);
    std::unique_ptr<QTextLayout> LayOut(const QString& text) const;
    qreal MeasureWhole(const QString& text);
    void DrawText(QPainter& painter, const QString& text);
    void ForgetPieces();
    void ForgetLayouts();
    std::unordered_map<QString, Piece> pieces_;
    qsizetype keptCharacters_ = 0;  // of the layouts kept
    // The pieces of the text measured last and the height above each of them.
    struct Measured {
        QString text;
        Pieces pieces;
        std::vector<qreal> tops{0};
    };
    Measured measured_;
    // The lines of the last text measured whole. Where two such texts begin alike they break
    // into the same lines, so a measurement lays out only what follows those.
    struct Lines {
        QString text;
        std::vector<qsizetype> starts;
        std::vector<qreal> tops;
    };
    Lines lines_;
};
