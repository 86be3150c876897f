/*
 * Builds the pick-list texts of a summary kind and stamps summary and merge columns onto the
 * bordereau. The writers lay a body look over the whole column and then a title look over rows 1
 * and 2, the later call winning where they overlap. PickEntryNumber takes back out the number that
 * SummaryPickEntries puts in, so the entry layout must change in both together.
 */
#include "estimate/sheet/SpecialColumns.h"

#include "platform/sheet/CellFormat.h"
#include "platform/sheet/Sheet.h"
#include "startup/Globals.h"

#include <algorithm>
#include <tuple>

namespace sheetcommands {

namespace {

using startup::Text;

constexpr int SupplyPrefixText = 2905, LabourPrefixText = 4714, CurrencyPrefixText = 4761;
constexpr int NoKindText = 6467, BaseCurrencyText = 4768;
constexpr int MergeFileTitleText = 8343, MergeFileSubtitleText = 8344;
constexpr int MergeDateTitleText = 8345, MergeDateSubtitleText = 8346;
constexpr int SpecialColumnFontSize = 160; // 8 points
constexpr sheet::Color SummaryBodyFill = 0xE0E0E0, SummaryTitleFill = 255;
// Passed to the sheet as they stand, as the merge of shared copies expects them.
constexpr sheet::Color MergeBodyFill = sheet::Color(-103), MergeTitleFill = sheet::Color(-256);

struct SpecialColumnLook {
    sheet::HAlign horizontal;
    bool wrap;
    bool bold;
    sheet::Color fill;
};

constexpr SpecialColumnLook SummaryBodyLook{sheet::HAlign::General, false, false, SummaryBodyFill};
constexpr SpecialColumnLook SummaryTitleLook{sheet::HAlign::Center, true, true, SummaryTitleFill};
constexpr SpecialColumnLook MergeBodyLook{sheet::HAlign::Center, false, false, MergeBodyFill};
constexpr SpecialColumnLook MergeTitleLook{sheet::HAlign::Center, true, true, MergeTitleFill};

// Locked cells, thin outline and side borders, the look's alignment, Arial 8 and fill.
void GiveSpecialColumnLook(sheet::Sheet& bordereau, const sheet::Range& range, const SpecialColumnLook& look)
{
    bordereau.modifyFormat(range, [&look](sheet::CellFormat& f) {
        f.locked = true;
        f.alignment.horizontal = look.horizontal;
        f.alignment.vertical = sheet::VAlign::Center;
        f.alignment.wrap = look.wrap;
        // Starts from a default font, so that nothing of the cell's earlier font, such as italics,
        // survives.
        f.font = sheet::Font{};
        f.font.size = SpecialColumnFontSize;
        f.font.bold = look.bold;
        f.font.color = 0;
        f.fill = {1, look.fill, look.fill};
    });
    sheet::BorderSpec thin;
    thin.outline = thin.left = thin.right = int(sheet::LineStyle::Thin);
    thin.color = 0;
    bordereau.setBorders(range, thin);
}

// Rows 1 to the last used row (at least the two title rows) of column `col`.
sheet::Range WholeSpecialColumn(const sheet::Sheet& bordereau, int col)
{
    // On an empty or one-row sheet the range still ends at row 2, so both title cells are covered.
    return {1, col, std::max(bordereau.lastRow(), 2), col};
}

sheet::Range SpecialTitleCells(int col)
{
    return {1, col, 2, col};
}

} // namespace

QStringList SummaryPickEntries(const SummaryColumnKind& kind, const KindNameLists& names)
{
    const auto [prefix, list, none] =
        kind.family == KindFamily::Supplies ? std::tuple(SupplyPrefixText, &names.supplies, NoKindText)
        : kind.family == KindFamily::Labour ? std::tuple(LabourPrefixText, &names.labour, NoKindText)
                                            : std::tuple(CurrencyPrefixText, &names.currencies, BaseCurrencyText);
    // A measure of 0 selects the literal, which brings its own blanks; text entries get a blank on
    // each side here.
    const QString measure =
        kind.measure ? QLatin1Char(' ') + Text(kind.measure) + QLatin1Char(' ') : QLatin1String(kind.literalMeasure);
    QStringList entries;
    // Entry 00 takes the text for no kind or for the base currency, since slot 0 of the name lists
    // is unused. With prefix P, measure M and name N, number 7 gives "P 07 M N".
    for (int number = 0; number < startup::KindCount; ++number)
        entries << Text(prefix) + QLatin1Char(' ') + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')) +
                       measure + (number == 0 ? Text(none) : (*list)[std::size_t(number)].trimmed());
    return entries;
}

// In "P 07 M N" the first blank is at position 1, so two characters are taken from position 2:
// "07". The prefix itself must hold no blank, or the wrong characters come back.
QString PickEntryNumber(const QString& entry)
{
    return entry.mid(entry.indexOf(QLatin1Char(' ')) + 1, 2);
}

void WriteSummaryColumn(sheet::Sheet& bordereau, int col, const QString& code, const QString& kinds)
{
    const sheet::Range whole = WholeSpecialColumn(bordereau, col);
    // The range is worked out before the clear, which may lower the sheet's last used row.
    bordereau.clear(whole);
    GiveSpecialColumnLook(bordereau, whole, SummaryBodyLook);
    bordereau.setNumberFormat(whole, QStringLiteral("0.00"));
    GiveSpecialColumnLook(bordereau, SpecialTitleCells(col), SummaryTitleLook);
    bordereau.setText(1, col, code);
    bordereau.setText(2, col, kinds);
}

// Unlike a summary column, the column is not cleared first: values below row 2 stay and only take
// the new look and number format.
void WriteMergeColumn(sheet::Sheet& bordereau, int col, startup::MergeColumn kind)
{
    const bool date = kind == startup::MergeColumn::Date;
    const sheet::Range whole = WholeSpecialColumn(bordereau, col);
    GiveSpecialColumnLook(bordereau, whole, MergeBodyLook);
    // "@" is the text format, so a file name made of digits is not shown as a number.
    bordereau.setNumberFormat(whole, date ? QStringLiteral("dd/mm/yyyy hh:mm:ss") : QStringLiteral("@"));
    bordereau.setText(1, col, Text(date ? MergeDateTitleText : MergeFileTitleText));
    bordereau.setText(2, col, Text(date ? MergeDateSubtitleText : MergeFileSubtitleText));
    GiveSpecialColumnLook(bordereau, SpecialTitleCells(col), MergeTitleLook);
}

} // namespace sheetcommands
