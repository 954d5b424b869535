// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/OpenUrl.h"

#include "AppState.h"
#include "engine/ReadingRun.h"
#include "web/SearchShortcuts.h"

#include <QRegularExpression>

namespace {

// "http://", "https://", "ftp://" and any other "scheme://" start: the reader named the scheme.
bool HasScheme(const QString& address) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(address).hasMatch();
}

bool IsPicture(const QString& address) {
    const QString ending = address.right(3).toLower();
    return ending == QLatin1String("gif") || ending == QLatin1String("jpg") ||
           ending == QLatin1String("bmp") || ending == QLatin1String("png");
}

}  // namespace

OpenUrlPlan PlanOpenUrl(AppState& app, const QString& typed, bool useDefaultBrowser) {
    const QString t = TrimBlanks(typed);
    OpenUrlPlan plan;
    plan.address = typed;
    if (t.isEmpty()) {
        return plan;
    }
    // A blank as third character marks a shortcut: "gg two words" splits into the code "gg" and,
    // from index 3, "two words". The size test must come first, since t[2] has to exist.
    if (t.size() >= 3 && t[2] == QLatin1Char(' ')) {
        const SearchShortcut* shortcut = FindSearchShortcut(t.left(2));
        if (shortcut == nullptr) {
            app.dialogs().MessageBox(t.left(2) +
                                     QStringLiteral(" does not correspond to a search."));
            // The address is still the text as typed, so the reader finds it unchanged in the box.
            plan.action = OpenUrlAction::StayOpen;
            return plan;
        }
        plan.address = SearchShortcutAddress(*shortcut, t.mid(3));
        // Reached only with a known code, so a mistyped one never replaces the remembered text.
        app.web.lastShortcutText = t;
        plan.action = useDefaultBrowser ? OpenUrlAction::Shell : OpenUrlAction::Download;
        return plan;
    }
    plan.address = HasScheme(t) ? t : QStringLiteral("http://") + t;
    // A picture goes to the shell even when the default browser was not asked for.
    plan.action = useDefaultBrowser || IsPicture(plan.address) ? OpenUrlAction::Shell
                                                               : OpenUrlAction::Download;
    return plan;
}
