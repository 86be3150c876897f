/*
 * Stores a minute's cost and error flag in its task with one parameterised UPDATE.
 */
#include "estimate/tasks/TaskMinuteResults.h"

namespace tasks {

void WriteValidDataInWPR(const dao::Database& estimate, const QString& key, double cost, bool wrong)
{
    constexpr int KeyLength = 16;
    if (key.size() != KeyLength)
        return;
    // True is stored as -1, the Access convention.
    estimate.Execute(
        QStringLiteral("UPDATE WordProc SET WPRPRDataFromMinute = ?, WPRDataIsWrong = ? WHERE WPRIndex = ?"),
        {cost, wrong ? -1 : 0, key});
}

} // namespace tasks
