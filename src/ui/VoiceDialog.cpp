// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/VoiceDialog.h"

#include "AppState.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

VoiceDialog::VoiceDialog(AppState& app, QWidget* parent) : ProgramWindow(parent), app_(app) {
    setObjectName(QStringLiteral("frmSpeechEngine"));
    setWindowTitle(app.uiText.Loaded(UiText::ChooseVoiceTitle, QStringLiteral("Choose a Voice")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    List1_ = new QListWidget(this);
    List1_->setObjectName(QStringLiteral("List1"));
    btnOK_ = new QPushButton(app.uiText.Loaded(UiText::Ok, QStringLiteral("OK")), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
    btnCancel_ = new QPushButton(app.uiText.Loaded(UiText::Cancel, QStringLiteral("Cancel")), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1_);
    layout->addLayout(buttons);

    if (app.speech) {
        const int count = app.speech->CountEngines();
        for (int i = 1; i <= count; ++i) {
            List1_->addItem(app.speech->ModeName(i));
        }
    }
    // The voice that speaks now, which need not be the stored voiceIndex: a stored choice is not
    // applied at start, and the engine's own default voice speaks until one is chosen here.
    const int inUse = app.speech ? app.speech->VoiceInUse() : 0;
    if (inUse >= 1 && inUse <= List1_->count()) {
        List1_->setCurrentRow(inUse - 1);
    }
    connect(btnOK_, &QPushButton::clicked, this, &VoiceDialog::btnOK_Click);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(360, 300);
}

QAbstractButton* VoiceDialog::OkButton() const {
    return btnOK_;
}
QAbstractButton* VoiceDialog::CancelButton() const {
    return btnCancel_;
}
QWidget* VoiceDialog::AnswerControl() const {
    return List1_;
}

void VoiceDialog::btnOK_Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The selected entry, not the current one: focus makes the first entry current without
    // choosing it, and no choice means voice 0.
    const QList<QListWidgetItem*> selected = List1_->selectedItems();
    const int chosen = selected.isEmpty() ? 0 : List1_->row(selected.first()) + 1;
    if (app_.speech && chosen > 0) {
        app_.speech->Select(chosen);
    }
    app_.settings.voiceIndex = chosen;
    QApplication::restoreOverrideCursor();
    accept();
}
