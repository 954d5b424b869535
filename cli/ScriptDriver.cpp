// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptDriver.h"

#include "StateFields.h"
#include "commands/KeyboardMouse.h"
#include "commands/MediaKeys.h"
#include "commands/PopupMenu.h"
#include "commands/Startup.h"
#include "platform/Plugin.h"
#include "platform/qt/MprisPart.h"
#include "sources/OpenFile.h"
#include "statistics/ReadingLogPart.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <unistd.h>
#include <algorithm>
#include <cstdio>

namespace {

// Converts one line to UTF-8 and writes it through stdio, so it can sit in the buffer of stdout
// for a while. Code that ends the process with _exit must flush stdout first, or the last lines
// are lost.
void WriteLine(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

// Splits a script line into words; a word that starts with a double quote is a JSON string
// literal and runs to its closing quote.
bool Tokenize(const QString& line, QStringList& words) {
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && line[i].isSpace()) {
            ++i;
        }
        if (i >= n) {
            break;
        }
        const qsizetype start = i;
        if (line[i] == QLatin1Char('"')) {
            ++i;
            while (i < n && line[i] != QLatin1Char('"')) {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the literal. A backslash at the very end moves i past n, which the check below
                // treats as a missing closing quote.
                i += line[i] == QLatin1Char('\\') ? 2 : 1;
            }
            if (i >= n) {
                return false;
            }
            ++i;
            // The closing quote must end the word: "a" followed directly by b is malformed, not
            // two words.
            if (i < n && !line[i].isSpace()) {
                return false;
            }
        } else {
            while (i < n && !line[i].isSpace()) {
                ++i;
            }
        }
        // The quotes stay in the word. Later code tells a text from a bare word by its first
        // character, and ParseValue decodes the escapes.
        words.append(line.mid(start, i - start));
    }
    return true;
}

// The code goes to KeyDown, while the character is only the starting point for TypedCharacter.
// Letters and digits use their own ASCII value as code, which the range tests in TypedCharacter
// rely on.
struct KeyInfo {
    int code;
    int character;  // typed character without modifiers; 0 for none
};

bool LookUpKey(const QString& name, KeyInfo& key) {
    // Names are case-sensitive. A letter key is named by its capital and types the small letter:
    // "A" gives code 65 and character 97.
    if (name.size() == 1 && name[0] >= QLatin1Char('A') && name[0] <= QLatin1Char('Z')) {
        key = {name[0].unicode(), name[0].toLower().unicode()};
        return true;
    }
    if (name.size() == 1 && name[0].isDigit()) {
        key = {name[0].unicode(), name[0].unicode()};
        return true;
    }
    // A lone "F" has already been taken as the letter. "F5" gives vk::F1 + 4 and no character;
    // "F13" fails the range, is not in the table below either, and so is unknown.
    if (name.size() >= 2 && name[0] == QLatin1Char('F')) {
        bool ok = false;
        const int f = name.mid(1).toInt(&ok);
        if (ok && f >= 1 && f <= 12) {
            key = {vk::F1 + f - 1, 0};
            return true;
        }
    }
    static const QHash<QString, KeyInfo> kKeys = {
        {QStringLiteral("Space"), {vk::Space, ' '}},
        {QStringLiteral("Enter"), {vk::Return, 13}},
        {QStringLiteral("Esc"), {vk::Escape, 27}},
        {QStringLiteral("Backspace"), {vk::Back, 8}},
        {QStringLiteral("Tab"), {vk::Tab, 9}},
        {QStringLiteral("PgUp"), {vk::PageUp, 0}},
        {QStringLiteral("PgDn"), {vk::PageDown, 0}},
        {QStringLiteral("Home"), {vk::Home, 0}},
        {QStringLiteral("End"), {vk::End, 0}},
        {QStringLiteral("Up"), {vk::Up, 0}},
        {QStringLiteral("Down"), {vk::Down, 0}},
        {QStringLiteral("Left"), {vk::Left, 0}},
        {QStringLiteral("Right"), {vk::Right, 0}},
        {QStringLiteral("Insert"), {vk::Insert, 0}},
        {QStringLiteral("Delete"), {vk::Delete, 0}},
        {QStringLiteral("Add"), {vk::Add, '+'}},
        {QStringLiteral("Subtract"), {vk::Subtract, '-'}},
        {QStringLiteral("Period"), {vk::Period, '.'}},
        {QStringLiteral("Comma"), {vk::Comma, ','}},
        {QStringLiteral("Slash"), {vk::Slash, '/'}},
        {QStringLiteral("Equals"), {vk::Equals, '='}},
        {QStringLiteral("Menu"), {vk::Apps, 0}},
    };
    const auto it = kKeys.find(name);
    if (it == kKeys.end()) {
        return false;
    }
    key = it.value();
    return true;
}

