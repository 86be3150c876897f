// The minute's Calc menu: the recalculations, which keep the user's place in
// the minute, the automatic modifications and the current line's values
// carried over the estimate.
#include "estimatewindow/Poste.h"

#include "database/DirectoryFiles.h"
#include "discounts/ModifAuto.h"
#include "estimate/calc/MinuteRebind.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/minute/MinuteCarryOver.h"
#include "estimate/minute/TroubleShootings.h"
#include "estimatewindow/PosteSupport.h"
#include "options/LoadParam.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QCoreApplication>

#include <algorithm>

namespace estimatewindow {

using detail::Quietly;
using startup::G;
using startup::Text;

namespace {

// Items of the minute's Calc menu.
enum class MinuteCalcItem : qint16 {
    PartialSum = 3,
    CostSum = 4,
    GlobalSum = 5,
    Statistics = 9,
    AutomaticModifications = 11,
    AnomalySearch = 12,
    CarryOver = 13
};

// Items of the parameters menu.
enum class ParametersItem : qint16 { EnvironSheet = 1, Supplies = 4, Hours = 5, Currencies = 6, LoadParameters = 8 };

} // namespace

void Poste::MMnuCalcItem_Click(qint16 index)
{
    if (views_[2]->isEditing())
        views_[2]->abandonEdit();
    SetWindowBusy(true);
    views_[2]->setEnabled(false);
    switch (MinuteCalcItem(index)) {
    case MinuteCalcItem::PartialSum: CalculPartiel(); break;
    case MinuteCalcItem::CostSum: RecalculateKeepingMinutePosition(&calc::CalculPr); break;
    case MinuteCalcItem::GlobalSum: RecalculateKeepingMinutePosition(&calc::CalculGlobal); break;
    case MinuteCalcItem::Statistics: ShowMinuteStatistics(); break;
    case MinuteCalcItem::AutomaticModifications: ModifyMinuteLinesAutomatically(); break;
    case MinuteCalcItem::AnomalySearch: SearchMinuteAnomalies(); break;
    case MinuteCalcItem::CarryOver: CarryMinuteLineOver(); break;
    default: break;
    }
    Timer1.start();
    SetWindowBusy(false);
    views_[2]->setEnabled(true);
    GiveFocusTOActiveControl();
}

void Poste::MMnuVentilItem_Click(qint16 index)
{
    if (ParametersItem(index) != ParametersItem::LoadParameters)
        return;
    if (views_[2]->isEditing())
        views_[2]->abandonEdit();
    startup::EnableEstimateWindows(false);
    SetWindowBusy(true);
    views_[2]->setEnabled(false);
    {
        options::LoadParam dialog(*this, *this, this);
        database::RunModal(dialog);
    }
    if (CheckTVAAndEuro())
        ReindexCurrentFile(-1, 0, -1);
    Form_Resize();
    NeedEnvirRefresh = true;
    NeedAnEnvironRefresh(true);
    Quietly([&] {
        SetCoeffsAreAutoSet();
        toolbars::UpdateMenusForCurrentView(0);
    });
    if (TheWhereAmIString == QLatin1String("M")) {
        MinuteRecalcTask();
        Timer1.start();
    }
    SetWindowBusy(false);
    startup::EnableEstimateWindows(true);
    views_[2]->setEnabled(true);
    GiveFocusTOActiveControl();
}

void Poste::EMnuVentilItem_Click(qint16 index)
{
    switch (ParametersItem(index)) {
    case ParametersItem::Supplies:
    case ParametersItem::Hours:
    case ParametersItem::Currencies:
    case ParametersItem::LoadParameters:
        G().DialogValue10 = 0;
        MMnuVentilItem_Click(index);
        break;
    default: break;
    }
}

void Poste::MnuVentilItem_Click(qint16 index)
{
    if (ParametersItem(index) == ParametersItem::EnvironSheet)
        startup::ShowEnvironSheet();
    else
        EMnuVentilItem_Click(index);
}

// The rules chosen in the anomaly dialog, then the next line breaking one. A selection of
// lines is only dropped: the search starts from a single line.
void Poste::SearchMinuteAnomalies()
{
    if (Minute.HideNonQtyRows) {
        ui::MsgBox(Text(7510), ui::vbExclamation);
        return;
    }
    AssignSelLines();
    if (Minute.FirstSelLine >= 1 && Minute.LastSelLine >= 1) {
        ResetMinuteSelection();
        QCoreApplication::processEvents();
        return;
    }
    startup::Globals& g = G();
    g.DialogReply.clear();
    {
        minute::TroubleShootings dialog(this);
        database::RunModal(dialog);
    }
    if (g.DialogReply != QLatin1String("OK"))
        return;
    g.DialogReply.clear();
    QCoreApplication::processEvents();
    AssignCloneRecordset();
    FindNextMinuteAnomaly();
}

void Poste::RecalculateKeepingMinutePosition(void (*driver)(calc::CalcWindow&))
{
    CalculPartiel();
    QCoreApplication::processEvents();
    const sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    AssignSelLines();
    const sheet::Range selected = sheet.selection().areas.front();
    calc::MinutePosition position{sheet.activeCell().row,
                                  sheet.activeCell().col,
                                  sheet.topRow(),
                                  sheet.leftCol(),
                                  Minute.FirstSelLine >= 1 && Minute.LastSelLine >= 1,
                                  selected.row1,
                                  selected.row2};
    RunDriver(driver);
    Minute.MinuteInErrorCalc = false;
    calc::RebindMinuteRestoringPosition(*this, position, QString());
}

// The automatic modifications on the open minute, or on its selected lines.
void Poste::ModifyMinuteLinesAutomatically()
{
    startup::Globals& g = G();
    AssignSelLines();
    if (Minute.FirstSelLine >= 1 && Minute.LastSelLine >= 1) {
        const int first = std::min(Minute.FirstSelLine, Minute.LastSelLine);
        const int last = std::max(Minute.FirstSelLine, Minute.LastSelLine);
        g.DialogParam3 = Text(5982) + QLatin1Char(' ') + QString::number(first - 1) + QLatin1Char(' ') + Text(2614) +
                         QLatin1Char(' ') + QString::number(last + 1) + QLatin1Char(' ') + Text(975);
    } else {
        g.DialogParam3 = Text(5980);
    }
    g.DialogParam4 = g.Estimates.MinuteTaskKeys[std::size_t(QuotationID)].text();
    g.DialogParam5 = Text(668) + QLatin1Char(' ') + windowTitle();
    ModifAutomatique();
}

void Poste::ModifAutomatique()
{
    startup::Globals& g = G();
    g.DialogValue8 = -1;
    g.DialogValue9 = 0;
    g.DialogValue2 = g.DialogValue3 = 0;
    discounts::G().AutoModificationsApplied = false;
    {
        discounts::ModifAuto window(this);
        RunModal(window);
    }
    QCoreApplication::processEvents();
    if (!discounts::G().AutoModificationsApplied)
        return;
    // Every minute is due for recalculation; the shown rows follow the changed lines.
    if (Minute.Map.ThereAreRowInColsShown) {
        DefineIfRowsShouldBeShown(false);
        const sheet::Sheet& sheet = Workbooks[2]->sheet(1);
        calc::MinutePosition position{sheet.activeCell().row, sheet.activeCell().col, sheet.topRow(), sheet.leftCol()};
        Quietly([&] { calc::RebindMinuteRestoringPosition(*this, position, QString()); });
    }
    calc::MarkAllTasksForRecalc(*this, WPRObject);
    NeedEnvirRefresh = true;
    NeedAnEnvironRefresh(true);
}

void Poste::CarryMinuteLineOver()
{
    if (Minute.HideNonQtyRows) {
        ui::MsgBox(Text(7510), ui::vbExclamation);
        return;
    }
    if (!SetTheMinuteRecordset(false))
        return;
    sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    if (sheet.selection().areas.front().isWholeRows()) {
        sheet.setSelection(sheet::Range::cell(sheet.activeCell().row, sheet.activeCell().col));
        return;
    }
    if (Minute.MinuteRecordset("LineNumber").Value().toInt() < 1) {
        ui::Beep();
        return;
    }
    bool placed = false;
    Quietly([&] {
        Minute.MCloneRecordset.setBookmark(Minute.MinuteRecordset.Bookmark());
        placed = true;
    });
    if (!placed)
        return;
    minute::ReportData dialog(*this, this);
    RunModal(dialog);
    Minute.MinuteInErrorCalc = true;
    MinuteRecalcTask();
}

} // namespace estimatewindow
