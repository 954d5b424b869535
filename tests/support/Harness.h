// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppState.h"
#include "TestSupport.h"
#include "commands/Startup.h"
#include "platform/headless/Headless.h"
#include "platform/qt/PdfReader.h"
#include "ui/ProgramWindow.h"
#include "ui/WindowFactory.h"

#include <QAbstractButton>
#include <QDir>
#include <QListWidget>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The program on the headless platform inside the test: what a person would see is logged, the
// open-file dialog records where it started, and the program's own windows are the real ones,
// worked by `windowAnswer` as a person would. Parts of the program not built into this version
// are noted instead of ending the run.
class Harness : public ProgramWindows {
public:
    class Desktop : public RecordingDesktop {
    public:
        using RecordingDesktop::RecordingDesktop;
        QString OpenFileName(const QString& title, const QList<FileFilter>& filters,
                             const QString& startFolder, bool mustExist) override {
            openTitle = title;
            openFilters = filters;
            openStartFolder = startFolder;
            return RecordingDesktop::OpenFileName(title, filters, startFolder, mustExist);
        }
        QString SaveFileName(const QString& title, const QList<FileFilter>& filters,
                             const QString& defaultExtension, const QString& startFolder) override {
            saveTitle = title;
            saveStartFolder = startFolder;
            return RecordingDesktop::SaveFileName(title, filters, defaultExtension, startFolder);
        }
        QString saveTitle;
        QString saveStartFolder;
        QString openTitle;
        QList<FileFilter> openFilters;
        QString openStartFolder;
    };

    Harness()
        : log_([this](const QString& line) { lines.append(line); }),
          clock(log_, 43200),
          surface(log_, clock, 1000, 700),
          desktop(log_, clock, answers) {
        platform.surface = &surface;
        platform.pump = &clock;
        platform.clock = &clock;
        platform.clipboard = &desktop;
        platform.shell = &desktop;
        platform.dialogs = &desktop;
        platform.windows = this;
        platform.findProgram = [](const QString& name) {
            return QStandardPaths::findExecutable(name);
        };
        platform.programDir = programDir.path();
        platform.documents = &pdf;
        platform.workingDir = QDir::currentPath();
        app = std::make_unique<AppState>(platform);
        FormLoad(*app);
        FormResize(*app);
        // Decryption is not what these tests are about.
        app->sources.pgpAvailable = false;
        // One Word shows the first word and pauses, so the caption and the flags a source set
        // stay as they were; a page that holds the whole text would end it at once.
        app->settings.mode = static_cast<int>(ReadingMode::OneWord);
        lines.clear();
    }

    bool ShowModal(AppState& a, const QString& codeName) override {
        std::unique_ptr<ProgramWindow> window = CreateProgramWindow(a, codeName);
        if (!window) {
            notBuilt.append(codeName);
            return false;
        }
        log_.Emit(clock.TickCount(), QStringLiteral("dialog"), codeName);
        window->show();
        if (windowAnswer) {
            windowAnswer(*window);
        }
        if (window->isVisible()) {
            window->close();
        }
        return true;
    }
    QString PopupMenu(const QVector<MenuItem>&, int, int) override { return {}; }
    void NotBuilt(const QString& what) override { notBuilt.append(what); }

    // Lines of one kind, with their arguments as JSON text.
    QStringList Of(const QString& kind) const {
        QStringList out;
        for (const QString& line : lines) {
            if (line.section(QLatin1Char(' '), 1, 1) == kind) {
                out.append(line.section(QLatin1Char(' '), 2));
            }
        }
        return out;
    }
    // Names in the program's folder that start with "~" (temporary files and folders), and
    // whatever the program's private temporary folder holds.
    QStringList Temporaries() const {
        const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        QStringList names = QDir(programDir.path()).entryList({QStringLiteral("~*")}, all);
        const QString temp = app->sources.tempFolder.Path();
        for (const QString& name : QDir(temp).entryList(all)) {
            names.append(QStringLiteral("temp/") + name);
        }
        return names;
    }

    // A person choosing a list entry by its text and pressing OK.
    static std::function<void(ProgramWindow&)> Choose(const QString& entry) {
        return [entry](ProgramWindow& w) {
            auto* list = qobject_cast<QListWidget*>(w.AnswerControl());
            const auto found = list->findItems(entry, Qt::MatchExactly);
            if (!found.isEmpty()) {
                list->setCurrentItem(found.first());
                Q_EMIT list->itemClicked(found.first());
            }
            w.OkButton()->click();
        };
    }

    QTemporaryDir programDir;
    PdfReader pdf;
    QStringList lines;

private:
    HeadlessLog log_;

public:
    VirtualClock clock;
    RecordingSurface surface;
    AnswerQueue answers;
    Desktop desktop;
    Platform platform;
    std::unique_ptr<AppState> app;
    QStringList notBuilt;
    std::function<void(ProgramWindow&)> windowAnswer;
};
