/*
 * Brings the rows of a workbook or delimited file into the minute lines of the open estimate. The
 * import is handed this object and calls back into it to open lines, write them, look them up and
 * move to another task. MinuteInErrorCalc, kept in the session, ties these steps together: opening
 * lines or a look-up that changed something raises it, and a task left while it is up is
 * recalculated first. The end of the run closes the group windows, then either rolls back or
 * records the new last line.
 */
#include "estimatewindow/RowsImportPart.h"

#include "estimate/minute/MinuteLineNumbering.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/LineUpdateSettings.h"
#include "estimatewindow/PosteSupport.h"
#include "exchange/excel/ExcelArticlesImport.h"
#include "platform/sheet/Workbook.h"
#include "startup/MinuteUndo.h"
#include "startup/WindowSlots.h"
#include "transfer/PrefixLookup.h"

namespace estimatewindow {

RowsImportPart::RowsImportPart(EstimateSession& session, QObject* parent)
    : QObject(parent), session_(session), minute_(minute::MinuteViewOf(*session.Window))
{
}

void RowsImportPart::StartExcelArticlesImport()
{
    excel::StartExcelArticlesImport(YPortMyFile, session_.Options.EnvirWord, *this);
    // Covers the task left open at the end, since RowsOpenTaskMinute recalculates a task only on
    // the way to another.
    minute_.MinuteRecalcTask();
}

dao::Database RowsImportPart::RowsEstimate()
{
    return session_.WPRObject;
}

int RowsImportPart::RowsWindowSlot() const
{
    return session_.Window->QuotationID;
}

QString RowsImportPart::RowsOpenTask() const
{
    return session_.Minute.TaskCurrentlyOpen;
}

int RowsImportPart::RowsLastLine(const QString& key)
{
    return minute::LastLineOf(session_.WPRObject, key);
}

void RowsImportPart::RowsOpenLines(const QString& key, int line, int count)
{
    // Raised before the lines exist, so the task counts as out of date from the moment it is
    // opened up.
    session_.Minute.MinuteInErrorCalc = true;
    minute::InsertLinesJustRecall(session_.WPRObject, key, line, count);
}

void RowsImportPart::RowsWriteLines(const QString& key, int firstLine, const QStringList& fields,
                                    const std::vector<QVariantList>& rows)
{
    minute::AddFilledMinuteLines(session_.WPRObject, key, firstLine, fields, rows);
}

void RowsImportPart::RowsLookUpLines(const QString& key, int first, int last)
{
    transfer::PrefixLookupRequest request =
        PrefixLookupRequestOf(session_, minute_.ShownSubstitutes(), key, first, last);
    request.ImportRun = true;
    request.ImportRunToUpdate = true;
    // The list belongs to this object, so windows from several look-ups gather in it until
    // RowsImportEnded.
    request.GroupWindowsToClose = &groupWindowsToClose_;
    // A group found takes the place of its line: the minute shows the lines written so far first.
    request.SelectLine = [this, key](int line) {
        minute_.QuicklyRebindTheODBC();
        if (detail::SelectRowOfLine(session_.Workbooks[2]->sheet(1), key, line))
            minute_.SetTheMinuteRecordset(false);
    };
    // A look-up without changes leaves the flag as it was and does not lower it.
    if (transfer::ReplaceSelectedLinesFromBases(request).Changed)
        session_.Minute.MinuteInErrorCalc = true;
}

void RowsImportPart::RowsOpenTaskMinute(const QString& key)
{
    // The minute left carries its new lines' costs into its task before another opens.
    if (session_.Minute.MinuteInErrorCalc && !session_.Minute.TaskCurrentlyOpen.isEmpty())
        minute_.MinuteRecalcTask();
    minute_.SwitchMinuteTo(key, false);
}

std::vector<int> RowsImportPart::RowsSubstitutionSlots() const
{
    const minute::SubstitutionFields fields = minute_.ShownSubstitutes();
    return {fields.Quantity, fields.PricePerUnit, fields.TimePerUnit, fields.FreeDouble2};
}

void RowsImportPart::RowsImportEnded(bool failed)
{
    // Done for both outcomes, before a failed run returns.
    transfer::CloseGroupWindows(groupWindowsToClose_);
    if (failed) {
        if (auto* undo = session_.Window->Find<startup::MinuteUndo>())
            undo->RollBackTheTrans();
        return;
    }
    session_.Minute.LastLineInMinute = minute::LastLineOf(session_.WPRObject, session_.Minute.TaskCurrentlyOpen);
    session_.Window->SetNeedToSave();
}

} // namespace estimatewindow
