// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/KeyboardMouse.h"

#include "AppState.h"
#include "commands/PopupMenu.h"
#include "engine/History.h"
#include "engine/PageKeys.h"
#include "engine/Presentations.h"
#include "engine/ReadingRun.h"
#include "engine/Sentences.h"
#include "engine/Typing.h"
#include "search/SearchRun.h"
#include "sources/HandOverText.h"
#include "sources/OpenFile.h"
#include "tools/EditWindow.h"
#include "tools/TextCommands.h"
#include "web/Download.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// Turns key presses, typed characters and mouse clicks into reading commands. KeyDown sees a key
// first and passes it to TypingKeyDown while typing is active, otherwise to ReadingKey; KeyPress
// gets the character, which is either typed text or part of a link number. Commands that move
// through the text set readingPosition in the session and then have the text presented from there,
// often through Modes. A left click toggles between paused and running, and other code calls
// MouseDown to get that same toggle. The flag suppressKeyPress joins the two key events: a command
// raises it in KeyDown and KeyPress consumes it.
bool InMode(const AppState& app, ReadingMode mode) {
    return app.settings.InMode(mode);
}

bool InWordModes(const AppState& app) {
    return InMode(app, ReadingMode::OneWord) || InMode(app, ReadingMode::MultipleWords) ||
           InMode(app, ReadingMode::FlashCard);
}

// 1-based character of the current text; a null character outside it.
QChar TextAt(const AppState& app, int position) {
    const QString& text = app.session.currentText;
    return position >= 1 && position <= text.size() ? text[position - 1] : QChar();
}

void ShowOpenUrl(AppState& app, OpenUrlRequest request) {
    // The request stands only while the modal window is open, so a later opening does not find an
    // old one.
    app.web.openUrlRequest = request;
    ShowProgramWindow(app, QStringLiteral("frmOpenUrl"));
    app.web.openUrlRequest = OpenUrlRequest::None;
}

// ---- speed ----

int SpeedStep(int displayTime, bool faster) {
    // The step grows with the pause, from 1 below 120 ms to 50 from 400 ms up. From 150 to 299
    // slowing down takes smaller steps than speeding up, so the two do not cancel out: 180 becomes
    // 170, and slowing down again gives 174.
    if (displayTime < 120) {
        return 1;
    }
    if (displayTime < 150) {
        return 2;
    }
    if (displayTime < 200) {
        return faster ? 10 : 4;
    }
    if (displayTime < 300) {
        return faster ? 20 : 10;
    }
    if (displayTime < 400) {
        return 20;
    }
    return 50;
}

void ChangeSpeed(AppState& app, bool faster, int shift) {
    Settings& set = app.settings;
    int step = SpeedStep(set.displayTime, faster);
    // Teletype and Shift triple the step: speeding up from 250 ms takes 3 * 20 = 60 off and gives
    // 190.
    if (set.teletypeByLetter != 0 || set.teletypeByWord != 0 || shift == kShift) {
        step *= 3;
    }
    if (faster) {
        // Speeding up ends at 0 and slowing down at 2000.
        set.displayTime = set.displayTime - step > 0 ? set.displayTime - step : 0;
    } else {
        set.displayTime = std::min(set.displayTime + step, 2000);
    }
    if (InWordModes(app) && set.showPauseLength == 1) {
        ShowPauseLength(app);
    }
}

// ---- pages ----

// From `position` back to the nearest blank or line feed; the search stops at `floor`.
int BackToBreak(const AppState& app, int position, int floor) {
    // A position past the end starts at the last character. When no break is met the result is
    // `floor`, whatever character stands there, and a position already below `floor` comes back
    // unchanged.
    int p = std::min(position, static_cast<int>(app.session.currentText.size()));
    while (p > floor && TextAt(app, p) != QLatin1Char(' ') && TextAt(app, p) != QLatin1Char('\n')) {
        --p;
    }
    return p;
}

// ---- units ----

