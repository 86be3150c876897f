// The minute's Calc menu: the recalculations, which keep the user's place in
// the minute, the automatic modifications and the current line's values
// carried over the estimate.
#include "estimatewindow/MinuteViewPart.h"

#include "database/DirectoryFiles.h"
#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/MinuteRebind.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/minute/MinuteCarryOver.h"
#include "estimate/minute/TroubleShootings.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "options/LoadParam.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "requests/ModifAuto.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "startup/WindowServices.h"
#include "toolbars/ToolbarConfiguration.h"
#include "transfer/NewDataFile.h"

#include <QCoreApplication>

#include <algorithm>

namespace estimatewindow {

using detail::Quietly;
using startup::G;
using startup::Text;

namespace {

// The request window's view of this estimate.
class EstimateRequestHost final : public requests::RequestHost {
public:
    // The host only borrows the session, calculation window and minute view, so it must not
    // outlive them. RunRequestWindow builds it on the stack for a single run of the request
    // window.
    EstimateRequestHost(EstimateSession& session, calc::CalcWindow& calc, MinuteViewPart& minute,
                        QWidget* frame)
        : session_(session), calc_(calc), minute_(minute), frame_(frame)
    {
    }
    dao::Workspace& EstimateWorkspace() override { return session_.MyWorkspace; }
    dao::Database EstimateDatabase() override { return session_.WPRObject; }
    // Walks the slots from FirstUserColumnSlot up to, but not including, MinuteFieldCount and
    // keeps those with a positive PositionOfField. The slot number travels with each column
    // because skipped slots make the position in the returned list differ from it.
    std::vector<requests::UserColumn> UserColumns() override
    {
        std::vector<requests::UserColumn> columns;
        const auto& definitions = G().Estimates.ViewColumnDefs[std::size_t(session_.Window->QuotationID)];
        for (int slot = startup::FirstUserColumnSlot; slot < startup::MinuteFieldCount; ++slot) {
            const startup::ColumnDefinition& d = definitions[std::size_t(slot)];
            if (d.PositionOfField > 0)
                columns.push_back({slot, d.ShownFieldName, d.ListBox, d.ColumnFormula});
        }
        return columns;
    }
    bool GroupChangeIsLocked() override { return session_.Options.GroupChangeIsLocked; }
    // An index outside 0 to KindCount - 1 gives an empty string instead of reading past the
    // quotation's code table.
    QString CurrencyCode(int currency) override
    {
        const auto& codes = G().Estimates.CurrencyCodes[std::size_t(session_.Window->QuotationID)];
        return currency >= 0 && currency < startup::KindCount ? codes[std::size_t(currency)].text() : QString();
    }
    QString TaskPath(int position) override
    {
        return startup::GetTaskPathWithoutCodes(*session_.Window->Find<WindowFrame>()->Catalog(), position,
                                                QStringLiteral("\\"));
    }
    void MarkChanged() override
    {
        session_.Window->SetNeedToSave();
        startup::SetGlobalPVIsWrong(*session_.Window, true);
    }
    // DialogParam3 carries the MODIFAUTO mark while Data(1) runs. Events are pumped before it is
    // cleared, so work still queued by the run sees the mark too. Any text a caller had left in
    // DialogParam3 is lost afterwards.
    void UpdatePricesFromBases() override
    {
        G().DialogParam3 = QStringLiteral("MODIFAUTO");
        session_.Window->Find<calc::CalcRuns>()->Data(1);
        QCoreApplication::processEvents();
        G().DialogParam3.clear();
    }
    // Outside the minute view there are no displayed minute lines to refresh, so the run ends
    // without a recalculation here.
    void AfterRun() override
    {
        if (InMinuteView())
            minute_.MinuteRecalcTask();
    }
    // The exact complement of the test in AfterRun: a run in the minute view recalculates at once,
    // while a run from another view hands its earlier lines over for undo.
    bool KeepsLinesForUndo() override { return !InMinuteView(); }
    void KeepForUndo(requests::LinesBefore lines) override { minute_.KeepRunLinesForUndo(std::move(lines)); }
    QString& SharedREQFile() override { return session_.SharedREQFile; }
    // The output arguments are written even when the prompt is cancelled, so the caller must test
    // the result before using them. Success needs both an uncancelled prompt and a directory of at
    // least 1.
    bool PromptNewBase(int& directory, QString& fileName, bool& markLines) override
    {
        startup::Globals& g = G();
        // DialogParam11 works in both directions: CHECKBOX goes in before the prompt, and
        // HITDATABASE found there afterwards sets markLines. It has to be read before the clearing
        // below.
        g.DialogParam11 = QStringLiteral("CHECKBOX");
        const transfer::NewDataFile file = transfer::PromptNewDataFile(
            transfer::NewLockedArticleBase, frame_, [this](QDialog& dialog) { calc_.RunModal(dialog); });
        fileName = file.FileName;
        directory = file.Directory;
        markLines = g.DialogParam11 == QLatin1String("HITDATABASE");
        g.DialogParam11.clear();
        g.DialogParam6.clear();
        return !file.Cancelled && directory >= 1;
    }
    void RunModal(QDialog& dialog) override { calc_.RunModal(dialog); }

private:
    bool InMinuteView() const { return session_.Window->TheWhereAmIString == QLatin1String("M"); }

