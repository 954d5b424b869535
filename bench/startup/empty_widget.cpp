// SPDX-License-Identifier: GPL-3.0-or-later
// The peer of the window program's start: an empty QWidget shown, on the same Qt.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(640, 480);
    window.show();
    return application.exec();
}
