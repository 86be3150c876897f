/*
 * Turns the order lines into a formatted sheet with totals, then prints it or saves it as a
 * workbook and opens that. SheetLayout picks the visible grid columns; WriteDetail or WriteGroups
 * fills the rows below the captions and returns the row of the grand total, which FormatSheet
 * needs for its formats, borders and print area. Groups are formed here from neighbouring lines
 * with equal keys, so the lines must arrive sorted by the key column. The formulas are
 * recalculated once the sheet is complete, before either output.
 */
#include "ordering/OrderExport.h"

#include "platform/dao/Collation.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/files/Files.h"
#include "platform/shell/Processes.h"
#include "platform/ui/Ui.h"
#include "printing/SheetOutput.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>

namespace ordering {

using startup::Text;

namespace {

enum ExportText {
    SubtotalText = 6122,
    GrandTotalText = 6327,
    CannotDeleteText = 3434,
    FileInUseText = 1075,
    CannotWriteText = 2724,
    NotOpenedText = 9862,
};

// Red is in the lowest byte: 192 * 65536 + 224 * 256 + 255 = 12640511.
constexpr sheet::Color TotalFill = 12640511; // red 255, green 224, blue 192
// Row 1 stays empty and data starts below the captions; the row arithmetic of both layouts and the
// print area build on this.
constexpr int CaptionRow = 2;
constexpr int CaptionHeight = 1000;

bool IsText(int field)
{
    // These fields are written as text even when they look like numbers: as a number, "1.10" would
    // turn into 1.1.
    switch (field) {
    case TextLibelleField:
    case LineNumberField:
    case DescriptionField:
    case ReferenceField:
    case UnitField:
    case LocalDoubleField:
    case TimeUnitField:
    case SupplierField:
    case FamillyField:
    case UserDefinedFieldField:
    case DatabaseSourceField:
        return true;
    default:
        return false;
    }
}

bool IsSummed(int field)
{
    return std::find(SummedFields.begin(), SummedFields.end(), field) != SummedFields.end();
}

// The sheet columns: the shown grid columns, in grid order, from column 1.
class SheetLayout {
public:
    explicit SheetLayout(const std::vector<GridColumn>& grid)
    {
        for (std::size_t c = 0; c < grid.size(); ++c)
            if (grid[c].visible) {
                shown_.push_back(grid[c]);
                // Hidden columns in front of the key shift it to the left. With the key at grid
                // index 1 and index 0 hidden, it is the first column pushed, so keyColumn_ becomes
                // 1.
                if (c == std::size_t(FirstKeyColumn))
                    keyColumn_ = int(shown_.size());
            }
    }
    int count() const { return int(shown_.size()); }
    // Sheet columns count from 1, the vector from 0: at(1) is shown_[0]. The range is not checked,
    // so callers stay within 1 to count().
    const GridColumn& at(int column) const { return shown_[std::size_t(column - 1)]; }
    int keyColumn() const { return keyColumn_; }
    // The sheet column of `field`; 0 when not shown.
    int columnOf(int field) const
    {
        for (int c = 1; c <= count(); ++c)
            if (at(c).field == field)
                return c;
        return 0;
    }
    QString letters(int column) const { return startup::ColumnNumberToLetters(column); }

private:
    std::vector<GridColumn> shown_;
    int keyColumn_ = 1;
};

void WriteValue(sheet::Sheet& sheet, int row, int column, int field, const QVariant& value)
{
    // A missing value leaves the cell empty; passed on, it would appear as 0 in a number column.
    if (!value.isValid() || (value.metaType().id() == QMetaType::QString && value.toString().isEmpty()))
        return;
    if (IsText(field))
        sheet.setText(row, column, value.toString());
    else if (value.metaType().id() == QMetaType::QDateTime)
        sheet.setNumber(row, column, sheet::DateTimeToSerial(value.toDateTime()));
    else
        sheet.setNumber(row, column, value.toDouble());
}

void WriteLine(sheet::Sheet& sheet, const SheetLayout& layout, int row, const OrderRow& line)
{
    for (int c = 1; c <= layout.count(); ++c)
        WriteValue(sheet, row, c, layout.at(c).field, line[layout.at(c).field]);
}

// The key cells of a line: the key, and with group details the second key and the unit.
void WriteKeyCells(sheet::Sheet& sheet, const SheetLayout& layout, int row, const OrderRow& line, bool groupDetails)
{
    // Relies on the second key and the unit being the next two shown columns. With the key in
    // column 1 this covers columns 1 to 3, or fewer if the sheet is narrower.
    const int last = groupDetails ? std::min(layout.keyColumn() + 2, layout.count()) : layout.keyColumn();
    for (int c = layout.keyColumn(); c <= last; ++c)
        WriteValue(sheet, row, c, layout.at(c).field, line[layout.at(c).field]);
}

QString SumFormula(const SheetLayout& layout, int column, int first, int last)
{
    const QString letters = layout.letters(column);
    // Both %1 marks take the letters: column D with rows 5 and 8 gives SUM(D5:D8).
    return QStringLiteral("SUM(%1%2:%1%3)").arg(letters).arg(first).arg(last);
}

// The lines grouped by their key, each group one range of `lines`.
std::vector<std::pair<std::size_t, std::size_t>> KeyRuns(const std::vector<OrderRow>& lines, int keyField)
{
    // Each pair holds the first and last index, both included. Keys A, A, B give {0,1} and {2,2};
    // unsorted keys A, B, A would give three runs, as only neighbours are compared. No lines give
    // no runs.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    QString previous;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString key = lines[i][keyField].toString().trimmed();
        // The test for empty runs is needed because a first key that is blank equals the initial
        // value of previous and would otherwise open no run.
        if (runs.empty() || !dao::SameText(key, previous))
            runs.push_back({i, i});
        runs.back().second = i;
        previous = key;
    }
    return runs;
}

void FormatSubtotalRow(sheet::Sheet& sheet, const SheetLayout& layout, int row)
{
    const sheet::Range range{row, 1, row, layout.count()};
    sheet.modifyFormat(range, [](sheet::CellFormat& f) { f.font.bold = true; });
    sheet::BorderSpec borders;
    borders.left = borders.right = borders.bottom = int(sheet::LineStyle::Thin);
    borders.insideVertical = int(sheet::LineStyle::Thin);
    sheet.setBorders(range, borders);
    sheet.setText(row, layout.keyColumn(), Text(SubtotalText));
    sheet.modifyFormat(sheet::Range::cell(row, layout.keyColumn()),
                       [](sheet::CellFormat& f) { f.alignment.horizontal = sheet::HAlign::Right; });
}

// The detail layout from row 3; the row of the grand total.
int WriteDetail(sheet::Sheet& sheet, const SheetLayout& layout, const std::vector<OrderRow>& lines)
{
    // Starts on row 3, which stays empty. A first group of two lines then has its key on row 4,
    // the lines on 5 and 6, the subtotal of rows 5 to 6 on row 7 and an empty row 8.
    int row = CaptionRow + 1;
    for (const auto& [first, last] : KeyRuns(lines, layout.at(layout.keyColumn()).field)) {
        ++row;
        WriteKeyCells(sheet, layout, row, lines[first], false);
        sheet.modifyFormat(sheet::Range::cell(row, layout.keyColumn()), [](sheet::CellFormat& f) {
            f.font.bold = true;
            f.font.underline = true;
        });
        // Taken before the lines are written, so the subtotal range leaves out the key row.
        const int firstRow = row + 1;
        for (std::size_t i = first; i <= last; ++i)
            WriteLine(sheet, layout, ++row, lines[i]);
        ++row;
        FormatSubtotalRow(sheet, layout, row);
        for (int c = 1; c <= layout.count(); ++c)
            if (IsSummed(layout.at(c).field))
                sheet.setFormula(row, c, SumFormula(layout, c, firstRow, row - 1));
        ++row; // empty
    }
    const int total = row + 1;
    // The range covers the lines and their subtotals, so each amount is in it twice. Lines of 10
    // and 20 with a subtotal of 30 add up to 60, and half of that is the true total. Another kind
    // of summed row among them would break this.
    for (int c = 1; c <= layout.count(); ++c)
        if (IsSummed(layout.at(c).field))
            sheet.setFormula(total, c, SumFormula(layout, c, CaptionRow + 1, total - 1) + QStringLiteral(" / 2"));
    return total;
}

// The grouped layout from row 3; the row of the grand total.
int WriteGroups(sheet::Sheet& sheet, const SheetLayout& layout, const std::vector<OrderRow>& lines,
                bool groupDetails)
{
    // Stays on the caption row until the first group moves it to row 3. Each group takes a single
    // row, with no subtotals.
    int row = CaptionRow;
    const int quantity = layout.columnOf(QuantityField);
    const int sellingPrice = layout.columnOf(LineSellingPriceField);
    const int unitPrice = layout.columnOf(PriceSellPerUnitField);
    for (const auto& [first, last] : KeyRuns(lines, layout.at(layout.keyColumn()).field)) {
        ++row;
        // The last line of the group supplies the key cells, so with group details the second key
        // and the unit are those of that line.
        WriteKeyCells(sheet, layout, row, lines[last], groupDetails);
        for (int c = 1; c <= layout.count(); ++c) {
            const int field = layout.at(c).field;
            if (!IsSummed(field))
                continue;
            double sum = 0;
            // Tells a group without a single value, whose cell stays empty, from one whose values
            // add up to 0.
            bool any = false;
            for (std::size_t i = first; i <= last; ++i)
                if (lines[i][field].isValid()) {
                    sum += lines[i][field].toDouble();
                    any = true;
                }
            if (any)
                sheet.setNumber(row, c, sum);
        }
        // columnOf gives 0 for a column that is not shown, so the formula is written when all
        // three are there. With selling price in F and quantity in D, row 4 gets F4/D4. It comes
        // after the sums and replaces whatever they put in that cell.
        if (groupDetails && unitPrice && sellingPrice && quantity)
            sheet.setFormula(row, unitPrice,
                             layout.letters(sellingPrice) + QString::number(row) + QLatin1Char('/') +
                                 layout.letters(quantity) + QString::number(row));
    }
    // Leaves one empty row: groups on rows 3 to 5 put the total on row 7, summing rows 3 to 6. No
    // halving is needed, as each amount occurs once.
    const int total = row + 2;
    for (int c = 1; c <= layout.count(); ++c)
        if (IsSummed(layout.at(c).field))
            sheet.setFormula(total, c, SumFormula(layout, c, CaptionRow + 1, total - 1) + QLatin1Char(' '));
    return total;
}

void FormatSheet(sheet::Sheet& sheet, const SheetLayout& layout, int total)
{
    const int last = layout.count();
    for (int c = 1; c <= last; ++c) {
        const GridColumn& column = layout.at(c);
        sheet.setText(CaptionRow, c, column.caption);
        // Grid widths are in twips, sheet widths in 256ths of a character: 1000 twips become 3000,
        // about 11.7 characters.
        sheet.setColWidthChars256(c, c, 3 * column.width);
        // Covers everything from the first data row to the grand total, so subtotals and totals
        // look like the values they sum.
        if (!column.numberFormat.isEmpty())
            sheet.setNumberFormat(sheet::Range{CaptionRow + 1, c, total, c}, column.numberFormat);
    }
    const int thin = int(sheet::LineStyle::Thin);
    sheet.setText(total, layout.keyColumn(), Text(GrandTotalText));
    const sheet::Range totalRow{total, 1, total, last};
    sheet.modifyFormat(totalRow, [](sheet::CellFormat& f) {
        f.fill.pattern = 1;
        f.fill.foreground = TotalFill;
        f.font.bold = true;
        f.font.underline = false;
        f.alignment.horizontal = sheet::HAlign::Right;
    });
    sheet::BorderSpec everySide;
    everySide.outline = everySide.insideVertical = thin;
    sheet.setBorders(totalRow, everySide);

    const sheet::Range captions{CaptionRow, 1, CaptionRow, last};
    sheet.modifyFormat(captions, [](sheet::CellFormat& f) {
        f.fill.pattern = 1;
        f.fill.foreground = TotalFill;
        f.font.bold = true;
        f.alignment.horizontal = sheet::HAlign::Center;
        f.alignment.vertical = sheet::VAlign::Center;
        f.alignment.wrap = true;
    });
    sheet::BorderSpec captionLines;
    captionLines.outline = captionLines.insideVertical = thin;
    sheet.setBorders(captions, captionLines);
    sheet::BorderSpec block;
    block.outline = block.insideVertical = thin;
    // Reaches one row past the grand total, as the print area does.
    sheet.setBorders(sheet::Range{CaptionRow, 1, total + 1, last}, block);
    sheet.setRowHeight(CaptionRow, CaptionRow, CaptionHeight);
    // Begins below the captions, which would otherwise lose the fixed height just set.
    sheet.autoFitRows(CaptionRow + 1, total + 1);

    sheet::PageSetup& page = sheet.pageSetup();
    page.printArea = sheet::Range{CaptionRow, 1, total + 1, last};
    page.header = QStringLiteral("Zeraderu Z6");
    // Page number and page count, as in 2/5.
    page.footer = QStringLiteral("&P/&N");
    // One page wide, with so many pages allowed in height that the width decides the scale.
    page.fitToPages = true;
    page.fitWidth = 1;
    page.fitHeight = 5000;
    page.marginTop = page.marginBottom = 0.7;
    page.marginLeft = page.marginRight = 0.4;
    page.marginFooter = 0.5;
    // Repeats the captions at the top of each printed page.
    page.titleRow1 = page.titleRow2 = CaptionRow;
    sheet.setSelection(sheet::Range::cell(2, 1));
}

} // namespace

