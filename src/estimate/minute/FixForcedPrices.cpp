/*
 * Turns the selling prices minute lines have now into forced unit prices in FreeDouble2, so that a
 * later recalculation starts from them. The command runs the option dialog, takes its answer from
 * the shared DialogReply, asks its confirmations, then either hands the tasks to the transposition
 * or walks the Minute table once. In the walk each task line goes to the line rule or, when groups
 * are wanted, to the heading or member rule chosen by its group mark. Estimate windows stay
 * disabled while records change and are enabled again before focus returns.
 */
#include "estimate/minute/FixForcedPrices.h"

#include "database/DirectoryFiles.h"
#include "estimate/minute/FixPVInMin.h"
#include "estimate/minute/MinuteUserColumns.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/ViewState.h"

#include <cmath>

namespace minute {

using startup::Text;

namespace {

const QString FixBlankLine = QStringLiteral("\r\n\r\n");
// Zero or null in FreeDouble2 means that no price is forced, as the test in FixLinePrice shows, so
// a price forced to nothing needs this non-zero marker.
constexpr double ForcedToZero = -1;

// The third character of a line's FreeField (a blank when it has none).
QChar GroupMark(const dao::Recordset& line)
{
    const QString flags = line(u"FreeField").Value().toString();
    // A FreeField of "ABG" gives G; "AB" is too short and gives the blank, which leads to the
    // plain line rule.
    return flags.size() >= 3 ? flags.at(2) : QLatin1Char(' ');
}

bool IsZeroOrEmpty(const QVariant& value)
{
    return value.isNull() || value.toDouble() == 0;
}

// The total selling price of the group lines ("G") after the heading line `line` of `key`.
double GroupMembersTotal(const dao::Database& db, const QString& key, int line)
{
    double total = 0;
    dao::Recordset members = db.OpenRecordset(
        QStringLiteral("SELECT LineSellingPrice, FreeField FROM Minute WHERE TaskIndex = ? AND LineNumber > ? "
                       "ORDER BY LineNumber"),
        {key, line}, dao::dbOpenSnapshot);
    for (; !members.EOF_() && GroupMark(members) == QLatin1Char('G'); members.MoveNext())
        total += members(0).Value().toDouble();
    return total;
}

// A group heading line forced at the total selling price of its group.
void FixGroupHeading(const dao::Database& db, dao::Recordset& line, int digits)
{
    const QString key = line(u"TaskIndex").Value().toString();
    // The heading's own selling price is part of the total: 100 on the heading and members of 50
    // and 30 give 180.
    const double total =
        line(u"LineSellingPrice").Value().toDouble() + GroupMembersTotal(db, key, line(u"LineNumber").Value().toInt());
    line.Edit();
    // The quantity is the divisor below, so an empty or zero one becomes 1 and the unit price then
    // equals the whole total.
    if (IsZeroOrEmpty(line(u"Quantity").Value()))
        line(u"Quantity").setValue(1);
    if (line(u"Unit").Value().toString().isEmpty())
        line(u"Unit").setValue(Text(2411));
    // A total of 180 over a quantity of 4 gives 45. The quantity is read back from the record
    // being edited, so the 1 set above counts here.
    double price = startup::RoundToDecimals(total / line(u"Quantity").Value().toDouble(), digits);
    // The sign moves from price to quantity: a total of -180 over 4 gives -45, stored as quantity
    // -4 and price 45, whose product is still -180. A heading with a cost of its own also gets a
    // message, since its quantity changes sign.
    if (price < 0) {
        line(u"Quantity").setValue(-line(u"Quantity").Value().toDouble());
        if (line(u"TotalCost").Value().toDouble() != 0)
            ui::MsgBox(Text(8000) + QStringLiteral(" '") + line(u"Description").Value().toString().trimmed() +
                           QStringLiteral("' ") + Text(8001) + FixBlankLine + Text(8002),
                       ui::vbExclamation, QString());
        price = -price;
    }
    // A total that rounds to zero is stored as the marker, otherwise the heading would look as if
    // it had no forced price.
    line(u"FreeDouble2").setValue(price > 0 ? price : ForcedToZero);
    line.Update();
}

bool AskFixQuestion(const QString& text, int icon, const QString& title)
{
    // The second button is the default, so pressing Enter straight away answers No.
    return ui::MsgBox(text, ui::vbYesNo | ui::vbDefaultButton2 | icon, title) == ui::vbYes;
}

} // namespace

void FixLinePrice(dao::Recordset& line, int digits)
{
    const QVariant computed = line(u"FreeDouble1").Value();
    // A line already forced keeps its price, and that includes the marker -1, which is not zero.
    // Running the fix twice therefore does not negate a quantity twice.
    if (IsZeroOrEmpty(computed) || !IsZeroOrEmpty(line(u"FreeDouble2").Value()))
        return;
    const double price = computed.toDouble();
    line.Edit();
    // With a computed price of -12.346, two digits and a quantity of 3, the line ends with a
    // forced price of 12.35 and a quantity of -3.
    line(u"FreeDouble2").setValue(startup::RoundToDecimals(std::abs(price), digits));
    if (price < 0)
        line(u"Quantity").setValue(-line(u"Quantity").Value().toDouble());
    line.Update();
}

void FixMinutePrices(const dao::Database& db, dao::Recordset& lines, int digits, bool groups)
{
    QByteArray position;
    // Reading the bookmark can fail when the recordset has no current record; the error is
    // swallowed and the walk goes on without a position to return to.
    dao::ErrorNumberOf([&] { position = lines.Bookmark(); });
    for (lines.MoveFirst(); !lines.EOF_(); lines.MoveNext()) {
        const QString key = lines(u"TaskIndex").Value().toString();
        // Leaving the loop rather than skipping the line relies on the index order, which must put
        // these blocks after the tasks.
        if (key.startsWith(QLatin1String("ZZ")) || key.startsWith(QLatin1String("GL")))
            break;
        if (lines(u"LineNumber").Value().toInt() <= 0)
            continue;
        // Without groups every line is given the blank mark, so headings and members are priced
        // one by one like the others.
        const QChar mark = groups ? GroupMark(lines) : QLatin1Char(' ');
        if (mark == QLatin1Char('G')) {
            lines.Edit();
            // The heading carries the price of the whole group, so its members are forced to zero;
            // a price left on them would count twice.
            lines(u"FreeDouble2").setValue(ForcedToZero);
            lines.Update();
        } else if (mark == QLatin1Char('F')) {
            FixGroupHeading(db, lines, digits);
        } else {
            FixLinePrice(lines, digits);
        }
    }
    dao::ErrorNumberOf([&] { lines.setBookmark(position); });
}

void FixForcedPricesInMinutes(FixForcedPricesWindow& window)
{
    const bool perUnitColumn = ShownUserColumnField(window.FixSlot(), QuantityPerUnitCaption) >= 0;
    const int digits = window.FixPriceDigits();
    startup::Globals& g = startup::G();
    {
        // The dialog lives in its own block and is destroyed before the questions below appear.
        FixPVInMin dialog;
        database::RunModal(dialog);
    }
    // The reply is copied and the shared field emptied at once, so no later reader of DialogReply
    // finds an old answer.
    const QString reply = g.DialogReply;
    g.DialogReply.clear();
    const bool transpose = reply == TransposeTasksReply;
    const bool groups = reply == ForceRowsAndGroupsReply;
    // Cancelling or closing the dialog leaves an empty reply, which ends the command here with
    // nothing changed.
    if (reply != ForceAllRowsReply && !groups && !transpose)
        return window.GiveFixFocus();
    // Both group modes ask for an extra confirmation when the sheet shows no quantity-per-unit
    // column.
    if ((groups || transpose) && !perUnitColumn &&
        !AskFixQuestion(Text(7998) + FixBlankLine + Text(7999) + FixBlankLine + Text(1712), ui::vbExclamation,
                        QString()))
        return window.GiveFixFocus();
    if (!window.FixExplanationSkipped() &&
        !AskFixQuestion(Text(7995) + FixBlankLine + Text(7996), ui::vbQuestion, Text(7997)))
        return window.GiveFixFocus();
    if (!AskFixQuestion(Text(8006) + FixBlankLine + Text(1712), ui::vbQuestion, Text(8007)))
        return window.GiveFixFocus();

    startup::EnableEstimateWindows(false);
    if (transpose) {
        bool done = false;
        {
            const ui::BusyCursor busy;
            const int field = ShownUserColumnField(window.FixSlot(), QuantityPerUnitCaption);
            // The lookup gives a negative index when the column is not shown; the transposition
            // then receives an empty field name.
            const QString perUnitField =
                field >= 0 ? startup::G().MinuteFieldDictionary[std::size_t(field)].FieldName : QString();
            done = TransposeLeafTasks(window.FixDatabase(), window.FixWorkspace(), window.FixTaskRows(), perUnitField);
        }
        startup::EnableEstimateWindows(true);
        // The rebuild runs only when the transposition reports success, and after the busy
        // cursor's block has ended.
        if (done)
            window.FixRebuildAfterTransposition();
        return window.GiveFixFocus();
    }
    {
        const ui::BusyCursor busy;
        const dao::Database db = window.FixDatabase();
        FixMinutePrices(db, window.FixMinuteTable(), digits, groups);
        window.FixDone();
        // There is no WHERE clause, so the forced mode of every task is reset, not only of those
        // whose lines were changed.
        db.Execute(QStringLiteral("UPDATE WordProc SET WPRForcedMode = 0"));
        startup::SetGlobalPVIsWrong(true);
    }
    startup::EnableEstimateWindows(true);
    window.GiveFixFocus();
}

} // namespace minute
