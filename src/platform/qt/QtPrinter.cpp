// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtPrinter.h"

#include "ui/CellFont.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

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

// Layouts are kept for drawing up to about this many characters (some 50 bytes each); past
// that a page's pieces are laid out again when it is drawn.
constexpr qsizetype kKeptCharacters = qsizetype(1) << 21;
// The heights of at most this many distinct pieces are remembered.
constexpr std::size_t kKeptPieces = std::size_t(1) << 16;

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

QtPrinter::~QtPrinter() = default;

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
    QFont wanted(fontName);
    wanted.setPointSize(std::max(1, fontSize));
    font_ = QFont(wanted, printer_.get());
    // Part of the font, so the layouts kept for this job are spaced as they are drawn.
    ApplySpacing(font_, spacing, printer_.get());
    lineWidth_ = pageWidth_;
    if (spacing.letter < 100) {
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
std::unique_ptr<QTextLayout> QtPrinter::LayOut(const QString& text) const {
    auto layout = std::make_unique<QTextLayout>(text, font_, printer_.get());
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

// A piece that ends with a line break, laid out once.
const QtPrinter::Piece& QtPrinter::LaidOut(const QString& piece) {
    if (const auto it = pieces_.find(piece); it != pieces_.end()) {
        return it->second;
    }
    if (pieces_.size() >= kKeptPieces) {
        ForgetPieces();
    }
    Piece& kept = pieces_[piece];
    kept.layout = LayOut(piece);
    // Its last line is the empty one after the line break, which the next piece's lines take.
    for (int i = 0; i + 1 < kept.layout->lineCount(); ++i) {
        kept.height += kept.layout->lineAt(i).height();
    }
    if (keptCharacters_ + piece.size() <= kKeptCharacters) {
        keptCharacters_ += piece.size();
    } else {
        kept.layout.reset();
    }
    return kept;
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
        y += LaidOut(t.sliced(from, p.ends[k] - from)).height;
        m.tops.push_back(y);
    }
    const qsizetype last = p.ends.empty() ? 0 : p.ends.back();
    y += MeasureWhole(t.sliced(last));
    m.text = t;
    m.pieces = std::move(p);
    return static_cast<int>(std::ceil(y));
}

// Draws the lines of `t` from the top of the page, from the layouts kept where there are.
void QtPrinter::DrawText(QPainter& painter, const QString& t) {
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
            const QString piece = t.sliced(from, p.ends[k] - from);
            QTextLayout* layout = LaidOut(piece).layout.get();
            std::unique_ptr<QTextLayout> again;
            if (layout == nullptr) {
                again = LayOut(piece);
                layout = again.get();
            }
            draw(*layout, layout->lineCount() - 1);  // the empty line after the break is the next's
        }
    }
    const std::unique_ptr<QTextLayout> last = LayOut(p.ends.empty() ? t : t.sliced(p.ends.back()));
    draw(*last, last->lineCount());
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
            DrawText(painter, WithLineBreaks(pages_[i]));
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
    ForgetPieces();
    lines_ = Lines{};
    measured_ = Measured{};
}
