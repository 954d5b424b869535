// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtPrinter.h"

#include "ui/CellFont.h"

#include <QBuffer>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Line feeds (CR LF, LF or a lone CR) become the layout's forced line breaks.
QString WithLineBreaks(const QString& text) {
    QString out(text.size(), Qt::Uninitialized);
    QChar* o = out.data();
    const QChar* const end = text.constData() + text.size();
    for (const QChar* c = text.constData(); c < end; ++c) {
        if (*c == QLatin1Char('\r')) {
            if (c + 1 < end && c[1] == QLatin1Char('\n')) {
                ++c;
            }
            *o++ = QChar::LineSeparator;
        } else if (*c == QLatin1Char('\n')) {
            *o++ = QChar::LineSeparator;
        } else {
            *o++ = *c;
        }
    }
    out.truncate(o - out.constData());
    return out;
}

// Glyphs are kept for drawing up to about this many characters (some 30 bytes each), and a PDF
// drawn ahead only for a text no longer; past that a page's pieces are laid out again when it
// is drawn.
constexpr qsizetype kKeptCharacters = qsizetype(1) << 21;
// The heights of at most this many distinct pieces are remembered.
constexpr std::size_t kKeptPieces = std::size_t(1) << 16;
// Other threads lay pieces out ahead while the pages are measured, taking this many at a time.
constexpr int kPreparingThreads = 4;
constexpr std::size_t kPiecesAtATime = 16;

// A device that only has a resolution: fonts for the printer's resolution made in a thread of
// their own, since a font and its layouts may only be used in the thread that made them.
class Resolution : public QPaintDevice {
public:
    Resolution(int x, int y) : x_(x), y_(y) {}
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmDpiX:
            case PdmPhysicalDpiX: return x_;
            case PdmDpiY:
            case PdmPhysicalDpiY: return y_;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
            default: return 0;
        }
    }

private:
    int x_;
    int y_;
};

// The printing font at a device's resolution.
QFont PrintingFont(const QString& name, int size, const TextSpacing& spacing,
                   const QPaintDevice* device) {
    QFont wanted(name);
    wanted.setPointSize(std::max(1, size));
    QFont font(wanted, device);
    ApplySpacing(font, spacing, device);
    return font;
}

// Whether a character can give the text a direction other than left to right.
bool OutsideLeftToRight(char32_t c) {
    switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI: return true;
        default: return false;
    }
}

}  // namespace

// Shaping and line breaking stop at a line break, but the direction of a neutral character and
// the script of a character without one of its own (digits, punctuation, blanks) are found
// across line breaks. So a text is laid out in pieces only when it runs left to right in one
// script, and a piece ends at a line break only where the next hard line holds a letter of that
// script (and the piece does too): every character then takes the script it takes in a layout
// of the whole.
QtPrinter::Pieces QtPrinter::Split(const QString& t) {
    Pieces p;
    int script = -1;
    bool letterSeen = false;
    qsizetype pending = -1;  // the start of a hard line that may begin a piece
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = t[i].unicode();
        const qsizetype at = i;
        if (c == QChar::LineSeparator) {
            if (letterSeen) {
                pending = i + 1;
            }
            continue;
        }
        int own = -1;  // the character's script, when it has one of its own
        if (c < 0x80) {
            if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') {
                own = QChar::Script_Latin;
            }
        } else {
            if (QChar::isHighSurrogate(c) && i + 1 < n && t[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(char16_t(c), t[i + 1].unicode());
                ++i;
            }
            if (OutsideLeftToRight(c)) {
                return Pieces{};
            }
            if (const QChar::Script s = QChar::script(c); s > QChar::Script_Common) {
                own = s;
            }
        }
        if (own < 0) {
            continue;
        }
        if (script >= 0 && own != script) {
            return Pieces{};
        }
        script = own;
        letterSeen = true;
        if (pending >= 0) {
            p.ends.push_back(pending);
            p.letters.push_back(at);
            pending = -1;
        }
    }
    p.apart = true;
    return p;
}

QtPrinter::QtPrinter(QString pdfFile) : pdfFile_(std::move(pdfFile)) {}

QtPrinter::~QtPrinter() {
    StopAhead();
    StopPreparing();
}