void BuildOrderSheet(sheet::Sheet& sheet, const OrderSheetInput& input)
{
    const SheetLayout layout(input.columns);
    // Static, so the reference below stays valid when the input has no lines; the sheet then gets
    // just captions and a total row.
    static const std::vector<OrderRow> none;
    const std::vector<OrderRow>& lines = input.lines ? *input.lines : none;
    const int total =
        input.detail ? WriteDetail(sheet, layout, lines) : WriteGroups(sheet, layout, lines, input.groupDetails);
    FormatSheet(sheet, layout, total);
    sheet.workbook().recalc();
}

void ExportOrderGrid(const OrderSheetInput& input, bool toExcel, QWidget* parent)
{
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    sheet::Workbook book;
    BuildOrderSheet(book.sheet(1), input);
    // The name is fixed, so each export replaces the one before.
    const QString path = startup::G().TempFolder + OrderExportName;
    // Happens before the choice between printing and saving, so a former export that cannot be
    // deleted, for instance because it is still open, stops printing as well.
    if (QFile::exists(path) && !QFile::remove(path)) {
        ui::SetMousePointer(ui::MousePointer::Default);
        ui::MsgBox(Text(CannotDeleteText) + startup::Space + path + startup::Space + Text(FileInUseText),
                   ui::vbCritical);
        return;
    }
    // Restored before the print and the message boxes below, so the user does not meet them with
    // an hourglass.
    ui::SetMousePointer(ui::MousePointer::Default);
    if (!toExcel) {
        reports::PrintSheetOnDefaultPrinter(book.sheet(1), parent); // a failure is reported there
        return;
    }
    try {
        sheet::WriteXlsx(book, path);
    } catch (const sheet::Error& failure) {
        ui::MsgBox(Text(CannotWriteText) + startup::Space + path + QStringLiteral("\r\r") +
                       QString::fromUtf8(failure.what()),
                   ui::vbCritical);
        return;
    }
    // The file is already written at this point and stays there; the message gives its path so
    // that it can be opened by hand.
    if (!shell::OpenDocument(path))
        ui::MsgBox(Text(NotOpenedText) + startup::Space + path, ui::vbExclamation);
}

} // namespace ordering
