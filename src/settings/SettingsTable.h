// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>

// The texts of the five settings slots, by slot (1..5 used) and row (1..90 used).
struct SettingsTable {
    std::array<std::array<QString, 101>, 7> cell;
    QString slotNameInEffect;

    QString& At(int slot, int row) {
        return cell[static_cast<size_t>(slot)][static_cast<size_t>(row)];
    }
    const QString& At(int slot, int row) const {
        return cell[static_cast<size_t>(slot)][static_cast<size_t>(row)];
    }
};

// What the slot-name dialog (SlotNameWindow) is shown with and what it gives back.
struct SlotNameDialog {
    QString label;          // the caption of the Save item that was chosen
    QString name;           // in: the slot's current name; out: the name typed
    bool accepted = false;  // OK was pressed
};