bool QtPrinter::HasDefault() const {
    return !pdfFile_.isEmpty() || choice_.has_value() || !QPrinterInfo::defaultPrinter().isNull();
}

bool QtPrinter::BeginJob(const QString& fontName, int fontSize, const TextSpacing& spacing) {
    pages_.clear();
    ForgetLayouts();
    pageDrawn_ = false;
    const PrinterChoice choice = choice_.value_or(PrinterChoice{{}, pdfFile_});
    choice_.reset();
    if (!choice.outputFile.isEmpty()) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(choice.outputFile);
    } else {
        const QPrinterInfo info = choice.printerName.isEmpty()
                                      ? QPrinterInfo::defaultPrinter()
                                      : QPrinterInfo::printerInfo(choice.printerName);
        if (info.isNull()) {
            return false;
        }
        printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    printer_->setFullPage(false);
    const QRect page = printer_->pageLayout().paintRectPixels(printer_->resolution());
    pageWidth_ = page.width();
    pageHeight_ = page.height();
    if (pageWidth_ <= 0 || pageHeight_ <= 0) {
        printer_.reset();
        return false;
    }
    AddDefaultFace();
    // The spacing is part of the font, so the pieces kept for this job are spaced as drawn.
    font_ = PrintingFont(fontName, fontSize, spacing, printer_.get());
    fontName_ = fontName;
    fontSize_ = fontSize;
    spacing_ = spacing;
    lineWidth_ = pageWidth_;
    if (spacing.letter < 100) {
        QFont wanted(fontName);
        wanted.setPointSize(std::max(1, fontSize));
        const qreal widest =
            QFontMetricsF(QFont(wanted, printer_.get()), printer_.get()).maxWidth();
        lineWidth_ = std::max<qreal>(1, pageWidth_ - widest * (100 - spacing.letter) / 100.0);
    }
    return true;
}

QString QtPrinter::FontName() const {
    return QFontInfo(font_).family();
}

double QtPrinter::FontSize() const {
    // The size the printer's resolution gives, to two decimals as a printer driver reports it.
    return std::round(QFontInfo(font_).pointSizeF() * 100.0) / 100.0;
}