// PgUp in One Word and Multiple Words: the unit before the one shown, paused.
void BackOneUnit(AppState& app) {
    ReadingSession& s = app.session;
    // At the start of the text there is no unit to go back to, so the run is not even paused.
    if (s.wordStartPosition <= 1) {
        return;
    }
    int p = s.wordStartPosition - 1;
    if (InMode(app, ReadingMode::MultipleWords)) {
        // Here groupLength counts characters: from position 40 with a length of 12 the search
        // starts at 28.
        p = std::max(1, s.wordStartPosition - app.settings.groupLength);
    }
    p = std::min(p, static_cast<int>(s.currentText.size()));
    // Codes up to 32 separate words. The first loop leaves the word p stands in, the second goes
    // to the first of a run of separators: in "ab  cd" p moves from 6 to 4 and then to 3. Without
    // a separator in front p ends at 0, the beginning of the text.
    while (p >= 1 && TextAt(app, p).unicode() > 32) {
        --p;
    }
    if (p >= 1) {
        while (p > 1 && TextAt(app, p - 1).unicode() <= 32) {
            --p;
        }
    }
    s.readingPosition = std::max(p, 0);
    s.stopRequested = true;
    Modes(app);
}

// PgUp in Flash Card: back to the start of the card before.
void BackOneCard(AppState& app) {
    ReadingSession& s = app.session;
    // The search starts one character before wordStartPosition, so a line feed at that position
    // itself does not count. The clamp covers a position past the end of the text.
    int p = std::min(s.wordStartPosition - 1, static_cast<int>(s.currentText.size()));
    while (p >= 1 && TextAt(app, p) != QLatin1Char('\n')) {
        --p;
    }
    // Without a line feed before it the card is the first one, read from the very beginning.
    s.readingPosition = std::max(p, 0);
    s.stopRequested = true;
    Modes(app);
}

// ---- clipboard ----

// Ctrl+Alt+click: the clipboard's text becomes a file of its own and is read from there.
void OpenClipboardAsFile(AppState& app) {
    if (!app.clipboard().HasText()) {
        app.dialogs().MessageBox(app.uiText.Text(UiText::MessageNoClipboardText));
        app.session.stopRequested = true;
        return;
    }
    const QByteArray bytes = app.clipboard().Text().toUtf8();
    const QDir folder(app.platform.workingDir);
    // A taken name leads on to the next number, while any other failure to create the file ends
    // the attempt. When all 999 names are taken nothing is opened.
    for (int n = 1; n <= 999; ++n) {
        const QString path = folder.filePath(QStringLiteral("~%1.asc").arg(n));
        QFile file(path);
        // Created only when no such name exists, never through a link, readable by the owner
        // alone from the start.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            // exists() follows links and answers false for one whose target is gone, so a link is
            // asked for separately; it too counts as a taken name.
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
                continue;
            }
            return;
        }
        // The flush brings out a write error, such as a full disk, while it can still be noticed.
        // A file that was not completely written is removed and not read.
        const bool written = file.write(bytes) == bytes.size() && file.flush();
        file.close();
        if (!written) {
            file.remove();
            return;
        }
        app.session.currentFilePath = path;
        // The pass-phrase window names the clipboard, not the file made of it.
        app.sources.messageName = app.uiText.Extension(UiText::PasswordForClipboardText);
        OpenFile(app);
        app.sources.messageName.clear();
        return;
    }
}

// ---- typed link numbers ----

// The caption without a typed number in front of it.
QString CaptionWithoutNumber(const AppState& app) {
    const QString caption = CurrentCaption(app);
    const QString& n = app.control.typedNumber;
    // The blank belongs to the test: with 1 typed, a caption starting with "10 " keeps its digits.
    if (!n.isEmpty() && caption.startsWith(n + QLatin1Char(' '))) {
        return caption.mid(n.size() + 1);
    }
    return caption;
}

void TypeDigit(AppState& app, int digit) {
    ControlState& c = app.control;
    QString candidate = c.typedNumber + QChar(char16_t(u'0' + digit));
    // Leading zeros go but a single 0 stays: 0 followed by 7 gives 7, and 0 followed by 0 is still
    // 0.
    while (candidate.size() > 1 && candidate.startsWith(QLatin1Char('0'))) {
        candidate.remove(0, 1);
    }
    // No link number has more than a few digits; longer candidates are never below the limit.
    bool ok = false;
    const int value = candidate.size() <= 9 ? candidate.toInt(&ok) : 0;
    // A digit that takes the number to the limit is ignored and the number typed so far stays.
    // With nextLinkNumber at 25, 2 and then 4 gives 24, but 2 and then 5 leaves 2.
    if (!ok || value >= app.links.nextLinkNumber) {
        return;
    }
    // This has to come before typedNumber changes, because the caption still carries the old
    // number and is searched for it.
    const QString base = CaptionWithoutNumber(app);
    c.typedNumber = QString::number(value);
    SetCaption(app, c.typedNumber + QLatin1Char(' ') + base);
}