    EstimateSession& session_;
    calc::CalcWindow& calc_;
    MinuteViewPart& minute_;
    QWidget* frame_;
};

// Items of the minute's Calc menu.
enum class MinuteCalcItem : qint16 {
    // The values are the menu indexes that MMnuCalcItem_Click casts to this type, so they must
    // stay in step with the menu. Indexes in the gaps, such as 6 to 8, reach the default case and
    // run no calculation.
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

void MinuteViewPart::MMnuCalcItem_Click(qint16 index)
{
    // An open cell edit is dropped, not committed, because the chosen item may rebind the rows
    // underneath the editor.
    if (view_->isEditing())
        view_->abandonEdit();
    Frame().SetWindowBusy(true);
    view_->setEnabled(false);
    switch (MinuteCalcItem(index)) {
    case MinuteCalcItem::PartialSum: session_.Window->Find<calc::CalcRuns>()->CalculPartiel(); break;
    case MinuteCalcItem::CostSum: RecalculateKeepingMinutePosition(&calc::CalculPr); break;
    case MinuteCalcItem::GlobalSum: RecalculateKeepingMinutePosition(&calc::CalculGlobal); break;
    case MinuteCalcItem::Statistics: Tools().ShowMinuteStatistics(); break;
    case MinuteCalcItem::AutomaticModifications: ModifyMinuteLinesAutomatically(); break;
    case MinuteCalcItem::AnomalySearch: SearchMinuteAnomalies(); break;
    case MinuteCalcItem::CarryOver: CarryMinuteLineOver(); break;
    default: break;
    }
    session_.Timer1.start();
    Frame().SetWindowBusy(false);
    view_->setEnabled(true);
    // Focus comes last because a disabled widget cannot take it; the view has to be enabled again
    // first.
    GiveFocusTOActiveControl();
}

// Index 8 alone gets past the first test. The others return before the windows are disabled or the
// busy state is set, so there is nothing to restore for them.
void MinuteViewPart::MMnuVentilItem_Click(qint16 index)
{
    if (ParametersItem(index) != ParametersItem::LoadParameters)
        return;
    if (view_->isEditing())
        view_->abandonEdit();
    startup::EnableEstimateWindows(false);
    Frame().SetWindowBusy(true);
    view_->setEnabled(false);
    {
        // The inner block destroys the dialog before the checks and refreshes that follow it.
        options::LoadParam dialog(options_, calc_, frame_);
        database::RunModal(dialog);
    }
    if (Frame().CheckTVAAndEuro())
        session_.Window->FindOrDefault<startup::TaskRecordsService>().ReindexCurrentFile(-1, 0, -1);
    session_.Window->Form_Resize();
    session_.Window->NeedEnvirRefresh = true;
    session_.Window->Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(true);
    Quietly([&] {
        session_.Window->Find<calc::CalcRuns>()->SetCoeffsAreAutoSet();
        toolbars::UpdateMenusForCurrentView(0);
    });
    // The lines are recalculated only while the minute is the current view; the environment has
    // been flagged for refresh in either case.
    if (session_.Window->TheWhereAmIString == QLatin1String("M")) {
        MinuteRecalcTask();
        session_.Timer1.start();
    }
    Frame().SetWindowBusy(false);
    startup::EnableEstimateWindows(true);
    view_->setEnabled(true);
    GiveFocusTOActiveControl();
}

void MinuteViewPart::EMnuVentilItem_Click(qint16 index)
{
    switch (ParametersItem(index)) {
    case ParametersItem::Supplies:
    case ParametersItem::Hours:
    case ParametersItem::Currencies:
    case ParametersItem::LoadParameters:
        // DialogValue10 is global and may hold a value from earlier use, so it is reset before the
        // index is passed on.
        G().DialogValue10 = 0;
        MMnuVentilItem_Click(index);
        break;
    default: break;
    }
}

// Index 1 is handled here and the rest go down the chain: index 8, for example, passes through
// EMnuVentilItem_Click to MMnuVentilItem_Click, while index 2 stops in the former's default case.
void MinuteViewPart::MnuVentilItem_Click(qint16 index)
{
    if (ParametersItem(index) == ParametersItem::EnvironSheet)
        startup::ShowEnvironSheet();
    else
        EMnuVentilItem_Click(index);
}

// The rules chosen in the anomaly dialog, then the next line breaking one. A selection of
// lines is only dropped: the search starts from a single line.
void MinuteViewPart::SearchMinuteAnomalies()
{
    if (session_.Minute.HideNonQtyRows) {
        ui::MsgBox(Text(7510), ui::vbExclamation);
        return;
    }
    AssignSelLines();
    // Both bounds must be at least 1 to count as a selection of lines. After the reset the method
    // returns, so the user has to choose the item again to start the search.
    if (session_.Minute.FirstSelLine >= 1 && session_.Minute.LastSelLine >= 1) {
        ResetMinuteSelection();
        QCoreApplication::processEvents();
        return;
    }
    startup::Globals& g = G();
    // Cleared beforehand so that an OK left by an earlier dialog cannot pass for this one's
    // answer.
    g.DialogReply.clear();
    {
        minute::TroubleShootings dialog(frame_);
        database::RunModal(dialog);
    }
    if (g.DialogReply != QLatin1String("OK"))
        return;
    g.DialogReply.clear();
    QCoreApplication::processEvents();
    AssignCloneRecordset();
    Tools().FindNextMinuteAnomaly();
}

// The partial sum runs first and its events are processed, then the position is captured, and only
// then does the driver run. Capturing it after the driver could record a place the recalculation
// had already disturbed.
void MinuteViewPart::RecalculateKeepingMinutePosition(void (*driver)(calc::CalcWindow&))
{
    session_.Window->Find<calc::CalcRuns>()->CalculPartiel();
    QCoreApplication::processEvents();
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    AssignSelLines();
    // Copied by value, so the rows stay fixed whatever happens to the sheet's selection during the
    // driver.
    const sheet::Range selected = sheet.selection().areas.front();
    calc::MinutePosition position{sheet.activeCell().row,
                                  sheet.activeCell().col,
                                  sheet.topRow(),
                                  sheet.leftCol(),
                                  session_.Minute.FirstSelLine >= 1 && session_.Minute.LastSelLine >= 1,
                                  selected.row1,
                                  selected.row2};
    session_.Window->Find<calc::CalcRuns>()->RunDriver(driver);
    session_.Minute.MinuteInErrorCalc = false;
    calc::RebindMinuteRestoringPosition(*this, position, QString());
}

// The automatic modifications on the open minute, or on its selected lines.
void MinuteViewPart::ModifyMinuteLinesAutomatically()
{
    startup::Globals& g = G();
    AssignSelLines();
    if (session_.Minute.FirstSelLine >= 1 && session_.Minute.LastSelLine >= 1) {
        // The bounds may arrive in either order, so they are sorted first. With 8 and 5 stored,
        // first is 5 and last is 8, and the text names 4 and 9, the lines just outside the
        // selection.
        const int first = std::min(session_.Minute.FirstSelLine, session_.Minute.LastSelLine);
        const int last = std::max(session_.Minute.FirstSelLine, session_.Minute.LastSelLine);
        g.DialogParam3 = Text(5982) + QLatin1Char(' ') + QString::number(first - 1) + QLatin1Char(' ') + Text(2614) +
                         QLatin1Char(' ') + QString::number(last + 1) + QLatin1Char(' ') + Text(975);
    } else {
        g.DialogParam3 = Text(5980);
    }
    g.DialogParam4 = g.Estimates.MinuteTaskKeys[std::size_t(session_.Window->QuotationID)].text();
    g.DialogParam5 = Text(668) + QLatin1Char(' ') + frame_->windowTitle();
    ModifAutomatique();
}

// Sets DialogValue8 to -1 and DialogValue9 to 0, the reverse of ExtractLinesToNewBase. Both must
// be set on each entry, since the globals keep their values between runs.
void MinuteViewPart::ModifAutomatique()
{
    startup::Globals& g = G();
    g.DialogValue8 = -1;
    g.DialogValue9 = 0;
    g.DialogValue2 = g.DialogValue3 = 0;
    RunRequestWindow();
}

void MinuteViewPart::ExtractLinesToNewBase()
{
    startup::Globals& g = G();
    g.DialogValue2 = 0;
    g.DialogValue8 = 0;
    g.DialogValue9 = -1;
    // Removes the selection text a previous automatic modification may have left behind.
    g.DialogParam3.clear();
    RunRequestWindow();
}

void MinuteViewPart::RunRequestWindow()
{
    // The flag is global, so it is lowered before the window opens; otherwise a closed window that
    // changed nothing could trigger AfterRequestChanges because of an earlier run.
    requests::G().AutoModificationApplied = false;
    {
        // Declared before the window, which keeps a pointer to it: destruction runs in reverse
        // order, so the window goes first.
        EstimateRequestHost requestHost(session_, calc_, *this, frame_);
        requests::ModifAuto window(&requestHost, frame_);
        RunModal(window);
    }
    QCoreApplication::processEvents();
    if (requests::G().AutoModificationApplied)
        AfterRequestChanges();
}

// Every minute is due for recalculation; the shown rows follow the changed lines.
void MinuteViewPart::AfterRequestChanges()
{
    if (session_.Minute.Map.ThereAreRowInColsShown) {
        DefineIfRowsShouldBeShown(false);
        const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
        // Only the active cell and scroll origin are given, after the shown rows have been
        // redefined; unlike RecalculateKeepingMinutePosition, no selected rows are passed for
        // restoring.
        calc::MinutePosition position{sheet.activeCell().row, sheet.activeCell().col, sheet.topRow(), sheet.leftCol()};
        Quietly([&] { calc::RebindMinuteRestoringPosition(*this, position, QString()); });
    }
    calc::MarkAllTasksForRecalc(*session_.Window, session_.WPRObject);
    session_.Window->NeedEnvirRefresh = true;
    session_.Window->Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(true);
}

void MinuteViewPart::CarryMinuteLineOver()
{
    if (session_.Minute.HideNonQtyRows) {
        ui::MsgBox(Text(7510), ui::vbExclamation);
        return;
    }
    if (!SetTheMinuteRecordset(false))
        return;
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    // A whole-row selection is reduced to the active cell and nothing is carried; the item must be
    // chosen again from that single cell.
    if (sheet.selection().areas.front().isWholeRows()) {
        sheet.setSelection(sheet::Range::cell(sheet.activeCell().row, sheet.activeCell().col));
        return;
    }
    if (session_.Minute.MinuteRecordset("LineNumber").Value().toInt() < 1) {
        ui::Beep();
        return;
    }
    // Becomes true only once the clone has taken the current record's bookmark, so the dialog
    // never opens on a clone left at another line.
    bool placed = false;
    Quietly([&] {
        session_.Minute.MCloneRecordset.setBookmark(session_.Minute.MinuteRecordset.Bookmark());
        placed = true;
    });
    if (!placed)
        return;
    minute::ReportData dialog(*this, frame_);
    RunModal(dialog);
    // Raised before the recalculation however the dialog was closed, since its result is not read
    // here. RecalculateKeepingMinutePosition lowers the same flag after its driver.
    session_.Minute.MinuteInErrorCalc = true;
    MinuteRecalcTask();
}

} // namespace estimatewindow