// Lays `text` out in lines of the page width the way an edit control breaks them: at blanks,
// and inside a word that is wider than a whole line.
std::unique_ptr<QTextLayout> QtPrinter::LayOut(const QString& text, const QFont& font,
                                               const QPaintDevice* device) const {
    auto layout = std::make_unique<QTextLayout>(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(lineWidth_);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

// A number for a font that every thread gives the same font: its family, style and size, and
// the face's header, whose checksum and dates tell two files of one family apart.
int QtPrinter::NumberOf(const QRawFont& font, FontNumbers& numbers, ThreadFonts& mine) {
    for (const auto& [known, number] : mine.known) {
        if (known == font) {
            return number;
        }
    }
    QByteArray id = font.familyName().toUtf8() + '\n' + font.styleName().toUtf8() + '\n' +
                    QByteArray::number(font.pixelSize(), 'g', 17) + ' ' +
                    QByteArray::number(font.weight()) + ' ' +
                    QByteArray::number(int(font.style())) + '\n' + font.fontTable("head");
    int number = 0;
    {
        const std::lock_guard lock(numbers.mutex);
        const auto it = std::find(numbers.fonts.begin(), numbers.fonts.end(), id);
        number = static_cast<int>(it - numbers.fonts.begin());
        if (it == numbers.fonts.end()) {
            numbers.fonts.push_back(std::move(id));
        }
    }
    mine.known.emplace_back(font, number);
    return number;
}

QtPrinter::Piece QtPrinter::Shape(const QString& text, const QFont& font,
                                  const QPaintDevice* device, qreal lineWidth, bool keep,
                                  FontNumbers& numbers, ThreadFonts& mine) {
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
    }
    layout.endLayout();
    Piece piece;
    piece.kept = keep;
    // Its last line is the empty one after the line break, which the next piece's lines take.
    // Every line stays at the top, so its glyphs are placed from the line's own top.
    for (int i = 0; i + 1 < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        piece.height += line.height();
        if (!keep) {
            continue;
        }
        piece.lineHeights.push_back(line.height());
        for (const QGlyphRun& run : line.glyphRuns()) {
            piece.glyphs.push_back(Glyphs{i, NumberOf(run.rawFont(), numbers, mine), run.flags(),
                                          run.glyphIndexes(), run.positions()});
        }
    }
    return piece;
}

void QtPrinter::ShapeNext(Prepared& p, const QFont& font, const QPaintDevice* device,
                          ThreadFonts& mine) {
    const std::size_t first = p.next.fetch_add(kPiecesAtATime);
    const std::size_t end = std::min(first + kPiecesAtATime, p.pieces.size());
    for (std::size_t i = first; i < end; ++i) {
        p.shaped[i] =
            Shape(p.pieces[i].toString(), font, device, lineWidth_, true, fontNumbers_, mine);
        p.ready[i].store(true, std::memory_order_release);
        p.ready[i].notify_all();
    }
}

void QtPrinter::PrepareText(const QString& text) {
    StopAhead();
    StopPreparing();
    if (!printer_) {
        return;
    }
    prepared_ = std::make_unique<Prepared>();
    Prepared& p = *prepared_;
    p.text = WithLineBreaks(text);
    const Pieces split = Split(p.text);
    // As many characters as are kept for drawing, each distinct piece once.
    qsizetype kept = keptCharacters_;
    for (std::size_t k = 0; split.apart && k < split.ends.size() && kept < kKeptCharacters; ++k) {
        const qsizetype from = k == 0 ? 0 : split.ends[k - 1];
        const QStringView piece = QStringView(p.text).sliced(from, split.ends[k] - from);
        if (p.index.try_emplace(piece, p.pieces.size()).second) {
            p.pieces.push_back(piece);
            kept += piece.size();
        }
    }
    if (p.pieces.empty()) {
        return;
    }
    p.shaped.resize(p.pieces.size());
    p.ready = std::make_unique<std::atomic<bool>[]>(p.pieces.size());
    const int threads = std::clamp(QThread::idealThreadCount() - 1, 0, kPreparingThreads);
    const int dpiX = printer_->logicalDpiX();
    const int dpiY = printer_->logicalDpiY();
    for (int i = 0; i < threads; ++i) {
        std::unique_ptr<QThread> thread(QThread::create(
            [this, &p, dpiX, dpiY, name = fontName_, size = fontSize_, spacing = spacing_] {
                const Resolution device(dpiX, dpiY);
                const QFont font = PrintingFont(name, size, spacing, &device);
                ThreadFonts mine;
                while (!p.stop.load(std::memory_order_relaxed) && p.next.load() < p.pieces.size()) {
                    ShapeNext(p, font, &device, mine);
                }
            }));
        thread->start();
        p.threads.push_back(std::move(thread));
    }
}

const QtPrinter::Piece* QtPrinter::PreparedPiece(QStringView piece, const Hand& hand) {
    if (!prepared_) {
        return nullptr;
    }
    Prepared& p = *prepared_;
    const auto it = p.index.find(piece);
    if (it == p.index.end()) {
        return nullptr;
    }
    const std::size_t i = it->second;
    while (!p.ready[i].load(std::memory_order_acquire)) {
        if (p.next.load() < p.pieces.size()) {
            ShapeNext(p, hand.font, hand.device, hand.fonts);
        } else {
            p.ready[i].wait(false, std::memory_order_acquire);
        }
    }
    return &p.shaped[i];
}

void QtPrinter::StopPreparing() {
    if (!prepared_) {
        return;
    }
    prepared_->stop = true;
    for (const std::unique_ptr<QThread>& thread : prepared_->threads) {
        thread->wait();
    }
    prepared_.reset();
}

// A piece that ends with a line break, laid out once: ahead by another thread, or here.
const QtPrinter::Piece& QtPrinter::LaidOut(QStringView piece) {
    if (const Piece* ready = PreparedPiece(piece, Hand{font_, printer_.get(), fonts_, true})) {
        return *ready;
    }
    if (const auto it = pieces_.find(piece); it != pieces_.end()) {
        return it->second;
    }
    if (pieces_.size() >= kKeptPieces) {
        ForgetPieces();
    }
    // The glyphs are kept for drawing here; a PDF drawn ahead lays its pages out itself.
    const bool keep = !DrawsAhead() && keptCharacters_ + piece.size() <= kKeptCharacters;
    if (keep) {
        keptCharacters_ += piece.size();
    }
    const QString text = piece.toString();
    return pieces_
        .emplace(text, Shape(text, font_, printer_.get(), lineWidth_, keep, fontNumbers_, fonts_))
        .first->second;
}

// The height of a text laid out whole.
qreal QtPrinter::MeasureWhole(const QString& t) {
    Lines& c = lines_;
    const qsizetype shared = static_cast<qsizetype>(
        std::mismatch(t.begin(), t.end(), c.text.begin(), c.text.end()).first - t.begin());
    // Lines of the text measured before stay as they were up to a line start whose break was
    // decided by shared text alone: it follows a blank or a line break (a word broken inside is
    // shaped as a whole), and the word that begins there, which did not fit on the line before,
    // ends inside the shared part.
    const auto isBreak = [&c](qsizetype i) {
        return c.text[i] == QLatin1Char(' ') || c.text[i] == QChar::LineSeparator;
    };
    const auto reusable = [&](qsizetype start) {
        if (start <= 0 || !isBreak(start - 1)) {
            return false;
        }
        qsizetype i = start;
        while (i < shared && !isBreak(i)) {
            ++i;
        }
        return i < shared;
    };
    std::size_t keep = 0;
    while (keep + 1 < c.starts.size() && reusable(c.starts[keep + 1])) {
        ++keep;
    }
    const qsizetype from = keep < c.starts.size() ? c.starts[keep] : 0;
    const qreal top = keep < c.tops.size() ? c.tops[keep] : 0;
    c.starts.resize(keep);
    c.tops.resize(keep);
    QTextLayout layout(t.mid(from), font_, printer_.get());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = top;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth_);
        c.starts.push_back(from + line.textStart());
        c.tops.push_back(y);
        y += line.height();
    }
    layout.endLayout();
    c.text = t;
    return y;
}