void EraseTypedNumber(AppState& app) {
    // Backspace drops the whole number, not just its last digit.
    app.control.typedNumber.clear();
    if (app.session.titleBase.isEmpty()) {
        return;
    }
    const QString caption = CurrentCaption(app);
    // The caption is cut at the first occurrence of the title's first character, which removes
    // whatever stands in front. Position 0 means nothing is in front and -1 that the character is
    // missing; both leave the caption alone.
    const qsizetype at = caption.indexOf(app.session.titleBase[0]);
    if (at > 0) {
        SetCaption(app, caption.mid(at));
    }
}

// Common way out of FollowLink for a number outside the table, an empty download or a refresh
// without a target. FollowLink has not yet touched the run's own flags at that point, so only the
// typed number and the caption are reset.
void FollowLinkEnded(AppState& app) {
    app.control.typedNumber.clear();
    SetCaption(app, app.session.titleBase + QLatin1Char(' ') + app.session.pageTitle);
}

// A link of a page read from a file names a file beside it, which is opened as any file is.
void FollowFileLink(AppState& app, QString& address, bool hideLinks) {
    ReadingSession& s = app.session;
    // The fragment is cut in the table's entry, as a download cuts it.
    const qsizetype hash = address.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        address.truncate(hash);
    }
    app.control.typedNumber.clear();
    s.archivePath.clear();
    s.currentFilePath = QUrl(address).toLocalFile();
    s.readingPosition = 0;
    s.keepPosition = false;
    OpenFile(app, hideLinks);
}

void FollowLink(AppState& app, int number, bool hideLinks) {
    ReadingSession& s = app.session;
    LinkTable& links = app.links;
    // The number is about to be used as an index, so it is checked against the table itself and
    // not only against the limit in EnterTypedNumber.
    if (number < 0 || number >= links.address.size()) {
        FollowLinkEnded(app);
        return;
    }
    // Download works on the table's own entry, so a cut fragment stays cut there too.
    QString& address = links.address[number];
    if (address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        FollowFileLink(app, address, hideLinks);
        return;
    }
    // Esc during the page ends the download of its frames too.
    FetchScope fetching(app);
    IncomingText in;
    in.kind = TextKind::WebPage;
    in.hideLinks = hideLinks;
    QString& page = in.text;
    page = Download(app, address);
    if (page.isEmpty()) {
        FollowLinkEnded(app);
        return;
    }
    // One refresh is followed at most: the page fetched for it is not searched for another.
    if (page.contains(QLatin1String("META http-equiv=\"refresh\""), Qt::CaseInsensitive)) {
        const qsizetype at = page.indexOf(QLatin1String("URL="), 0, Qt::CaseInsensitive);
        if (at < 0) {
            FollowLinkEnded(app);
            return;
        }
        // The target begins after the four characters of "URL=" and ends at the next double quote,
        // or at the end of the page when there is none. From `0;URL=next.html"` this takes
        // next.html.
        const qsizetype from = at + 4;
        const qsizetype quote = page.indexOf(QLatin1Char('"'), from);
        QString target = page.mid(from, quote < 0 ? -1 : quote - from);
        // A relative target is taken from the page that asked for the refresh, as its links are.
        if (!target.contains(QLatin1String("://"))) {
            // A target such as /a.html is appended to siteRoot, and one such as a.html to
            // pageFolder.
            target = (target.startsWith(QLatin1Char('/')) ? app.web.siteRoot : app.web.pageFolder) +
                     target;
        }
        page = Download(app, target);
        if (page.isEmpty()) {
            FollowLinkEnded(app);
            return;
        }
    }
    ConvertHtml(app, in);
    // The fetch scope ends once the page is converted, so it does not extend over the hand-over
    // below.
    fetching.End();

    // The place reached in the old text is stored in its history entry before HandOverText gets
    // the new text, while the index still stands for the old one.
    s.history[static_cast<size_t>(s.currentHistoryIndex)].position = s.wordStartPosition;
    s.stopRequested = true;
    s.textHasFile = true;
    s.textActive = false;
    s.keepPosition = false;
    in.filePath = address;
    app.control.typedNumber.clear();
    in.caption = s.titleBase + QLatin1Char(' ') + s.pageTitle;
    app.surface().SetBusyPointer(false);
    HandOverText(app, in);
}

