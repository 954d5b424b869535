// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

// Lines with fewer than two fields are skipped, and a line with only a time and a kind gives an
// empty string, so the size of the result still counts the matching lines.
QStringList CliRun::Of(const QString& kind) const {
    QStringList out;
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() >= 2 && parts[1] == kind) {
            out.append(line.section(QLatin1Char(' '), 2));
        }
    }
    return out;
}

// Without a state line this is an empty object, whose fields read as 0, false or empty text. Tests
// therefore check the exit code first.
QJsonObject CliRun::LastState() const {
    const QStringList states = Of(QStringLiteral("state"));
    if (states.isEmpty()) {
        return {};
    }
    return QJsonDocument::fromJson(states.last().toUtf8()).object();
}

CliRun RunCliArgs(const QStringList& args, const QByteArray& input) {
    QProcess process;
    process.setProgram(QStringLiteral(LEXIGLIDE_CLI));
    process.setArguments(args);
    process.start();
    process.write(input);
    // The channel closes once the pending input has been written, which gives a child that reads
    // to the end of its input that end.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    CliRun run;
    // A crash gives -1, so it cannot pass for an exit code of 0.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    QString out = QString::fromUtf8(process.readAllStandardOutput());
    // The last newline is dropped so that the split adds no empty entry at the end; no output at
    // all gives an empty list, not one empty line.
    if (out.endsWith(QLatin1Char('\n'))) {
        out.chop(1);
    }
    run.lines = out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

CliRun RunCli(const QString& script, const CliOptions& options) {
    // The folder is deleted when `dir` goes out of scope, so it lasts for the whole run. Tests
    // that need files kept between runs pass their own `programDir`.
    QTemporaryDir dir;
    QStringList args{QStringLiteral("script"), QStringLiteral("--program-dir"),
                     options.programDir.isEmpty() ? dir.path() : options.programDir};
    if (!options.size.isEmpty()) {
        args << QStringLiteral("--size") << options.size;
    }
    if (!options.args.isEmpty()) {
        args << QStringLiteral("--args") << options.args;
    }
    if (!options.clock.isEmpty()) {
        args << QStringLiteral("--clock") << options.clock;
    }
    if (options.windowSurface) {
        args << QStringLiteral("--surface") << QStringLiteral("window");
    }
    args << QStringLiteral("-");
    return RunCliArgs(args, script.toUtf8());
}

QString Json(const QString& text) {
    // A text is put in a one-element array because QJsonDocument takes an array or an object at
    // its top. Cutting the outer brackets from `["a"]` leaves `"a"`.
    const QByteArray wrapped = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QString TestData(const QString& name) {
    return QStringLiteral(LEXIGLIDE_TEST_DATA "/") + name;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Unjson(const QString& arg) {
    // The brackets undo what Json() cut off. Text that is not valid JSON gives an empty string.
    return QJsonDocument::fromJson((QLatin1Char('[') + arg + QLatin1Char(']')).toUtf8())
        .array()
        .at(0)
        .toString();
}

QStringList Shown(const CliRun& run) {
    QStringList texts;
    for (const QString& arg : run.Of(QStringLiteral("show"))) {
        texts.append(Unjson(arg));
    }
    return texts;
}

QStringList Events(const CliRun& run, const QStringList& kinds) {
    QStringList out;
    for (const QString& line : run.lines) {
        // Dropping the first field removes the time, so `120 wait 400` is matched on `wait` and
        // returned as `wait 400`.
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (kinds.contains(rest.section(QLatin1Char(' '), 0, 0))) {
            out.append(rest);
        }
    }
    return out;
}

#include <QApplication>

#include <gtest/gtest.h>

// Tests run with an application object so that windows can be made on the offscreen platform.
int main(int argc, char** argv) {
    // A platform set from outside wins. The variable has to be set before QApplication is
    // constructed, since that is when the platform plugin is chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
