// The articles an article window hands over through the transfer file, made
// into lines of the open minute at the current line (estimate/minute does the work).
#include "estimate/window/Poste.h"

#include "estimate/minute/MinuteArticleInsert.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimate/window/PosteSupport.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "transfer/Globals.h"

#include <optional>
#include <vector>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

namespace {

// Counted from 1, so the flag is the third character, index 2 in the QString.
constexpr int ArticleGroupFlagPosition = 3; // 1-based in FreeField

} // namespace

void Poste::RouteArticleInsertionsToActiveWindow()
{
    // The lambda captures no window and looks up the active one at each call, so it holds no
    // pointer that could outlive a closed window. With no active window, or one that isn't a
    // Poste, the request is answered with false.
    transfer::G().MinuteInsertArticles = [](const transfer::MinuteInsertRequest& request) {
        auto* window = dynamic_cast<Poste*>(startup::ActiveEstimateWindow());
        return window && window->MinuteInsertArticles(request);
    };
}

bool Poste::MinuteInsertArticles(const transfer::MinuteInsertRequest& request)
{
    if (TheWhereAmIString != QLatin1String("M"))
        return false;
    if (!SetTheMinuteRecordset(false)) {
        AssignSelLines();
        GiveFocusTOActiveControl();
        return false;
    }
    // Read before any line is deleted, so a file that yields no records leaves the minute as it
    // was.
    const std::optional<std::vector<transfer::TransferArticle>> records = transfer::ReadTransferFile(request.file);
    if (!records)
        return false;
    calc::MinutePosition position = KeptMinutePosition();
    position.SelectLines = false;
    const QString key = Minute.TaskCurrentlyOpen;
    minute::ArticleInsertSettings settings;
    settings.Slot = QuotationID;
    settings.FileOfBase = request.baseLabel;
    settings.LockTheConfig = request.lockMode;
    // Declared outside the try because the steps after it run even when an exception was caught;
    // the result then keeps its initial values.
    minute::ArticleInsertResult result;
    try {
        const QString flags = Minute.MinuteRecordset("FreeField").Value().toString();
        // The length test comes first because at() needs a valid index: "abG" gives true, "ab"
        // gives false without reading past the end.
        settings.InsideGroup =
            flags.size() >= ArticleGroupFlagPosition && flags.at(ArticleGroupFlagPosition - 1) == QLatin1Char('G');
        int line = CurrentMinuteLine();
        if (request.replaceCurrent) {
            // The selected lines, or the current one, give way to the articles.
            AssignSelLines();
            const bool selected = Minute.FirstSelLine > 0;
            line = selected ? Minute.FirstSelLine : line;
            DeleteLinesOfOpenTask(line, selected ? Minute.LastSelLine - Minute.FirstSelLine + 1 : 1);
            // Set before the insertion, so the deletion still leads to a recalculation if
            // inserting throws.
            Minute.MinuteInErrorCalc = true;
        }
        result = minute::InsertTransferArticles(WPRObject, key, line, *records, settings);
    } catch (const std::exception& error) {
        ui::MsgBox(DescribeFailure(error), ui::vbCritical);
    }
    // Counts the articles read from the file, whereas the return value depends on those inserted.
    G().DialogValue10 = double(records->size());
    if (!result.UnknownCurrency.isEmpty())
        ui::MsgBox(Text(3915) + result.UnknownCurrency + Text(527) + QStringLiteral("\r\n\r\n") + Text(948) +
                       QStringLiteral(" \r\n") + Text(3913),
                   ui::vbCritical, Text(1093));
    if (result.BadExtra)
        ui::MsgBox(Text(7262), ui::vbCritical, Text(7232));
    SetNeedToSave();
    Minute.LastLineInMinute = minute::LastLineOf(WPRObject, key);
    if (result.QuantityInserted)
        Minute.MinuteInErrorCalc = true;
    // A recalculation needs the recordset bound; otherwise the grid is only rebound at the kept
    // position and the flag stays set.
    if (Minute.MinuteInErrorCalc && Minute.ODBCIsBinded)
        MinuteRecalcTask();
    else
        calc::RebindMinuteRestoringPosition(*this, position, key);
    return result.Inserted > 0;
}

} // namespace estimatewindow
