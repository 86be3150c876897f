// The minute's statistics: the selling-price total of the minute or of its
// selected lines, groups priced per unit of their heading, shown with the
// supplies, hours, labour and cost of the same lines.
#include "estimatewindow/Poste.h"

#include "estimate/bordereau/PriceChain.h"
#include "estimate/minute/LineCosting.h"
#include "estimate/minute/MinuteLineRecalc.h"
#include "estimate/minute/MinuteStatistics.h"
#include "estimate/minute/MinuteTypedValues.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QCoreApplication>

#include <algorithm>

namespace estimatewindow {

using detail::CR;
using detail::Quietly;
using startup::G;
using startup::Text;

namespace {

// Marker that ShowMinuteStatistics leaves in DialogParam12 when the key is OwnMinuteKey; StatMeUp
// compares against it to put one more heading line above the scope.
const QString FromHatMinute = QStringLiteral("FROMHAT");

// Texts of the statistics box.
enum StatisticsText : int {
    StatisticsTitle = 9861,
    StatisticsLinesFrom = 9862,
    StatisticsLinesTo = 9863,
    StatisticsWholeMinute = 9864,
    StatisticsSupplies = 9865,
    StatisticsHours = 9866,
    StatisticsLabour = 9867,
    StatisticsCost = 9868,
    StatisticsSellingPrice = 9869,
    StatisticsHatMinute = 9870
};
// Lower limit for the decimals of the figures in the box: StatMeUp applies it to prices as well as
// to hours.
constexpr int ShownHourDigits = 2;
constexpr int LineUnreadableTitle = 2439;
constexpr int LineUnreadableText = 2568;
constexpr int LineUnreadableAdvice = 6551;

} // namespace

// Index 9 of the Calc menu: the range of lines and its selling-price total handed to StatMeUp.
void Poste::ShowMinuteStatistics()
{
    startup::Globals& g = G();
    if (OnLineZero())
        return;
    if (!SetTheMinuteRecordset(false)) {
        AssignSelLines();
        return;
    }
    const sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    // The task is the one on the active cell's row. A text of any length other than TaskKeyLength
    // is refused with a beep before a recordset is searched.
    const QString key = sheet.text(sheet.activeCell().row, minute::TaskKeyColumn);
    if (key.size() != minute::TaskKeyLength) {
        ui::Beep();
        AssignSelLines();
        return;
    }
    // Index and bookmark are noted before the Seek below changes both. From here on, each way out
    // has to call giveTaskRecordBack.
    const QString keptIndex = WPRCloneRecordset.Index();
    QByteArray keptTask;
    Quietly([&] { keptTask = WPRCloneRecordset.Bookmark(); });
    const auto giveTaskRecordBack = [&] {
        Quietly([&] {
            // The index goes first: setting a DAO index moves the current record, so a bookmark
            // restored before it would be lost.
            WPRCloneRecordset.setIndex(keptIndex);
            WPRCloneRecordset.setBookmark(keptTask);
        });
    };
    // OwnMinuteKey needs no lookup, so the task recordset is searched only for other keys.
    bool taskFound = key == minute::OwnMinuteKey;
    if (taskFound) {
        g.DialogParam12 = FromHatMinute;
    } else {
        Quietly([&] {
            WPRCloneRecordset.setIndex(QStringLiteral("MasterIndex"));
            WPRCloneRecordset.Seek(">=", {key});
            // Seek with ">=" stops at the next higher key when this one is missing, so NoMatch
            // alone does not prove a find and the key itself is compared.
            taskFound = !WPRCloneRecordset.NoMatch() && WPRCloneRecordset("WPRIndex").Value().toString() == key;
        });
    }
    if (!taskFound) {
        ui::Beep();
        giveTaskRecordBack();
        AssignSelLines();
        return;
    }
    if (!SetTheMinuteRecordset(false)) {
        giveTaskRecordBack();
        AssignSelLines();
        return;
    }
    Quietly([&] { Minute.MCloneRecordset.setBookmark(Minute.MinuteRecordset.Bookmark()); });
    AssignSelLines();
    // Events handled here can alter the selection, hence the second AssignSelLines before
    // FirstSelLine and LastSelLine are read.
    QCoreApplication::processEvents();
    AssignSelLines();
    const int priceDigits = GetNbDecRoundedPriceInMinutes();
    // A selection made upwards has its ends reversed: 8 and 3 become first 3 and last 8.
    int first = std::min(Minute.FirstSelLine, Minute.LastSelLine);
    int last = std::max(Minute.FirstSelLine, Minute.LastSelLine);
    const bool selected = first >= 1;
    if (!selected) {
        // With no line selected the range is the whole minute, and LastLineInMinute is brought up
        // to date before it is used as the end.
        SetLastLineInMinute();
        first = 1;
        last = Minute.LastLineInMinute;
    }
    // The recalculation has to come before the Seek and the total, which read the lines from the
    // recordset.
    if (Minute.MinuteInErrorCalc || (Minute.Map.ThereAreAddedColsInODBC && Minute.Map.TheMinuteHandlesFormulas) ||
        Minute.Map.ThereAreFormulasBeforeExtended) {
        CalculPartiel();
        Timer1.start();
    }
    double total = 0;
    // Tells an unreadable first line from a genuine total of 0: it turns true once the Seek has
    // found that line.
    bool read = false;
    {
        ui::BusyCursor busy;
        Quietly([&] {
            dao::Recordset& lines = Minute.MCloneRecordset;
            lines.Seek("=", {Minute.TaskCurrentlyOpen, first});
            if (lines.NoMatch())
                return;
            read = true;
            total = minute::MinuteSellingPriceTotal(lines, last - first + 1, priceDigits,
                                                    minute::GetNbDecRoundedQtyInMinutes(Options.RoundedQtyInMinute));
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
    // StatMeUp takes its input from these globals. A range of 0 and 0 means the whole minute, and
    // the selling price is passed as 0 when the PV columns are not shown.
    g.DialogValue5 = selected ? first : 0;
    g.DialogValue6 = selected ? last : 0;
    g.DialogValue7 = bordereau::PVColsAreShown(QuotationID) ? total : 0;
    g.DialogValue8 = -1;
    StatMeUp();
    // Cleared only after StatMeUp has returned, since it still reads the marker and the values
    // while building its message.
    g.DialogParam12.clear();
    giveTaskRecordBack();
    g.DialogValue5 = g.DialogValue6 = g.DialogValue7 = g.DialogValue8 = 0;
}

// In view M: the figures of the lines DialogValue5 to DialogValue6 (the whole
// minute for 0 and 0) of the open minute, with the selling price DialogValue7.
void Poste::StatMeUp()
{
    if (TheWhereAmIString != QLatin1String("M"))
        return;
    const startup::Globals& g = G();
    // The key comes from the estimate's MinuteTaskKeys entry, not from the active cell that
    // ShowMinuteStatistics examined.
    const QString key = G().Estimates.MinuteTaskKeys[std::size_t(QuotationID)].text();
    const int first = int(g.DialogValue5);
    const int last = int(g.DialogValue6);
    minute::MinuteTotalsOfTask totals;
    Quietly([&] {
        totals =
            first > 0 ? minute::SumMinuteLines(WPRObject, key, first, last) : minute::SumMinuteLines(WPRObject, key);
    });
    const QString scope = first > 0 ? Text(StatisticsLinesFrom) + QLatin1Char(' ') + QString::number(first) +
                                          QLatin1Char(' ') + Text(StatisticsLinesTo) + QLatin1Char(' ') +
                                          QString::number(last)
                                    : Text(StatisticsWholeMinute);
    const int digits = GetNbDecRoundedPriceInMinutes();
    // Each figure begins with its own CR, so the results can simply be joined. With 0 price digits
    // values are rounded to 2 decimals, with 3 to 3.
    const auto figure = [digits](int caption, double value) {
        return CR + Text(caption) + QLatin1Char(' ') +
               minute::InUserNotation(startup::RoundToDecimals(value, std::max(digits, ShownHourDigits)));
    };
    QString message = g.DialogParam12 == FromHatMinute ? Text(StatisticsHatMinute) + CR + scope : scope;
    // The extra CR leaves a blank line under the scope. The selling price is the total handed over
    // in DialogValue7; the other figures come from the sums made here.
    message += CR + figure(StatisticsSupplies, totals.PxTotalFo) + figure(StatisticsHours, totals.NbHrsTotal) +
               figure(StatisticsLabour, totals.PxTotalMo) + figure(StatisticsCost, totals.PRtotal()) +
               figure(StatisticsSellingPrice, g.DialogValue7);
    ui::MsgBox(message, ui::vbInformation, Text(StatisticsTitle));
}

} // namespace estimatewindow
