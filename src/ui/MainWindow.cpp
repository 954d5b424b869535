// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindow.h"

#include "AppState.h"
#include "commands/KeyboardMouse.h"
#include "commands/Startup.h"
#include "sources/OpenFile.h"
#include "ui/CellFont.h"
#include "ui/ColorOf.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Laying text out costs tens of bytes per character, so a word far wider than the window is cut
// to what can be seen before Qt sees it. A cut word of this many characters is still wider than
// any line, so it keeps its line to itself and the lines around it stay as they were.
qsizetype LongestRun(int width) {
    return std::max<qsizetype>(65536, qsizetype(width) * 16);
}

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Ends a cut on a whole character, not between the halves of a surrogate pair.
qsizetype WholeCharacters(QStringView text, qsizetype from, qsizetype count) {
    if (count > 0 && text[from + count - 1].isHighSurrogate()) {
        --count;
    }
    return count;
}

// Whether `text` is longer than `total` or has a run of blanks or of other characters longer
// than `run`.
bool NeedsCut(QStringView text, qsizetype run, qsizetype total) {
    const qsizetype n = text.size();
    bool needed = n > total;
    for (qsizetype i = 0, start = 0; i < n && !needed; ++i) {
        if (i > 0 && IsBlank(text[i]) != IsBlank(text[i - 1])) {
            start = i;
        }
        needed = i - start >= run;
    }
    return needed;
}

// `text` with every run of blanks or of other characters longer than `run` cut to `run`, and
// ending after `total` characters; nothing when it needs no cutting.
std::optional<QString> CutForLayout(QStringView text, qsizetype run, qsizetype total) {
    const qsizetype n = text.size();
    if (!NeedsCut(text, run, total)) {
        return std::nullopt;
    }
    QString out;
    qsizetype i = 0;
    while (i < n && out.size() < total) {
        qsizetype end = i + 1;
        while (end < n && IsBlank(text[end]) == IsBlank(text[i])) {
            ++end;
        }
        const qsizetype keep =
            WholeCharacters(text, i, std::min({end - i, run, total - out.size()}));
        out.append(text.mid(i, keep));
        i = end;
    }
    return out;
}

// A single line centred on the rectangle: an overflowing text shows its middle, so the cut keeps
// the middle part, enough characters to overflow the window on both sides.
QString CutCentered(const QString& text, int width) {
    const qsizetype keep = qsizetype(std::max(width, 1)) * 4 + 16;
    if (text.size() <= keep) {
        return text;
    }
    qsizetype from = (text.size() - keep) / 2;
    if (text[from].isLowSurrogate()) {
        ++from;
    }
    return text.mid(from, WholeCharacters(text, from, std::min(keep, text.size() - from)));
}

// The width lines are broken in, for `font` made as `spaced`.
int WrapWidth(int width, const FontSpec& font, const QFont& spaced) {
    width = std::max(1, width);
    if (font.spacing.letter >= 100) {
        return width;
    }
    // Narrower letter spacing shortens every advance but not the ink: the last letter of a line
    // reaches past the line by that share of its width, so lines are broken that much shorter.
    QFont plain = spaced;
    plain.setLetterSpacing(QFont::PercentageSpacing, 100);
    const qreal overhang = QFontMetricsF(plain).maxWidth() * (100 - font.spacing.letter) / 100.0;
    return std::max(1, width - static_cast<int>(std::ceil(overhang)));
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Lexiglide"));
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    backColor_ = ColorOf(Rgb(0, 128, 192));
    textColor_ = ColorOf(Rgb(192, 192, 192));
    // The designed place and size, in pixels of 15 twips; restoring a maximised window returns
    // here.
    move(2475 / 15, 540 / 15);
    resize(8355 / 15, 3195 / 15);
    canvas_ = NewCanvas();
}

