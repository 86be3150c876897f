// The minute's current line following the cursor of the minute sheet.
#include "estimate/window/Poste.h"

#include "estimate/window/PosteSupport.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

namespace estimatewindow {

using startup::Text;
using namespace detail;

void Poste::FollowMinuteSelection()
{
    mTimer2_.stop();
    if (TheWhereAmIString != QLatin1String("M"))
        return;
    const sheet::Sheet& sheet = books_[2]->sheet(1);
    const sheet::CellRef at = sheet.activeCell();
    if (at.row < 2)
        return;
    // A row closed by a thin border (a total row) stands for the line above it.
    const bool closing = sheet.format(at.row, at.col).borders.bottom.style == sheet::LineStyle::Thin;
    const int lineRow = closing ? at.row - 1 : at.row;
    QString key = sheet.text(lineRow, minute::TaskKeyColumn);
    const double line = sheet.number(lineRow, minute::LineNumberSheetColumn);
    // Between two tasks: the header line of the task below.
    for (int row = at.row + 1; key.isEmpty() && row <= sheet.lastRow(); ++row)
        key = sheet.text(row, minute::TaskKeyColumn);
    if (key.size() != minute::TaskKeyLength || line < 0 || line >= minute::LineNumberBound)
        return;
    QByteArray bookmark;
    Quietly([&] { bookmark = Minute.MinuteRecordset.Bookmark(); });
    bool found = false;
    Quietly([&] {
        Minute.MinuteRecordset.Seek("=", {key, int(line)});
        found = !Minute.MinuteRecordset.NoMatch();
    });
    if (!found) {
        ui::MsgBox(Text(3468) + CR + CR + Text(2566), ui::vbCritical, QString());
        Quietly([&] { Minute.MinuteRecordset.setBookmark(bookmark); });
        return;
    }
    SwitchOpenTaskTo(key);
}

} // namespace estimatewindow