int QtPrinter::MeasureWrapped(const QString& text) {
    if (text.isEmpty() || !printer_) {
        return 0;
    }
    const QString t = WithLineBreaks(text);
    Pieces p = Split(t);
    Measured& m = measured_;
    if (!p.apart) {
        m = Measured{};
        return static_cast<int>(std::ceil(MeasureWhole(t)));
    }
    // The pieces of the text measured before that end where shared text decides are the same.
    const qsizetype shared = static_cast<qsizetype>(
        std::mismatch(t.begin(), t.end(), m.text.begin(), m.text.end()).first - t.begin());
    std::size_t kept = 0;
    while (kept < p.ends.size() && kept < m.pieces.ends.size() && m.pieces.letters[kept] < shared) {
        ++kept;
    }
    m.tops.resize(kept + 1);
    qreal y = m.tops.back();
    for (std::size_t k = kept; k < p.ends.size(); ++k) {
        const qsizetype from = k == 0 ? 0 : p.ends[k - 1];
        y += LaidOut(QStringView(t).sliced(from, p.ends[k] - from)).height;
        m.tops.push_back(y);
    }
    const qsizetype last = p.ends.empty() ? 0 : p.ends.back();
    y += MeasureWhole(t.sliced(last));
    m.text = t;
    m.pieces = std::move(p);
    return static_cast<int>(std::ceil(y));
}

// Draws a piece's kept glyphs from `y` down in this thread's fonts; false, with nothing drawn,
// when they were not kept or one of their fonts has not been met in this thread.
bool QtPrinter::DrawShaped(QPainter& painter, const Piece& piece, qreal& y,
                           const ThreadFonts& mine) {
    if (!piece.kept) {
        return false;
    }
    std::vector<const QRawFont*> fonts;
    fonts.reserve(piece.glyphs.size());
    for (const Glyphs& glyphs : piece.glyphs) {
        const auto it = std::find_if(mine.known.begin(), mine.known.end(), [&](const auto& known) {
            return known.second == glyphs.font;
        });
        if (it == mine.known.end()) {
            return false;
        }
        fonts.push_back(&it->first);
    }
    std::size_t g = 0;
    for (std::size_t line = 0; line < piece.lineHeights.size(); ++line) {
        for (; g < piece.glyphs.size() && piece.glyphs[g].line == int(line); ++g) {
            const Glyphs& glyphs = piece.glyphs[g];
            QGlyphRun run;
            run.setRawFont(*fonts[g]);
            run.setGlyphIndexes(glyphs.indexes);
            run.setPositions(glyphs.positions);
            run.setFlags(glyphs.flags);
            painter.drawGlyphRun(QPointF(0, y), run);
        }
        y += piece.lineHeights[line];
    }
    return true;
}

