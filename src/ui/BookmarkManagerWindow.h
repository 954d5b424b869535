// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bookmarks/Bookmarks.h"
#include "ui/ProgramWindow.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;
struct AppState;

// "Bookmarks": the bookmark manager. The list is edited here and written to Lexiglide.bkm only
// when the window closes with saving.
class BookmarkManagerWindow : public ProgramWindow {
    Q_OBJECT
public:
    explicit BookmarkManagerWindow(AppState& app, QWidget* parent = nullptr);
    // An answer of the script chooses an entry and loads it; cancel leaves without saving.
    QAbstractButton* OkButton() const override;
    QAbstractButton* CancelButton() const override;
    QWidget* AnswerControl() const override;
    const BookmarkList& List() const { return list_; }

public Q_SLOTS:
    // Esc closes the window the same way as its close box.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnAdd_Click();
    void btnHeader_Click();
    void btnRemove_Click();
    void btnMoveUp_Click();
    void btnMoveDown_Click();
    void btnIndent_Click();
    void btnIndentRemove_Click();
    void btnLoad_Click();
    void btnLoad_RightMouseDown();
    void btnExitSave_Click();
    void btnExitNoSave_Click();
    void List1_Click();
    void List1_DblClick();
    // False when the window must stay open (the list could not be saved).
    bool Form_Unload();
    // Asks for a name; empty when the reader cancelled.
    QString AskName(const QString& proposed);
    // Shows the records in the list box with the selection, and the buttons that need one.
    void ShowList();

    AppState& app_;
    BookmarkList list_;
    QListWidget* List1_;
    QPushButton* btnAdd_;
    QPushButton* btnHeader_;
    QPushButton* btnRemove_;
    QPushButton* btnMoveUp_;
    QPushButton* btnMoveDown_;
    QPushButton* btnIndent_;
    QPushButton* btnIndentRemove_;
    QPushButton* btnLoad_;
    QPushButton* btnExitSave_;
    QPushButton* btnExitNoSave_;
};
