// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/ProgramWindow.h"

class QLabel;
class QPushButton;
struct AppState;

// "About...": the program's name and version, its licence, and the regular-expression engine in
// use.
class AboutWindow : public ProgramWindow {
    Q_OBJECT
public:
    explicit AboutWindow(AppState& app, QWidget* parent = nullptr);
    QAbstractButton* OkButton() const override;

    static const char* const kLicence;

private:
    QLabel* Label1_;
    QLabel* Label2_;
    QLabel* lblScriptEngine_;
    QPushButton* Command1_;
};
