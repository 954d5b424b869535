// SPDX-License-Identifier: GPL-3.0-or-later
#include "StateFields.h"

#include "AppState.h"
#include "settings/SettingsRows.h"

#include <QJsonArray>

#include <algorithm>
#include <climits>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Gives a script access to program state by name: a table pairs each name with one closure that
// reads the field as JSON and one that writes it. The typed builders make these closures from an
// owner lookup and a member pointer, and the table is built once and shared by both public
// functions. StateObject walks it to take a snapshot and adds a few values that can only be read.
// SetStateField searches it, lets the entry check and convert the value, then has the settings
// clamped as a whole. The closures hold no AppState; it is passed in on each call.
struct Field {
    // Not owned, so it must outlive the table; the entries use string literals. It is read as
    // Latin-1 both in the snapshot and in the lookup.
    const char* name;
    // Takes a mutable AppState only because the owner lookup it shares with the setter returns a
    // mutable reference; it changes nothing.
    std::function<QJsonValue(AppState&)> get;
    // Returns false for a JSON type the field does not take, and then leaves the field as it was.
    // A number out of range is no failure: it is clamped and accepted.
    std::function<bool(AppState&, const QJsonValue&)> set;
};

// The history holds ten texts.
constexpr int kHistoryLast = 9;
// Positions and counts of words lie within a text, and no text the program holds comes near
// this length; the code that moves on from them adds a unit's length at most.
constexpr int kLongestText = INT_MAX / 2;

// Finds the part of the state that holds a field, in whichever AppState is passed at the time of
// the call. A stored reference would tie the shared table to one AppState.
template <typename Owner>
using OwnerOf = std::function<Owner&(AppState&)>;

// A number set here is brought into [lo, hi], the range the program itself keeps the field in,
// as every value from outside is.
template <typename Owner>
Field IntField(const char* name, OwnerOf<Owner> owner, int Owner::*member, int lo = INT_MIN,
               int hi = INT_MAX) {
    // Captured by value, since the closures outlive this call and its parameters.
    return {name, [=](AppState& a) { return QJsonValue(owner(a).*member); },
            [=](AppState& a, const QJsonValue& v) {
                // Tested first because a JSON true is not a number to isDouble. It is stored as 1,
                // false as 0, still within the range.
                if (v.isBool()) {
                    owner(a).*member = std::clamp(v.toBool() ? 1 : 0, lo, hi);
                    return true;
                }
                // Null, texts, arrays and objects are refused, so the text "5" does not set a
                // number.
                if (!v.isDouble()) {
                    return false;
                }
                // With the range 0 to 9, 12 is stored as 9 and -3 as 0. toInt gives 0 for a number
                // that is not whole or does not fit an int, and that 0 is clamped like any other.
                owner(a).*member = std::clamp(v.toInt(), lo, hi);
                return true;
            }};
}

// Takes true and false, and numbers as well, so a script may write 1 and 0. The field reads back
// as true or false either way.
template <typename Owner>
Field BoolField(const char* name, OwnerOf<Owner> owner, bool Owner::*member) {
    return {name, [=](AppState& a) { return QJsonValue(owner(a).*member); },
            [=](AppState& a, const QJsonValue& v) {
                // The number is compared as a double, without rounding, so 0.5 and -1 both count
                // as true and only zero is false.
                if (v.isDouble()) {
                    owner(a).*member = v.toDouble() != 0;
                    return true;
                }
                if (!v.isBool()) {
                    return false;
                }
                owner(a).*member = v.toBool();
                return true;
            }};
}

// For fields kept as float, while JSON numbers are doubles. The default limits are those of float
// itself, so a field without its own range still gets a finite value that fits.
template <typename Owner>
Field FloatField(const char* name, OwnerOf<Owner> owner, float Owner::*member,
                 double lo = -std::numeric_limits<float>::max(),
                 double hi = std::numeric_limits<float>::max()) {
    // Widening is exact, so the snapshot shows the float that is really stored: 0.1 set by a
    // script reads back as about 0.100000001.
    return {name, [=](AppState& a) { return QJsonValue(double(owner(a).*member)); },
            [=](AppState& a, const QJsonValue& v) {
                if (!v.isDouble()) {
                    return false;
                }
                // Clamped while still a double, because converting a double beyond the range of
                // float is undefined. With the default limits 1e300 becomes the largest float;
                // with 0 to 86400, 90000 becomes 86400.
                owner(a).*member = static_cast<float>(std::clamp(v.toDouble(), lo, hi));
                return true;
            }};
}

// Takes JSON texts only and stores them unchanged, the empty text included. A number is refused,
// not turned into digits.
template <typename Owner>
Field TextField(const char* name, OwnerOf<Owner> owner, QString Owner::*member) {
    return {name, [=](AppState& a) { return QJsonValue(owner(a).*member); },
            [=](AppState& a, const QJsonValue& v) {
                if (!v.isString()) {
                    return false;
                }
                owner(a).*member = v.toString();
                return true;
            }};
}

