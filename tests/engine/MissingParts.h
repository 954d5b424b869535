#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

// A script that reaches a part this version of the program does not have yet makes the driver
// name it and exit with 2; tests of behaviour that needs that part are skipped until it exists.
inline bool ReachedMissingPart(const CliRun& run) {
    return run.exitCode == 2 && run.errors.contains(QLatin1String("is not part of this version"));
}

#define SKIP_IF_MISSING_PART(run)                                 \
    do {                                                          \
        if (ReachedMissingPart(run)) {                            \
            GTEST_SKIP() << (run).errors.trimmed().toStdString(); \
        }                                                         \
    } while (false)

// Skips when typing in Type Your Own cannot show its page yet.
#define SKIP_UNLESS_TYPING_SHOWS()                                      \
    do {                                                                \
        const CliRun probe_ =                                           \
            RunCli(QStringLiteral("set mode 5\nset typingActive true\n" \
                                  "type \"a\"\n"));                     \
        SKIP_IF_MISSING_PART(probe_);                                   \
    } while (false)
