// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsExport.h"

#include "AppState.h"
#include "base/FileAccess.h"
#include "base/TextCodec.h"
#include "settings/CommonDialogs.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// Writes the live settings as one comma-separated record and reads such a record back. Going out,
// the items are joined in row order, so an item's place in the record is its only label. Coming
// in, the bytes become typed items, and Importer converts them into the fields of their rows. The
// order of an import matters: pause multipliers, then colours, mode and window, then the named
// text, then the rest. Values go straight into the settings and the session, so an import that
// stops early keeps what it has already applied.
constexpr char kNoSettings[] = "No Settings Found";

bool IsLineEnd(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Past the comma or line end (CR LF counts once) that ends an item.
void SkipSeparator(QStringView text, qsizetype& pos) {
    const qsizetype n = text.size();
    // After an unquoted item this loop has nothing to skip; after a closing quote it drops stray
    // characters up to the separator.
    while (pos < n && text[pos] != QLatin1Char(',') && !IsLineEnd(text[pos])) {
        ++pos;
    }
    // Steps onto the LF, so that the step below passes both characters and no empty item appears
    // between them.
    if (pos < n && text[pos] == QLatin1Char('\r') && pos + 1 < n &&
        text[pos + 1] == QLatin1Char('\n')) {
        ++pos;
    }
    if (pos < n) {
        ++pos;
    }
}

// Gives an unquoted item its type by its looks alone: blank, one of the two truth words, a finite
// number, or else text. The row it belongs to plays no part yet; Importer converts it to the
// field's type later.
ExportItem Unquoted(const QString& raw) {
    ExportItem item;
    const QString t = raw.trimmed();
    if (t.isEmpty()) {
        return item;
    }
    if (t.compare(QLatin1String("#TRUE#"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("#FALSE#"), Qt::CaseInsensitive) == 0) {
        item.kind = ExportItem::Kind::Bool;
        // Only the two words get here, and #TRUE# is the one with six characters.
        item.truth = t.size() == 6;
        return item;
    }
    // Numbers are written with a period whatever the locale.
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (ok && std::isfinite(v)) {
        item.kind = ExportItem::Kind::Number;
        item.number = v;
        return item;
    }
    item.kind = ExportItem::Kind::Text;
    item.text = t;
    return item;
}

// The shortest digits that read back as the same double, so 0.1 stays 0.1. Grouping is off because
// a comma would split the number into two items.
QString NumberText(double v) {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    return c.toString(v, 'g', QLocale::FloatingPointShortest);
}

// The quotes let commas stand inside an item and keep its type: a quoted 12 is read back as text,
// a bare 12 as a number.
QString Quoted(const QString& text) {
    return QLatin1Char('"') + StorableItem(text) + QLatin1Char('"');
}

// The item of one row as the export writes it.
QString ExportItemText(AppState& app, int row) {
    const Settings& set = app.settings;
    const ReadingSession& s = app.session;
    // The rows handled here don't simply copy a Settings field: the window and the session are
    // asked for their present values, and row 75 needs its own format. Other rows go through the
    // row table below.
    switch (row) {
        case 10:
        case 11:
        case 12:
        case 13: {
            const QRectF g = app.surface().GeometryTwips();
            // Rows 10 to 13 are top, left, height and width, in that order.
            const double v = row == 10   ? g.y()
                             : row == 11 ? g.x()
                             : row == 12 ? g.height()
                                         : g.width();
            return SingleText(static_cast<float>(v), QLocale::c());
        }
        case 16: return Quoted(app.settingsTable.slotNameInEffect);
        case 17:
            // For a text out of an archive, row 17 carries the member's name and row 21 the
            // archive's path; OpenNamedText needs the pair.
            return Quoted(s.archivePath.isEmpty() ? s.currentFilePath
                                                  : app.sources.archiveMemberName);
        case 18: return QString::number(s.wordStartPosition);
        case 21: return Quoted(s.archivePath);
        case 75: {
            // Empty until the Find dialog was closed once, then a number.
            if (set.searchMatchCase.isEmpty()) {
                return {};
            }
            bool ok = false;
            const int n = set.searchMatchCase.toInt(&ok);
            // Kept as text in the settings but written bare when it is a whole number.
            return ok ? QString::number(n) : Quoted(set.searchMatchCase);
        }
        default: break;
    }
    const RowInfo r = SettingsRow(row);
    switch (r.kind) {
        case RowKind::Empty: return {};
        case RowKind::Int16:
        case RowKind::Int32: return QString::number(set.*r.intField);
        case RowKind::Float: return SingleText(set.*r.floatField, QLocale::c());
        case RowKind::Text: return Quoted(set.*r.textField);
        case RowKind::Bool:
            return set.*r.boolField ? QStringLiteral("#TRUE#") : QStringLiteral("#FALSE#");
        case RowKind::PauseEntry:
            return NumberText(set.pauseMultipliers.entry[size_t(r.pauseEntry)]);
    }
    return {};
}

// Applies the items of one export to the live settings, field by field, each converted to its
// field's type; a conversion that fails ends the import there.
class Importer {
public:
    // The items are held by reference, so the list must outlive the importer.
    Importer(AppState& app, const QList<ExportItem>& items, TextOpener openText)
        : app_(app), items_(items), openText_(openText) {}

    // Rows count from 1 and the list from 0. There is no bounds check, so callers make sure that
    // the list reaches this row.
    const ExportItem& Item(int row) const { return items_[row - 1]; }
    bool Filled(int row) const { return !Item(row).IsEmptyText(); }

    // Converts item `row` into the row's own field.
    bool Apply(int row) {
        // The field is already written when ClampRow runs; a failed conversion skips the clamp
        // and, through the callers, ends the import.
        if (!Convert(row)) {
            return false;
        }
        ClampRow(app_.settings, row);
        return true;
    }
    bool Convert(int row) {
        Settings& set = app_.settings;
        const RowInfo r = SettingsRow(row);
        switch (r.kind) {
            case RowKind::Empty: return true;
            case RowKind::Int16:
            case RowKind::Int32: {
                const bool narrow = r.kind == RowKind::Int16;
                // A value outside the row's width fails instead of wrapping: 40000 in an Int16 row
                // ends the import.
                return Whole(Item(row), narrow ? -32768 : INT32_MIN, narrow ? 32767 : INT32_MAX,
                             set.*r.intField);
            }
            case RowKind::Float: {
                double v = 0;
                // The limit lies just under the largest float, so the cast below can't overflow.
                if (!Decimal(Item(row), v) || std::fabs(v) > 3.4e38) {
                    return false;
                }
                set.*r.floatField = static_cast<float>(v);
                return true;
            }
            case RowKind::Text: set.*r.textField = Text(Item(row)); return true;
            case RowKind::Bool: return Truth(Item(row), set.*r.boolField);
            case RowKind::PauseEntry: return true;  // taken as the items are read
        }
        return false;
    }
    // A blank item counts as success and leaves the field at its present value; plain Apply would
    // turn a bare blank into 0 or an empty text.
    bool ApplyIfFilled(int row) { return !Filled(row) || Apply(row); }

    // Accepts each kind of item: blank is 0, true is -1, and text is read by the user's number
    // locale. `out` is written only once the result fits the range, so a failure leaves the field
    // alone.
    bool Whole(const ExportItem& item, qint64 lo, qint64 hi, int& out) const {
        qint64 n = 0;
        switch (item.kind) {
            case ExportItem::Kind::Empty: n = 0; break;
            case ExportItem::Kind::Bool: n = item.truth ? -1 : 0; break;
            case ExportItem::Kind::Number:
                // Just under the limit of a 64-bit integer, beyond which the cast would be
                // undefined.
                if (std::fabs(item.number) > 9.2e18) {
                    return false;
                }
                // Halves go to the even neighbour under the default rounding mode: 2.5 gives 2,
                // 3.5 gives 4.
                n = static_cast<qint64>(std::nearbyint(item.number));
                break;
            case ExportItem::Kind::Text:
                if (!ParseWholeNumber(item.text, app_.numberLocale, n)) {
                    return false;
                }
                break;
        }
        // Checked after rounding, so in an Int16 row 32767.4 passes as 32767 while 32767.6 becomes
        // 32768 and fails.
        if (n < lo || n > hi) {
            return false;
        }
        out = static_cast<int>(n);
        return true;
    }
    // Bare numbers were already parsed with a period; only text, such as a quoted number, depends
    // on the user's locale here.
    bool Decimal(const ExportItem& item, double& out) const {
        switch (item.kind) {
            case ExportItem::Kind::Empty: out = 0; return true;
            case ExportItem::Kind::Bool: out = item.truth ? -1 : 0; return true;
            case ExportItem::Kind::Number: out = item.number; return true;
            case ExportItem::Kind::Text: return ParseDecimal(item.text, app_.numberLocale, out);
        }
        return false;
    }
    // A number is written out anew, not as it was typed: a bare 007 in a text row becomes 7.
    // Quoted items keep their characters.
    static QString Text(const ExportItem& item) {
        switch (item.kind) {
            case ExportItem::Kind::Empty: return {};
            case ExportItem::Kind::Bool:
                return item.truth ? QStringLiteral("True") : QStringLiteral("False");
            case ExportItem::Kind::Number: return NumberText(item.number);
            case ExportItem::Kind::Text: return item.text;
        }
        return {};
    }
    bool Truth(const ExportItem& item, bool& out) const {
        switch (item.kind) {
            case ExportItem::Kind::Empty: out = false; return true;
            case ExportItem::Kind::Bool: out = item.truth; return true;
            case ExportItem::Kind::Number: out = item.number != 0; return true;
            case ExportItem::Kind::Text: return ParseTruth(item.text, out);
        }
        return false;
    }

    // The multipliers go straight in as they are read. The table holds numbers only, so an
    // item that is none leaves its entry as it was.
    void TakePauseEntries() {
        // The list may still be short at this point, hence the second bound.
        for (int row = 31; row <= 53 && row <= items_.size(); ++row) {
            double v = 0;
            const ExportItem& item = Item(row);
            // Booleans are shut out here because Decimal would turn them into 0 or -1.
            if (!item.IsEmptyText() && item.kind != ExportItem::Kind::Bool && Decimal(item, v)) {
                // Row 31 fills entry 1 and row 53 entry 23; entry 0 has no row and keeps its
                // value.
                app_.settings.pauseMultipliers.entry[size_t(row - 30)] = v;
            }
        }
    }

    // Steps in the order the import applies them; false at the first that fails.
    bool ApplySettings() {
        Settings& set = app_.settings;
        Surface& surface = app_.surface();
        if (!Apply(1)) {
            return false;
        }
        // Shown at once with the old text colour, so the new background is visible even if row 2
        // then fails.
        surface.SetColors(set.backColor, set.textColor);
        if (!Apply(2)) {
            return false;
        }
        surface.SetColors(set.backColor, set.textColor);
        if (!Apply(3)) {
            return false;
        }
        // An import caps the display time at 2000 ms, whatever the record says.
        set.displayTime = std::min(set.displayTime, 2000);
        if (!Apply(4)) {
            return false;
        }
        if (set.InMode(ReadingMode::TypeYourOwn)) {
            set.typingActive = true;
            // This step lasts only until ApplyRest, if it runs, sets the field again from row 23.
            set.fillWindowStep = 1;
        }
        for (int row = 5; row <= 9; ++row) {
            if (!Apply(row)) {
                return false;
            }
        }
        surface.SetWindowState(set.windowState);
        // Only a normal window takes a place and size. In the other states rows 10 to 13 aren't
        // even converted, so a bad value there does no harm to the import.
        if (set.windowState == 0) {
            for (int row = 10; row <= 13; ++row) {
                if (!Apply(row)) {
                    return false;
                }
            }
            // Called after all four rows have converted, so the window moves once or not at all.
            surface.SetGeometryTwips(
                QRectF(set.windowLeft, set.windowTop, set.windowWidth, set.windowHeight));
        }
        // The rows left out: 17, 18 and 21 belong to OpenNamedText, 23 and 25 onwards to
        // ApplyRest, and the slot name in row 16 is not imported.
        for (int row : {14, 19, 20, 24}) {
            if (!Apply(row)) {
                return false;
            }
        }
        return true;
    }

    // The current text's place; false when the position does not convert.
    bool OpenNamedText() {
        ReadingSession& s = app_.session;
        if (!Whole(Item(18), INT32_MIN, INT32_MAX, s.readingPosition)) {
            return false;
        }
        s.readingPosition = std::max(s.readingPosition, 0);  // a position in a text
        // Until now this held the path of the export file itself; an empty row 17 clears it.
        s.currentFilePath = Text(Item(17));
        if (s.currentFilePath.isEmpty()) {
            // No named text is a success: nothing is opened and the import goes on with the
            // remaining rows.
            return true;
        }
        // The flag, position, path and archive must all be in place first, since the opener is
        // handed nothing but the app state.
        s.keepPosition = true;
        s.archivePath = Text(Item(21));
        openText_(app_);
        return true;
    }

    bool ApplyRest() {
        Settings& set = app_.settings;
        if (!Filled(23)) {
            // A blank row 23 gives 3, not the present value as with the other optional rows.
            set.fillWindowStep = 3;
        } else if (!Apply(23)) {
            return false;
        }
        for (int row : {25, 26, 27, 28}) {
            if (!Apply(row)) {
                return false;
            }
        }
        // Rows 29, 30 and 55 may be blank and then keep their values. Row 54 is always converted,
        // so a bare blank there sets it to 0.
        if (!ApplyIfFilled(29) || !ApplyIfFilled(30) || !Apply(54) || !ApplyIfFilled(55)) {
            return false;
        }
        if (set.lastFolder.isEmpty()) {
            set.lastFolder =
                app_.platform.workingDir.isEmpty() ? QDir::currentPath() : app_.platform.workingDir;
        }
        // Blank rows are skipped, so a record with nothing in its later rows keeps the present
        // values for them.
        for (int row = 56; row <= 75; ++row) {
            if (!ApplyIfFilled(row)) {
                return false;
            }
        }
        return true;
    }

private:
    AppState& app_;
    const QList<ExportItem>& items_;
    TextOpener openText_;
};

// Opened without waiting and only as a regular file: a FIFO or a device under the name, also
// one swapped in after the name was chosen, never holds the import.
bool ReadExportFile(const QString& path, QByteArray& bytes) {
    FileBytes read = ReadRegularFile(path, kMaxSettingsFileBytes);
    if (read.status != FileReadStatus::Read) {
        return false;
    }
    bytes = std::move(read.bytes);
    return true;
}

}  // namespace

// Splits the bytes into at most `maxItems` items, quoted or bare. Line ends separate items just as
// commas do, so a record may run over several lines. Two commas in a row give an empty item, which
// keeps the later ones on their rows.
QList<ExportItem> ParseExportItems(const QByteArray& bytes, int maxItems) {
    QList<ExportItem> items;
    const QString decoded = DecodeFileBytes(bytes);
    const QStringView text(decoded);
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (items.size() < maxItems) {
        while (pos < n && text[pos] == QLatin1Char(' ')) {
            ++pos;
        }
        // The end of the text adds no item, so a closing line end doesn't count as an extra empty
        // one.
        if (pos >= n) {
            break;
        }
        if (text[pos] == QLatin1Char('"')) {
            const qsizetype close = text.indexOf(QLatin1Char('"'), pos + 1);
            ExportItem item;
            item.kind = ExportItem::Kind::Text;
            // Everything up to the next quote belongs to the item, commas and line ends included.
            // Without a closing quote the rest of the text becomes the last item.
            item.text = text.mid(pos + 1, close < 0 ? -1 : close - pos - 1).toString();
            items.append(item);
            if (close < 0) {
                break;
            }
            pos = close + 1;
            SkipSeparator(text, pos);
            continue;
        }
        qsizetype end = pos;
        while (end < n && text[end] != QLatin1Char(',') && !IsLineEnd(text[end])) {
            ++end;
        }
        items.append(Unquoted(text.mid(pos, end - pos).toString()));
        pos = end;
        SkipSeparator(text, pos);
    }
    return items;
}

// Rows without a value still add an empty item; leaving one out would shift each later value to
// the wrong row.
QByteArray ExportRecordBytes(AppState& app) {
    QStringList items;
    for (int row = 1; row <= kRecordItems; ++row) {
        items.append(ExportItemText(app, row));
    }
    // The line end also protects an empty last item: the parser would not see one after a comma
    // that ends the text.
    return (items.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
}

void ExportSettings(AppState& app) {
    const QString path =
        AskSaveFileName(app, {{QStringLiteral("Settings Files (*.set)"), QStringLiteral("*.set")}},
                        QStringLiteral("set"));
    if (path.isEmpty()) {
        return;
    }
    const QByteArray bytes = ExportRecordBytes(app);
    const Outcome written = WriteWholeFile(path, bytes);
    if (!written) {
        app.dialogs().MessageBox(QStringLiteral("The settings could not be exported to %1.\n%2")
                                     .arg(QDir::toNativeSeparators(path), written.Reason()));
    }
}

// The session's current file is taken as the export file. The message appears when the file can't
// be read, has too few items or a blank first one, or holds a value that doesn't convert.
void ImportSettings(AppState& app, TextOpener openText) {
    const QString path = app.session.currentFilePath;
    if (path.isEmpty()) {
        return;
    }
    QByteArray bytes;
    const bool read = ReadExportFile(path, bytes);
    const QList<ExportItem> items =
        read ? ParseExportItems(bytes, kRecordItems) : QList<ExportItem>();
    Importer importer(app, items, openText);
    // Runs before the count is checked, so even a record refused below leaves its multipliers in
    // the settings.
    importer.TakePauseEntries();
    const auto noSettings = [&] { app.dialogs().MessageBox(QString::fromLatin1(kNoSettings)); };
    // The count comes first, as Item(1) and the rows after it rely on a full list. A failed read
    // gives an empty list and ends here too.
    if (items.size() < kRecordItems || importer.Item(1).IsEmptyText() ||
        !importer.ApplySettings()) {
        noSettings();
        return;
    }
    // With a text active the import ends quietly here: the named text isn't opened and the rows of
    // ApplyRest keep their present values.
    if (app.session.textActive) {
        return;
    }
    // A position that doesn't convert stops the import before ApplyRest; the settings applied
    // above stay.
    if (!importer.OpenNamedText() || !importer.ApplyRest()) {
        noSettings();
    }
}
