// Sharing an estimate between users: each task may have an owner (owner
// column of the task sheet, field TheTaskOwner); the keeper makes one copy of
// the estimate per owner ("X {USER}.dvz" beside the user's file), and takes
// each owner's minutes back from his copy once priced.
#pragma once

#include "platform/dao/Dao.h"

#include <QDialog>
#include <QTimer>

#include <array>

class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace sheet {
class Sheet;
class Workbook;
} // namespace sheet

namespace estimatefile {

class EstimateFileWindow;

// The owner column of the task sheet.
constexpr int OwnerColumn = 41;

// What the sharing window needs of the estimate window.
class SharingWindow {
public:
    virtual ~SharingWindow() = default;
    // Slot, NeedToSave and the estimate database.
    virtual EstimateFileWindow& SharingFile() = 0;
    // Sheet 1 the tasks, sheet 2 the bill of quantities.
    virtual sheet::Workbook& EstimateBook() const = 0;
    virtual dao::Workspace& EstimateWorkspace() = 0;
    // WPRCloneRecordset.
    virtual dao::Recordset& SharingTaskRecords() = 0;
    // Task tree nodes by screen position.
    virtual bool TaskNodeHasChildren(int position) const = 0;
    // LockTheStructure and TheShareColsAreShown.
    virtual bool& StructureLockFlag() = 0;
    virtual bool& ShareColumnsShown() = 0;
    virtual void SetNeedToSave() = 0;
    // NeedEnvirRefresh.
    virtual void AskEnvironmentRefresh() = 0;
    // The File command Save; true when saved.
    virtual bool SaveByFileCommand() = 0;
    virtual void ShowScenarioAndShareColumns() = 0;
    // InternalQTIsOk cleared.
    virtual void QuantitiesChanged() = 0;
};

// The user a TheTaskOwner value names: the part before "[\", trimmed, upper case.
QString TaskOwnerName(const QString& owner);

// The distinct owners of the task sheet (column 41 from row 3), upper case, at most 101.
QStringList SheetTaskOwners(const sheet::Sheet& tasks);

// The copy of `userFile` for `user`: its base name + " {" + user + "}.dvz" in its folder.
QString SharedCopyPath(const QString& userFile, const QString& user);

class Sharing : public QDialog {
    Q_OBJECT

public:
    explicit Sharing(SharingWindow& window, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    std::array<QGroupBox*, 4> SSFrame1{}; // 1 the commands, 3 the users
    QListWidget* List1 = nullptr;
    std::array<QPushButton*, 2> Command2{}; // 0 take back, 1 make the copy
    QCheckBox* SSCheck1 = nullptr;          // the sharing columns shown
    QGroupBox* SSFrame2 = nullptr;          // shown while a command runs
    QPushButton* Command3 = nullptr;
    QTimer Timer1;

    void Form_Load();
    void Timer1_Timer();
    void List1_Click();
    void Command2_Click(int index);
    void SSCheck1_Click();
    // Refused while a command runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void MakeCopy(const QString& user);
    void TakeBack(const QString& user);
    // The estimate saved when it needs it and was not saved from here; false to stop.
    bool SavedFirst(int question, int buttons);
    QString ChooseCopy(const QString& user);
    // Walks both task lists; true when the estimate's list ended first.
    bool WalkTasks(const dao::Database& copy, dao::Recordset& copyTasks, const QString& copyPath, const QString& user);
    void SetCommandsEnabled(bool enabled);
    void ShowProgress(bool running);
    bool Running() const;
    QString UserFile() const;

    SharingWindow& window_;
    bool ready_ = false;
    bool alreadySaved_ = false;
};

} // namespace estimatefile
