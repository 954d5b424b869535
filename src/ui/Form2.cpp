/*
 * Builds a fixed-size dialog of two plain labels, two clickable ones and an OK button, all created
 * and laid out in the constructor. A click on a link label runs the callback it was given, which
 * passes that label's target constant to OpenWithShell. OK ends the dialog through
 * QDialog::accept.
 */
#include "ui/Form2.h"

#include "AppState.h"
#include "web/HandOver.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

// Names under the reserved ".invalid" domain belong to nobody else, whatever the reader's
// network resolves.
const char* const Form2::kAddressText = "Lexiglide project <lexiglide@lexiglide.invalid>";
const char* const Form2::kAddressTarget = "mailto:lexiglide@lexiglide.invalid";
const char* const Form2::kLinkText = "https://lexiglide.invalid/";
const char* const Form2::kLinkTarget = "https://lexiglide.invalid/";

namespace {

// A label that opens its target through the shell when clicked.
class LinkLabel : public QLabel {
public:
    LinkLabel(const QString& text, std::function<void()> onClick, QWidget* parent)
        : QLabel(text, parent), onClick_(std::move(onClick)) {
        // QLabel guesses the format by default; the address has angle brackets that must show as
        // typed, not be read as a tag.
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
    }

protected:
    // Qt keeps sending the mouse to the label that was pressed, so the rect() test lets the user
    // cancel by dragging off before releasing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            onClick_();
        }
    }

private:
    std::function<void()> onClick_;
};

}  // namespace

// The link callbacks use app_ at click time, so the AppState must outlive the form.
Form2::Form2(AppState& app, QWidget* parent) : ProgramWindow(parent), app_(app) {
    const UiTextTable& ui = app.uiText;
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(ui.Loaded(68, QStringLiteral("About...")));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    Label2_ = new QLabel(QStringLiteral("Lexiglide Version 3.3"), this);
    Label2_->setObjectName(QStringLiteral("Label2"));
    QFont big = Label2_->font();
    // Scales the inherited size, so a 10-point font becomes 15.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    Label2_->setFont(big);
    Label1_ = new LinkLabel(
        QString::fromUtf8(kAddressText),
        [this] { OpenWithShell(app_, QString::fromUtf8(kAddressTarget)); }, this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label3_ = new LinkLabel(
        QString::fromUtf8(kLinkText),
        [this] { OpenWithShell(app_, QString::fromUtf8(kLinkTarget)); }, this);
    Label3_->setObjectName(QStringLiteral("Label3"));
    lblScriptEngine_ = new QLabel(app.pronunciation.scriptEngineVersion, this);
    lblScriptEngine_->setObjectName(QStringLiteral("lblScriptEngine"));
    lblScriptEngine_->setTextFormat(Qt::PlainText);
    Command1_ = new QPushButton(ui.Loaded(39, QStringLiteral("OK")), this);
    Command1_->setObjectName(QStringLiteral("Command1"));
    Command1_->setDefault(true);

    // Has no parent until addLayout below hands it to the main layout; the stretch pushes the
    // button to the far end.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2_);
    layout->addSpacing(8);
    layout->addWidget(Label1_);
    layout->addWidget(Label3_);
    layout->addSpacing(8);
    layout->addWidget(lblScriptEngine_);
    layout->addLayout(buttons);
    // Holds the dialog at its size hint, so longer texts widen it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Command1_, &QPushButton::clicked, this, &QDialog::accept);
}

// The form keeps ownership of the button; callers must not delete it.
QAbstractButton* Form2::OkButton() const {
    return Command1_;
}
