/*
 * Runs the sheet's formatting, structure, object and print tools by their command id.
 * `RunSheetTool` finds the id in a table that says which undo label to record and whether
 * protection must be off, prepares the sheet through the host, and hands over to `RunAction`,
 * which does the work or opens the dialog. The host is then told whether something may have
 * changed. Zoom, font name and font size come as typed text and have their own entry points, and
 * the last function draws tool icons.
 */
#include "sheetdialogs/SheetTools.h"

#include "database/DirectoryFiles.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetPrint.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "sheetdialogs/CellAlignment.h"
#include "sheetdialogs/CellBorder.h"
#include "sheetdialogs/CellFill.h"
#include "sheetdialogs/CellProtection.h"
#include "sheetdialogs/CharColor.h"
#include "sheetdialogs/FormatCells.h"
#include "sheetdialogs/ObjectDefinition.h"
#include "sheetdialogs/PasteName.h"
#include "sheetdialogs/SheetDialogParts.h"
#include "sheetdialogs/SheetGrid.h"
#include "sheetdialogs/SheetPageSetup.h"
#include "sheetdialogs/SheetReplace.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

namespace sheetcommands {

using startup::Text;

namespace {

constexpr int NoUndoCall = -1; // the tool leaves the undo as it is
constexpr int ClearsUndo = 0;  // the tool leaves nothing to undo
// Row heights and font sizes are stored in twips, twenty to a point.
constexpr int PointTwips = 20;
constexpr int RowHeightText = 3073;
constexpr double HighestRowPoints = 409;
constexpr int WholeSheetText = 881;
constexpr int ReplacedTitle = 5685, ReplacedCount = 9118;
constexpr int FontNameLabel = 1473, FontSizeLabel = 1476;
constexpr int SmallestZoom = 10, LargestZoom = 400;
constexpr int ZoomRefusedText = 9047;

// What `RunSheetTool` must do before the action itself starts.
struct SheetTool {
    const char* id;
    int undoLabel; // a text number, ClearsUndo or NoUndoCall
    bool protectionOff;
};

// An id is a sheet tool only if it stands here, and it also needs its branch in `RunAction`: one
// listed without a branch would fall through to the page setup dialog. The dots in two of the ids
// are part of the id.
constexpr SheetTool SheetTools[] = {
    {"ID_Bold", 3049, false},
    {"ID_Italic", 3639, false},
    {"ID_Underline", 6117, false},
    {"ID_AlignLeft", 970, true},
    {"ID_Center", 1376, true},
    {"ID_AlignRight", 969, true},
    {"ID_Fusionneretcentrer", 2967, true},
    {"ID_Filling", 5779, true},
    {"ID_CharColor", 1821, true},
    {"ID_Alignment", 963, true},
    {"ID_NumberFormat", 2942, true},
    {"ID_Border", 2929, true},
    {"ID_InsertRows", 3615, true},
    {"ID_InsertCols", 3607, true},
    {"ID_RemoveRows", 2152, true},
    {"ID_RemoveCols", 2128, true},
    {"ID_Hauteurdeligne...", 959, true},
    {"ID_Largeurdescolonnes...", 960, true},
    {"ID_CellsProtection", 5505, true},
    {"ID_GridSettings", NoUndoCall, false},
    {"ID_FindReplace", NoUndoCall, true},
    {"ID_PasteName", 1630, true},
    {"ID_InsertListBox", NoUndoCall, false},
    {"ID_InsertCheckBox", NoUndoCall, false},
    {"ID_FormatCells", 2930, true},
    {"ID_PrintArea", 6992, true},
    {"ID_PrintPreview", ClearsUndo, true},
    {"ID_Print", ClearsUndo, true},
    {"ID_PageSetup", ClearsUndo, true},
};

// Links a tool and an alignment in both directions: `RunAction` and `FormatToolIcon` go from id to
// alignment, `AlignmentToolId` goes back.
struct AlignmentTool {
    const char* id;
    sheet::HAlign alignment;
};
constexpr AlignmentTool AlignmentTools[] = {{"ID_AlignLeft", sheet::HAlign::Left},
                                            {"ID_Center", sheet::HAlign::Center},
                                            {"ID_AlignRight", sheet::HAlign::Right},
                                            {"ID_Fusionneretcentrer", sheet::HAlign::CenterAcross}};

const SheetTool* ToolOf(const QString& id)
{
    for (const SheetTool& tool : SheetTools)
        if (id.compare(QLatin1String(tool.id), Qt::CaseInsensitive) == 0)
            return &tool;
    return nullptr;
}

std::optional<sheet::HAlign> AlignmentOfTool(const QString& id)
{
    for (const AlignmentTool& tool : AlignmentTools)
        if (id.compare(QLatin1String(tool.id), Qt::CaseInsensitive) == 0)
            return tool.alignment;
    return std::nullopt;
}

sheet::Range SelectedRange(const sheet::Sheet& s)
{
    // Takes the first selected area alone, so there must be at least one. Inserting, deleting, the
    // print area and new objects work on this area, while formatting goes through
    // `ModifySelection` to all of them.
    return s.selection().areas.front().normalized();
}

void ModifySelection(sheet::Sheet& s, const std::function<void(sheet::CellFormat&)>& change)
{
    // `change` edits the existing format in place, so whatever it does not set stays as each cell
    // had it.
    for (const sheet::Range& area : s.selection().areas)
        s.modifyFormat(area.normalized(), change);
}

// Shows `dialog` modally; true when accepted.
bool Accepted(QDialog& dialog)
{
    database::RunModal(dialog);
    return dialog.result() == QDialog::Accepted;
}

// A format dialog on the active cell's format, given to the selection.
template <typename Dialog> bool FormatFromDialog(sheet::Sheet& s, QWidget* owner)
{
    // The dialog starts from the format of one cell, but its `apply` runs on the formats of the
    // whole selection.
    Dialog dialog(SelectionFormat(s), owner);
    if (!Accepted(dialog))
        return false;
    ModifySelection(s, [&](sheet::CellFormat& f) { dialog.apply(f); });
    return true;
}

// The text-colour palette under its tool, in its return-only mode.
bool ChooseTextColor(SheetToolHost& host, sheet::Sheet& s)
{
    startup::Globals& g = startup::G();
    // The palette talks through the shared globals: `DialogValue10` brings the current colour in
    // and the answer out, 9 and 8 give the place in twips, 7 the mode. They must be set before the
    // palette is shown.
    g.DialogValue10 = std::llabs(std::llround(double(SelectionFormat(s).font.color)));
    const QPoint place = host.ColorPalettePlace();
    g.DialogValue9 = ui::PixelsToTwipsY(place.y());
    g.DialogValue8 = ui::PixelsToTwipsX(place.x());
    g.DialogValue7 = CharColorReturnMode;
    CharColor palette(nullptr, host.ToolOwner());
    database::RunModal(palette);
    // This value means that no colour was picked, so the cells keep theirs.
    if (g.DialogValue10 == NoColorChosen)
        return false;
    const auto chosen = sheet::Color(std::llround(g.DialogValue10));
    ModifySelection(s, [&](sheet::CellFormat& f) { f.font.color = chosen; });
    return true;
}

bool AskRowHeight(sheet::Sheet& s, QWidget* owner)
{
    // Twips to points for the question and back for the answer: a row of 255 shows as 12.75, and
    // 12.75 * 20 gives 255 again.
    const double points = double(s.rowHeightSetting(s.activeCell().row)) / PointTwips;
    const std::optional<double> height = AskSheetNumber(owner, Text(RowHeightText), points, HighestRowPoints);
    if (!height)
        return false;
    for (const sheet::Range& area : s.selection().areas)
        s.setRowHeight(area.normalized().row1, area.normalized().row2, int(std::lround(*height * PointTwips)));
    return true;
}

// Auto recalculation off while the cells change, then everything recalculated.
bool ReplaceInSheet(sheet::Workbook& book, QWidget* owner)
{
    book.setAutoRecalc(false);
    const std::optional<int> replaced = AskAndReplace(book.current(), owner);
    book.setAutoRecalc(true);
    // Runs on a cancelled dialog too, since recalculation was off while it was open.
    book.recalcAll();
    if (!replaced || *replaced == 0)
        return false;
    ui::MsgBox(Text(ReplacedCount).arg(*replaced), ui::vbInformation, Text(ReplacedTitle));
    return true;
}

// A check box or list box over the selected cells.
void AddControlObject(sheet::Sheet& s, sheet::DrawingObject::Kind kind)
{
    const sheet::Range range = SelectedRange(s);
    sheet::DrawingObject object;
    object.kind = kind;
    // Cells count from 1 and the object's edges from 0, so only the near edges lose one: B2:C4
    // gives x1 = 1, y1 = 1, x2 = 3, y2 = 4.
    object.x1 = range.col1 - 1;
    object.y1 = range.row1 - 1;
    object.x2 = range.col2;
    object.y2 = range.row2;
    // Selecting the new object makes `FormatCellsOrObject` open the object's dialog next instead
    // of the cell format.
    s.selectObjects({s.addObject(object)});
}

// The selected drawing object's dialog, else the cell format dialog.
bool FormatCellsOrObject(sheet::Sheet& s, QWidget* owner)
{
    if (!s.selectedObjects().empty()) {
        // Only the first selected object is edited; if its id finds no object, nothing is changed.
        sheet::DrawingObject* object = s.object(s.selectedObjects().front());
        if (!object)
            return false;
        ObjectDefinition dialog(*object, owner);
        if (!Accepted(dialog))
            return false;
        dialog.apply(*object);
        return true;
    }
    return FormatFromDialog<FormatCells>(s, owner);
}

bool PrintWithDialog(const sheet::Sheet& s, QWidget* owner)
{
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog opens, so that it starts from the sheet's own paper and margins.
    sheet::ApplyPageSetup(printer, s.pageSetup());
    QPrintDialog dialog(&printer, owner);
    if (!Accepted(dialog))
        return false;
    try {
        sheet::PrintSheet(s, printer);
    } catch (const sheet::Error& error) {
        // Reported here, because an error that reached `RunSheetTool` would count as a change to
        // the workbook.
        ui::MsgBox(QString::fromUtf8(error.what()), ui::vbExclamation);
    }
    // Printing does not alter the workbook, so the answer is false even when it succeeded.
    return false;
}

// The tool's action; true when the workbook may have changed.
bool RunAction(SheetToolHost& host, const QString& id, bool pressed)
{
    // Ignores case, as `ToolOf` does, so an id found in the table also finds its branch.
    const auto is = [&id](const char* name) { return id.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    sheet::SheetView& view = host.ToolView();
    sheet::Workbook& book = view.workbook();
    sheet::Sheet& s = book.current();
    QWidget* owner = host.ToolOwner();
    if (is("ID_Bold") || is("ID_Italic") || is("ID_Underline")) {
        // Sets the button's state rather than toggling each cell, so a mixed selection ends up
        // uniform.
        ModifySelection(s, [&](sheet::CellFormat& f) {
            (is("ID_Bold") ? f.font.bold : is("ID_Italic") ? f.font.italic : f.font.underline) = pressed;
        });
        return true;
    }
    for (const AlignmentTool& tool : AlignmentTools)
        if (is(tool.id)) {
            ModifySelection(s, [&](sheet::CellFormat& f) { f.alignment.horizontal = tool.alignment; });
            return true;
        }
    if (is("ID_Filling"))
        return FormatFromDialog<CellFill>(s, owner);
    if (is("ID_Alignment"))
        return FormatFromDialog<CellAlignment>(s, owner);
    if (is("ID_CellsProtection"))
        return FormatFromDialog<CellProtection>(s, owner);
    if (is("ID_FormatCells"))
        return FormatCellsOrObject(s, owner);
    if (is("ID_CharColor"))
        return ChooseTextColor(host, s);
    if (is("ID_NumberFormat")) {
        const std::optional<QString> format = AskNumberFormat(owner, SelectionFormat(s).numberFormat);
        // Only cancelling leaves the format alone; an empty text that was accepted is applied.
        if (format)
            ModifySelection(s, [&](sheet::CellFormat& f) { f.numberFormat = *format; });
        return format.has_value();
    }
    if (is("ID_Border")) {
        CellBorder dialog(owner);
        if (!Accepted(dialog))
            return false;
        for (const sheet::Range& area : s.selection().areas)
            s.setBorders(area.normalized(), dialog.spec());
        return true;
    }
    if (is("ID_InsertRows") || is("ID_InsertCols") || is("ID_RemoveRows") || is("ID_RemoveCols")) {
        // The end of the id picks the direction and its start the operation: "ID_InsertCols"
        // inserts and shifts columns, "ID_RemoveRows" deletes and shifts rows.
        const sheet::Shift shift = id.endsWith(QLatin1String("Rows")) ? sheet::Shift::Rows : sheet::Shift::Columns;
        if (id.startsWith(QLatin1String("ID_Insert")))
            s.insertCells(SelectedRange(s), shift);
        else
            s.deleteCells(SelectedRange(s), shift);
        return true;
    }
    if (is("ID_Hauteurdeligne..."))
        return AskRowHeight(s, owner);
    if (is("ID_Largeurdescolonnes..."))
        return AskSelectedColumnsWidth(s, owner);
    if (is("ID_GridSettings")) {
        SheetGrid dialog(s, false, owner);
        // The dialog writes to the sheet itself before accepting, so accepted already means
        // changed.
        return Accepted(dialog);
    }
    if (is("ID_FindReplace"))
        return ReplaceInSheet(book, owner);
    if (is("ID_PasteName")) {
        PasteNameInOtherWorkbook(book, false, owner, host.NameDestination());
        // Reports a change whatever the name dialog did, as no result is taken from it.
        book.recalc();
        return true;
    }
    if (is("ID_InsertListBox") || is("ID_InsertCheckBox")) {
        AddControlObject(s, is("ID_InsertListBox") ? sheet::DrawingObject::Kind::ListBox
                                                   : sheet::DrawingObject::Kind::CheckBox);
        return true;
    }
    if (is("ID_PrintArea")) {
        s.pageSetup().printArea = SelectedRange(s);
        return true;
    }
    // The tools left at this point are preview, print and page setup, and the host gets its call
    // ahead of all three.
    host.BeforePrint();
    if (is("ID_PrintPreview")) {
        // The preview is handed the modal runner, so its dialog runs the same way as the others
        // here.
        sheet::PreviewSheet(s, owner, [](QDialog& dialog) { database::RunModal(dialog); });
        return false;
    }
    if (is("ID_Print"))
        return PrintWithDialog(s, owner);
    return ShowSheetPageSetup(s, owner);
}

} // namespace

// The format of the first area's top left cell stands for the whole selection. The reference
// points to a format of the sheet, so copy what must survive a change, as `ApplyFontName` does
// with the font.
const sheet::CellFormat& SelectionFormat(const sheet::Sheet& sheet)
{
    const sheet::Range range = SelectedRange(sheet);
    return sheet.format(range.row1, range.col1);
}

QString AlignmentToolId(sheet::HAlign alignment)
{
    for (const AlignmentTool& tool : AlignmentTools)
        if (tool.alignment == alignment)
            return QLatin1String(tool.id);
    // An alignment without a tool gives an empty id.
    return QString();
}

bool IsSheetTool(const QString& id)
{
    return ToolOf(id) != nullptr;
}

// The result says whether `id` is a sheet tool, not whether something changed: cancelled and
// refused tools return true as well, and the change is reported through `SheetToolDone`.
bool RunSheetTool(SheetToolHost& host, const QString& id, bool pressed)
{
    const SheetTool* tool = ToolOf(id);
    if (!tool)
        return false;
    sheet::Sheet& s = host.ToolView().sheet();
    const sheet::Range range = SelectedRange(s);
    // A row height cannot be set on whole columns, nor a column width on whole rows. This is
    // refused before an undo point is made, but the host still hears that the tool has ended.
    if ((id.startsWith(QLatin1String("ID_Hauteur")) && range.isWholeCols()) ||
        (id.startsWith(QLatin1String("ID_Largeur")) && range.isWholeRows())) {
        ui::MsgBox(Text(WholeSheetText), ui::vbExclamation);
        host.SheetToolDone(false);
        return true;
    }
    // Comes ahead of ending the edit, lifting the protection and the action, so that the undo
    // point precedes the tool's changes.
    if (tool->undoLabel != NoUndoCall)
        host.SheetUndoPoint(tool->undoLabel == ClearsUndo ? QString() : Text(tool->undoLabel));
    host.ToolView().abandonEdit();
    if (tool->protectionOff)
        s.setProtected(false);
    bool changed = false;
    try {
        changed = RunAction(host, id, pressed);
    } catch (const sheet::Error&) {
        changed = true; // the engine refused part of it; what it did stays
    }
    host.SheetToolDone(changed);
    return true;
}

bool ApplyZoomText(sheet::SheetView& view, const QString& text)
{
    bool number = false;
    // Without a percent sign the index is -1 and `left` returns the whole text, so "85", "85%" and
    // "85 %" all give 85. "85.5%" is not a whole number and is refused.
    const int zoom = text.left(text.indexOf(QLatin1Char('%'))).trimmed().toInt(&number);
    if (!number || zoom < SmallestZoom || zoom > LargestZoom) {
        ui::MsgBox(Text(ZoomRefusedText), ui::vbExclamation);
        return false;
    }
    view.setViewScale(zoom);
    return true;
}

bool ApplyFontName(SheetToolHost& host, const QString& name)
{
    sheet::Sheet& s = host.ToolView().sheet();
    const sheet::Font current = SelectionFormat(s).font;
    // An empty name, or the one the first cell already has, makes no undo point. Other selected
    // cells are not compared.
    if (name.trimmed().isEmpty() || name.trimmed().compare(current.name, Qt::CaseInsensitive) == 0)
        return false;
    host.SheetUndoPoint(Text(FontNameLabel));
    // The size is rounded to whole points and given to the whole selection with the name: 230
    // twips are 11.5 points, which become 12 points or 240 twips.
    const int size = int(std::lround(current.size / double(PointTwips))) * PointTwips;
    ModifySelection(s, [&](sheet::CellFormat& f) {
        f.font.name = name.trimmed();
        f.font.size = size;
    });
    host.SheetToolDone(true);
    return true;
}

bool ApplyFontSize(SheetToolHost& host, const QString& text)
{
    if (text.trimmed().isEmpty())
        return false;
    const long points = std::lround(startup::ParseLocalNumber(text.trimmed()));
    sheet::Sheet& s = host.ToolView().sheet();
    // Compared in twips: "12" gives 240 and does nothing if the first cell already has 240, but is
    // applied if it has 230.
    if (points < 1 || points * PointTwips == SelectionFormat(s).font.size)
        return false;
    host.SheetUndoPoint(Text(FontSizeLabel));
    ModifySelection(s, [&](sheet::CellFormat& f) { f.font.size = int(points) * PointTwips; });
    host.SheetToolDone(true);
    return true;
}

// Draws a 16 pixel icon: four text lines placed as the alignment tool would place them, or for
// other tools the first letter of the tip's last word, in the style the tool sets. An empty tip
// leaves the icon without a letter.
QIcon FormatToolIcon(const QString& id, const QString& tip)
{
    constexpr int Side = 16;
    QPixmap picture(Side, Side);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    const std::optional<sheet::HAlign> alignment = AlignmentOfTool(id);
    if (!alignment) {
        QFont font = painter.font();
        font.setPixelSize(Side - 2);
        font.setBold(id == QLatin1String("ID_Bold"));
        font.setItalic(id == QLatin1String("ID_Italic"));
        font.setUnderline(id == QLatin1String("ID_Underline"));
        painter.setFont(font);
        painter.drawText(picture.rect(), Qt::AlignCenter, tip.split(QLatin1Char(' ')).last().left(1).toUpper());
        return QIcon(picture);
    }
    for (int line = 0; line < 4; ++line) {
        // Long and short lines alternate, 14 and 8 pixels wide. A short one starts at 1 for left,
        // 16 - 1 - 8 = 7 for right and (16 - 8) / 2 = 4 for centred.
        const int width = line % 2 == 0 ? Side - 2 : Side / 2;
        int left = 1;
        if (*alignment == sheet::HAlign::Right)
            left = Side - 1 - width;
        else if (*alignment != sheet::HAlign::Left)
            left = (Side - width) / 2;
        painter.drawLine(left, 2 + line * 4, left + width - 1, 2 + line * 4);
    }
    // The frame tells this tool from plain centring, whose lines are the same. The side is one
    // less because the outline covers one pixel more than the given size.
    if (*alignment == sheet::HAlign::CenterAcross)
        painter.drawRect(0, 0, Side - 1, Side - 1);
    return QIcon(picture);
}

} // namespace sheetcommands
