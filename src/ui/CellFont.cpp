// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CellFont.h"

#include "base/FileAccess.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QPair>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The height one line of text measures: Qt rounds the exact line height up when it lays text
// out, so that is what has to fit the cell.
int CellOf(QFont font, int pixelSize) {
    font.setPixelSize(pixelSize);
    return static_cast<int>(std::ceil(QFontMetricsF(font).height()));
}

}  // namespace

QFont CellHeightFont(const QString& face, int cellHeight) {
    AddDefaultFace();
    const int wanted = std::max(1, cellHeight);
    // Layout measures the same font many times per page; the search is done once per size.
    static QHash<QPair<QString, int>, int> chosen;
    QFont font(face);
    font.setStyleStrategy(QFont::PreferAntialias);
    const QPair<QString, int> key(face, wanted);
    auto it = chosen.constFind(key);
    if (it == chosen.constEnd()) {
        // The cell grows with the pixel size but not always by one pixel per step: start at the
        // face's own proportion and walk to the largest size whose cell still fits.
        const int reference = std::max(1, CellOf(font, 100));
        int size = std::max(1, wanted * 100 / reference);
        while (size > 1 && CellOf(font, size) > wanted) {
            --size;
        }
        while (CellOf(font, size + 1) <= wanted) {
            ++size;
        }
        it = chosen.insert(key, size);
    }
    font.setPixelSize(it.value());
    return font;
}

void ApplySpacing(QFont& font, const TextSpacing& spacing, const QPaintDevice* device) {
    if (spacing.word != 100) {
        // The blank's advance before letter spacing, scaled as letter spacing will scale it.
        const QFontMetricsF metrics =
            device != nullptr ? QFontMetricsF(font, device) : QFontMetricsF(font);
        const qreal blank = metrics.horizontalAdvance(QLatin1Char(' ')) * spacing.letter / 100.0;
        font.setWordSpacing(blank * (spacing.word - 100) / 100.0);
    }
    if (spacing.letter != 100) {
        font.setLetterSpacing(QFont::PercentageSpacing, spacing.letter);
    }
}

void AddDefaultFace() {
    // Listing the families reads every font the system has: done once, with the first font the
    // program asks for rather than at start.
    static bool added = false;
    if (std::exchange(added, true)) {
        return;
    }
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma"), Qt::CaseInsensitive)) {
        return;
    }
    const QStringList folders =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // Read as every file is: only a regular file, opened without waiting (the user's own data
    // folder is among these), and no larger than a font.
    constexpr qint64 kMaxFontBytes = 64 * 1024 * 1024;
    const auto addFont = [](const QString& path) {
        const FileBytes read = ReadRegularFile(path, kMaxFontBytes);
        return read.status == FileReadStatus::Read &&
               QFontDatabase::addApplicationFontFromData(read.bytes) >= 0;
    };
    for (const QString& folder : folders) {
        if (addFont(folder + QStringLiteral("/wine/fonts/tahoma.ttf"))) {
            addFont(folder + QStringLiteral("/wine/fonts/tahomabd.ttf"));
            return;
        }
    }
}
