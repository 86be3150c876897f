// The recordsets through which an estimate window reaches its tasks.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

namespace tasks {

struct TaskRecordsets {
    dao::Database WPRObject;          // the open estimate database (shared, read and write)
    dao::Recordset TaskRecordset;     // table recordset on WordProc, normally on "ScreenIndex"
    dao::Recordset WPRCloneRecordset; // the very same recordset under its public name
    dao::Recordset WPRMouseRecordset; // an independent clone, on "MasterIndex"
    dao::Recordset TableRecordset;    // table recordset on Minute, on "IndexOnTaskAndLine"

    // Opens the estimate database in `workspace` and the task recordset (no index yet).
    void open(dao::Workspace& workspace, const QString& path);
    // The task recordset on "ScreenIndex", its second reference, the clone on
    // "MasterIndex" and the Minute recordset; the task recordset on its first record.
    void assign();
    bool isOpen() const { return opened_; }

    // -1 closes everything, remembering the current task; 0 reopens `path`
    // and seeks that task again (a failed seek is ignored).
    void SaveRestoreWPRContext(int saveContext, dao::Workspace& workspace, const QString& path);
    // The clone reference back on the task recordset's index and bookmark.
    void AssignRecordsets();
    // The task recordset on "MasterIndex", on the first record of `key` or after it.
    void SetNormalAsClone(const QString& key);
    // The current task's screen position, also handed over in DialogValue8.
    int GetPosOnScreen() const;
    // Closes everything, ignoring failures.
    void CloseWPRForQuit();
    // Moves the task recordset to its end and back, keeping index and bookmark.
    void WalkTaskRecordsetToEnd();

private:
    bool opened_ = false;
    int savedPosition_ = 0;
    QString savedKey_;
    QString savedIndex_;
};

// Runs `step` with the recordset's index and bookmark kept and restored (failures of the restore ignored).
template <typename Step> void KeepingPlace(dao::Recordset& records, Step&& step)
{
    QString index;
    QByteArray bookmark;
    try {
        index = records.Index();
        bookmark = records.Bookmark();
    } catch (const dao::Error&) {
    }
    auto restore = [&] {
        try {
            if (records.Index() != index)
                records.setIndex(index);
            if (!bookmark.isEmpty())
                records.setBookmark(bookmark);
        } catch (const dao::Error&) {
        }
    };
    try {
        step();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

} // namespace tasks
