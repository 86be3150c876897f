#include "estimate/minute/MinuteLineNumbering.h"

namespace minute {

void MarkWorkbooksToBeCalculated(const dao::Database& estimate, const QString& taskToSelect)
{
    if (taskToSelect.size() == 16)
        estimate.Execute(
            QStringLiteral("UPDATE Minute SET [FreeDouble2] = 0 WHERE [LineNumber] = 0 AND [TaskIndex] = ?"),
            {taskToSelect.toUpper()});
    else
        estimate.Execute(QStringLiteral("UPDATE Minute SET [FreeDouble2] = 0 WHERE [LineNumber] = 0"));
}

} // namespace minute
