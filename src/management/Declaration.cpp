/*
 * Reads and empties two management tables inside the estimate's own database. The declared test
 * rests on one field of one row, and withdrawal deletes the rows of both tables. Database errors
 * are swallowed by dao::ErrorNumberOf, so callers get no sign that a step failed.
 */
#include "management/Declaration.h"

#include "management/ManagedEstimate.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

namespace management {

namespace {

using startup::Text;

// Beeps and asks `first`, a blank line and `second`; Yes and No, No by default.
bool ConfirmWithdrawal(int first, int second)
{
    ui::Beep();
    return ui::MsgBox(Text(first) + QStringLiteral("\n\n") + Text(second),
                      ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion) == ui::vbYes;
}

void DeleteManagementRows(const dao::Database& database)
{
    // Each delete has its own error guard, so a failure on the first table does not keep the
    // second from being emptied.
    for (const char* table : {"ManagementQuotationTable", "ManagementVersionTable"})
        dao::ErrorNumberOf([&] { database.Execute(QStringLiteral("DELETE FROM ") + QLatin1String(table)); });
}

} // namespace

bool IsDeclaredInManagement(const dao::Database& estimate)
{
    // This starting value is the answer when the table cannot be opened or read.
    bool declared = false;
    dao::ErrorNumberOf([&] {
        dao::Recordset record = estimate.OpenRecordset(
            QStringLiteral("SELECT [QUO-Database] FROM ManagementQuotationTable LIMIT 1"), {}, dao::dbOpenSnapshot);
        declared = !record.EOF_() && !record(0).Value().toString().trimmed().isEmpty();
    });
    return declared;
}

void ClearManagementRecords(ManagedEstimate& estimate)
{
    DeleteManagementRows(estimate.EstimateDatabase());
    estimate.SetNotToBeRecorded(false);
}

void DropManagementRecord(const dao::Database& estimate)
{
    dao::ErrorNumberOf([&] { estimate.Execute(QStringLiteral("DROP TABLE IF EXISTS LocalValues")); });
    DeleteManagementRows(estimate);
}

void RemoveManagementDeclaration(ManagedEstimate& estimate)
{
    if (!IsDeclaredInManagement(estimate.EstimateDatabase())) {
        ui::Beep();
        ui::MsgBox(Text(4085), ui::vbExclamation);
        return;
    }
    // Marked before the questions, so the mark stays even when the user answers No.
    estimate.MarkChanged();
    // The second question is asked only after a Yes to the first.
    if (ConfirmWithdrawal(1109, 2652) && ConfirmWithdrawal(1703, 2143))
        ClearManagementRecords(estimate);
}

} // namespace management
