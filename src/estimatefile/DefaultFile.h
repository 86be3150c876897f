// The parameters of new estimates: the list of default estimates and the
// program-wide quotation-management settings.
#pragma once

#include "estimatefile/DefaultEstimates.h"

#include <QDialog>
#include <QList>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace estimatefile {

// The numbering settings of the quotation-management database `database`:
// a beep when it is empty; else a write test in its folder ("trywrite.tmp",
// left there) whose failure asks whether to go on, then the numbering window
// (DefaultFile::NumberingWindow) with the trimmed path in DialogReply and
// `caller` in DialogParam1. DialogReply is emptied afterwards.
void OpenManagementNumbering(const QString& database, const QString& caller);

class DefaultFile : public QDialog {
    Q_OBJECT

public:
    explicit DefaultFile(QWidget* parent = nullptr);

    // Shows the management numbering window modally for the management file in
    // DialogReply; set by the quotation-management module.
    static std::function<void()>& NumberingWindow();

    // Controls. A ListView1 item's Qt::UserRole data is the index of its entry.
    QGroupBox* SSFrame16 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QPushButton* Command1 = nullptr; // OK
    QPushButton* Command2 = nullptr; // cancel
    QPushButton* Command3 = nullptr; // management numbering
    QPushButton* Command4 = nullptr; // add
    QPushButton* Command5 = nullptr; // remove
    QComboBox* Combo1 = nullptr;     // the management database file
    QLabel* Label2 = nullptr;
    QCheckBox* SSCheck1 = nullptr; // new estimates are chosen in a file dialog
    QCheckBox* SSCheck2 = nullptr; // use the management database
    QCheckBox* SSCheck3 = nullptr; // management disabled
    QCheckBox* SSCheck4 = nullptr; // record to management on save
    QCheckBox* SSCheck5 = nullptr; // open through the management list
    std::array<QRadioButton*, 3> Option1{};
    QTimer* Timer1 = nullptr;

    // Handlers.
    void Form_Load();
    void Form_Unload();
    void Timer1_Timer();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Combo1_DropDown();
    void SSCheck2_Click();
    void SSCheck3_Click();
    void SSCheck4_Click();
    void ListView1_AfterLabelEdit(QTreeWidgetItem* item);

    // The entries as read (one per line of the file) and as edited.
    QList<DefaultEstimate> Entries;
    bool ListModified = false;
    bool Unloaded = false;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyEnablingRule(bool requireUse);
    void ShowManagementFile();
    void AddItem(int entry);

    QString loadedManagementFile_;
    bool loadedUseManagement_ = false;
    bool filling_ = false;
};

} // namespace estimatefile