// The table is made on the first call and lives until the program ends, so the returned reference
// stays valid. Names must be unique: with a duplicate, setting would reach the first entry while
// the snapshot would show the last.
const std::vector<Field>& Fields() {
    static const std::vector<Field> kFields = [] {
        OwnerOf<Settings> st = [](AppState& a) -> Settings& { return a.settings; };
        OwnerOf<ReadingSession> rs = [](AppState& a) -> ReadingSession& { return a.session; };
        // The settings carry no ranges here because SetStateField clamps them together afterwards.
        // The session fields are not covered by that step, so positions, counts and history
        // indexes need their limits in this list.
        std::vector<Field> f = {
            IntField("backColor", st, &Settings::backColor),
            IntField("textColor", st, &Settings::textColor),
            IntField("displayTime", st, &Settings::displayTime),
            IntField("mode", st, &Settings::mode),
            IntField("fontSize", st, &Settings::fontSize),
            TextField("fontName", st, &Settings::fontName),
            IntField("reservedValue", st, &Settings::reservedValue),
            IntField("groupLength", st, &Settings::groupLength),
            IntField("windowState", st, &Settings::windowState),
            FloatField("windowTop", st, &Settings::windowTop),
            FloatField("windowLeft", st, &Settings::windowLeft),
            FloatField("windowHeight", st, &Settings::windowHeight),
            FloatField("windowWidth", st, &Settings::windowWidth),
            IntField("cycleContinuously", st, &Settings::cycleContinuously),
            TextField("slotName", st, &Settings::slotName),
            TextField("textFilePath", st, &Settings::textFilePath),
            IntField("textPosition", st, &Settings::textPosition),
            BoolField("flashCardWrapped", st, &Settings::flashCardWrapped),
            IntField("emptyClipboardOnExit", st, &Settings::emptyClipboardOnExit),
            TextField("textArchivePath", st, &Settings::textArchivePath),
            IntField("fillWindowStep", st, &Settings::fillWindowStep),
            IntField("useTextToSpeech", st, &Settings::useTextToSpeech),
            IntField("doNotShowLinks", st, &Settings::doNotShowLinks),
            IntField("sendLowerCaseToTts", st, &Settings::sendLowerCaseToTts),
            IntField("teletypeByLetter", st, &Settings::teletypeByLetter),
            IntField("teletypeByWord", st, &Settings::teletypeByWord),
            IntField("voiceIndex", st, &Settings::voiceIndex),
            IntField("observeNewLines", st, &Settings::observeNewLines),
            IntField("showPauseLength", st, &Settings::showPauseLength),
            TextField("lastFolder", st, &Settings::lastFolder),
            IntField("autoScrollTime", st, &Settings::autoScrollTime),
            TextField("printFontName", st, &Settings::printFontName),
            IntField("printFontSize", st, &Settings::printFontSize),
            IntField("phoneticPronunciations", st, &Settings::phoneticPronunciations),
            IntField("debugPronunciations", st, &Settings::debugPronunciations),
            IntField("slowSpeaking", st, &Settings::slowSpeaking),
            IntField("textAreaBottom", st, &Settings::textAreaBottom),
            IntField("textAreaLeft", st, &Settings::textAreaLeft),
            IntField("textAreaRight", st, &Settings::textAreaRight),
            IntField("textAreaTop", st, &Settings::textAreaTop),
            BoolField("useTextArea", st, &Settings::useTextArea),
            IntField("oneWordPerLineCentered", st, &Settings::oneWordPerLineCentered),
            IntField("oneWordPerLineLeft", st, &Settings::oneWordPerLineLeft),
            IntField("flashWords", st, &Settings::flashWords),
            IntField("processTildes", st, &Settings::processTildes),
            IntField("blankTime", st, &Settings::blankTime),
            IntField("searchLoadAllMatches", st, &Settings::searchLoadAllMatches),
            IntField("searchResultOrder", st, &Settings::searchResultOrder),
            IntField("oneWordPerLineRight", st, &Settings::oneWordPerLineRight),
            TextField("searchMatchCase", st, &Settings::searchMatchCase),
            IntField("autoScroll", st, &Settings::autoScroll),
            BoolField("typingActive", st, &Settings::typingActive),

            TextField("currentText", rs, &ReadingSession::currentText),
            IntField("readingPosition", rs, &ReadingSession::readingPosition, 0, kLongestText),
            IntField("textLength", rs, &ReadingSession::textLength, 0, kLongestText),
            IntField("wordStartPosition", rs, &ReadingSession::wordStartPosition, 0, kLongestText),
            BoolField("stopRequested", rs, &ReadingSession::stopRequested),
            BoolField("textActive", rs, &ReadingSession::textActive),
            TextField("pendingText", rs, &ReadingSession::pendingText),
            BoolField("pendingTextReady", rs, &ReadingSession::pendingTextReady),
            BoolField("keepPosition", rs, &ReadingSession::keepPosition),
            BoolField("textFromClipboard", rs, &ReadingSession::textFromClipboard),
            BoolField("textFromFile", rs, &ReadingSession::textFromFile),
            BoolField("firstCopyPending", rs, &ReadingSession::firstCopyPending),
            BoolField("htmlFromClipboard", rs, &ReadingSession::htmlFromClipboard),
            TextField("currentFilePath", rs, &ReadingSession::currentFilePath),
            TextField("archivePath", rs, &ReadingSession::archivePath),
            TextField("pageTitle", rs, &ReadingSession::pageTitle),
            BoolField("textHasFile", rs, &ReadingSession::textHasFile),
            BoolField("escapeRequested", rs, &ReadingSession::escapeRequested),
            TextField("visibleText", rs, &ReadingSession::visibleText),
            TextField("visibleGroup", rs, &ReadingSession::visibleGroup),
            TextField("titleBase", rs, &ReadingSession::titleBase),
            BoolField("fullScreen", rs, &ReadingSession::fullScreen),
            BoolField("speechAvailable", rs, &ReadingSession::speechAvailable),
            FloatField("runStartTime", rs, &ReadingSession::runStartTime, 0, 86400),
            IntField("wordsShown", rs, &ReadingSession::wordsShown, 0, kLongestText),
            IntField("wordsPerMinute", rs, &ReadingSession::wordsPerMinute, 0, kLongestText),
            IntField("currentHistoryIndex", rs, &ReadingSession::currentHistoryIndex, 0,
                     kHistoryLast),
            IntField("nextHistorySlot", rs, &ReadingSession::nextHistorySlot, 0, kHistoryLast),
            IntField("previousHistoryIndex", rs, &ReadingSession::previousHistoryIndex, 0,
                     kHistoryLast),
            IntField("markedHistorySlot", rs, &ReadingSession::markedHistorySlot, 0, kHistoryLast),
        };
        OwnerOf<ControlState> cs = [](AppState& a) -> ControlState& { return a.control; };
        // This is a text in spite of its name: a script must send "12" in quotes, as the number 12
        // is refused.
        f.push_back(TextField("typedNumber", cs, &ControlState::typedNumber));
        OwnerOf<UiTextTable> ui = [](AppState& a) -> UiTextTable& { return a.uiText; };
        f.push_back(BoolField("uiTextLoaded", ui, &UiTextTable::uiTextLoaded));
        return f;
    }();
    return kFields;
}