// Enter or "=" after a typed number.
void EnterTypedNumber(AppState& app, bool hideLinks) {
    ControlState& c = app.control;
    // A typed 0 means the start of the history, so it is caught before the number is taken for a
    // link.
    if (c.typedNumber == QLatin1String("0")) {
        HistoryFirst(app);
        return;
    }
    if (c.typedNumber.isEmpty()) {
        return;
    }
    bool ok = false;
    const int value = c.typedNumber.toInt(&ok);
    if (ok && value >= 0 && value <= app.links.HighestLinkNumber()) {
        FollowLink(app, value, hideLinks);
        return;
    }
    // The copy is needed because typedNumber is emptied before the message that quotes it.
    const QString number = c.typedNumber;
    c.typedNumber.clear();
    app.dialogs().MessageBox(number + QStringLiteral(" doesn't link anywhere."));
    SetCaption(app, app.session.titleBase);
}

// ---- keys ----

void SpaceOrPageDown(AppState& app) {
    ReadingSession& s = app.session;
    if (InMode(app, ReadingMode::Page)) {
        PageNext(app);
        return;
    }
    // A running text is only paused by the key. For a paused one Modes is called with
    // stopRequested still set, except at the end of the text, where the flag is lowered first.
    if (!s.stopRequested) {
        s.stopRequested = true;
        return;
    }
    if (s.readingPosition >= s.textLength) {
        s.stopRequested = false;
    }
    if (s.textActive) {
        Modes(app);
    }
}

void PageUp(AppState& app) {
    if (InMode(app, ReadingMode::Page)) {
        PageBack(app);
        return;
    }
    if (!app.session.textActive) {
        return;
    }
    if (InMode(app, ReadingMode::FlashCard)) {
        BackOneCard(app);
    } else if (InMode(app, ReadingMode::OneWord) || InMode(app, ReadingMode::MultipleWords)) {
        BackOneUnit(app);
    }
}

void Home(AppState& app) {
    if (InMode(app, ReadingMode::Page)) {
        PageHome(app);
        return;
    }
    app.session.readingPosition = 0;
    // StopReading clears this flag, so setting it lets Home start the text again after Esc.
    app.session.textActive = true;
    Modes(app);
}

// Ctrl with an arrow: the window in its normal state grows or shrinks by 200 twips.
bool ResizeWindow(AppState& app, int shift, double dw, double dh) {
    Surface& surface = app.surface();
    // False tells the caller that the key was not used for resizing and keeps its other meaning.
    // In a maximised window Ctrl+Up therefore changes groupLength.
    if (shift != kCtrl || surface.WindowState() != 0) {
        return false;
    }
    QRectF g = surface.GeometryTwips();
    g.setWidth(g.width() + dw);
    g.setHeight(g.height() + dh);
    surface.SetGeometryTwips(g);
    return true;
}

bool PageOrTyping(const AppState& app) {
    return InMode(app, ReadingMode::Page) || InMode(app, ReadingMode::TypeYourOwn);
}

// The unit or page drawn again after the font size changed.
void AfterFontChange(AppState& app) {
    if (InMode(app, ReadingMode::Page)) {
        PageRedrawCurrent(app);
    } else if (app.session.stopRequested) {
        Modes(app);
    }
}

void PeriodKey(AppState& app, int shift) {
    Settings& set = app.settings;
    const int width = app.surface().Width();
    const int height = app.surface().Height();
    if (shift == kCtrl && PageOrTyping(app)) {
        // Each edge is tested by itself, so one that is already near the window's border stays
        // while the opposite one still moves. In a window 600 high a bottom of 594 becomes 599,
        // and 595 stays.
        if (set.textAreaBottom < height - 5) {
            set.textAreaBottom += 5;
        }
        if (set.textAreaTop > 5) {
            set.textAreaTop -= 5;
        }
        PageRedrawCurrent(app);
    } else if (shift == kAlt && PageOrTyping(app)) {
        if (set.textAreaLeft > 5) {
            set.textAreaLeft -= 5;
        }
        if (set.textAreaRight < width - 5) {
            set.textAreaRight += 5;
        }
        PageRedrawCurrent(app);
    } else if (shift == 0 && app.session.textActive) {
        set.fontSize += 2;
        AfterFontChange(app);
    }
}

