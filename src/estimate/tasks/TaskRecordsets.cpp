/*
 * Opens, positions and closes the estimate's database and table recordsets as one group. Opening
 * comes first; assign then sets the indexes and adds the Minute recordset. SaveRestoreWPRContext
 * shuts the group down and later rebuilds it from the place kept in the private fields, so the
 * saving call must precede the restoring one. Seek works through the current index, which is why
 * an index is set before each search.
 */
#include "estimate/tasks/TaskRecordsets.h"

#include "startup/Globals.h"

namespace tasks {

void TaskRecordsets::open(dao::Workspace& workspace, const QString& path)
{
    WPRObject = workspace.OpenDatabase(path, false, false);
    TaskRecordset = WPRObject.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
    WPRCloneRecordset = TaskRecordset;
    opened_ = true;
}

void TaskRecordsets::assign()
{
    TaskRecordset.setIndex(QStringLiteral("ScreenIndex"));
    WPRCloneRecordset = TaskRecordset;
    WPRMouseRecordset = TaskRecordset.Clone();
    WPRMouseRecordset.setIndex(QStringLiteral("MasterIndex"));
    TableRecordset = WPRObject.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    TableRecordset.setIndex(QStringLiteral("IndexOnTaskAndLine"));
    if (TaskRecordset.RecordCount() > 0)
        TaskRecordset.MoveFirst();
}

void TaskRecordsets::SaveRestoreWPRContext(int saveContext, dao::Workspace& workspace, const QString& path)
{
    if (saveContext == -1) {
        try {
            savedPosition_ = TaskRecordset("WPRPosOnScreen").Value().toInt();
        } catch (const dao::Error&) {
            // The position could not be read from the current record, so the first record stands
            // in.
            TaskRecordset.MoveFirst();
            savedPosition_ = TaskRecordset("WPRPosOnScreen").Value().toInt();
        }
        savedKey_ = TaskRecordset("WPRIndex").Value().toString();
        savedIndex_ = TaskRecordset.Index();
        // Key, position and index are read before this, because closing ends access to them.
        CloseWPRForQuit();
        return;
    }
    open(workspace, path);
    TaskRecordset.setIndex(savedIndex_);
    WPRMouseRecordset = TaskRecordset.Clone();
    WPRMouseRecordset.setIndex(QStringLiteral("MasterIndex"));
    TableRecordset = WPRObject.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    TableRecordset.setIndex(QStringLiteral("IndexOnTaskAndLine"));
    try {
        // Seek values follow the field order of the index: key then position on MasterIndex,
        // position then key otherwise.
        if (savedIndex_.compare(QLatin1String("MasterIndex"), Qt::CaseInsensitive) == 0)
            TaskRecordset.Seek(u"=", {savedKey_, savedPosition_});
        else
            TaskRecordset.Seek(u"=", {savedPosition_, savedKey_});
    } catch (const dao::Error&) {
    }
}

void TaskRecordsets::AssignRecordsets()
{
    try {
        WPRCloneRecordset = TaskRecordset;
        const QString index = TaskRecordset.Index();
        const QByteArray bookmark = TaskRecordset.Bookmark();
        // Index before bookmark, so that the bookmark decides the final record.
        WPRCloneRecordset.setIndex(index);
        WPRCloneRecordset.setBookmark(bookmark);
    } catch (const dao::Error&) {
        try {
            WPRCloneRecordset.MoveFirst();
            TaskRecordset.MoveFirst();
        } catch (const dao::Error&) {
        }
    }
}

void TaskRecordsets::SetNormalAsClone(const QString& key)
{
    TaskRecordset.setIndex(QStringLiteral("MasterIndex"));
    // Position 0 is the lowest, so the search stops at the key's first record, or at the next key
    // when it has none.
    TaskRecordset.Seek(u">=", {key, 0});
}

int TaskRecordsets::GetPosOnScreen() const
{
    const int position = TaskRecordset("WPRPosOnScreen").Value().toInt();
    startup::G().DialogValue8 = position;
    return position;
}

void TaskRecordsets::CloseWPRForQuit()
{
    // The recordsets go before their database, and each close has its own try so that one failure
    // does not keep the others open.
    for (dao::Recordset* records : {&WPRCloneRecordset, &WPRMouseRecordset, &TaskRecordset, &TableRecordset}) {
        try {
            records->Close();
        } catch (const dao::Error&) {
        }
    }
    try {
        WPRObject.Close();
    } catch (const dao::Error&) {
    }
    opened_ = false;
}

void TaskRecordsets::WalkTaskRecordsetToEnd()
{
    KeepingPlace(TaskRecordset, [&] {
        // MoveFirst would fail on an empty table.
        if (TaskRecordset.RecordCount() == 0)
            return;
        for (TaskRecordset.MoveFirst(); !TaskRecordset.EOF_(); TaskRecordset.MoveNext()) {
        }
    });
}

} // namespace tasks
