// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestSupport.h"

#include <QProcess>
#include <QString>

// The test pages of data/web/server.py, served on 127.0.0.1 for as long as the object lives.
// The server prints its port first, then a line whenever a slow page has sent its first part.
class TestWebServer {
public:
    TestWebServer() {
        process_.setProgram(QStringLiteral("python3"));
        process_.setArguments({TestData(QStringLiteral("web/server.py"))});
        process_.start();
        if (!process_.waitForStarted()) {
            return;
        }
        while (!process_.canReadLine() && process_.waitForReadyRead(30000)) {
        }
        port_ = process_.readLine().trimmed().toInt();
    }
    ~TestWebServer() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    TestWebServer(const TestWebServer&) = delete;
    TestWebServer& operator=(const TestWebServer&) = delete;

    int Port() const { return port_; }
    // "http://127.0.0.1:PORT"
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    QString Errors() { return QString::fromUtf8(process_.readAllStandardError()); }
    // True once the server has printed a line starting with `what`; never waits.
    bool Said(const char* what) {
        process_.waitForReadyRead(0);
        while (process_.canReadLine()) {
            if (process_.readLine().startsWith(what)) {
                said_ = true;
            }
        }
        return said_;
    }
    void Forget() { said_ = false; }

private:
    QProcess process_;
    int port_ = 0;
    bool said_ = false;
};
