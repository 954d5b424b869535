// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/ProgramWindow.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;
struct AppState;

// The member choice of a zip archive: the names of memberList; OK takes the selected row into
// memberChoice (-1 when none is selected), Cancel and the close box leave -1.
class ZipMemberDialog : public ProgramWindow {
    Q_OBJECT
public:
    explicit ZipMemberDialog(AppState& app, QWidget* parent = nullptr);
    QAbstractButton* OkButton() const override;
    QAbstractButton* CancelButton() const override;
    QWidget* AnswerControl() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Ziplistbox_Click(QListWidgetItem* item);
    void Ziplistbox_Activate(QListWidgetItem* item);
    void btnUnzip_Click();
    void btnCancel_Click();

    AppState& app_;
    QListWidget* Ziplistbox_;
    QPushButton* btnUnzip_;
    QPushButton* btnCancel_;
};
