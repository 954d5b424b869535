// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtPrinter.h"

#include "platform/qt/CellFont.h"

#include <QFontInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Line feeds (CR LF, LF or a lone CR) become the layout's forced line breaks.
QString WithLineBreaks(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
            out += QChar::LineSeparator;
        } else if (c == QLatin1Char('\n')) {
            out += QChar::LineSeparator;
        } else {
            out += c;
        }
    }
    return out;
}

// Lays `text` out in lines of `width` the way an edit control breaks them: at blanks, and
// inside a word that is wider than a whole line. Returns the height.
qreal LayOut(QTextLayout& layout, qreal width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

}  // namespace

QtPrinter::QtPrinter(QString pdfFile) : pdfFile_(std::move(pdfFile)) {}

QtPrinter::~QtPrinter() = default;

bool QtPrinter::HasDefault() const {
    return !pdfFile_.isEmpty() || choice_.has_value() || !QPrinterInfo::defaultPrinter().isNull();
}

bool QtPrinter::BeginJob(const QString& fontName, int fontSize) {
    pages_.clear();
    lines_ = Lines{};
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
    return true;
}

QString QtPrinter::FontName() const {
    return QFontInfo(font_).family();
}

double QtPrinter::FontSize() const {
    // The size the printer's resolution gives, to two decimals as a printer driver reports it.
    return std::round(QFontInfo(font_).pointSizeF() * 100.0) / 100.0;
}

int QtPrinter::MeasureWrapped(const QString& text) {
    if (text.isEmpty() || !printer_) {
        return 0;
    }
    const QString t = WithLineBreaks(text);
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
        line.setLineWidth(pageWidth_);
        c.starts.push_back(from + line.textStart());
        c.tops.push_back(y);
        y += line.height();
    }
    layout.endLayout();
    c.text = t;
    c.height = y;
    return static_cast<int>(std::ceil(y));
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
            QTextLayout layout(WithLineBreaks(pages_[i]), font_, printer_.get());
            LayOut(layout, pageWidth_);
            painter.setPen(Qt::black);
            layout.draw(&painter, QPointF(0, 0));
        }
        if (painter.isActive()) {
            if (!ok) {
                printer_->abort();
            }
            ok = painter.end() && ok;
        }
    }
    pages_.clear();
    printer_.reset();
    return ok;
}

void QtPrinter::KillJob() {
    pages_.clear();
    printer_.reset();
}