QImage MainWindow::NewCanvas() const {
    // The image has the screen's pixels (twice as many each way at a device pixel ratio of 2)
    // while everything is drawn on it in the window's own pixels, so text stays sharp.
    const qreal ratio = devicePixelRatioF();
    const QSize logical = size().expandedTo(QSize(1, 1));
    QImage image(logical * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(backColor_);
    if (!canvas_.isNull()) {
        QPainter painter(&image);
        painter.drawImage(QPointF(0, 0), canvas_);
    }
    return image;
}

QFont MainWindow::FontOf(const FontSpec& wanted) {
    QFont font = CellHeightFont(wanted.face, wanted.height);
    ApplySpacing(font, wanted.spacing);
    return font;
}

int MainWindow::ShiftState(Qt::KeyboardModifiers modifiers) {
    int shift = 0;
    if (modifiers & Qt::ShiftModifier) {
        shift |= kShift;
    }
    if (modifiers & Qt::ControlModifier) {
        shift |= kCtrl;
    }
    if (modifiers & Qt::AltModifier) {
        shift |= kAlt;
    }
    return shift;
}

int MainWindow::VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = (modifiers & Qt::KeypadModifier) != 0;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        return qtKey;  // Qt's letter codes are the virtual-key codes
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        return keypad ? 96 + (qtKey - Qt::Key_0) : qtKey;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return vk::F1 + (qtKey - Qt::Key_F1);
    }
    switch (qtKey) {
        case Qt::Key_Backspace: return vk::Back;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return vk::Tab;
        case Qt::Key_Return:
        case Qt::Key_Enter: return vk::Return;
        case Qt::Key_Shift: return vk::Shift;
        case Qt::Key_Control: return vk::Control;
        case Qt::Key_Alt: return vk::Menu;
        case Qt::Key_Escape: return vk::Escape;
        case Qt::Key_Space: return vk::Space;
        case Qt::Key_PageUp: return vk::PageUp;
        case Qt::Key_PageDown: return vk::PageDown;
        case Qt::Key_End: return vk::End;
        case Qt::Key_Home: return vk::Home;
        case Qt::Key_Left: return vk::Left;
        case Qt::Key_Up: return vk::Up;
        case Qt::Key_Right: return vk::Right;
        case Qt::Key_Down: return vk::Down;
        case Qt::Key_Insert: return vk::Insert;
        case Qt::Key_Delete: return vk::Delete;
        case Qt::Key_Menu: return vk::Apps;
        case Qt::Key_Plus: return keypad ? vk::Add : vk::Equals;
        case Qt::Key_Minus: return keypad ? vk::Subtract : 189;
        case Qt::Key_Asterisk: return keypad ? 106 : '8';
        case Qt::Key_Equal: return vk::Equals;
        case Qt::Key_Comma: return vk::Comma;
        case Qt::Key_Period: return keypad ? 110 : vk::Period;
        case Qt::Key_Slash: return keypad ? 111 : vk::Slash;
        case Qt::Key_Less: return vk::Comma;
        case Qt::Key_Greater: return vk::Period;
        case Qt::Key_Question: return vk::Slash;
        // Shifted digits of the US keyboard arrive as their characters; the key is the digit's.
        case Qt::Key_Exclam: return '1';
        case Qt::Key_At: return '2';
        case Qt::Key_NumberSign: return '3';
        case Qt::Key_Dollar: return '4';
        case Qt::Key_Percent: return '5';
        case Qt::Key_AsciiCircum: return '6';
        case Qt::Key_Ampersand: return '7';
        case Qt::Key_ParenLeft: return '9';
        case Qt::Key_ParenRight: return '0';
        case Qt::Key_Underscore: return 189;
        default: return 0;
    }
}

void MainWindow::SetColors(int backColor, int textColor) {
    backColor_ = ColorOf(backColor);
    textColor_ = ColorOf(textColor);
}

void MainWindow::Clear() {
    EndLineFocus();
    shownUnit_.Show(QString());
    context_.reset();
    canvas_.fill(backColor_);
    update();
}

void MainWindow::Fill(const Rect& rect) {
    QPainter painter(&canvas_);
    painter.fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), backColor_);
}

void MainWindow::DrawCentered(const QString& text, const Rect& rect, const FontSpec& font,
                              DrawRole role) {
    EndStartHint();
    if (role == DrawRole::Unit) {
        shownUnit_.Show(text);
        EndLineFocus();
    }
    QPainter painter(&canvas_);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(FontOf(font));
    painter.setPen(textColor_);
    painter.drawText(QRect(rect.left, rect.top, rect.Width(), rect.Height()),
                     Qt::AlignCenter | Qt::TextDontClip | Qt::TextSingleLine,
                     CutCentered(text, std::max(rect.Width(), width())));
}

