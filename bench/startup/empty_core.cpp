// SPDX-License-Identifier: GPL-3.0-or-later
// The peer of the command-line program's start: an empty QCoreApplication, on the same Qt.
#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    return 0;
}
