// SPDX-License-Identifier: GPL-3.0-or-later
// The map of the house (docs/ARCHITECTURE.md) names every window the factory makes, every control
// of those windows, the main window and every item of the pop-up menu in its code-name table, so
// the map cannot go stale: a new window or control without a row fails here.
#include "AppState.h"
#include "HeadlessApp.h"
#include "commands/PopupMenu.h"
#include "ui/MainWindow.h"
#include "ui/ProgramWindow.h"
#include "ui/WindowFactory.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString ReadSource(const char* path) {
    QFile file(QStringLiteral(LEXIGLIDE_SOURCE_DIR "/") + QLatin1String(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The elements of a control array carry their index, "Option1(3)"; the table names the array
// once, as "Option1(k)".
QString TableName(QString name) {
    static const QRegularExpression index(QStringLiteral("\\(\\d+\\)$"));
    return name.replace(index, QStringLiteral("(k)"));
}

// The code names in the first column of the map's tables, by the window whose section ("### `NAME`
// ...") holds the table.
QHash<QString, QSet<QString>> NamesInTheMap() {
    QHash<QString, QSet<QString>> names;
    static const QRegularExpression code(QStringLiteral("`([^`]+)`"));
    const QStringList lines = ReadSource("docs/ARCHITECTURE.md").split(QLatin1Char('\n'));
    QString section;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("### "))) {
            const QRegularExpressionMatch m = code.match(line);
            section = m.hasMatch() ? m.captured(1) : QString();
            continue;
        }
        if (line.startsWith(QLatin1String("## "))) {
            section.clear();
        }
        if (section.isEmpty() || !line.startsWith(QLatin1Char('|'))) {
            continue;
        }
        const QString first = line.section(QLatin1Char('|'), 1, 1);
        for (const QRegularExpressionMatch& m : code.globalMatch(first)) {
            names[section].insert(m.captured(1));
        }
    }
    return names;
}

// The windows of the factory, read from its source so that a window added there is checked too.
QStringList FactoryWindows() {
    QStringList windows;
    static const QRegularExpression name(
        QStringLiteral("codeName == QLatin1String\\(\"(\\w+)\"\\)"));
    for (const QRegularExpressionMatch& m :
         name.globalMatch(ReadSource("src/ui/WindowFactory.cpp"))) {
        windows.append(m.captured(1));
    }
    return windows;
}

QString TextOf(const QWidget* w) {
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        return b->text();
    }
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        return l->text();
    }
    return w->windowTitle();
}

// A row ready to be completed in the table, for each name the map lacks.
void ExpectInTheMap(const QSet<QString>& map, const QWidget* w, QStringList& missing) {
    const QString name = TableName(w->objectName());
    if (!map.contains(name)) {
        missing.append(
            QStringLiteral("| `%1` | \"%2\" | ... | `%3` |")
                .arg(name, TextOf(w).simplified(), QLatin1String(w->metaObject()->className())));
    }
}

void EachItem(const QVector<MenuItem>& items, const std::function<void(const MenuItem&)>& f) {
    for (const MenuItem& item : items) {
        if (!item.name.isEmpty()) {
            f(item);
        }
        EachItem(item.children, f);
    }
}

}  // namespace

TEST(ArchitectureMap, NamesEveryWindowOfTheFactoryAndEachOfItsControls) {
    const QHash<QString, QSet<QString>> sections = NamesInTheMap();
    ASSERT_FALSE(sections.isEmpty()) << "docs/ARCHITECTURE.md has no code-name table";
    const QStringList windows = FactoryWindows();
    ASSERT_FALSE(windows.isEmpty()) << "no window found in src/ui/WindowFactory.cpp";
    for (const QString& codeName : windows) {
        SCOPED_TRACE(codeName.toStdString());
        const QSet<QString> map = sections.value(codeName);
        HeadlessApp h;
        h.app->uiText.StoreBuiltInTexts();
        std::unique_ptr<ProgramWindow> window = CreateProgramWindow(*h.app, codeName);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), codeName);
        QStringList missing;
        ExpectInTheMap(map, window.get(), missing);
        for (const QWidget* child : window->findChildren<QWidget*>()) {
            if (!child->objectName().isEmpty() &&
                !child->objectName().startsWith(QLatin1String("qt_"))) {
                ExpectInTheMap(map, child, missing);
            }
        }
        EXPECT_TRUE(missing.isEmpty()) << "missing in docs/ARCHITECTURE.md:\n"
                                       << missing.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(ArchitectureMap, NamesTheMainWindowAndEveryItemOfThePopupMenu) {
    const QHash<QString, QSet<QString>> sections = NamesInTheMap();
    const QSet<QString> map = sections.value(QStringLiteral("Form1"));
    HeadlessApp h;
    h.app->uiText.StoreBuiltInTexts();
    MainWindow form;
    QStringList missing;
    ExpectInTheMap(map, &form, missing);
    for (const QWidget* child : form.findChildren<QWidget*>()) {
        if (!child->objectName().isEmpty() &&
            !child->objectName().startsWith(QLatin1String("qt_"))) {
            ExpectInTheMap(map, child, missing);
        }
    }
    const QSet<QString> menu = sections.value(QStringLiteral("mnuRightClick"));
    if (!menu.contains(QStringLiteral("mnuRightClick"))) {
        missing.append(QStringLiteral("mnuRightClick"));
    }
    EachItem(BuildPopupMenu(*h.app), [&](const MenuItem& item) {
        if (!menu.contains(item.name)) {
            missing.append(QStringLiteral("| `%1` | \"%2\" | ... |").arg(item.name, item.caption));
        }
    });
    EXPECT_TRUE(missing.isEmpty()) << "missing in docs/ARCHITECTURE.md:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}

// Every file or folder the map points to is where it says: a file moved without its row fails.
TEST(ArchitectureMap, EveryPathItNamesExists) {
    static const QRegularExpression path(
        QStringLiteral("`((?:src|cli|tests|bench|fuzz|scripts|docs|data)/[^`* ]+)`"));
    const QString map = ReadSource("docs/ARCHITECTURE.md");
    ASSERT_FALSE(map.isEmpty());
    QStringList missing;
    for (const QRegularExpressionMatch& m : path.globalMatch(map)) {
        if (!QFileInfo::exists(QStringLiteral(LEXIGLIDE_SOURCE_DIR "/") + m.captured(1))) {
            missing.append(m.captured(1));
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
}
