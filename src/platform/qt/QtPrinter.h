// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Printer.h"

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

class QPageLayout;
class QPainter;
class QPaintDevice;
class QPrinter;
class QTextLayout;
class QThread;

// The system's default printer through Qt, or a PDF file when one is named. Pages are kept as
// text while the job is prepared and drawn only when it is sent, so a discarded job never
// reaches the printer; a PDF is drawn ahead into memory and its file written only when sent.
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
    void PrepareText(const QString& text) override;
    void DrawAhead(const QString& text) override;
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
    // measuring the pages takes their heights and drawing their glyphs.
    struct Pieces {
        bool apart = false;              // whether the text may be laid out in pieces
        std::vector<qsizetype> ends;     // of every piece but the last, after its line break
        std::vector<qsizetype> letters;  // the letter after each end that lets a piece end there
    };
    static Pieces Split(const QString& text);
    // The fonts of the glyphs kept, the same in every thread: a thread's own fonts cannot be used
    // in another, so glyphs name their font by a number that each thread maps to its own.
    struct FontNumbers {
        std::mutex mutex;
        std::vector<QByteArray> fonts;  // what tells a font apart, by its number
    };
    struct ThreadFonts {
        std::vector<std::pair<QRawFont, int>> known;  // this thread's fonts and their numbers
    };
    static int NumberOf(const QRawFont& font, FontNumbers& numbers, ThreadFonts& mine);
    // A piece's glyphs on one line in one font, placed from the line's top left.
    struct Glyphs {
        int line = 0;
        int font = 0;
        QGlyphRun::GlyphRunFlags flags;
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    struct Piece {
        qreal height = 0;
        bool kept = false;  // whether the lines and glyphs below are kept for drawing
        std::vector<qreal> lineHeights;
        std::vector<Glyphs> glyphs;
    };
    // Lays a piece that ends with a line break out in any thread, with that thread's font.
    static Piece Shape(const QString& piece, const QFont& font, const QPaintDevice* device,
                       qreal lineWidth, bool keep, FontNumbers& numbers, ThreadFonts& mine);
    const Piece& LaidOut(QStringView piece);
    // What a thread lays pages out and draws them with: its own font and the fonts it has met.
    struct Hand {
        const QFont& font;
        const QPaintDevice* device;
        ThreadFonts& fonts;
        bool printerThread;  // whether the pieces the printer's thread keeps may be used
    };
    static bool DrawShaped(QPainter& painter, const Piece& piece, qreal& y,
                           const ThreadFonts& fonts);
    std::unique_ptr<QTextLayout> LayOut(const QString& text, const QFont& font,
                                        const QPaintDevice* device) const;
    qreal MeasureWhole(const QString& text);
    void DrawText(QPainter& painter, const QString& text, Hand& hand);
    void ForgetPieces();
    void ForgetLayouts();
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(QStringView v) const noexcept { return qHash(v); }
    };
    std::unordered_map<QString, Piece, TextHash, std::equal_to<>> pieces_;
    FontNumbers fontNumbers_;
    ThreadFonts fonts_;  // the printer's thread's
    // The font asked for in the job, from which other threads make their own.
    QString fontName_;
    int fontSize_ = 0;
    TextSpacing spacing_;
    // The distinct pieces of the text told in PrepareText, laid out ahead by other threads in
    // the text's order, each at most once: the thread that measures them waits for a piece
    // that is under way, and lays out the next ones itself when no other thread has begun them.
    struct Prepared {
        QString text;  // with line breaks; the pieces below are parts of it
        std::unordered_map<QStringView, std::size_t, TextHash, std::equal_to<>> index;
        std::vector<QStringView> pieces;
        std::vector<Piece> shaped;
        std::unique_ptr<std::atomic<bool>[]> ready;
        std::atomic<std::size_t> next{0};  // the first piece no thread has begun
        std::atomic<bool> stop{false};
        std::vector<std::unique_ptr<QThread>> threads;
    };
    std::unique_ptr<Prepared> prepared_;
    void ShapeNext(Prepared& p, const QFont& font, const QPaintDevice* device, ThreadFonts& mine);
    const Piece* PreparedPiece(QStringView piece, const Hand& hand);
    void StopPreparing();
    // A PDF job drawn ahead into memory by a thread of its own while the pages are measured.
    // The file is written from it only when the job is sent.
    struct Ahead {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<QString> waiting;
        bool last = false;   // no page comes after the waiting ones
        bool stop = false;   // the job is discarded
        QStringList handed;  // the pages given to the thread, in the printer's thread
        QByteArray pdf;
        bool drawn = false;  // whether every page given was drawn and the PDF finished
        std::unique_ptr<QThread> thread;
    };
    std::unique_ptr<Ahead> ahead_;
    void DrawPagesAhead(Ahead& ahead, const QPageLayout& layout, int resolution,
                        const QString& creator, const QString& title, int dpiX, int dpiY);
    void StopAhead();
    // Whether the job's pages are drawn ahead (from PrepareText on).
    bool DrawsAhead() const;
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
