#include "AppState.h"
#include "engine/ReadingRun.h"

#include <gtest/gtest.h>

TEST(ProcessTildes, SplitsWordsAtTildes) {
    EXPECT_EQ(ProcessTildes(QStringLiteral("un~believ~able")),
              QStringLiteral("un unbeliev unbelievable"));
    EXPECT_EQ(ProcessTildes(QStringLiteral("in~cred~ible x")),
              QStringLiteral("in incred incredible x"));
    EXPECT_EQ(ProcessTildes(QStringLiteral("~x")), QStringLiteral(" x"));
    EXPECT_EQ(ProcessTildes(QStringLiteral("a\r\nb")), QStringLiteral("a \r\nb"));
}