// Keeps the order of the array, so element n here is the one that the name pauseMultipliers[n]
// sets.
QJsonArray PauseMultipliers(const AppState& app) {
    QJsonArray a;
    for (double v : app.settings.pauseMultipliers.entry) {
        a.append(v);
    }
    return a;
}

}  // namespace

// Builds a fresh snapshot on each call. QJsonObject keeps its keys sorted, so the order of the
// inserts does not affect the output.
QJsonObject StateObject(AppState& app) {
    QJsonObject o;
    for (const Field& f : Fields()) {
        o.insert(QString::fromLatin1(f.name), f.get(app));
    }
    // Keys added from here on share one object with the table's names; an equal name would replace
    // the field's value.
    o.insert(QStringLiteral("pauseMultipliers"), PauseMultipliers(app));
    QJsonArray history;
    // Entries go out in slot order, not by age, and unused ones are not skipped, so an element's
    // place is its slot number.
    for (const HistoryEntry& e : app.session.history) {
        history.append(QJsonObject{{QStringLiteral("text"), e.text},
                                   {QStringLiteral("position"), e.position},
                                   {QStringLiteral("title"), e.title},
                                   {QStringLiteral("filePath"), e.filePath},
                                   {QStringLiteral("archivePath"), e.archivePath}});
    }
    o.insert(QStringLiteral("history"), history);
    // The caption is asked of the drawing surface, not kept in a field. Like the history and the
    // previous text it has no table entry, so SetStateField returns false for it.
    o.insert(QStringLiteral("caption"), app.surface().Caption());
    o.insert(QStringLiteral("previousText"), app.tools.previousText);
    return o;
}

// The name must match exactly, case included. Names in the table are tried first, then the indexed
// form for a single pause multiplier.
bool SetStateField(AppState& app, const QString& name, const QJsonValue& value) {
    for (const Field& f : Fields()) {
        if (name == QLatin1String(f.name)) {
            // A wrong type ends the search at once, before the settings are clamped, so a refused
            // value changes nothing.
            if (!f.set(app, value)) {
                return false;
            }
            // As a slot or an export file, the driver gives the settings only what the program's
            // own controls could.
            ClampSettings(app.settings);
            // True means the value was accepted, not that it was stored unchanged; the snapshot
            // shows what the clamping left.
            return true;
        }
    }
    // The prefix is 17 characters long. For "pauseMultipliers[5]", mid(17) leaves "5]", chopped(1)
    // drops the bracket, and the index is 5.
    if (name.startsWith(QLatin1String("pauseMultipliers[")) && value.isDouble()) {
        const int n = name.mid(17).chopped(1).toInt();
        // Keeps the index inside the array: 0 to 23 are taken, while -1 and 24 fall through to the
        // false below.
        if (n >= 0 && n < 24) {
            app.settings.pauseMultipliers.entry[static_cast<size_t>(n)] = value.toDouble();
            return true;
        }
    }
    // Reached for an unknown name, and for a multiplier whose value is not a number or whose index
    // is out of range.
    return false;
}