// The character a key types with the given shift state, as the window's character event gets
// it; 0 when the key types nothing.
int TypedCharacter(const KeyInfo& key, int shift) {
    // Alt suppresses the character whatever else is held; Ctrl is looked at before Shift, so
    // Ctrl+Shift+C gives the same as Ctrl+C.
    if (key.character == 0 || (shift & kAlt) != 0) {
        return 0;
    }
    const bool letter = key.code >= 'A' && key.code <= 'Z';
    if ((shift & kCtrl) != 0) {
        if (letter) {
            // Ctrl with a letter gives its control code: for C, 67 - 65 + 1 = 3.
            return key.code - 'A' + 1;
        }
        if (key.code == vk::Back) {
            return 127;
        }
        if (key.code == vk::Return) {
            return 10;
        }
        // With Ctrl, Space and Esc keep their character and the keys not handled above type
        // nothing, so Ctrl+1 causes no KeyPress.
        return key.code == vk::Space || key.code == vk::Escape ? key.character : 0;
    }
    if ((shift & kShift) != 0) {
        if (letter) {
            return key.code;
        }
        // The shifted characters of the US keyboard, as the window's character event gets them.
        if (key.code >= '0' && key.code <= '9') {
            // The string is indexed by the digit itself, so it starts with the character over 0:
            // Shift+2 takes index 2, '@'.
            return QStringLiteral(")!@#$%^&*(").at(key.code - '0').unicode();
        }
        switch (key.code) {
            case vk::Period: return '>';
            case vk::Comma: return '<';
            case vk::Slash: return '?';
            case vk::Equals: return '+';
            default: break;
        }
    }
    // Reached without Shift, and also with Shift on keys that have no shifted form here, such as
    // Space or Add.
    return key.character;
}

// Parse rejects a line whose command is not in this list. A new command needs a name here and a
// branch in Execute as well, since Execute passes over a name it has no branch for without a
// message.
const QStringList& CommandNames() {
    static const QStringList kNames = {
        QStringLiteral("set"),    QStringLiteral("speech"),    QStringLiteral("clipboard"),
        QStringLiteral("menu"),   QStringLiteral("key"),       QStringLiteral("type"),
        QStringLiteral("click"),  QStringLiteral("drop-text"), QStringLiteral("drop-files"),
        QStringLiteral("resize"), QStringLiteral("answer"),    QStringLiteral("control"),
        QStringLiteral("press"),  QStringLiteral("close"),     QStringLiteral("inspect"),
        QStringLiteral("state"),  QStringLiteral("media-wait")};
    return kNames;
}

