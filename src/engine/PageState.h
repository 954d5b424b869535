// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

// Marks a place in pageStack whose page start is not known: the pages before a jump.
constexpr int kUnknownPageStart = -1;

// What the Page presentation keeps between two pages.
struct PageState {
    QVector<int> pageStack = QVector<int>(10, 0);
    int pageStackTop = 0;
    int nextLineStart = 0;
    QString lastFitText;
    int lastFitPosition = 0;
    int previousPageEnd = 0;
    int pageLength = 0;
    int pageEnd = -1;  // where the last page shown ends, so where the page after it starts
    QString lineText;
    bool teletypeStopped = false;
    int autoScrollHalted = 0;
    // Counts the pages presented, so that a page being typed out knows when a handler presented
    // another one over it (a resize, Home, a history key) and stops typing.
    int pagesPresented = 0;

    void Empty() {
        pageStack = QVector<int>(10, 0);
        pageStackTop = 0;
    }
};
