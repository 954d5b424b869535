// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Runs lexiglide-cli with a script and collects what it printed.
struct CliRun {
    int exitCode = -1;
    QStringList lines;  // stdout, one entry per line
    QString errors;     // stderr

    // Lines of one kind ("show", "caption", ...) with their arguments as JSON text.
    QStringList Of(const QString& kind) const;
    // The last `state` object printed.
    QJsonObject LastState() const;
    // All lines joined, for failure messages.
    QString All() const { return lines.join(QLatin1Char('\n')); }
};

struct CliOptions {
    QString programDir;  // empty: a fresh temporary folder
    QString size;
    QString args;
    QString clock;
    bool windowSurface = false;  // --surface window: the real main window's fonts
};

CliRun RunCli(const QString& script, const CliOptions& options = {});
CliRun RunCliArgs(const QStringList& args, const QByteArray& input = {});
// A JSON string literal for a text, for building scripts.
QString Json(const QString& text);
QString TestData(const QString& name);
// Writes bytes to a file, creating folders.
void WriteFile(const QString& path, const QByteArray& bytes);
// The whole file, or nothing when it cannot be read.
QByteArray ReadAll(const QString& path);

// The text of a log argument that is one JSON string ("\"a b\"" gives "a b").
QString Unjson(const QString& arg);
// The texts the run showed, in order.
QStringList Shown(const CliRun& run);
// The run's lines of these kinds without their times: "show \"a\"", "wait 400".
QStringList Events(const CliRun& run,
                   const QStringList& kinds = {QStringLiteral("show"), QStringLiteral("wait")});

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << list.join(QStringLiteral(" | ")).toStdString();
}
