/*
 * Copies and pastes in the nomenclature, using one shared text, NomenclatureCellClipboard, for
 * cells and the buffer database for whole rows. The copied text is what the cell displays, label
 * included, so a paste first cuts it down to the code the target field stores. One cell is then
 * pasted through the edit handlers, as if typed. Several rows bypass those handlers: each row is
 * tested here, and its minute line and sheet cell are written directly.
 */
#include "estimate/minute/NomenclatureClipboard.h"

#include "estimate/minute/Globals.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/ColumnDefinition.h"
#include "startup/Globals.h"

#include <algorithm>
#include <array>

namespace minute {

namespace {

using startup::Text;

constexpr int NomKeyColumn = 2;  // the task key of a row's minute line
constexpr int NomLineColumn = 3; // its line number
constexpr int NomKeyLength = 16;
constexpr int NomFirstRow = 2;
// Rows 2 to 1002 are accepted and rows 2 to 1003 refused. PasteInNOM counts before it adds the
// hidden rows above the selection.
constexpr int NomMostRows = 1001;
constexpr int NomGroupedRows = 2;
// The text fields a paste may write down a column: description, unit, supplier, reference,
// family, user field, database source and data text.
constexpr std::array<int, 8> NomColumnTextFields{2, 3, 18, 19, 20, 21, 24, 35};
// The fields shown as a two-character code with its label: currency, supply and labour kinds.
constexpr std::array<int, 3> NomCodeFields{6, 7, 13};
constexpr int NomKindCodeLength = 2;
constexpr int NomListCodeLength = 3;

bool IsOneCell(const sheet::Range& area)
{
    return area.row1 == area.row2 && area.col1 == area.col2;
}

// The length of the code a column of `field` shows with its label; 0 for a plain value.
int PastedCodeLength(int slot, int field)
{
    if (std::find(NomCodeFields.begin(), NomCodeFields.end(), field) != NomCodeFields.end())
        return NomKindCodeLength;
    const auto& defs = startup::G().Estimates.ViewColumnDefs;
    if (field < 1 || field >= startup::MinuteFieldCount || slot < 0 || slot >= int(defs.size()))
        return 0;
    const startup::ColumnDefinition& def = defs[std::size_t(slot)][std::size_t(field)];
    return def.ListBox && def.SummarySheet >= 20 && def.SummarySheet <= 37 ? NomListCodeLength : 0;
}

// A cell a multi-row paste leaves alone: locked, computed or blacked out.
bool RefusesColumnPaste(const sheet::Sheet& s, int row, int col, sheet::Color defaultTextColor)
{
    // The text colour is a test of its own: a cell in another colour than the default is refused
    // even when it is not locked.
    const sheet::CellFormat& format = s.format(row, col);
    const bool blackedOut = format.fill.pattern == 1 && format.fill.foreground == 0 && format.fill.background == 0;
    return format.locked || format.font.color != defaultTextColor || blackedOut;
}

void PasteIntoCell(NomenclatureClipboardContext& context, const QString& value)
{
    // Both handlers work on the same text, so what startEdit changes is what endEdit receives. A
    // non-zero cancel from startEdit ends the paste before anything is stored.
    QString text = value;
    int cancel = 0;
    context.startEdit(text, cancel);
    if (cancel == 0)
        context.endEdit(text, cancel);
}

void PasteDownColumn(NomenclatureClipboardContext& context, int first, int last, int col, int field,
                     const QString& value)
{
    sheet::Sheet& s = context.sheet;
    for (int row = first; row <= last; ++row) {
        s.setSelection(sheet::Range::cell(row, col));
        if (RefusesColumnPaste(s, row, col, context.defaultTextColor))
            continue;
        const QString key = s.text(row, NomKeyColumn);
        const double line = s.number(row, NomLineColumn);
        // Only a 16-character key with a line number below 10000 identifies a minute line. On
        // other rows the text goes into the sheet alone.
        if (key.size() == NomKeyLength && line > 0 && line < 10000)
            context.writeLineField(key, int(line), field, value);
        s.setText(row, col, value);
    }
    s.setSelection(sheet::Range{first, col, last, col});
}

} // namespace

int WholeRowSelected(const sheet::Sheet& sheet)
{
    // Only the first area of the selection is looked at. Rows count from 1, so 0 is free to mean
    // that no whole row is selected.
    const sheet::Range area = sheet.selection().areas.front().normalized();
    return area.row1 == area.row2 && area.col1 == 1 && area.col2 == sheet::MaxCols ? area.row1 : 0;
}

void CopyInNomenclature(NomenclatureClipboardContext& context)
{
    const sheet::Sheet& s = context.sheet;
    const sheet::Range area = s.selection().areas.front().normalized();
    // A copied row leaves the cell clipboard as it was, so a later cell paste still gives the last
    // copied cell.
    if (const int row = WholeRowSelected(s); row > 0) {
        if (s.text(row, NomKeyColumn).isEmpty())
            ui::Beep();
        else
            context.copyRowToBuffer(row);
    } else if (IsOneCell(area)) {
        G().NomenclatureCellClipboard = s.text(s.activeCell().row, s.activeCell().col);
    } else {
        ui::MsgBox(Text(7230), ui::vbInformation, Text(4628));
    }
}

void PasteInNOM(NomenclatureClipboardContext& context)
{
    sheet::Sheet& s = context.sheet;
    const sheet::Range area = s.selection().areas.front().normalized();
    // Message 0 stands for a refusal by beep alone.
    const auto refuse = [](int message) {
        ui::Beep();
        if (message != 0)
            ui::MsgBox(Text(message), ui::vbExclamation, QString());
    };
    if (context.groupTheRows == NomGroupedRows)
        return refuse(7653);
    if (area.col1 != area.col2)
        return refuse(7651);
    const bool oneCell = IsOneCell(area);
    const int field = context.fieldOfColumn(area.col1);
    if (oneCell && field < 1)
        return refuse(0);
    // One cell may be of any field, since its handlers check the entry; several rows are limited
    // to the listed text fields because nothing checks them later.
    if (!oneCell &&
        std::find(NomColumnTextFields.begin(), NomColumnTextFields.end(), field) == NomColumnTextFields.end())
        return refuse(7652);
    // A selection of the whole column is trimmed to leave out row 1 and the sheet's last row.
    const int first = std::max(area.row1, NomFirstRow);
    const int last = std::min(area.row2, s.rowCount() - 1);
    if (last - first >= NomMostRows)
        return refuse(0);
    const ui::BusyCursor busy;
    const QString value =
        NomenclaturePasteValue(G().NomenclatureCellClipboard, context.slot, field, context.nameFirst);
    if (oneCell) {
        if (s.format(area.row1, area.col1).locked)
            ui::Beep();
        else
            PasteIntoCell(context, value);
    } else {
        // The hidden rows right above the first belong to its block.
        int top = first;
        // With rows 5 and 6 hidden and rows 7 to 9 selected, the paste covers rows 5 to 9.
        while (top > NomFirstRow && s.rowHidden(top - 1))
            --top;
        sheet::Workbook& book = s.workbook();
        // The former repaint state is put back rather than set to true, so a caller that had
        // switched painting off keeps it off.
        const bool repaint = book.repaint();
        book.setRepaint(false);
        PasteDownColumn(context, top, last, area.col1, field, value);
        book.setRepaint(repaint);
    }
}

QString NomenclaturePasteValue(const QString& text, int slot, int field, bool nameFirst)
{
    const int length = PastedCodeLength(slot, field);
    if (length == 0)
        return text;
    // With the name first, the code stands just before the closing bracket: "Labour [MO]" has 11
    // characters, so 2 are taken from position 8, giving "MO". With the code first, "MO Labour"
    // gives the same. The lower bound of 0 keeps a text too short for this from yielding a
    // negative start.
    return nameFirst ? text.mid(std::max<qsizetype>(0, text.size() - 1 - length), length) : text.left(length);
}

} // namespace minute