void CommaKey(AppState& app, int shift) {
    Settings& set = app.settings;
    if (shift == kCtrl && PageOrTyping(app)) {
        const qint64 h = qint64(set.textAreaBottom) - set.textAreaTop;
        // Both edges move, so the height shrinks by twice this amount: 73 becomes 63. Below that
        // the steps are 1, and a height of 2 becomes 0, where shrinking ends. The subtraction is
        // done in 64 bits so that extreme settings cannot overflow it.
        const int by = h > 72 ? 5 : h > 1 ? 1 : 0;
        set.textAreaBottom -= by;
        set.textAreaTop += by;
        PageRedrawCurrent(app);
    } else if (shift == kAlt && PageOrTyping(app)) {
        const qint64 w = qint64(set.textAreaRight) - set.textAreaLeft;
        const int by = w > 50 ? 5 : w > 0 ? 1 : 0;
        set.textAreaLeft += by;
        set.textAreaRight -= by;
        PageRedrawCurrent(app);
    } else if (shift == 0 && app.session.textActive && set.fontSize > 16) {
        set.fontSize -= 2;
        AfterFontChange(app);
    }
}

void SpeakShownText(AppState& app, bool spell) {
    if (!app.speech) {
        return;
    }
    if (spell) {
        app.speech->Speak(SpellText(ShownText(app)));
    } else {
        SpeakText(app, ShownText(app));
    }
}

void ReadingKey(AppState& app, int keyCode, int shift) {
    ReadingSession& s = app.session;
    Settings& set = app.settings;
    switch (keyCode) {
        case vk::Escape:
            StopReading(app);
            s.escapeRequested = true;
            return;
        case vk::Space:
        case vk::PageDown: SpaceOrPageDown(app); return;
        case vk::PageUp: PageUp(app); return;
        case vk::Home: Home(app); return;
        case vk::Up:
            if (!ResizeWindow(app, shift, 0, -200)) {
                set.groupLength = std::min(set.groupLength + 1, 50);
            }
            return;
        case vk::Down:
            // Page mode is asked first, so there Down scrolls a line whatever the shift state is.
            if (InMode(app, ReadingMode::Page)) {
                PageScrollLine(app);
            } else if (!ResizeWindow(app, shift, 0, 200)) {
                set.groupLength = std::max(set.groupLength - 1, 1);
            }
            return;
        case vk::Left:
            if (!ResizeWindow(app, shift, -200, 0)) {
                HistoryPrevious(app);
            }
            return;
        case vk::Right:
            if (!ResizeWindow(app, shift, 200, 0)) {
                HistoryNext(app);
            }
            return;
        case vk::Add: ChangeSpeed(app, true, shift); return;
        case vk::Subtract: ChangeSpeed(app, false, shift); return;
        case vk::Period: PeriodKey(app, shift); return;
        case vk::Comma: CommaKey(app, shift); return;
        case 'C':
            if (shift == kCtrl) {
                app.clipboard().SetText(InMode(app, ReadingMode::TypeYourOwn) ? TypedPart(app)
                                                                              : s.currentText);
            }
            // This stands for a plain left click, so C with or without Ctrl pauses a running text
            // and resumes a paused one.
            MouseDown(app, kLeftButton, 0, 0, 0);
            return;
        case 'N':
            if (s.textActive) {
                if (s.firstCopyPending) {
                    CopyVisibleText(app);
                } else {
                    AppendVisibleText(app);
                }
                s.firstCopyPending = false;
                // With text left the run stays paused; at the end the flag is lowered before Modes
                // is called, as in SpaceOrPageDown.
                s.stopRequested = s.readingPosition < s.textLength;
                Modes(app);
            }
            return;
        case 'P':
            if (InMode(app, ReadingMode::FlashCard)) {
                set.flashCardWrapped = !set.flashCardWrapped;
                if (s.stopRequested && s.textActive) {
                    Modes(app);
                }
            }
            return;
        case 'X':
            if (InMode(app, ReadingMode::Page)) {
                PageClearLines(app);
            } else if (s.stopRequested) {
                app.surface().Clear();
            }
            return;
        case 'Z':
            if (InMode(app, ReadingMode::Page)) {
                PageAddLine(app);
            } else if (InWordModes(app)) {
                // Setting the position back to the start of the unit shown makes Modes present it
                // once more.
                s.readingPosition = s.wordStartPosition;
                Modes(app);
            }
            return;
        case 'H':
            if (shift == kCtrl) {
                HistoryMark(app);
            } else {
                HistoryMarked(app);
            }
            return;
        case 'R':
            if (s.startedOnce) {
                HistoryToggle(app);
            }
            return;
        case 'B': ShowProgramWindow(app, QStringLiteral("frmMoreBook")); return;
        case 'Q': FindCommand(app); return;
        case 'U': ShowOpenUrl(app, OpenUrlRequest::None); return;
        case vk::F1: {
            ControlState& c = app.control;
            // A typed number puts that link's address into lastUrl before the window opens; 0 does
            // not count as a link here.
            if (!c.typedNumber.isEmpty() && c.typedNumber != QLatin1String("0")) {
                app.web.lastUrl = app.links.At(c.typedNumber.toInt());
            }
            ShowOpenUrl(app, OpenUrlRequest::LastUrl);
            if (!c.typedNumber.isEmpty()) {
                // The caption is restored before the number is cleared, since CaptionWithoutNumber
                // needs the number to find it.
                SetCaption(app, CaptionWithoutNumber(app));
                c.typedNumber.clear();
            }
            return;
        }
        case vk::F2: ShowOpenUrl(app, OpenUrlRequest::LastShortcut); return;
        case 'V':
            if (shift == kCtrl) {
                LoadClipboardText(app);
            }
            return;
        case 'S':
            if (shift == kCtrl) {
                SaveText(app);
            } else if (shift == 0) {
                StepToNextSentence(app);
            }
            return;
        case 'A':
            if (shift == 0) {
                StepToSentenceStart(app);
            } else if (shift == kShift) {
                StepToParagraphStart(app);
            }
            return;
        case vk::F5:
            s.stopRequested = true;
            EditWindowText(app);
            return;
        case vk::F8: SpeakShownText(app, true); return;
        case vk::F9: SpeakShownText(app, false); return;
        case vk::F11: FullScreenCommand(app); return;
        case vk::Apps: OpenPopupMenu(app, -1, -1); return;
        case vk::Slash:
            // The slash that opened the menu is not typed, also when Type Your Own was chosen
            // through it.
            app.control.suppressKeyPress = true;
            OpenPopupMenu(app, -1, -1);
            return;
        default: return;
    }
}