// Flattens the menu tree into one object keyed by item name, so submenu items stand beside their
// parents. An item without a name is left out but its children are still visited; if two items
// share a name, the later one replaces the earlier.
QJsonObject MenuJson(const QVector<MenuItem>& items) {
    QJsonObject controls;
    // Held in a std::function because the lambda has to call itself for the children.
    std::function<void(const QVector<MenuItem>&)> add = [&](const QVector<MenuItem>& list) {
        for (const MenuItem& item : list) {
            if (!item.name.isEmpty()) {
                controls.insert(item.name, QJsonObject{{QStringLiteral("text"), item.caption},
                                                       {QStringLiteral("enabled"), item.enabled},
                                                       {QStringLiteral("checked"), item.checked},
                                                       {QStringLiteral("visible"), item.visible}});
            }
            add(item.children);
        }
    };
    add(items);
    return QJsonObject{{QStringLiteral("caption"), QStringLiteral("Right Click")},
                       {QStringLiteral("controls"), controls}};
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here.
// headless_ and windowSurface_ must therefore come before the references bound to them, and
// options_ and windows_ before windowSurface_, whose initialiser may call Windows().
ScriptDriver::ScriptDriver(const DriverOptions& options)
    : options_(options),
      headless_(WriteLine, *this, options.width, options.height, options.clockSeconds),
      log_(headless_.log),
      clock_(headless_.clock),
      windowSurface_(options.windowSurface
                         ? Windows().CreateSurface(log_, clock_, options.width, options.height)
                         : nullptr),
      surface_(windowSurface_ ? *windowSurface_ : headless_.surface),
      answers_(headless_.answers),
      desktop_(headless_.desktop),
      platform_(headless_.platform) {
    platform_.findProgram = [](const QString& name) {
        return QStandardPaths::findExecutable(name);
    };
    platform_.programDir = options.programDir;
    // The reading log brings Qt's SQL module: it is loaded at the first run that ends.
    platform_.openRunLog = [](const QString& path) -> std::unique_ptr<RunLog> {
        const PluginEntry part = LoadPlugin("statistics", kReadingLogTableEntry);
        if (part.table == nullptr) {
            return nullptr;  // the run is not logged; the reading goes on
        }
        return std::unique_ptr<RunLog>(static_cast<const ReadingLogTable*>(part.table)->open(path));
    };
    platform_.documents = &pdf_;
    platform_.workingDir = QDir::currentPath();
    platform_.commandLine = options.args;
    platform_.surface = &surface_;
    platform_.executableDir = QCoreApplication::applicationDirPath();
    // The platform is filled in before this point, so the state built on it starts with this
    // driver's surface, folders and hooks.
    app_ = std::make_unique<AppState>(platform_);
    surface_.onClose = [this] { CloseMainWindow(); };
}

ScriptDriver::~ScriptDriver() {
    // The media keys' part was given *app_ and hooks that capture this. It is destroyed here, in
    // the body, while the members it refers to still exist.
    StopMediaKeys();
}

// Loads the windows' part on the first call and returns the same object afterwards. A failed load
// ends the process, so callers need not check the result. Code that only asks whether a window is
// open tests windows_ instead, so that it does not load the part.
ScriptWindows& ScriptDriver::Windows() {
    if (windows_) {
        return *windows_;
    }
    const PluginEntry part = LoadPlugin("windows", kWindowsTableEntry);
    if (part.table == nullptr) {
        // _exit flushes no stdio buffers, so the output so far is written out before the message.
        std::fflush(stdout);
        std::fprintf(stderr, "lexiglide-cli: the program's windows could not be loaded: %s\n",
                     part.error.toLocal8Bit().constData());
        std::fflush(stderr);
        _exit(2);
    }
    // One application object at a time: the Qt Core one makes way. The program keeps nothing on
    // it (no timers, posted events or translators), so nothing is lost.
    options_.coreApplication->reset();
    windows_.reset(
        static_cast<const WindowsTable*>(part.table)->create(*options_.argc, options_.argv, *this));
    return *windows_;
}

// Hands over the next value queued by the script's "answer" lines. With none left it returns false
// and leaves the argument untouched.
bool ScriptDriver::TakeAnswer(QString& answer) {
    if (answers_.Empty()) {
        return false;
    }
    answer = answers_.Pop();
    return true;
}

// Unlike DeliverDue, this takes the front command even when its time has not come; DeliverNext
// moves the clock to it. False means the script has no more input to give.
bool ScriptDriver::DeliverNextCommand() {
    if (queue_.empty()) {
        return false;
    }
    DeliverNext();
    return true;
}

void ScriptDriver::StartMediaKeys() {
    // Without a bus mpris_ stays null, and it is the media-wait command that reports it, with its
    // line number.
    if (!SessionBusAvailable()) {
        return;
    }
    const PluginEntry part = LoadPlugin("mpris", kMprisTableEntry);
    if (part.table == nullptr) {
        return;  // as without a bus: the media keys are an extra, the script runs on
    }
    mprisPart_ = static_cast<const MprisTable*>(part.table);
    // A call is run by the script's media-wait, which stands where a key would come.
    mpris_ = mprisPart_->create(
        *app_,
        MprisPartHooks{
            .deliver =
                [this](std::function<void()> call) { mediaCalls_.push_back(std::move(call)); },
            .called = [this](const QString& method) { Emit(QStringLiteral("media"), method); }});
    // Registered only once mpris_ and its hooks are in place, so that a call arriving from the bus
    // has a queue to go to.
    mprisPart_->registerOnBus(*mpris_);
}

// Clearing the pointer makes a second call do nothing.
void ScriptDriver::StopMediaKeys() {
    if (mpris_ != nullptr) {
        mprisPart_->destroy(mpris_);
        mpris_ = nullptr;
    }
}

// Runs exactly one queued call for each media-wait line, so three calls from the bus need three
// such lines. This fixes the place in the script where a call takes effect, whenever it arrived.
void ScriptDriver::MediaWait(const Command& c) {
    if (c.words.size() != 1) {
        Fail(c.line, QStringLiteral("usage: media-wait"));
    }
    if (mpris_ == nullptr || mprisPart_->serviceName(*mpris_).isEmpty()) {
        Fail(c.line, QStringLiteral("there is no session bus"));
    }
    // Calls that came in the meantime, a key or the run may have changed what the bus shows.
    mprisPart_->refresh(*mpris_);
    // Real time, not the script's clock: the other side of the bus runs outside the script. The
    // limit is tested between waits, so the failure can come slightly after 60 seconds.
    constexpr qint64 kLongestMs = 60000;
    QElapsedTimer waited;
    waited.start();
    while (mediaCalls_.empty()) {
        if (waited.elapsed() > kLongestMs) {
            Fail(c.line, QStringLiteral("no call of the media keys came"));
        }
        // The service's own timer wakes this at least every few hundred ms.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Taken out of the queue before it runs. The call may start a reading that delivers more
    // commands, even another media-wait, and that one must find the next call at the front.
    const std::function<void()> call = std::move(mediaCalls_.front());
    mediaCalls_.pop_front();
    call();
}

// Stamps the event with the script's clock, not with real time.
void ScriptDriver::Emit(const QString& kind, const QJsonValue& arg) {
    log_.Emit(clock_.TickCount(), kind, arg);
}

// Does not return. Callers go on without a return statement after it and use pointers and values
// that would be invalid otherwise, so it must keep ending the process. Being _exit, it runs no
// destructors and flushes nothing itself, hence the explicit flushes.
void ScriptDriver::Fail(int line, const QString& message) {
    std::fflush(stdout);
    const QByteArray text =
        (QStringLiteral("lexiglide-cli: line %1: %2\n").arg(line).arg(message)).toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
    _exit(2);
}

// No command is passed in here, so the line number comes from currentLine_, which Execute and
// PopupMenu keep up to date.
void ScriptDriver::NotBuilt(const QString& what) {
    ScriptDriver::Fail(currentLine_,
                       what + QStringLiteral(" is not part of this version of the program"));
}

// Checks the form and command name of each line before anything runs, so a misspelt command on the
// last line stops the script before its first command. Arguments are checked only when the command
// is executed. Errors go through Fail, so a return means success.
bool ScriptDriver::Parse(const QStringList& lines) {
    for (int i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) {
            continue;
        }
        Command c;
        c.line = i + 1;
        if (!Tokenize(trimmed, c.words) || c.words.isEmpty()) {
            Fail(c.line, QStringLiteral("malformed line"));
        }
        if (c.words[0] == QLatin1String("at")) {
            bool ok = false;
            // Needs a time and a command after it: "at 500 key Space" becomes due 500 with the
            // words key and Space. "at 500" alone has two words, ok stays false, and the line is
            // refused.
            c.due = c.words.size() > 2 ? c.words[1].toLongLong(&ok) : 0;
            if (!ok || c.due < 0) {
                Fail(c.line, QStringLiteral("malformed 'at' line"));
            }
            c.words = c.words.mid(2);
        }
        if (!CommandNames().contains(c.words[0])) {
            Fail(c.line, QStringLiteral("unknown command '%1'").arg(c.words[0]));
        }
        // The queue keeps the order of the lines and is not sorted by time. A command with an
        // earlier time than the one before it still waits behind it.
        queue_.push_back(c);
    }
    return true;
}

// The command is copied and removed before it runs, because Execute may start a reading whose
// waits come back here through DeliverDue for the following commands. The tick and wait count are
// noted before Execute, so that EndIfClockStill can tell whether the clock has moved since.
void ScriptDriver::DeliverNext() {
    Command c = queue_.front();
    queue_.pop_front();
    clock_.AdvanceTo(c.due);
    lastDeliveryTick_ = clock_.TickCount();
    waitsAtDelivery_ = clock_.WaitCount();
    Execute(c);
}

// Set as the clock's hook by Run, so commands can arrive while an earlier one is still executing,
// as input reaches a program that is reading. Only the front is examined, and a close request
// stops delivery even if more commands are due.
void ScriptDriver::DeliverDue() {
    while (!queue_.empty() && !surface_.closeRequested &&
           queue_.front().due <= clock_.TickCount()) {
        DeliverNext();
    }
    EndIfClockStill();
}

void ScriptDriver::EndIfClockStill() {
    // A run that waits without the clock moving (zero waits, cycling) would never let the
    // script end after it; its end is due now and comes as any due command does. A run that
    // takes time ends first, and the script after it.
    if (queue_.empty() && !surface_.closeRequested && !app_->mainWindowClosed &&
        clock_.TickCount() == lastDeliveryTick_ && clock_.WaitCount() > waitsAtDelivery_) {
        CloseMainWindow();
    }
}

// Reached from the surface's onClose, from EndIfClockStill and at the end of Run, so it can run
// inside a command and again after it. The other windows are closed before the main window's own
// shutdown.
void ScriptDriver::CloseMainWindow() {
    // Closing the main window runs its shutdown at once, as the window's close event does; no
    // input reaches the program after it.
    if (windows_) {
        windows_->CloseAll();
    }
    FormUnload(*app_);
}

int ScriptDriver::Run(const QStringList& scriptLines) {
    // Comes first, so a malformed script ends the process before the program's start-up has done
    // anything.
    Parse(scriptLines);
    AppState& app = *app_;
    FormLoad(app);
    FormResize(app);
    // Only a script that waits for the media keys puts the driver on the session bus; it does so
    // on the application object it will keep, so no call is lost to the change of object.
    const bool mediaKeys = std::any_of(queue_.begin(), queue_.end(), [](const Command& c) {
        return c.words.value(0) == QLatin1String("media-wait");
    });
    if (mediaKeys) {
        Windows();
        StartMediaKeys();
    }
    // The script starts once start-up has returned: waits inside it (gunzip on a large file)
    // must not deliver commands meant for the loaded program.
    clock_.deliverDue = [this] { DeliverDue(); };
    // Gives the time of the next command, or -1 when no more input will come.
    clock_.nextInputDue = [this]() -> qint64 {
        return queue_.empty() || surface_.closeRequested ? -1 : queue_.front().due;
    };
    // One pass may use up several commands, since those that fall due during a wait are delivered
    // from inside the first. The queue is therefore examined afresh each time.
    while (!queue_.empty() && !surface_.closeRequested) {
        DeliverNext();
        // Done only after the outermost command has returned, not after nested ones, whose callers
        // may still be running code of a window.
        ReapClosedWindows();
    }
    CloseMainWindow();
    ReapClosedWindows();
    std::fflush(stdout);
    return 0;
}

QJsonValue ScriptDriver::ParseValue(const Command& c, const QString& token) {
    if (token == QLatin1String("true")) {
        return true;
    }
    if (token == QLatin1String("false")) {
        return false;
    }
    // The literal is wrapped in brackets so that the JSON parser gets a whole document, an array
    // of one text. Asking for exactly one element also refuses a token that would parse as
    // several.
    if (token.startsWith(QLatin1Char('"'))) {
        const QJsonDocument doc =
            QJsonDocument::fromJson((QLatin1Char('[') + token + QLatin1Char(']')).toUtf8());
        if (!doc.isArray() || doc.array().size() != 1 || !doc.array()[0].isString()) {
            Fail(c.line, QStringLiteral("malformed text %1").arg(token));
        }
        return doc.array()[0];
    }
    bool ok = false;
    // Numbers come out as doubles, whole ones too, and exponents are accepted: 1e3 is 1000.
    const double number = token.toDouble(&ok);
    if (!ok) {
        Fail(c.line, QStringLiteral("'%1' is not a number, true, false or a text").arg(token));
    }
    return number;
}

// Only a quoted word counts as a text: type "12" is accepted, type 12 is not.
QString ScriptDriver::TextArg(const Command& c, int index) {
    if (index >= c.words.size() || !c.words[index].startsWith(QLatin1Char('"'))) {
        Fail(c.line, QStringLiteral("'%1' needs a text").arg(c.words[0]));
    }
    return ParseValue(c, c.words[index]).toString();
}

int ScriptDriver::IntArg(const Command& c, int index) {
    bool ok = false;
    // A missing word leaves ok false, so it fails with the same message as one that is not a whole
    // number.
    const int v = index < c.words.size() ? c.words[index].toInt(&ok) : 0;
    if (!ok) {
        Fail(c.line, QStringLiteral("'%1' needs a whole number").arg(c.words[0]));
    }
    return v;
}

void ScriptDriver::Execute(const Command& c) {
    AppState& app = *app_;
    // Commands can nest, when a reading started by one delivers the next. The outer line number is
    // put back at the end, so that later messages name the command still running.
    const int savedLine = currentLine_;
    currentLine_ = c.line;
    const QString& cmd = c.words[0];
    // Combines the words from the given index into shift bits. No words give 0, and a repeated
    // modifier changes nothing.
    const auto modifiers = [&](int from) {
        int shift = 0;
        for (int i = from; i < c.words.size(); ++i) {
            const QString& m = c.words[i];
            if (m == QLatin1String("shift")) {
                shift |= kShift;
            } else if (m == QLatin1String("ctrl")) {
                shift |= kCtrl;
            } else if (m == QLatin1String("alt")) {
                shift |= kAlt;
            } else {
                Fail(c.line, QStringLiteral("unknown modifier '%1'").arg(m));
            }
        }
        return shift;
    };
    if (cmd == QLatin1String("set")) {
        if (c.words.size() != 3) {
            Fail(c.line, QStringLiteral("usage: set NAME VALUE"));
        }
        if (!SetStateField(app, c.words[1], ParseValue(c, c.words[2]))) {
            Fail(c.line, QStringLiteral("cannot set '%1' to %2").arg(c.words[1], c.words[2]));
        }
    } else if (cmd == QLatin1String("speech")) {
        if (c.words.size() != 2 || c.words[1] != QLatin1String("on")) {
            Fail(c.line, QStringLiteral("usage: speech on"));
        }
        app.speech = std::make_unique<RecordingSpeech>(log_, clock_);
        app.session.speechAvailable = true;
    } else if (cmd == QLatin1String("clipboard")) {
        // The bare word none empties the clipboard, while the quoted "none" puts that text on it.
        if (c.words.size() == 2 && c.words[1] == QLatin1String("none")) {
            desktop_.Empty();
        } else {
            desktop_.Put(TextArg(c, 1));
        }
    } else if (cmd == QLatin1String("menu")) {
        if (c.words.size() != 2) {
            Fail(c.line, QStringLiteral("usage: menu NAME"));
        }
        // The menu is built anew from the present state, so whether an item is enabled reflects
        // the commands before this one. An unknown name is an error in the script and ends it; a
        // disabled item is only logged, and the script goes on.
        const QVector<MenuItem> items = BuildPopupMenu(app);
        const MenuItem* item = FindMenuItem(items, c.words[1]);
        if (item == nullptr) {
            Fail(c.line, QStringLiteral("no menu item '%1'").arg(c.words[1]));
        }
        if (!item->enabled) {
            Emit(QStringLiteral("disabled"), c.words[1]);
        } else {
            ChooseMenuItem(app, c.words[1]);
        }
    } else if (cmd == QLatin1String("key")) {
        KeyInfo key{};
        if (c.words.size() < 2 || !LookUpKey(c.words[1], key)) {
            Fail(c.line, QStringLiteral("unknown key"));
        }
        const int shift = modifiers(2);
        // The key-down comes first, and a KeyPress follows only if the key types something: F5
        // gives KeyDown alone, A gives both.
        KeyDown(app, key.code, shift);
        if (const int ch = TypedCharacter(key, shift)) {
            KeyPress(app, ch);
        }
    } else if (cmd == QLatin1String("type")) {
        const QString text = TextArg(c, 1);
        // Sends characters without any KeyDown, unlike the key command. A character outside the
        // basic plane arrives as two calls, one for each surrogate.
        for (const QChar ch : text) {
            KeyPress(app, ch.unicode());
        }
    } else if (cmd == QLatin1String("click")) {
        if (c.words.size() < 4 ||
            (c.words[1] != QLatin1String("left") && c.words[1] != QLatin1String("right"))) {
            Fail(c.line, QStringLiteral("usage: click left|right X Y [shift] [ctrl] [alt]"));
        }
        const int button = c.words[1] == QLatin1String("left") ? kLeftButton : kRightButton;
        const int x = IntArg(c, 2);
        const int y = IntArg(c, 3);
        MouseDown(app, button, modifiers(4), x, y);
    } else if (cmd == QLatin1String("drop-text")) {
        DropText(app, TextArg(c, 1));
    } else if (cmd == QLatin1String("drop-files")) {
        if (c.words.size() < 2) {
            Fail(c.line, QStringLiteral("usage: drop-files PATH..."));
        }
        QStringList paths;
        for (int i = 1; i < c.words.size(); ++i) {
            // Paths may be bare or quoted; one with spaces has to be quoted.
            paths.append(c.words[i].startsWith(QLatin1Char('"')) ? TextArg(c, i) : c.words[i]);
        }
        DropFiles(app, paths);
    } else if (cmd == QLatin1String("resize")) {
        const int width = IntArg(c, 1);
        const int height = IntArg(c, 2);
        // As with a real window, only a change of size is notified.
        if (width != surface_.Width() || height != surface_.Height()) {
            surface_.Resize(width, height);
            FormResize(app);
        }
    } else if (cmd == QLatin1String("answer")) {
        if (c.words.size() != 2) {
            Fail(c.line, QStringLiteral("usage: answer VALUE"));
        }
        // A bare word is queued as it stands, so answer 5 and answer "5" give the same value.
        answers_.Push(c.words[1].startsWith(QLatin1Char('"')) ? TextArg(c, 1) : c.words[1]);
    } else if (cmd == QLatin1String("control")) {
        Control(c);
    } else if (cmd == QLatin1String("press")) {
        Press(c);
    } else if (cmd == QLatin1String("close")) {
        if (c.words.size() != 2) {
            Fail(c.line, QStringLiteral("usage: close WINDOW"));
        }
        RequireOpen(c, c.words[1]);
        windows_->Close(c.words[1]);
    } else if (cmd == QLatin1String("inspect")) {
        Inspect(c);
    } else if (cmd == QLatin1String("state")) {
        Emit(QStringLiteral("state"), StateObject(app));
    } else if (cmd == QLatin1String("media-wait")) {
        MediaWait(c);
    }
    currentLine_ = savedLine;
}

// Once this returns, windows_ is not null, which is what lets its callers use the pointer
// directly. It must stay ahead of each such use.
void ScriptDriver::RequireOpen(const Command& c, const QString& name) {
    // Without the windows' part no window has been opened.
    if (!windows_ || !windows_->IsOpen(name)) {
        Fail(c.line, QStringLiteral("window '%1' is not open").arg(name));
    }
}

void ScriptDriver::Inspect(const Command& c) {
    if (c.words.size() != 2) {
        Fail(c.line, QStringLiteral("usage: inspect WINDOW"));
    }
    // The context menu is described from the present state and need not be open, so this works
    // without the windows' part.
    if (c.words[1] == QLatin1String("menu") || c.words[1] == QLatin1String("mnuRightClick")) {
        log_.EmitRaw(
            clock_.TickCount(), QStringLiteral("window"),
            QStringLiteral("mnuRightClick ") + HeadlessLog::Json(MenuJson(BuildPopupMenu(*app_))));
        return;
    }
    RequireOpen(c, c.words[1]);
    log_.EmitRaw(clock_.TickCount(), QStringLiteral("window"),
                 c.words[1] + QLatin1Char(' ') + HeadlessLog::Json(windows_->Describe(c.words[1])));
}

void ScriptDriver::Control(const Command& c) {
    if (c.words.size() != 4) {
        Fail(c.line, QStringLiteral("usage: control WINDOW NAME VALUE"));
    }
    RequireOpen(c, c.words[1]);
    windows_->Control(c);
}

void ScriptDriver::Press(const Command& c) {
    bool right = false;
    Qt::KeyboardModifiers modifiers;
    // Runs before the count is checked; with fewer than three words the loop has no turns and the
    // check below reports the usage. The options may come in any order.
    for (qsizetype i = 3; i < c.words.size(); ++i) {
        const QString& word = c.words[i];
        if (word == QLatin1String("right")) {
            right = true;
        } else if (word == QLatin1String("ctrl")) {
            modifiers |= Qt::ControlModifier;
        } else if (word == QLatin1String("shift")) {
            modifiers |= Qt::ShiftModifier;
        } else if (word == QLatin1String("alt")) {
            modifiers |= Qt::AltModifier;
        } else {
            Fail(c.line, QStringLiteral("usage: press WINDOW NAME [right] [ctrl] [shift] [alt]"));
        }
    }
    if (c.words.size() < 3) {
        Fail(c.line, QStringLiteral("usage: press WINDOW NAME [right] [ctrl] [shift] [alt]"));
    }
    RequireOpen(c, c.words[1]);
    // These are Qt's modifier flags as a plain integer, not the kShift, kCtrl and kAlt bits that
    // Execute uses for keys and clicks.
    windows_->Press(c, right, modifiers.toInt());
}

bool ScriptDriver::ShowModal(AppState& app, const QString& codeName) {
    // The first window a script opens loads the windows' part here, which also replaces the
    // application object.
    return Windows().ShowModal(app, codeName);
}

bool ScriptDriver::ShowModeless(AppState& app, const QString& codeName) {
    return Windows().ShowModeless(app, codeName);
}

void ScriptDriver::ReapClosedWindows() {
    if (windows_) {
        windows_->ReapClosed();
    }
}

// Answers a context menu opened by the program. If the next command is a menu line, it is taken
// from the queue here and its name returned, without going through Execute or ChooseMenuItem. Any
// other command stays queued, and the empty result means that nothing was chosen.
QString ScriptDriver::PopupMenu(const QVector<MenuItem>& items, int, int) {
    Emit(QStringLiteral("dialog"), QStringLiteral("mnuRightClick"));
    if (queue_.empty() || queue_.front().words[0] != QLatin1String("menu")) {
        return {};
    }
    Command c = queue_.front();
    queue_.pop_front();
    clock_.AdvanceTo(c.due);
    if (c.words.size() != 2) {
        Fail(c.line, QStringLiteral("usage: menu NAME"));
    }
    // Looked up in the items that were passed in, not in a newly built menu, so the choice matches
    // what was shown.
    const MenuItem* item = FindMenuItem(items, c.words[1]);
    if (item == nullptr) {
        Fail(c.line, QStringLiteral("no menu item '%1'").arg(c.words[1]));
    }
    if (!item->enabled) {
        Emit(QStringLiteral("disabled"), c.words[1]);
        return {};
    }
    // Messages about the chosen item's work should name the menu line. If a command is being
    // executed, its Execute puts the earlier number back when it ends.
    currentLine_ = c.line;
    return c.words[1];
}
