// The minute's statistics: the selling-price total of the minute or of its
// selected lines, groups priced per unit of their heading, shown with the
// supplies, hours, labour and cost of the same lines.
#include "estimatewindow/MinuteToolsPart.h"

#include "estimate/bordereau/PriceChain.h"
#include "estimate/minute/LineCosting.h"
#include "estimate/minute/MinuteLineRecalc.h"
#include "estimate/minute/MinuteStatistics.h"
#include "estimate/minute/MinuteTypedValues.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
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
constexpr int ShownHourDigits = 2;
constexpr int LineUnreadableTitle = 2439;
constexpr int LineUnreadableText = 2568;
constexpr int LineUnreadableAdvice = 6551;

} // namespace

// Index 9 of the Calc menu: the range of lines and its selling-price total handed to StatMeUp.
void MinuteToolsPart::ShowMinuteStatistics()
{
    startup::Globals& g = G();
    if (window_.OnLineZero())
        return;
    if (!host_.SetTheMinuteRecordset(false)) {
        host_.AssignSelLines();
        return;
    }
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const QString key = sheet.text(sheet.activeCell().row, minute::TaskKeyColumn);
    if (key.size() != minute::TaskKeyLength) {
        ui::Beep();
        host_.AssignSelLines();
        return;
    }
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
        g.DialogParam12 = FromHatMinute;
    } else {
        Quietly([&] {
            session_.WPRCloneRecordset.setIndex(QStringLiteral("MasterIndex"));
            session_.WPRCloneRecordset.Seek(">=", {key});
            taskFound = !session_.WPRCloneRecordset.NoMatch() &&
                        session_.WPRCloneRecordset("WPRIndex").Value().toString() == key;
        });
    }
    if (!taskFound) {
        ui::Beep();
        giveTaskRecordBack();
        host_.AssignSelLines();
        return;
    }
    if (!host_.SetTheMinuteRecordset(false)) {
        giveTaskRecordBack();
        host_.AssignSelLines();
        return;
    }
    Quietly([&] { session_.Minute.MCloneRecordset.setBookmark(session_.Minute.MinuteRecordset.Bookmark()); });
    host_.AssignSelLines();
    QCoreApplication::processEvents();
    host_.AssignSelLines();
    const int priceDigits = host_.GetNbDecRoundedPriceInMinutes();
    int first = std::min(session_.Minute.FirstSelLine, session_.Minute.LastSelLine);
    int last = std::max(session_.Minute.FirstSelLine, session_.Minute.LastSelLine);
    const bool selected = first >= 1;
    if (!selected) {
        host_.SetLastLineInMinute();
        first = 1;
        last = session_.Minute.LastLineInMinute;
    }
    const minute::ColumnMap& map = session_.Minute.Map;
    if (session_.Minute.MinuteInErrorCalc || (map.ThereAreAddedColsInODBC && map.TheMinuteHandlesFormulas) ||
        map.ThereAreFormulasBeforeExtended) {
        host_.CalculPartiel();
        session_.Timer1.start();
    }
    double total = 0;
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
    StatMeUp();
    g.DialogParam12.clear();
    giveTaskRecordBack();
    g.DialogValue5 = g.DialogValue6 = g.DialogValue7 = g.DialogValue8 = 0;
}

// In view M: the figures of the lines DialogValue5 to DialogValue6 (the whole
// minute for 0 and 0) of the open minute, with the selling price DialogValue7.
void MinuteToolsPart::StatMeUp()
{
    if (window_.TheWhereAmIString != QLatin1String("M"))
        return;
    const startup::Globals& g = G();
    const QString key = G().Estimates.MinuteTaskKeys[std::size_t(window_.QuotationID)].text();
    const int first = int(g.DialogValue5);
    const int last = int(g.DialogValue6);
    minute::MinuteTotalsOfTask totals;
    Quietly([&] {
        totals = first > 0 ? minute::SumMinuteLines(session_.WPRObject, key, first, last)
                           : minute::SumMinuteLines(session_.WPRObject, key);
    });
    const QString scope = first > 0 ? Text(StatisticsLinesFrom) + QLatin1Char(' ') + QString::number(first) +
                                          QLatin1Char(' ') + Text(StatisticsLinesTo) + QLatin1Char(' ') +
                                          QString::number(last)
                                    : Text(StatisticsWholeMinute);
    const int digits = host_.GetNbDecRoundedPriceInMinutes();
    const auto figure = [digits](int caption, double value) {
        return CR + Text(caption) + QLatin1Char(' ') +
               minute::InUserNotation(startup::RoundToDecimals(value, std::max(digits, ShownHourDigits)));
    };
    QString message = g.DialogParam12 == FromHatMinute ? Text(StatisticsHatMinute) + CR + scope : scope;
    message += CR + figure(StatisticsSupplies, totals.PxTotalFo) + figure(StatisticsHours, totals.NbHrsTotal) +
               figure(StatisticsLabour, totals.PxTotalMo) + figure(StatisticsCost, totals.PRtotal()) +
               figure(StatisticsSellingPrice, g.DialogValue7);
    ui::MsgBox(message, ui::vbInformation, Text(StatisticsTitle));
}

} // namespace estimatewindow