// ---- mouse ----

void DrawTextAreaCorner(AppState& app, int x, int y) {
    Settings& set = app.settings;
    ControlState& c = app.control;
    // The first Ctrl+right click sets the upper left corner and switches the area off, and the
    // second completes it. MouseDown lowers textAreaFirstCorner for other clicks that get past its
    // Ctrl+right branch, so a click in between starts the drawing afresh.
    if (!c.textAreaFirstCorner) {
        set.textAreaLeft = x;
        set.textAreaTop = y;
        set.useTextArea = false;
        c.textAreaFirstCorner = true;
        return;
    }
    set.textAreaRight = x;
    set.textAreaBottom = y;
    c.textAreaFirstCorner = false;
    // A direction counts only when it spans more than 100 pixels, and one that does not is
    // stretched over the window. Corners at 50,200 and 400,230 keep left and right but take the
    // full height. When neither direction is long enough no area is used, which also covers a
    // second corner above and left of the first.
    const bool tall = set.textAreaBottom - set.textAreaTop > 100;
    const bool wide = set.textAreaRight - set.textAreaLeft > 100;
    if (wide && !tall) {
        set.textAreaTop = 0;
        set.textAreaBottom = app.surface().Height();
    } else if (tall && !wide) {
        set.textAreaLeft = 0;
        set.textAreaRight = app.surface().Width();
    }
    set.useTextArea = wide || tall;
}

