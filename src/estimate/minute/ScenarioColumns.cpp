/*
 * Lays out the sharing column and the five scenario columns at the right of the estimate sheet, or
 * cuts the sheet back to nine columns. ShowScenarioAndShareColumns lifts the protection and stops
 * repainting, lets LayOutColumns do the work, then restores the selection and protects the sheet.
 * Both blocks are formatted even if one is wanted, and the unwanted one is hidden at the end. The
 * look is copied from column 4 and cell A1, so a change there shows up here at the next call.
 */
#include "estimate/minute/ScenarioColumns.h"

#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <cmath>

namespace minute {

namespace {

constexpr int ShownColumns = 9;
constexpr int ModelColumn = 4;
constexpr int FirstHiddenColumn = 10;
constexpr int LastHiddenColumn = 50;
constexpr int SharingColumn = 41;
constexpr int FirstScenarioColumn = 42;
constexpr int LastScenarioColumn = 46;
constexpr int SharingWidth = 5500;
constexpr int FirstTaskRow = 3;
constexpr int SecondLineLength = 100;

// Lines run down the sides and between columns, with none at top and bottom, so that each column
// reads as one strip.
sheet::BorderSpec SideBorders()
{
    sheet::BorderSpec sides;
    sides.outline = sides.left = sides.right = int(sheet::LineStyle::Thin);
    sides.top = sides.bottom = int(sheet::LineStyle::None);
    sides.insideVertical = int(sheet::LineStyle::Thin);
    sides.color = 0;
    return sides;
}

void LayOutColumns(sheet::Sheet& sheet, const ScenarioColumnSwitches& switches)
{
    // At least row 3 is covered, so the ranges below stay valid on a sheet that has no task rows
    // yet.
    const int last = std::max(FirstTaskRow, sheet.lastRow());
    sheet.setColHidden(FirstHiddenColumn, LastHiddenColumn, true);
    sheet.setColHidden(SharingColumn, SharingColumn, false);
    sheet.setColWidth(SharingColumn, SharingColumn, SharingWidth);
    const sheet::ClipData model = sheet::CopyRange(sheet, {FirstTaskRow, ModelColumn, last, ModelColumn});
    for (int c = SharingColumn; c <= LastScenarioColumn; ++c)
        sheet::PasteRange(sheet, model, FirstTaskRow, c, sheet::PasteKind::Formats);
    const sheet::ClipData header = sheet::CopyRange(sheet, {1, ModelColumn, 2, ModelColumn});
    for (int c = FirstScenarioColumn; c <= LastScenarioColumn; ++c) {
        sheet.setColHidden(c, c, false);
        sheet.setColWidth(c, c, sheet.colWidthSetting(ModelColumn));
        // The whole heading is pasted from the model column, text included, so the scenario's name
        // has to be written after it.
        sheet::PasteRange(sheet, header, 1, c);
        const auto [first, second] = SplitScenarioName(switches.ScenarioNames[std::size_t(c - FirstScenarioColumn)]);
        sheet.setText(1, c, first);
        sheet.setText(2, c, second);
    }
    const sheet::Range block{1, SharingColumn, last, LastScenarioColumn};
    sheet.setBorders(block, SideBorders());
    // This covers the heading rows as well and unlocks them; the heading block further down must
    // come later to restore their fill and lock them again.
    sheet.modifyFormat(block, [](sheet::CellFormat& f) {
        f.fill = {1, 0xFFFFFF, 0xFFFFFF};
        f.locked = false;
    });
    sheet.modifyFormat({1, SharingColumn, last, SharingColumn}, [](sheet::CellFormat& f) {
        f.alignment.horizontal = sheet::HAlign::Center;
        f.alignment.vertical = sheet::VAlign::Center;
        f.alignment.wrap = false;
    });
    const sheet::CellFormat a1 = sheet.format(1, 1);
    const sheet::Range headers{1, SharingColumn, 2, LastScenarioColumn};
    sheet.setBorders(headers, SideBorders());
    sheet.modifyFormat(headers, [&](sheet::CellFormat& f) {
        f.fill = {1, a1.fill.foreground, a1.fill.background};
        f.alignment.horizontal = sheet::HAlign::Center;
        f.font = a1.font;
        // Rounds the size to a multiple of 20: 195 gives 9.75, then 10, then 200.
        f.font.size = int(std::lround(a1.font.size / 20.0)) * 20;
        f.locked = true;
    });
    sheet.setText(1, SharingColumn, startup::Text(5028));
    sheet.setText(2, SharingColumn, startup::Text(5395));
    // The count has to reach column 46 for the scenarios even when sharing is off; column 41 is
    // then within the count but hidden.
    sheet.setColCount(switches.TheSimColsAreShown ? LastScenarioColumn : SharingColumn);
    sheet.setColHidden(SharingColumn, SharingColumn, !switches.TheShareColsAreShown);
    sheet.setColHidden(FirstScenarioColumn, LastScenarioColumn, !switches.TheSimColsAreShown);
}

} // namespace

std::pair<QString, QString> SplitScenarioName(const QString& name)
{
    // The added blanks guarantee a cut on both sides. "New north wing" becomes 16 characters with
    // its middle at 9 and blanks at 5 and 11; 11 is nearer, giving "New north" and "wing". A tie
    // goes to the later blank, and a single word stays whole on the first line.
    const QString s = QLatin1Char(' ') + name + QLatin1Char(' ');
    const int length = int(s.size());
    // Positions count from 1; halves of the middle go to the even neighbour.
    const int k = int(std::nearbyint(length / 2.0 + 1));
    int i = 0;
    for (int p = std::min(k, length); p >= 1 && i == 0; --p)
        if (s[p - 1] == QLatin1Char(' '))
            i = p;
    int j = length;
    for (int p = k + 1; p <= length; ++p)
        if (s[p - 1] == QLatin1Char(' ')) {
            j = p;
            break;
        }
    const int cut = k - i < j - k ? i : j;
    return {s.left(cut).trimmed(), s.mid(cut).left(SecondLineLength).trimmed()};
}

void ShowScenarioAndShareColumns(sheet::Sheet& sheet, const ScenarioColumnSwitches& switches)
{
    sheet::Workbook& book = sheet.workbook();
    const sheet::Selection selection = sheet.selection();
    // The former repaint state is put back at the end, so a caller that had already switched it
    // off keeps it off.
    const bool repaint = book.repaint();
    book.setRepaint(false);
    sheet.setProtected(false);
    if (switches.TheSimColsAreShown || switches.TheShareColsAreShown) {
        LayOutColumns(sheet, switches);
    } else {
        sheet.setColCount(ShownColumns);
    }
    sheet.setSelection(selection);
    const sheet::CellRef active = sheet.activeCell();
    // The restored selection may lie in columns that have just been cut away; it is then moved to
    // the last remaining column of the same row.
    if (active.col > sheet.colCount())
        sheet.setSelection(sheet::Range::cell(active.row, sheet.colCount()));
    sheet.setProtected(true);
    book.setRepaint(repaint);
}

} // namespace minute
