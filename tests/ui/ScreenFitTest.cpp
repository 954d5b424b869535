// SPDX-License-Identifier: GPL-3.0-or-later
// Every window of the program opened as the program opens it, on the screen the tests run on:
// 800 x 600, and 400 x 300 logical pixels when run again at QT_SCALE_FACTOR=2. The window lies on
// the screen, and its OK and Cancel buttons lie on it whole and uncovered, so that they can be
// clicked.
#include "HeadlessApp.h"
#include "platform/qt/QtPlatform.h"
#include "ui/ProgramWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QString Describe(const QRect& r) {
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// Where a button lies on the screen, or an empty rectangle when part of it is hidden.
QRect Reachable(const QAbstractButton* button) {
    if (button == nullptr || !button->isVisible() ||
        button->visibleRegion().boundingRect() != button->rect()) {
        return {};
    }
    return QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
}

}  // namespace

TEST(ScreenFit, EveryWindowAndItsOkAndCancelLieOnTheScreen) {
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    std::printf("screen %s\n", qPrintable(Describe(room)));
    for (const char* name :
         {"Form2", "Form3", "ShowPrev", "frmBookmarkName", "frmEdit", "frmFillWindowAdjustment",
          "frmMoreBook", "frmOpenUrl", "frmOptions", "frmPassword", "frmPropor", "frmSearch",
          "frmSpeechEngine", "frmUnzip"}) {
        HeadlessApp h;
        h.app->uiText.StoreBuiltInTexts();
        QWidget owner;
        owner.resize(400, 200);
        owner.show();
        QtWindows windows(&owner);
        QRect frame;
        QRect ok;
        QRect cancel;
        bool hasOk = false;
        bool hasCancel = false;
        bool seen = false;
        const auto look = [&](ProgramWindow* w) {
            seen = true;
            frame = w->frameGeometry();
            hasOk = w->OkButton() != nullptr;
            hasCancel = w->CancelButton() != nullptr;
            ok = Reachable(w->OkButton());
            cancel = Reachable(w->CancelButton());
            // LEXIGLIDE_KEEP_SHOT=FOLDER keeps a picture of each window to look at.
            if (const QString keep = qEnvironmentVariable("LEXIGLIDE_KEEP_SHOT"); !keep.isEmpty()) {
                w->grab().save(QDir(keep).filePath(w->objectName() + QStringLiteral(".png")));
            }
            w->reject();
        };
        const QString code = QString::fromLatin1(name);
        if (code == QLatin1String("frmSearch")) {
            ASSERT_TRUE(windows.ShowModeless(*h.app, code));
            auto* w = owner.findChild<ProgramWindow*>(code);
            ASSERT_NE(w, nullptr);
            QApplication::processEvents();
            look(w);
        } else {
            QTimer::singleShot(0, [&] {
                if (auto* w = qobject_cast<ProgramWindow*>(QApplication::activeModalWidget())) {
                    look(w);
                }
            });
            ASSERT_TRUE(windows.ShowModal(*h.app, code));
        }
        ASSERT_TRUE(seen) << name;
        std::printf("%-24s %s\n", name, qPrintable(Describe(frame)));
        EXPECT_TRUE(room.contains(frame)) << name << " " << Describe(frame).toStdString();
        if (hasOk) {
            EXPECT_TRUE(!ok.isEmpty() && room.contains(ok))
                << name << " OK " << Describe(ok).toStdString();
        }
        if (hasCancel) {
            EXPECT_TRUE(!cancel.isEmpty() && room.contains(cancel))
                << name << " Cancel " << Describe(cancel).toStdString();
        }
    }
}
