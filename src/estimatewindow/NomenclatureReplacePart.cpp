/*
 * Lets an article window read and change the nomenclature row of the active estimate window. A
 * function placed in transfer::G() looks the target up at each call, and the row it then works on
 * is the active cell's row in the third workbook. Queries answer from that sheet, the window's
 * options and the column definitions, while edits go to NomenclatureEditing, and the save mark and
 * focus go to the window. The part keeps no state of its own beyond its two references, so the
 * session and the edits must outlive it.
 */
#include "estimatewindow/NomenclatureReplacePart.h"

#include "estimate/environment/GlobalCollection.h"
#include "estimate/minute/MinuteViewService.h"
#include "estimate/minute/MinuteViewSetup.h"
#include "estimate/nomenclature/NomenclatureSheet.h"
#include "estimatewindow/EstimateSession.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "startup/ColumnDefinition.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"
#include "transfer/Globals.h"

#include <QWidget>

#include <algorithm>

namespace estimatewindow {

NomenclatureReplacePart::NomenclatureReplacePart(EstimateSession& session, nomview::NomenclatureEditing& edits,
                                                 QObject* owner)
    : QObject(owner), session_(session), edits_(edits)
{
}

void NomenclatureReplacePart::RouteReplacementsToActiveWindow()
{
    // The function captures nothing, so it is harmless that each window's constructor installs it
    // again, and a closed window leaves no stale pointer behind.
    transfer::G().ActiveNomenclatureTarget = []() -> transfer::NomenclatureReplaceTarget* {
        auto* window = dynamic_cast<QWidget*>(startup::ActiveEstimateWindow());
        // The search stops at direct children: the owner given to the constructor must be the
        // window itself, or the part is not found.
        auto* part =
            window ? window->findChild<NomenclatureReplacePart*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        // Outside view N the same workbook may show the minute, whose row numbers would be taken
        // for nomenclature rows.
        if (!part || part->session_.Window->TheWhereAmIString != QLatin1String("N"))
            return nullptr;
        return part;
    };
}

// Line mode shows every line on its own row, whatever the grouping chosen.
int NomenclatureReplacePart::NomGroupTheRows() const
{
    // The stored choice is held to 0 to 2: a 5 counts as 2, a -1 as 0.
    return session_.Options.NomRowMode ? transfer::NomOneRowPerLine
                                       : std::clamp(int(session_.Options.NomGroupTheRows), 0, 2);
}

bool NomenclatureReplacePart::GroupChangeIsLocked() const
{
    return session_.Options.GroupChangeIsLocked;
}

int NomenclatureReplacePart::NomenclatureRow() const
{
    return session_.Workbooks[2]->sheet(1).activeCell().row;
}

QString NomenclatureReplacePart::RowTaskKey(int row) const
{
    return row >= 1 ? session_.Workbooks[2]->sheet(1).text(row, nomview::TaskKeyColumn) : QString();
}

double NomenclatureReplacePart::RowLineNumber(int row) const
{
    // Rows below 1 give -1 here and an empty key in RowTaskKey.
    return row >= 1 ? session_.Workbooks[2]->sheet(1).number(row, nomview::LineNumberColumn) : -1;
}

bool NomenclatureReplacePart::SetTheNomRecordset(QString& description, QString& reference, int offset)
{
    return edits_.SetTheNomRecordset(description, reference, offset);
}

dao::Recordset& NomenclatureReplacePart::MinuteLines()
{
    // The lines are opened on demand. Callers get the session's own recordset, so moving it moves
    // it for the whole window.
    if (!minute::IsOpen(session_.Minute.TableRecordset))
        minute::OpenMinuteRecordsets(session_.WPRObject, session_.Minute);
    return session_.Minute.TableRecordset;
}

transfer::NomenclatureEstimate NomenclatureReplacePart::Estimate() const
{
    const startup::Globals& g = startup::G();
    const auto slot = std::size_t(session_.Window->QuotationID);
    transfer::NomenclatureEstimate estimate;
    const minute::SubstitutionFields substitutes = minute::MinuteViewOf(*session_.Window).ShownSubstitutes();
    estimate.Substitutes = {substitutes.Quantity, substitutes.PricePerUnit, substitutes.TimePerUnit,
                            substitutes.FreeDouble2};
    for (int k = 0; k < startup::KindCount; ++k)
        estimate.CurrencyCodes << g.Estimates.CurrencyCodes[slot][std::size_t(k)].text();
    const auto& columns = g.Estimates.ViewColumnDefs[slot];
    for (int field = environment::FirstUserColumn; field < environment::FirstUserColumn + environment::UserColumnCount;
         ++field) {
        const startup::ColumnDefinition& column = columns[std::size_t(field)];
        // A user column is passed on only when it has a position, holds no formula and has a name
        // to show.
        if (column.PositionOfField >= 1 && column.ColumnFormula.isEmpty() && !column.ShownFieldName.isEmpty())
            estimate.NamedUserColumns.emplace_back(field, column.ShownFieldName);
    }
    return estimate;
}

void NomenclatureReplacePart::ReportAllValues(bool onlyThisRow, bool document, bool workbook)
{
    edits_.ReportAllValues(onlyThisRow, document, workbook);
}

void NomenclatureReplacePart::SetNeedToSave()
{
    session_.Window->SetNeedToSave();
}

void NomenclatureReplacePart::GiveFocusTOActiveControl()
{
    session_.Window->GiveFocusTOActiveControl();
}

} // namespace estimatewindow
