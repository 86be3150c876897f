/*
 * Takes a finished cost total to its task record and to the tasks of a link. WriteValidDataInWPR
 * finds the task by its key, lets TakeLinkMasterTotal replace the total and wrong mark for a
 * linked task, then derives unit and total price and saves the record. What it read and wrote
 * comes back in the result, with the in-out arguments changed when a master took over.
 * WriteLinkPrice is independent of this and works with one SQL update.
 */
#include "estimate/tasks/MinuteResults.h"

#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskRecordsets.h"

#include <QCoreApplication>

#include <cmath>

namespace tasks {

namespace {

// The master's received total and wrong mark, when the current task is linked to another task.
void TakeLinkMasterTotal(dao::Recordset& records, dao::Recordset& mouse, const QString& key, double& prTotal,
                         bool& dataIsWrong)
{
    // Reads the current record of `records`, so the task must already be found. Both arguments
    // stay as they came unless the record is marked LINKED and names a master key other than its
    // own.
    const QVariant master = records("WPRBordText01").Value();
    if (records("WPRBordText02").Value().toString().compare(QLatin1String("LINKED"), Qt::CaseInsensitive) != 0 ||
        !records("WPRBordValue01").Value().isValid() || !master.isValid() || master.toString() == key)
        return;
    if (mouse.Index() != QLatin1String("MasterIndex"))
        mouse.setIndex(QStringLiteral("MasterIndex"));
    mouse.Seek(u">=", {master.toString(), 0});
    if (mouse.NoMatch())
        return;
    prTotal = mouse("WPRPRDataFromMinute").Value().toDouble();
    dataIsWrong = mouse("WPRDataIsWrong").Value().toInt() != 0;
}

// Sets a price field; the error number when it cannot be set.
int SetPrice(dao::Recordset& records, const char* field, double value)
{
    // The error comes back as a number instead of ending the write, so the second price is still
    // tried when the first fails.
    return dao::ErrorNumberOf([&] { records(QLatin1String(field)).setValue(value); });
}

} // namespace

MinuteResultWrite WriteValidDataInWPR(dao::Recordset& records, dao::Recordset& mouse, const QString& taskToWriteIn,
                                      double& prTotalPassed, bool& dataIsWrong, const MinuteResultSettings& settings)
{
    MinuteResultWrite result;
    if (taskToWriteIn.size() != 16 || taskToWriteIn.at(0) == QChar(0))
        return result;
    KeepingPlace(records, [&] {
        records.setIndex(QStringLiteral("MasterIndex"));
        // A ">=" seek stops on the next higher key when the exact one is absent, hence the
        // comparison of WPRIndex. Returning here leaves only the lambda, and the result keeps
        // `written` false.
        records.Seek(u">=", {taskToWriteIn, 0});
        if (records.NoMatch() || records("WPRIndex").Value().toString() != taskToWriteIn)
            return;
        if (!settings.linksOff)
            TakeLinkMasterTotal(records, mouse, taskToWriteIn, prTotalPassed, dataIsWrong);
        records.Edit();
        records("WPRPRDataFromMinute").setValue(prTotalPassed);
        const double quantity = records("WPRQuantity").Value().toDouble();
        int failure = 0;
        // With WPRByTotal 0 the passed figure is a unit price: 12 with quantity 5 gives 12 per
        // unit and 60 in total. Otherwise it is the total: 60 with quantity 5 gives 12 per unit
        // and stays 60.
        if (records("WPRByTotal").Value().toInt() == 0) {
            failure = SetPrice(records, "WPRPricePerUnit", prTotalPassed);
            failure = std::max(failure, SetPrice(records, "WPRtotalPrice", prTotalPassed * quantity));
        } else if (quantity == 0) {
            // A zero quantity cannot be divided by, so both prices become 0.
            failure = SetPrice(records, "WPRPricePerUnit", 0);
            failure = std::max(failure, SetPrice(records, "WPRtotalPrice", 0));
        } else {
            failure = SetPrice(records, "WPRPricePerUnit", prTotalPassed / quantity);
            failure = std::max(failure, SetPrice(records, "WPRtotalPrice", prTotalPassed));
        }
        if (failure != 0)
            dataIsWrong = true;
        records("WPRDataIsWrong").setValue(dataIsWrong ? -1 : 0);
        // Read under the edit: the price as it is written, the rest from the record already fetched.
        result.row = records("WPRPosOnScreen").Value().toInt() + TaskSheetFirstRow;
        result.pricePerUnit = records("WPRPricePerUnit").Value().toDouble();
        result.label = records("WPRLabel").Value().toString().trimmed();
        if (dao::ErrorNumberOf([&] { records.Update(); }) != 0) {
            QCoreApplication::processEvents();
            dao::ErrorNumberOf([&] { records.Update(); });
        }
        result.written = true;
        result.priceFailure = failure;
        result.depth = ReturnIndent(taskToWriteIn);
        // Comes after the task's own save because it moves to the first record in MasterIndex
        // order. The mark is only set here; a correct task does not take it off again.
        if (settings.masterDoNotCalcTree && dataIsWrong) {
            KeepingPlace(records, [&] {
                records.MoveFirst();
                records.Edit();
                records("WPRDataIsWrong").setValue(-1);
                records.Update();
            });
        }
    });
    return result;
}

void WriteLinkPrice(const dao::Database& estimate, int linkNumber, double pricePerUnit)
{
    // Rounding works on ten-thousandths: 12.34567 becomes 123457, then 12.3457. The total prices
    // are not touched.
    estimate.Execute(QStringLiteral("UPDATE WordProc SET WPRPricePerUnit = ? WHERE WPRBordValue01 = ?"),
                     {std::round(pricePerUnit * 10000.0) / 10000.0, linkNumber});
}

} // namespace tasks