// Draws the lines of `t` from the top of the page, from the glyphs kept where there are.
void QtPrinter::DrawText(QPainter& painter, const QString& t, Hand& hand) {
    qreal y = 0;
    const auto draw = [&](QTextLayout& layout, int lines) {
        for (int i = 0; i < lines; ++i) {
            QTextLine line = layout.lineAt(i);
            line.setPosition(QPointF(0, y));
            y += line.height();
            line.draw(&painter, QPointF(0, 0));
        }
    };
    const Pieces p = Split(t);
    if (p.apart) {
        for (std::size_t k = 0; k < p.ends.size(); ++k) {
            const qsizetype from = k == 0 ? 0 : p.ends[k - 1];
            const QStringView piece = QStringView(t).sliced(from, p.ends[k] - from);
            const Piece* kept = hand.printerThread ? &LaidOut(piece) : PreparedPiece(piece, hand);
            if (kept != nullptr && DrawShaped(painter, *kept, y, hand.fonts)) {
                continue;
            }
            // Laid out again here, which makes this thread meet the piece's fonts.
            const Piece again = Shape(piece.toString(), hand.font, hand.device, lineWidth_, true,
                                      fontNumbers_, hand.fonts);
            if (!DrawShaped(painter, again, y, hand.fonts)) {
                const auto layout = LayOut(piece.toString(), hand.font, hand.device);
                draw(*layout, layout->lineCount() - 1);
            }
        }
    }
    const std::unique_ptr<QTextLayout> last =
        LayOut(p.ends.empty() ? t : t.sliced(p.ends.back()), hand.font, hand.device);
    draw(*last, last->lineCount());
}

bool QtPrinter::DrawsAhead() const {
    // Only a PDF can be drawn ahead: a job sent to a printer's queue cannot be taken back. It is
    // kept in memory, so only for a text no longer than what is kept for drawing; and only
    // where another processor can draw while this one measures.
    return printer_ && printer_->outputFormat() == QPrinter::PdfFormat && prepared_ &&
           prepared_->text.size() <= kKeptCharacters && QThread::idealThreadCount() >= 2;
}

void QtPrinter::DrawAhead(const QString& text) {
    if (!DrawsAhead()) {
        return;
    }
    if (!ahead_) {
        ahead_ = std::make_unique<Ahead>();
        Ahead& ahead = *ahead_;
        ahead.thread.reset(QThread::create(
            [this, &ahead, layout = printer_->pageLayout(), resolution = printer_->resolution(),
             creator = printer_->creator(), title = printer_->docName(),
             dpiX = printer_->logicalDpiX(), dpiY = printer_->logicalDpiY()] {
                DrawPagesAhead(ahead, layout, resolution, creator, title, dpiX, dpiY);
            }));
        ahead.thread->start();
    }
    ahead_->handed.append(text);
    {
        const std::lock_guard lock(ahead_->mutex);
        ahead_->waiting.push_back(text);
    }
    ahead_->wake.notify_all();
}