void MainWindow::DrawFocused(const QString& word, qsizetype shown, qsizetype focus,
                             const Rect& rect, const FontSpec& font, int focusColor,
                             DrawRole role) {
    EndStartHint();
    if (role == DrawRole::Unit) {
        shownUnit_.Show(word.left(shown));
        EndLineFocus();
    }
    QPainter painter(&canvas_);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont qfont = FontOf(font);
    painter.setFont(qfont);
    const QFontMetricsF metrics(qfont);
    const QString before = word.left(focus);
    const QString letter = word.mid(focus, 1);
    // The letter's ink, not its advance, is centred: side bearings differ from glyph to glyph.
    const QRectF ink = metrics.boundingRect(letter);
    const double centre = rect.left + rect.Width() / 2.0;
    const double letterX = centre - (ink.left() + ink.right()) / 2.0;
    const double startX = letterX - metrics.horizontalAdvance(before);
    const double top = rect.top + (rect.Height() - metrics.height()) / 2.0;
    const double baseline = top + metrics.ascent();

    painter.setPen(textColor_);
    painter.drawText(QPointF(startX, baseline), before.left(shown));
    if (shown > focus) {
        painter.setPen(ColorOf(focusColor));
        painter.drawText(QPointF(letterX, baseline), letter);
    }
    if (shown > focus + 1) {
        painter.setPen(textColor_);
        painter.drawText(QPointF(letterX + metrics.horizontalAdvance(letter), baseline),
                         word.mid(focus + 1, shown - focus - 1));
    }
    QColor faint = textColor_;
    faint.setAlphaF(0.4);
    painter.setPen(QPen(faint, std::max(1.0, metrics.height() / 24)));
    const double reach = metrics.height() / 4;
    painter.drawLine(QPointF(centre, top - reach), QPointF(centre, top));
    const double bottom = top + metrics.height();
    painter.drawLine(QPointF(centre, bottom), QPointF(centre, bottom + reach));
}

void MainWindow::DrawWrapped(const QString& text, const Rect& rect, const FontSpec& font,
                             Align align, DrawRole role) {
    EndStartHint();
    if (role == DrawRole::Unit) {
        shownUnit_.Show(text);
    }
    QPainter painter(&canvas_);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(FontOf(font));
    painter.setPen(textColor_);
    const QRect r(rect.left, rect.top, rect.Width(), rect.Height());
    painter.setClipRect(r);
    const QRect lines(rect.left, rect.top, WrapWidth(rect.Width(), font, painter.font()),
                      rect.Height());
    const int horizontal = align == Align::Center  ? Qt::AlignHCenter
                           : align == Align::Right ? Qt::AlignRight
                                                   : Qt::AlignLeft;
    // Only the lines that fit can be seen, each at most a window wide in characters of a pixel
    // or more; the rest of a long text is never laid out.
    const int count = rect.Height() / std::max(1, QFontMetrics(painter.font()).lineSpacing()) + 2;
    const qsizetype run = LongestRun(rect.Width());
    const qsizetype total = qsizetype(count) * std::max(rect.Width(), 1) * 4 + run;
    const std::optional<QString> cut = CutForLayout(text, run, total);
    painter.drawText(lines, horizontal | Qt::AlignTop | Qt::TextWordWrap, cut ? *cut : text);
    if (role == DrawRole::Unit) {
        EndLineFocus();
        wrappedText_ = cut ? *cut : text;
        wrappedRect_ = rect;
        wrappedFont_ = font;
    }
}

void MainWindow::EndLineFocus() {
    if (lineFocus_ != LineFocus::Off) {
        update(QRect(wrappedRect_.left, wrappedRect_.top, wrappedRect_.Width(),
                     wrappedRect_.Height()));
    }
    lineFocus_ = LineFocus::Off;
    lineEdges_.clear();
    wrappedText_.clear();
}

