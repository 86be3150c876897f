// The task-tree chooser: the active estimate's tree in a dialog of its own,
// from which the user picks the branch the nomenclature is built for, or the
// branch of automatic links (then only a task with sub-tasks).
#pragma once

#include "platform/dao/Dao.h"

#include <QDialog>
#include <QTimer>

#include <array>

class QPushButton;
class QTreeWidget;

namespace sheet {
class Sheet;
} // namespace sheet

namespace tasks {

class SelectTree : public QDialog {
    Q_OBJECT

public:
    // `tasks`: the estimate's second task recordset, given back on its index
    // and record; `taskSheet`: its task sheet.
    SelectTree(dao::Recordset& tasks, const sheet::Sheet& taskSheet, bool forLinks, QWidget* parent = nullptr);

    QTreeWidget* TreeView1 = nullptr;
    QPushButton* Command1 = nullptr; // OK
    QPushButton* Command2 = nullptr; // cancel
    QPushButton* Command3 = nullptr; // expand every branch
    QTimer Timer1;                   // builds the tree once the dialog shows

    void Form_Load();
    void Timer1_Timer();
    void Command1_Click();
    void Command3_Click();

    // The choice: made (OK on a valid node), the branch's name (empty for the
    // root), and the task key whose branch is filtered (empty for the root).
    bool Chosen() const { return chosen_; }
    const QString& BranchName() const { return branchName_; }
    const QString& FilterKey() const { return filterKey_; }
    // The chosen task's key (the root's too).
    const QString& ChosenKey() const { return chosenKey_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void EnableButtons(bool on);

    dao::Recordset& tasks_;
    const sheet::Sheet& taskSheet_;
    bool forLinks_ = false;
    bool chosen_ = false;
    QString branchName_;
    QString filterKey_;
    QString chosenKey_;
};

} // namespace tasks
