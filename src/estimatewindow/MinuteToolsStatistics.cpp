// The minute's statistics: the selling-price total of the minute or of its
// selected lines, groups priced per unit of their heading, handed with the range
// of lines to the recap window.
#include "estimatewindow/MinuteToolsPart.h"

#include "estimate/bordereau/PriceChain.h"
#include "estimate/calc/CalcWindow.h"
#include "estimate/minute/MinuteLineRecalc.h"
#include "estimate/minute/MinuteStatistics.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "printing/Recaps.h"
#include "printing/ReportWindow.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/WindowSlots.h"

#include <QCoreApplication>

#include <algorithm>

namespace estimatewindow {

using detail::CR;
using detail::Quietly;
using startup::G;
using startup::Text;

namespace {

constexpr int LineUnreadableTitle = 2439;
constexpr int LineUnreadableText = 2568;
constexpr int LineUnreadableAdvice = 6551;

} // namespace

// Index 9 of the Calc menu: the range of lines and its selling-price total handed to StatMeUp.
void MinuteToolsPart::ShowMinuteStatistics()
{
    startup::Globals& g = G();
    if (selection_.OnLineZero())
        return;
    if (!MinuteView().SetTheMinuteRecordset(false)) {
        MinuteView().AssignSelLines();
        return;
    }
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const QString key = sheet.text(sheet.activeCell().row, minute::TaskKeyColumn);
    if (key.size() != minute::TaskKeyLength) {
        ui::Beep();
        MinuteView().AssignSelLines();
        return;
    }
    // The seek below changes both the index and the current record of this shared recordset, so
    // they are kept here and every exit from here on gives them back.
    const QString keptIndex = session_.WPRCloneRecordset.Index();
    QByteArray keptTask;
    Quietly([&] { keptTask = session_.WPRCloneRecordset.Bookmark(); });
    const auto giveTaskRecordBack = [&] {
        Quietly([&] {
            session_.WPRCloneRecordset.setIndex(keptIndex);
            session_.WPRCloneRecordset.setBookmark(keptTask);
        });
    };
    bool taskFound = key == minute::OwnMinuteKey;
    if (taskFound) {
        g.DialogParam12 = reports::FromHatMinute;
    } else {
        Quietly([&] {
            session_.WPRCloneRecordset.setIndex(QStringLiteral("MasterIndex"));
            // A ">=" seek stops on the first record at or after the key, so NoMatch alone would
            // let the following task pass for this one; the comparison of WPRIndex settles it.
            session_.WPRCloneRecordset.Seek(">=", {key});
            taskFound = !session_.WPRCloneRecordset.NoMatch() &&
                        session_.WPRCloneRecordset("WPRIndex").Value().toString() == key;
        });
    }
    if (!taskFound) {
        ui::Beep();
        giveTaskRecordBack();
        MinuteView().AssignSelLines();
        return;
    }
    if (!MinuteView().SetTheMinuteRecordset(false)) {
        giveTaskRecordBack();
        MinuteView().AssignSelLines();
        return;
    }
    Quietly([&] { session_.Minute.MCloneRecordset.setBookmark(session_.Minute.MinuteRecordset.Bookmark()); });
    MinuteView().AssignSelLines();
    QCoreApplication::processEvents();
    MinuteView().AssignSelLines();
    const int priceDigits = session_.Window->Find<bordereau::PricingWindow>()->GetNbDecRoundedPriceInMinutes();
    int first = std::min(session_.Minute.FirstSelLine, session_.Minute.LastSelLine);
    int last = std::max(session_.Minute.FirstSelLine, session_.Minute.LastSelLine);
    const bool selected = first >= 1;
    if (!selected) {
        MinuteView().SetLastLineInMinute();
        first = 1;
        last = session_.Minute.LastLineInMinute;
    }
    const minute::ColumnMap& map = session_.Minute.Map;
    // The sum is read from the stored lines, so a minute marked in error, or one whose columns
    // depend on formulas, goes through CalculPartiel before it.
    if (session_.Minute.MinuteInErrorCalc || (map.ThereAreAddedColsInODBC && map.TheMinuteHandlesFormulas) ||
        map.ThereAreFormulasBeforeExtended) {
        session_.Window->Find<calc::CalcRuns>()->CalculPartiel();
        session_.Timer1.start();
    }
    double total = 0;
    // Tells a first line that was not found from a minute whose total is really 0.
    bool read = false;
    {
        ui::BusyCursor busy;
        Quietly([&] {
            dao::Recordset& lines = session_.Minute.MCloneRecordset;
            lines.Seek("=", {session_.Minute.TaskCurrentlyOpen, first});
            if (lines.NoMatch())
                return;
            read = true;
            total = minute::MinuteSellingPriceTotal(
                lines, last - first + 1, priceDigits,
                minute::GetNbDecRoundedQtyInMinutes(session_.Options.RoundedQtyInMinute));
        });
    }
    if (!read) {
        ui::MsgBox(Text(LineUnreadableText) + CR + CR + Text(LineUnreadableAdvice), ui::vbCritical,
                   Text(LineUnreadableTitle));
        giveTaskRecordBack();
        g.DialogParam12.clear();
        return;
    }
    QCoreApplication::processEvents();
    g.DialogValue5 = selected ? first : 0;
    g.DialogValue6 = selected ? last : 0;
    g.DialogValue7 = bordereau::PVColsAreShown(window_.QuotationID) ? total : 0;
    g.DialogValue8 = -1;
    window_.Find<reports::ReportWindow>()->StatMeUp();
    g.DialogParam12.clear();
    giveTaskRecordBack();
    g.DialogValue5 = g.DialogValue6 = g.DialogValue7 = g.DialogValue8 = 0;
}

} // namespace estimatewindow
