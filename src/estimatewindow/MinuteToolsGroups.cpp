// Groups of the group windows inserted into the open minute: the estimate's
// options and variables, the current line, blank lines and one recalculation.
#include "estimatewindow/MinuteGroupTarget.h"

#include "estimate/calc/MinuteRebind.h"
#include "estimate/environment/EstimateVariables.h"
#include "estimate/minute/MinuteArticleInsert.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimatefile/CalculationMarks.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <cmath>

namespace estimatewindow {

using detail::Quietly;

// The target is created on first use and kept, so later calls return the same object. It works on
// this part's own session and window and must not be used after the part is gone.
transfer::GroupInsertTarget& MinuteToolsPart::GroupTarget()
{
    if (!groupTarget_)
        groupTarget_ = std::make_unique<MinuteGroupTarget>(*this);
    return *groupTarget_;
}

// Gathers a copy of the estimate's state for the group windows. The facts about the current line
// are filled only in the minute view with the group structure displayed; otherwise they keep their
// defaults.
transfer::GroupEstimateContext MinuteToolsPart::MinuteGroupTarget::EstimateContext() const
{
    const EstimateSession& session = tools_.session_;
    const auto& options = session.Options;
    transfer::GroupEstimateContext context;
    context.viewLetter = tools_.window_.TheWhereAmIString;
    const std::size_t slot = startup::SlotIndex(tools_.window_.QuotationID);
    const auto& e = startup::G().Estimates;
    // An estimate slot outside the table gives a context without variables instead of reading past
    // the end. Names and values are paired by their common index.
    if (slot < e.EstimateVariableNames.size())
        for (int i = 0; i < startup::EstimateVariableCount; ++i)
            context.variables.emplace_back(e.EstimateVariableNames[slot][std::size_t(i)],
                                           e.EstimateVariableValues[slot][std::size_t(i)]);
    context.envirWord = options.EnvirWord;
    context.fourthEnvirWord = options.FourthEnvirWord;
    context.newDataOptions = options.NewDataOptions;
    context.subGroupHeadings = (options.SecondEnvirWord & SubGroupHeadingsBit) != 0;
    context.importWithNoPriceOff = options.ImportWithNoPriceOff;
    context.databaseLanguage = options.TheDatabaseLanguage;
    const int structureField = session.Minute.Map.SHAREDFieldGroupStructure;
    context.structureShown = structureField >= 1;
    // What follows reads the minute's current record and its level field, which needs both the M
    // view and a valid structure field number.
    if (context.viewLetter != QLatin1String("M") || !context.structureShown)
        return context;
    Quietly([&] {
        const dao::Recordset& line = session.Minute.MinuteRecordset;
        context.currentLineIsGroup = minute::MarksGroupMember(line(QStringLiteral("FreeField")).Value().toString());
        // The map holds a field number, which the dictionary turns into the field's name. The
        // stored level is a floating-point number and is rounded, not cut.
        const int level = int(std::lround(
            line(startup::G().MinuteFieldDictionary[std::size_t(structureField)].FieldName).Value().toDouble()));
        // A level out of range falls back to 1 and is not brought to the nearest bound: 0 gives 1,
        // and so does a value above the highest level.
        context.currentLevel = level >= 1 && level <= HighestStructureLevel ? level : 1;
    });
    return context;
}

bool MinuteToolsPart::MinuteGroupTarget::InsertTransferFile(const transfer::MinuteInsertRequest& request)
{
    return tools_.MinuteInsertArticles(request);
}

// Inserts in the database first and then rebuilds the sheet from it. The key and position are
// taken beforehand, because the rebuild is what restores them.
void MinuteToolsPart::MinuteGroupTarget::InsertBlankLineAtCursor()
{
    EstimateSession& session = tools_.session_;
    const QString key = session.Minute.TaskCurrentlyOpen;
    calc::MinutePosition position = tools_.MinuteView().KeptMinutePosition();
    // Only the cursor is to come back, not the lines that were selected before the insertion.
    position.SelectLines = false;
    Quietly([&] { minute::InsertLinesFromHere(session.WPRObject, key, tools_.MinuteView().CurrentMinuteLine(), 1); });
    tools_.window_.SetNeedToSave();
    // The sheet shows the empty line and the cursor goes on the line after it.
    position.ActiveRow += 1;
    calc::RebindMinuteRestoringPosition(tools_.sheetHost_, position, key);
}

void MinuteToolsPart::MinuteGroupTarget::BeginMinuteUndo(const QString& text)
{
    tools_.undo_.CommitAndBeginTrans(0, text);
}

// Only sets the flag. Ending the deferral recalculates nothing by itself; that takes a call to
// RecalculateMinute.
void MinuteToolsPart::MinuteGroupTarget::DeferMinuteRecalculation(bool deferred)
{
    tools_.deferGroupRecalculation_ = deferred;
}

void MinuteToolsPart::MinuteGroupTarget::RecalculateMinute()
{
    tools_.MinuteView().MinuteRecalcTask();
}

// Although const, this moves the session's minute recordset to the current row. When that fails
// the labels come back as constructed, so a caller cannot tell this case from a line with nothing
// filled in.
transfer::ReplacedLineLabels MinuteToolsPart::MinuteGroupTarget::CurrentLineLabels() const
{
    transfer::ReplacedLineLabels labels;
    if (!tools_.MinuteView().SetTheMinuteRecordset(false))
        return labels;
    Quietly([&] {
        const dao::Recordset& line = tools_.session_.Minute.MinuteRecordset;
        labels.description = line(QStringLiteral("Description")).Value().toString();
        labels.unit = line(QStringLiteral("Unit")).Value().toString();
        labels.quantity = line(QStringLiteral("Quantity")).Value().toDouble();
    });
    return labels;
}

int MinuteToolsPart::MinuteGroupTarget::SelectedConfigurationBlocks() const
{
    return tools_.selection_.OnAconfig();
}

bool MinuteToolsPart::MinuteGroupTarget::SelectionOnAGroup() const
{
    return tools_.MinuteView().RowIsOnAGroup();
}

// Takes the group's variables from book into the estimate. False means that the slot is out of
// range or the assignment gave false, and then the estimate is neither marked for saving nor for
// calculation.
bool MinuteToolsPart::MinuteGroupTarget::WriteGroupVariables(sheet::Workbook& book)
{
    EstimateSession& session = tools_.session_;
    const std::size_t slot = startup::SlotIndex(tools_.window_.QuotationID);
    if (slot >= startup::G().Estimates.EstimateVariableValues.size())
        return false;
    // The group's own book comes first, followed by every workbook the session has; empty places
    // in the session's list are skipped because the list must hold no null pointers.
    std::vector<sheet::Workbook*> books = {&book};
    for (const auto& estimateBook : session.Workbooks)
        if (estimateBook)
            books.push_back(estimateBook.get());
    if (!environment::AssignVariablesFromBook(book, books, slot))
        return false;
    tools_.window_.SetNeedToSave();
    // The workbooks are marked after the assignment, since formulas may depend on the changed
    // variables.
    Quietly([&] { estimatefile::MarkWorkbooksToBeCalculated(session.WPRObject); });
    return true;
}

} // namespace estimatewindow
