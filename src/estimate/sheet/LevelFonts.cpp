#include "estimate/sheet/LevelFonts.h"

#include "platform/sheet/Workbook.h"

namespace sheetcommands {

namespace {

LevelStyle DefaultStyle(bool bold)
{
    LevelStyle style;
    style.font.name = QStringLiteral("Arial");
    style.font.size = 160;
    style.font.bold = bold;
    style.font.color = 0;
    style.alignment.horizontal = sheet::HAlign::Right;
    style.alignment.vertical = sheet::VAlign::Center;
    style.alignment.wrap = true;
    return style;
}

LevelStyle SampleStyle(const sheet::Sheet& bordereau, int col)
{
    const sheet::CellFormat& format = bordereau.format(1, col);
    return {format.font, format.alignment};
}

void TakeWidth(const sheet::Sheet& bordereau, int row, int col, int& width)
{
    const double stored = bordereau.number(row, col);
    if (stored > 0)
        width = int(stored);
}

} // namespace

LevelStyles::LevelStyles()
    : SimpleTask(DefaultStyle(false)), SubTotal(DefaultStyle(true)), GrandTotal(DefaultStyle(true))
{
}

void ReadLevelFontsFromSheet(const sheet::Workbook& book, LevelStyles& styles, const TreeWidths& widths)
{
    if (book.sheetCount() < 2)
        return;
    const sheet::Sheet& bordereau = book.sheet(2);
    styles.SubTotal = SampleStyle(bordereau, SubTotalSampleColumn);
    styles.GrandTotal = SampleStyle(bordereau, GrandTotalSampleColumn);
    styles.SimpleTask = SampleStyle(bordereau, SimpleTaskSampleColumn);
    TakeWidth(bordereau, 1, 21, widths.TaskView);
    TakeWidth(bordereau, 1, 22, widths.Bordereau);
    TakeWidth(bordereau, 2, 23, widths.Minute);
}

} // namespace sheetcommands
