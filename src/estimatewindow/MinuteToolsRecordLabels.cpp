// Before lines of the rows-in-columns display go to the article bases, each run
// (a head row and its companion rows) is labelled "RECORD 001", "RECORD 002"...
// in its user field, so that every line of the run becomes an article of its own.
#include "estimatewindow/MinuteToolsPart.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteTypedValues.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/Workbook.h"
#include "startup/WindowSlots.h"

#include <algorithm>

namespace estimatewindow {

// Apart from the other files of the folder, which share one unity build.
namespace recordlabels {

constexpr char HeadStatus[] = "C";
constexpr char CompanionStatus[] = "H";
constexpr char RecordLabel[] = "RECORD %1";
constexpr int LabelDigits = 3;

} // namespace recordlabels

QString MinuteToolsPart::LabelRecordedRuns()
{
    using namespace recordlabels;
    const minute::ColumnMap& map = session_.Minute.Map;
    if (!map.ThereAreRowInColsShown)
        return {};
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const int status = map.TheIndexForGroupedStatus;
    const auto holds = [&](int row, const char* mark) { return sheet.text(row, status) == QLatin1String(mark); };
    const QString kept = sheet.selectionText();
    const sheet::Range& area = sheet.selection().areas.front();
    const int first = std::min(area.row1, area.row2);
    int last = std::max(area.row1, area.row2);
    if (holds(last, HeadStatus)) {
        while (last < sheet.rowCount() && holds(last + 1, CompanionStatus))
            ++last;
        sheet::Selection whole = sheet.selection();
        whole.areas = {{first, 1, last, sheet::MaxCols}};
        sheet.setSelection(whole);
    }
    const int userColumn = map.GetTheColFromField(minute::SlotUserDefinedField);
    if (userColumn < 1)
        return kept;
    bool written = false;
    for (int head = first; head <= last; ++head) {
        if (!holds(head, HeadStatus))
            continue;
        for (int n = 1, row = head; n == 1 || holds(row, CompanionStatus); ++n, ++row) {
            QString label = QString::fromLatin1(RecordLabel).arg(n, LabelDigits, 10, QLatin1Char('0'));
            const QString key = sheet.text(row, minute::TaskKeyColumn).trimmed();
            const int line = int(sheet.number(row, minute::LineNumberSheetColumn));
            sheet.setText(row, userColumn, label);
            detail::Quietly([&] {
                minute::WriteFieldInMinuteLine(session_.Minute.TableRecordset, key, line, minute::SlotUserDefinedField,
                                               label);
                written = true;
            });
        }
    }
    if (written)
        window_.SetNeedToSave();
    return kept;
}

void MinuteToolsPart::RestoreLabelledSelection(const QString& kept)
{
    if (!kept.isEmpty())
        detail::Quietly([&] { session_.Workbooks[2]->sheet(1).setSelectionText(kept); });
}

} // namespace estimatewindow