void MainWindow::SetLineFocus(LineFocus focus) {
    lineEdges_.clear();
    lineFocus_ = focus;
    const Rect& r = wrappedRect_;
    if (focus == LineFocus::Off || wrappedText_.isEmpty()) {
        return;
    }
    // The lines as the word-wrapped drawing places them (see ShapedHeights): a final line break
    // opens no line of its own, so the last line is the last one with text.
    QString shaped = wrappedText_;
    while (shaped.endsWith(u'\n') || shaped.endsWith(u'\r')) {
        shaped.chop(1);
    }
    for (QChar& c : shaped) {
        if (c == u'\r' || c == u'\t') {
            c = u' ';
        } else if (c == u'\n') {
            c = QChar::LineSeparator;
        }
    }
    const QFont font = FontOf(wrappedFont_);
    const qreal leading = QFontMetricsF(font).leading();
    QTextLayout layout(shaped, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = -leading;
    const int width = WrapWidth(r.Width(), wrappedFont_, font);
    for (QTextLine line = layout.createLine(); line.isValid() && height < r.Height();
         line = layout.createLine()) {
        line.setLineWidth(width);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        lineEdges_.push_back(r.top + static_cast<int>(height));
        height += line.ascent() + line.descent();
    }
    layout.endLayout();
    lineEdges_.push_back(r.top + static_cast<int>(std::ceil(height)));
    if (focus == LineFocus::UnderPointer) {
        setMouseTracking(true);
        if (underMouse()) {
            pointerY_ = mapFromGlobal(QCursor::pos()).y();
        }
    }
    update(QRect(r.left, r.top, r.Width(), r.Height()));
}

int MainWindow::FocusedLine() const {
    const int lines = static_cast<int>(lineEdges_.size()) - 1;
    if (lineFocus_ == LineFocus::Off || lines < 1) {
        return -1;
    }
    if (lineFocus_ == LineFocus::LastLine) {
        return lines - 1;
    }
    if (lineFocus_ == LineFocus::FirstLine || pointerY_ < 0) {
        return 0;
    }
    // Above the page the first line, below it the last.
    const auto after = std::upper_bound(lineEdges_.begin(), lineEdges_.end() - 1, pointerY_);
    return std::clamp(static_cast<int>(after - lineEdges_.begin()) - 1, 0, lines - 1);
}

int MainWindow::MeasureWrapped(const QString& text, int width, const FontSpec& font) {
    if (text.isEmpty()) {
        return 0;
    }
    // A final line break opens no new line (Qt would count an empty one after it).
    QStringView measured(text);
    if (measured.endsWith(QLatin1Char('\n'))) {
        measured.chop(1);
        if (measured.endsWith(QLatin1Char('\r'))) {
            measured.chop(1);
        }
    }
    if (measured.isEmpty()) {
        measured = u" ";
    }
    const QFont qfont = FontOf(font);
    const QFontMetrics metrics(qfont);
    // Words cut as for drawing measure the same lines; the whole text is measured, since the
    // height is what is asked.
    const std::optional<QString> cut =
        CutForLayout(measured, LongestRun(width), std::numeric_limits<qsizetype>::max());
    const QString whole = cut ? *cut : measured.size() == text.size() ? text : measured.toString();
    return metrics
        .boundingRect(QRect(0, 0, WrapWidth(width, font, qfont), 1 << 24), Qt::TextWordWrap, whole)
        .height();
}

namespace {

// A text shaped once, wrapped as MeasureWrapped wraps it. Lines break greedily, so a beginning
// of the text has the same lines as the whole up to its last character, and its height follows
// from them. When a line is taller or shorter than the font's own (a glyph from another font),
// a beginning's line heights could differ from the whole's: then each is measured afresh.
class ShapedHeights : public WrappedHeights {
public:
    ShapedHeights(MainWindow& form, const QString& text, int width, const FontSpec& fontSpec,
                  const QFont& font)
        : form_(form), text_(text), width_(width), fontSpec_(fontSpec) {
        // A word far wider than the window is neither copied nor shaped whole; the measurements
        // cut it.
        if (NeedsCut(text, LongestRun(width), std::numeric_limits<qsizetype>::max())) {
            uniform_ = false;
            return;
        }
        // The characters as the word-wrapped measurement reads them; a text with length
        // variants is measured only the plain way.
        QString shaped = text;
        for (QChar& c : shaped) {
            if (c == u'\r' || c == u'\t') {
                c = u' ';
            } else if (c == u'\n') {
                c = QChar::LineSeparator;
            } else if (c == QChar(0x9C)) {
                uniform_ = false;
            }
        }
        if (!uniform_ || shaped.isEmpty()) {
            return;
        }
        const QFontMetricsF metrics(font);
        const qreal leading = metrics.leading();
        QTextLayout layout(shaped, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        // Each line starts on a whole pixel below the one before, as in the measurement.
        qreal height = -leading;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(WrapWidth(width, fontSpec, font));
            height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            if (line.ascent() != metrics.ascent() || line.descent() != metrics.descent()) {
                uniform_ = false;
            }
            height += line.ascent() + line.descent();
            starts_.push_back(line.textStart());
            heights_.push_back(static_cast<int>(std::ceil(height)));
        }
        layout.endLayout();
    }

    int Height(qsizetype length) override {
        if (length <= 0) {
            return 0;
        }
        length = std::min(length, text_.size());
        // Read through const access: a look must not copy the text shared with the page.
        const QString& text = text_;
        // A final line break opens no line, as in MeasureWrapped; one more before it would.
        qsizetype end = length;
        if (text[end - 1] == u'\n') {
            --end;
            if (end > 0 && text[end - 1] == u'\r') {
                --end;
            }
        }
        if (!uniform_ || end == 0 || text[end - 1] == u'\n' || starts_.empty()) {
            return form_.MeasureWrapped(text.left(length), width_, fontSpec_);
        }
        const auto line = std::upper_bound(starts_.begin(), starts_.end(), end - 1) - 1;
        return heights_[static_cast<size_t>(line - starts_.begin())];
    }

private:
    MainWindow& form_;
    QString text_;
    int width_;
    FontSpec fontSpec_;
    bool uniform_ = true;
    std::vector<qsizetype> starts_;
    std::vector<int> heights_;
};

}  // namespace

std::unique_ptr<WrappedHeights> MainWindow::ShapeWrapped(const QString& text, int width,
                                                         const FontSpec& font) {
    return std::make_unique<ShapedHeights>(*this, text, width, font, FontOf(font));
}

void MainWindow::Invalidate(const Rect& rect) {
    update(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
}

void MainWindow::Repaint() {
    update();
}

void MainWindow::ShowContext(const PauseContext& context) {
    HideContext();
    context_ = context;
    const Rect& a = context.area;
    update(QRect(a.left, a.top, a.Width(), a.Height()));
}

void MainWindow::HideContext() {
    if (context_) {
        const Rect& a = context_->area;
        update(QRect(a.left, a.top, a.Width(), a.Height()));
        context_.reset();
    }
}

void MainWindow::DrawContext(QPainter& painter) const {
    if (!context_) {
        return;
    }
    const PauseContext& c = *context_;
    // Dimmer than the text: its colour a little over halfway to the background. The mark is in
    // the text colour itself, underlined.
    const auto mix = [](int text, int back) { return (text * 60 + back * 40) / 100; };
    const QColor dim(mix(textColor_.red(), backColor_.red()),
                     mix(textColor_.green(), backColor_.green()),
                     mix(textColor_.blue(), backColor_.blue()));
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = FontOf(c.font);
    QFont marked = font;
    marked.setUnderline(true);
    const QFontMetricsF metrics(font);
    painter.setClipRect(QRect(c.area.left, c.area.top, c.area.Width(), c.area.Height()));
    const double lineHeight = double(c.area.Height()) / std::max<qsizetype>(1, c.lines.size());
    qsizetype offset = 0;  // of the line in the lines joined by line feeds
    for (qsizetype i = 0; i < c.lines.size(); ++i) {
        const QString& line = c.lines[i];
        const qsizetype from = std::clamp<qsizetype>(c.markFrom - offset, 0, line.size());
        const qsizetype to = std::clamp<qsizetype>(c.markTo - offset, from, line.size());
        const double left = c.area.left + (c.area.Width() - metrics.horizontalAdvance(line)) / 2;
        const double baseline = c.area.top + lineHeight * double(i) + metrics.ascent();
        const QString parts[] = {line.left(from), line.mid(from, to - from), line.mid(to)};
        double x = left;
        for (int part = 0; part < 3; ++part) {
            if (parts[part].isEmpty()) {
                continue;
            }
            painter.setFont(part == 1 ? marked : font);
            painter.setPen(part == 1 ? textColor_ : dim);
            painter.drawText(QPointF(x, baseline), parts[part]);
            x += metrics.horizontalAdvance(parts[part]);
        }
        offset += line.size() + 1;
    }
    painter.restore();
}

void MainWindow::SetProgressLine(int x1, int y1, int x2, int y2) {
    const QRect old = QRect(progress_.p1(), progress_.p2()).normalized().adjusted(-3, -3, 3, 3);
    progress_ = QLine(x1, y1, x2, y2);
    update(old);
    update(QRect(progress_.p1(), progress_.p2()).normalized().adjusted(-3, -3, 3, 3));
}

void MainWindow::SetProgressLineVisible(bool visible) {
    progressVisible_ = visible;
    update();
}

void MainWindow::SetBusyPointer(bool busy) {
    if (busy) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
    }
}

void MainWindow::NudgeMouse() {
    const QPoint at = QCursor::pos();
    QCursor::setPos(at + QPoint(1, 1));
    QCursor::setPos(at);
}

int MainWindow::WindowState() const {
    if (isMinimized()) {
        return 1;
    }
    return isMaximized() ? 2 : 0;
}

void MainWindow::SetWindowState(int state) {
    if (state == 1) {
        setWindowState(Qt::WindowMinimized);
    } else if (state == 2) {
        // The window manager maximises it; the placement set before stays the normal one, to
        // which restoring returns.
        setWindowState(Qt::WindowMaximized);
    } else {
        setWindowState(Qt::WindowNoState);
    }
}

QRectF MainWindow::GeometryTwips() const {
    const QRect g = frameGeometry();
    return QRectF(g.x() * 15.0, g.y() * 15.0, g.width() * 15.0, g.height() * 15.0);
}

void MainWindow::SetGeometryTwips(const QRectF& g) {
    setWindowState(Qt::WindowNoState);
    move(qRound(g.x() / 15), qRound(g.y() / 15));
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(std::max(1, qRound(g.width() / 15) - frame.width()),
           std::max(1, qRound(g.height() / 15) - frame.height()));
}

void MainWindow::SetFullScreen(bool on) {
    if (!on) {
        showNormal();
        return;
    }
    showFullScreen();
    // The window manager takes its time, and what follows measures the window: wait for the
    // whole screen a little. Without a window manager nobody resizes the window: it takes the
    // screen itself.
    const QScreen* s = screen();
    const QRect whole = s != nullptr ? s->geometry() : QRect();
    QElapsedTimer waited;
    waited.start();
    while (geometry() != whole && waited.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(5);
    }
    if (geometry() != whole && !whole.isEmpty()) {
        setGeometry(whole);
    }
}

void MainWindow::EndStartHint() {
    if (!textShown_) {
        textShown_ = true;
        update();  // the hint goes from the whole window, not only where the text is drawn
    }
}

void MainWindow::DrawStartHint(QPainter& painter) {
    if (!ShowsStartHint()) {
        return;
    }
    // Faint: the text colour a little over halfway to the background.
    const auto mix = [](int text, int back) { return (text * 45 + back * 55) / 100; };
    const QColor faint(mix(textColor_.red(), backColor_.red()),
                       mix(textColor_.green(), backColor_.green()),
                       mix(textColor_.blue(), backColor_.blue()));
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(FontOf(FontSpec{app_->settings.fontName, kStartHintHeight}));
    painter.setPen(faint);
    painter.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                     app_->uiText.Extension(UiText::StartHint));
    painter.restore();
}

