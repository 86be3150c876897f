/*
 * Reads the task table in screen order into records for the arrays export, and notes which of them
 * is the sheet's current task.
 */
#include "estimatewindow/ArraysExportPart.h"

#include "platform/dao/Dao.h"

namespace estimatewindow {

std::vector<excel::ArrayTaskRecord> ArraysExportPart::ArrayTaskRecords(int& current)
{
    const QString key = session_.SheetTaskKey();
    current = -1;
    std::vector<excel::ArrayTaskRecord> records;
    dao::Recordset tasks = session_.WPRObject.OpenRecordset(
        QStringLiteral("SELECT WPRIndex, WPRLabel, WPRThirdLines, WPRPosOnScreen FROM WordProc "
                       "ORDER BY WPRPosOnScreen, WPRIndex"),
        {}, dao::dbOpenSnapshot);
    for (; !tasks.EOF_(); tasks.MoveNext()) {
        const QString taskKey = tasks(0).Value().toString();
        // The size before the push is the index this record will get. The first match is kept;
        // with an empty or unmatched key, current stays -1.
        if (!key.isEmpty() && taskKey == key && current < 0)
            current = int(records.size());
        records.push_back({taskKey, tasks(1).Value().toString(), tasks(2).Value().toString(),
                           session_.Tree.hasChildren(tasks(3).Value().toInt())});
    }
    tasks.Close();
    return records;
}

} // namespace estimatewindow
