// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

// Numbered link and image addresses of every page converted in this run; numbers stay valid.
struct LinkTable {
    QVector<QString> address = QVector<QString>(801);  // index = link number, from 1
    int nextLinkNumber = 1;

    void Reset() {
        address = QVector<QString>(801);
        nextLinkNumber = 1;
    }
    int HighestLinkNumber() const { return nextLinkNumber - 1; }
    QString At(int n) const { return n >= 0 && n < address.size() ? address[n] : QString(); }
};
