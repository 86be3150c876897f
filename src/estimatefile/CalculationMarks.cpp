/*
 * Resets the marks with a single UPDATE, narrowed to one task when the key has 16 characters; IS
 * NOT also matches rows whose mark is null, which a plain <> would skip.
 */
#include "estimatefile/CalculationMarks.h"

namespace estimatefile {

void MarkWorkbooksToBeCalculated(const dao::Database& estimate, const QString& taskToSelect)
{
    // Marks already cleared are not written again.
    if (taskToSelect.size() == 16)
        estimate.Execute(
            QStringLiteral("UPDATE Minute SET [FreeDouble2] = 0 WHERE [LineNumber] = 0 AND [TaskIndex] = ? "
                           "AND [FreeDouble2] IS NOT 0"),
            {taskToSelect.toUpper()});
    else
        estimate.Execute(
            QStringLiteral("UPDATE Minute SET [FreeDouble2] = 0 WHERE [LineNumber] = 0 AND [FreeDouble2] IS NOT 0"));
}

} // namespace estimatefile
