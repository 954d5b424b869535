#pragma once

#include "ui/ProgramWindow.h"

class QLabel;
class QPushButton;
struct AppState;

// "About...": the program's name and version, where it comes from, and the regular-expression
// engine in use.
class Form2 : public ProgramWindow {
    Q_OBJECT
public:
    explicit Form2(AppState& app, QWidget* parent = nullptr);
    QAbstractButton* OkButton() const override;

    // The address line and the web link, and what clicking each opens.
    static const char* const kAddressText;
    static const char* const kAddressTarget;
    static const char* const kLinkText;
    static const char* const kLinkTarget;

private:
    AppState& app_;
    QLabel* Label1_;
    QLabel* Label2_;
    QLabel* Label3_;
    QLabel* lblScriptEngine_;
    QPushButton* Command1_;
};
