// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the script driver's start: an empty QApplication on the offscreen platform, as
// the driver makes one for the program's windows.
#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return 0;
}