// The thread that draws ahead: into a PDF in memory of the printer's page and resolution, with
// fonts and layouts of its own.
void QtPrinter::DrawPagesAhead(Ahead& ahead, const QPageLayout& layout, int resolution,
                               const QString& creator, const QString& title, int dpiX, int dpiY) {
    QByteArray pdf;
    bool ok = false;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(resolution);
        writer.setPageLayout(layout);
        writer.setCreator(creator);
        writer.setTitle(title);
        const Resolution device(dpiX, dpiY);
        const QFont font = PrintingFont(fontName_, fontSize_, spacing_, &device);
        ThreadFonts mine;
        Hand hand{font, &device, mine, false};
        QPainter painter;
        ok = painter.begin(&writer);
        for (bool first = true; ok;) {
            QString page;
            {
                std::unique_lock lock(ahead.mutex);
                ahead.wake.wait(lock,
                                [&] { return ahead.stop || ahead.last || !ahead.waiting.empty(); });
                if (ahead.stop || ahead.waiting.empty()) {
                    ok = !ahead.stop;
                    break;
                }
                page = std::move(ahead.waiting.front());
                ahead.waiting.pop_front();
            }
            if (!std::exchange(first, false) && !writer.newPage()) {
                ok = false;
                break;
            }
            painter.setClipRect(QRect(0, 0, pageWidth_, pageHeight_));
            painter.setPen(Qt::black);
            DrawText(painter, WithLineBreaks(page), hand);
        }
        ok = painter.isActive() && painter.end() && ok;
    }
    const std::lock_guard lock(ahead.mutex);
    ahead.pdf = std::move(pdf);
    ahead.drawn = ok;
}

void QtPrinter::StopAhead() {
    if (!ahead_) {
        return;
    }
    {
        const std::lock_guard lock(ahead_->mutex);
        ahead_->stop = true;
    }
    ahead_->wake.notify_all();
    ahead_->thread->wait();
    ahead_.reset();
}

bool QtPrinter::DrawPage(const QString& text) {
    if (!printer_) {
        return false;
    }
    if (pageDrawn_) {
        pages_.last() += text;
    } else {
        pages_.append(text);
        pageDrawn_ = true;
    }
    return true;
}

bool QtPrinter::NewPage() {
    if (!printer_) {
        return false;
    }
    if (!pageDrawn_) {
        pages_.append(QString());
    }
    pageDrawn_ = false;
    return true;
}

bool QtPrinter::EndJob() {
    if (!printer_) {
        return false;
    }
    // A page started but never drawn on prints nothing.
    if (!pageDrawn_ && !pages_.isEmpty() && pages_.last().isEmpty()) {
        pages_.removeLast();
    }
    // The pages are all measured: what is still to be laid out is laid out here.
    if (prepared_) {
        prepared_->stop = true;
    }
    if (ahead_) {
        {
            const std::lock_guard lock(ahead_->mutex);
            ahead_->last = true;
        }
        ahead_->wake.notify_all();
        ahead_->thread->wait();
        // Drawn ahead as sent: the file is written the way the printer writes it, whole.
        if (ahead_->drawn && ahead_->handed == pages_) {
            QFile file(printer_->outputFileName());
            const bool ok = file.open(QIODevice::WriteOnly) &&
                            file.write(ahead_->pdf) == ahead_->pdf.size() && file.flush();
            file.close();
            pages_.clear();
            ForgetLayouts();
            printer_.reset();
            return ok;
        }
    }
    bool ok = true;
    // A job without pages sends nothing: no blank sheet comes out.
    if (!pages_.isEmpty()) {
        QPainter painter;
        ok = painter.begin(printer_.get());
        for (qsizetype i = 0; ok && i < pages_.size(); ++i) {
            if (i > 0 && !printer_->newPage()) {
                ok = false;
                break;
            }
            painter.setClipRect(QRect(0, 0, pageWidth_, pageHeight_));
            painter.setPen(Qt::black);
            Hand hand{font_, printer_.get(), fonts_, true};
            DrawText(painter, WithLineBreaks(pages_[i]), hand);
        }
        if (painter.isActive()) {
            if (!ok) {
                printer_->abort();
            }
            ok = painter.end() && ok;
        }
    }
    pages_.clear();
    ForgetLayouts();
    printer_.reset();
    return ok;
}

void QtPrinter::KillJob() {
    pages_.clear();
    ForgetLayouts();
    printer_.reset();
}

void QtPrinter::ForgetPieces() {
    pieces_.clear();
    keptCharacters_ = 0;
}

void QtPrinter::ForgetLayouts() {
    StopAhead();
    StopPreparing();
    ForgetPieces();
    fonts_.known.clear();
    fontNumbers_.fonts.clear();
    lines_ = Lines{};
    measured_ = Measured{};
}
