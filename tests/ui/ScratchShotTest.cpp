/*
 * Saves pictures of two windows to files whose names begin with the value of SHOT, to be looked at
 * by eye; it checks nothing, and skips itself when SHOT is unset or empty.
 */
#include "HeadlessApp.h"
#include "ui/frmOptions.h"
#include "ui/frmPassword.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

TEST(Scratch, Shot) {
    if (qEnvironmentVariableIsEmpty("SHOT")) GTEST_SKIP();
    HeadlessApp h;
    h.app->pronunciation.rulesLoaded = true;
    h.app->settings.mode = 1; h.app->settings.displayTime = 1000;
    {
    frmOptions w(*h.app);
    w.show();
    // Fifty rounds of 20 ms keep events flowing for at least a second, so that queued paints and
    // short timers are done before the grab.
    for (int i = 0; i < 50; ++i) { QCoreApplication::processEvents(); QThread::msleep(20); }
    w.grab().save(qEnvironmentVariable("SHOT") + ".opt.png");
    }
    frmPassword p(*h.app);
    p.show();
    QTest::mouseMove(&p, QPoint(7*20+5, 25));
    for (int i = 0; i < 50; ++i) { QCoreApplication::processEvents(); QThread::msleep(20); }
    p.grab().save(qEnvironmentVariable("SHOT") + ".pw.png");
}