// Shift+click: reading jumps to the word at the same share of the text as x of the width.
void Jump(AppState& app, int x) {
    ReadingSession& s = app.session;
    const int width = app.surface().Width();
    // The product is formed in 64 bits because x times the text length can exceed an int. A click
    // at 300 in a window 600 wide aims at 5000 in a text of 10000 characters, and BackToBreak then
    // finds the break before it. A window without width aims at 0.
    const qint64 target = width > 0 ? qint64(x) * s.textLength / width : 0;
    const int p = static_cast<int>(std::clamp<qint64>(target, 0, s.currentText.size()));
    s.readingPosition = BackToBreak(app, p, 1);
    if (InMode(app, ReadingMode::Page)) {
        PresentPage(app, s.currentText, s.readingPosition);
        return;
    }
    // Only a paused text is presented from here at once; for a running one the new readingPosition
    // is all that changes.
    if (!s.textActive || !s.stopRequested) {
        return;
    }
    switch (app.settings.Mode()) {
        case ReadingMode::OneWord: PresentOneWord(app, s.currentText, s.readingPosition); break;
        case ReadingMode::MultipleWords:
            PresentGroups(app, s.currentText, s.readingPosition);
            break;
        case ReadingMode::FlashCard: PresentFlashCard(app, s.currentText, s.readingPosition); break;
        default: break;
    }
}

// A right click pauses a running presentation while the menu is open, and resumes it after.
void RightClickMenu(AppState& app, int x, int y) {
    ReadingSession& s = app.session;
    ControlState& c = app.control;
    c.menuPausedRun = false;
    if (s.textActive && !s.stopRequested && !InMode(app, ReadingMode::Page)) {
        c.menuPausedRun = true;
        // The same simulated click serves both ways: stopRequested is still false here, so it
        // halts the run, and the one after the menu finds it true and resumes.
        MouseDown(app, kLeftButton, 0, x, y);
    }
    OpenPopupMenu(app, x, y);
    if (c.menuPausedRun && s.textActive) {
        // Esc or the close box during the pause before resuming leaves the run stopped.
        const qint64 resumeAt =
            app.pump().NowMicros() + qint64(std::max(0, app.settings.displayTime)) * 1000;
        // The wait lasts one display time, turned from milliseconds into microseconds: 250 becomes
        // 250000. It ends early when the resume is called off, the text ends or the main window
        // closes.
        app.pump().WaitUntil(
            resumeAt, [&] { return !c.menuPausedRun || !s.textActive || app.mainWindowClosed; });
        // WaitUntil may have returned for any of these reasons, so they are tested again before
        // the run is resumed.
        if (c.menuPausedRun && s.textActive && !app.mainWindowClosed) {
            MouseDown(app, kLeftButton, 0, x, y);
        }
    }
    c.menuPausedRun = false;
}

// The keys that act while typing (Ctrl+Insert, Ctrl+Backspace, Ctrl+C, Ctrl+S, F11, F5); every
// other key does nothing here and its character arrives in TypeCharacter.
void TypingKeyDown(AppState& app, int keyCode, int shift) {
    if (shift == kCtrl) {
        switch (keyCode) {
            case vk::Insert: PutBackDeleted(app); return;
            case vk::Back: DeletePreviousWord(app); return;
            case 'C':
                app.clipboard().SetText(TypedPart(app));
                // The same key also arrives as a character, and the flag keeps that from being
                // typed into the text.
                app.control.suppressKeyPress = true;
                return;
            case 'S': SaveText(app); return;
            default: break;
        }
    }
    if (keyCode == vk::F11) {
        FullScreenCommand(app);
    } else if (keyCode == vk::F5) {
        EditWindowText(app);
    }
}

}  // namespace

QString SpellText(const QString& text) {
    QString spelled;
    // Each character becomes four: three commas and itself.
    spelled.reserve(text.size() * 4);
    for (const QChar ch : text) {
        spelled += QStringLiteral(",,,");
        spelled += ch;
    }
    // Replacing the sharp s after the loop keeps its two letters together: it is spelled ",,,sz",
    // with no commas between s and z.
    spelled.replace(QChar(223), QStringLiteral("sz"));
    return spelled;
}

void ShowProgramWindow(AppState& app, const QString& codeName) {
    if (!app.windows().ShowModal(app, codeName)) {
        app.windows().NotBuilt(codeName);
    }
}

void FullScreenCommand(AppState& app) {
    if (!RunMenuCommand(app, QStringLiteral("mnuFullScreen"))) {
        app.windows().NotBuilt(QStringLiteral("mnuFullScreen"));
    }
}