void MainWindow::paintEvent(QPaintEvent*) {
    if (canvas_.devicePixelRatio() != devicePixelRatioF()) {
        canvas_ = NewCanvas();  // moved to a screen of another pixel ratio
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), canvas_);
    // Drawn over the canvas, never into it: what the program draws is not touched.
    DrawStartHint(painter);
    if (const int focused = FocusedLine(); focused >= 0) {
        // The other lines keep two fifths of their contrast: the background laid over them.
        constexpr qreal kDimmed = 0.6;
        QColor veil = backColor_;
        veil.setAlphaF(kDimmed);
        const Rect& r = wrappedRect_;
        painter.save();
        painter.setClipRect(QRect(r.left, r.top, r.Width(), r.Height()));
        for (size_t i = 0; i + 1 < lineEdges_.size(); ++i) {
            if (static_cast<int>(i) != focused) {
                painter.fillRect(
                    QRect(r.left, lineEdges_[i], r.Width(), lineEdges_[i + 1] - lineEdges_[i]),
                    veil);
            }
        }
        painter.restore();
    }
    DrawContext(painter);
    if (progressVisible_) {
        painter.setCompositionMode(QPainter::RasterOp_NotSourceAndDestination);
        painter.setPen(QPen(textColor_, 4));
        painter.drawLine(progress_);
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    canvas_ = NewCanvas();
    QWidget::resizeEvent(event);
    if (notifySizes_ && app_ != nullptr && event->oldSize() != event->size()) {
        FormResize(*app_);
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (app_ == nullptr) {
        return;
    }
    const int shift = ShiftState(event->modifiers());
    const int code = VirtualKey(event->key(), event->modifiers());
    if (code != 0) {
        KeyDown(*app_, code, shift);
    }
    QString text = event->text();
    // With Ctrl, letters type their control characters, Backspace 127 and Enter a line feed,
    // whatever the keyboard layer made of them.
    if ((shift & kCtrl) != 0 && !text.isEmpty()) {
        if (code >= 'A' && code <= 'Z') {
            text = QString(QChar(char16_t(code - 'A' + 1)));
        } else if (code == vk::Back) {
            text = QString(QChar(char16_t(127)));
        } else if (code == vk::Return) {
            text = QString(QChar(char16_t(10)));
        }
    }
    if (!text.isEmpty() && (shift & kAlt) == 0) {
        for (const QChar c : text) {
            KeyPress(*app_, c.unicode());
        }
    }
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    if (app_ == nullptr) {
        return;
    }
    const int button = event->button() == Qt::RightButton  ? kRightButton
                       : event->button() == Qt::LeftButton ? kLeftButton
                                                           : 4;
    const QPoint at = event->position().toPoint();
    MouseDown(*app_, button, ShiftState(event->modifiers()), at.x(), at.y());
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    const int before = FocusedLine();
    pointerY_ = qRound(event->position().y());
    if (lineFocus_ == LineFocus::UnderPointer && FocusedLine() != before) {
        update(QRect(wrappedRect_.left, wrappedRect_.top, wrappedRect_.Width(),
                     wrappedRect_.Height()));
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (app_ != nullptr) {
        FormUnload(*app_);
    }
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    if (data->hasUrls() || data->hasText() || data->hasHtml()) {
        event->acceptProposedAction();
    }
    activateWindow();
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (app_ == nullptr) {
        return;
    }
    const QMimeData* data = event->mimeData();
    QStringList files;
    QString address;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            files.append(url.toLocalFile());
        } else if (address.isEmpty() && !url.scheme().isEmpty()) {
            address = url.toString();
        }
    }
    event->acceptProposedAction();
    if (!files.isEmpty()) {
        DropFiles(*app_, files);
    } else if (!address.isEmpty()) {
        // A link dragged from a browser: its text may be the link's words; the address is what
        // is meant.
        DropText(*app_, address);
    } else if (data->hasText()) {
        DropText(*app_, data->text());
    } else if (data->hasHtml()) {
        // A selection offered as HTML alone: its type says it is a page, so it is read as one
        // even when the fragment has no <html> tag of its own near the start.
        QString html = data->html();
        const qsizetype tag = html.indexOf(QLatin1String("<html>"), 0, Qt::CaseInsensitive);
        if (tag < 0 || tag >= 200) {
            html = QStringLiteral("<html>") + html + QStringLiteral("</html>");
        }
        DropText(*app_, html);
    }
}