void KeyDown(AppState& app, int keyCode, int shift) {
    // Speech is reset before the key is looked at, so even a key without a command interrupts it.
    if (app.session.speechAvailable && app.speech) {
        app.speech->AudioReset();
    }
    PageEndTeletype(app);
    if (keyCode == vk::Space && app.settings.autoScroll == 1) {
        PageToggleAutoScroll(app);
        return;
    }
    app.control.suppressKeyPress = false;
    if (app.settings.typingActive) {
        TypingKeyDown(app, keyCode, shift);
        return;
    }
    // While a teletype is running a key only asks it to finish and is not carried out. Plus and
    // minus are let through so the speed can be changed meanwhile.
    if (app.control.teletypeInProgress && keyCode != vk::Add && keyCode != vk::Subtract) {
        app.control.finishTeletypeRequested = true;
        return;
    }
    ReadingKey(app, keyCode, shift);
}

void KeyPress(AppState& app, int keyAscii) {
    // The delete code is dropped before the flag is read, so a pending suppressKeyPress is left
    // for the next character.
    if (keyAscii == 127) {
        return;
    }
    // The flag holds back the one character event of the key that set it.
    const bool suppressed = app.control.suppressKeyPress;
    app.control.suppressKeyPress = false;
    // A suppressed character still reaches the tests below, but the slash and Ctrl+C that raise
    // the flag match none of them.
    if (app.settings.typingActive && !suppressed) {
        TypeCharacter(app, keyAscii);
        return;
    }
    if (keyAscii >= '0' && keyAscii <= '9') {
        TypeDigit(app, keyAscii - '0');
    } else if (keyAscii == 8) {
        EraseTypedNumber(app);
    } else if (keyAscii == 13 || keyAscii == '=') {
        // Both keys follow the link; "=" also asks for the links of the new page to be hidden.
        EnterTypedNumber(app, keyAscii == '=');
    }
}

void MouseDown(AppState& app, int button, int shift, int x, int y) {
    ReadingSession& s = app.session;
    ControlState& c = app.control;
    app.page.autoScrollHalted = 1;
    PageEndTeletype(app);
    // In Type Your Own only the right button goes further, for the menu and for drawing the text
    // area.
    if (InMode(app, ReadingMode::TypeYourOwn) && button != kRightButton) {
        return;
    }
    if (button == kRightButton && shift == kCtrl) {
        DrawTextAreaCorner(app, x, y);
        return;
    }
    c.textAreaFirstCorner = false;
    if (s.speechAvailable && app.speech) {
        app.speech->AudioReset();
    }
    // The run was paused for the menu and Page mode was chosen in it. The click, whether the
    // user's or the one that should resume, only lowers the flag, which also ends the wait in
    // RightClickMenu.
    if (c.menuPausedRun && InMode(app, ReadingMode::Page)) {
        c.menuPausedRun = false;
        return;
    }
    if (c.teletypeInProgress) {
        c.finishTeletypeRequested = true;
        return;
    }
    if (button == kLeftButton && shift == kShift) {
        Jump(app, x);
        return;
    }
    if (button == kRightButton) {
        RightClickMenu(app, x, y);
        return;
    }
    if (button != kLeftButton) {
        return;
    }
    if (!s.stopRequested) {
        s.stopRequested = true;
        return;
    }
    s.stopRequested = false;
    if (s.textActive) {
        Modes(app);
    }
    // Only a click that found the text paused gets this far; in a running text Ctrl+Alt+click just
    // pauses.
    if (shift == (kCtrl | kAlt)) {
        OpenClipboardAsFile(app);
    }
}

void StopReading(AppState& app) {
    ReadingSession& s = app.session;
    s.stopRequested = true;
    // A pause leaves this flag set. With it cleared, a click or, outside Page mode, Space no
    // longer calls Modes until something sets it again.
    s.textActive = false;
    s.textHasFile = false;
    HideProgress(app, -1);
    app.surface().HideContext();  // it belongs to a pause, not to a stopped run
    const ReadingMode mode = app.settings.Mode();
    if (mode == ReadingMode::Page || mode == ReadingMode::FlashCard) {
        SetCaption(app,
                   s.titleBase + QStringLiteral("... ") + app.uiText.Text(UiText::CaptionFinished));
    } else {
        // The rate is brought up to date before the caption reads it. Page and Flash Card modes
        // show only that reading has finished.
        UpdateWordsPerMinute(app);
        SetCaption(app, s.titleBase + QStringLiteral("... ") +
                            app.uiText.Text(UiText::CaptionFinished) + QStringLiteral("  ") +
                            QString::number(s.wordsPerMinute) + QStringLiteral(" wpm ") +
                            QString::number(app.settings.displayTime) + QStringLiteral(" ms"));
    }
}
